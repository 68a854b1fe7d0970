#pragma once
// A form post opened in the user's browser. A browser takes an address on
// its command line but no data to post, so it is given a private page
// (CPrivateFile) that posts the form as soon as it is loaded.

#include <QByteArray>
#include <string>

class CPostPage {
 public:
  // Posts `body` ("name=value&...", URL-encoded) to the web address
  // `action` (http or https only) in the browser; false when the page or
  // the browser could not be had. Nothing waits: the page stays for
  // kKeepMs, time enough for a browser that starts cold to read it, and
  // at most until the program ends.
  static bool Open(const std::string& action, const std::string& body);

  // The page: one hidden field per pair of `body`, values as bytes.
  static QByteArray Html(const std::string& action, const std::string& body);

  static constexpr int kKeepMs = 60000;
};
