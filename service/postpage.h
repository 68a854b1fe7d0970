#pragma once
// A form post opened in the user's browser. A browser takes an address on
// its command line but no data to post, so it is given a private page
// (CPrivateFile) that posts the form as soon as it is loaded.

#include <QByteArray>
#include <string>

class CPostPage {
 public:
  // Posts `body` ("name=value&...", URL-encoded) to the web address
  // `action` (a web address that passes CLinkGate) in the browser; false
  // when the page or the browser could not be had. Nothing waits: the page
  // stays as CBrowserHandOff::OpenPrivatePage keeps it.
  static bool Open(const std::string& action, const std::string& body);

  // The page: one hidden field per pair of `body`, values as bytes.
  static QByteArray Html(const std::string& action, const std::string& body);
};
