#pragma once
// A page that sends the browser on to an address that must not go on a
// command line: the sign-on address carries the member's password. The
// browser is given the address of this private page instead (CPrivateFile).

#include <QString>

#include "privatefile.h"

class CForwardPage {
 public:
  explicit CForwardPage(const QString& target) : page_(Html(target).toUtf8(), kPrefix, ".html") {}

  // The page's file address; empty when no private folder could hold it.
  QString Url() const { return page_.Url(); }
  const QString& Path() const { return page_.Path(); }

  // The page's text: an immediate refresh to `target`, HTML-escaped.
  static QString Html(const QString& target);

  // The start of every private page's file name.
  static constexpr const char* kPrefix = "tobri-page-";

 private:
  CPrivateFile page_;
};
