#pragma once
// A page that sends the browser on to an address that must not go on a
// command line: the sign-on address carries the member's password. The
// browser is given the address of this private page instead (CPrivateFile).

#include <QString>
#include <memory>

class CPrivateFile;

class CForwardPage {
 public:
  // The page for `target`; its Url() is empty when no private folder could
  // hold it.
  static std::shared_ptr<CPrivateFile> Make(const QString& target);

  // The page's text: an immediate refresh to `target`, HTML-escaped.
  static QString Html(const QString& target);

  // The start of every private page's file name.
  static constexpr const char* kPrefix = "tobri-page-";
};
