#pragma once
// A page that sends the browser on to an address that must not go on a
// command line: the sign-on address carries the member's password, and
// every user of the machine reads the arguments of every process. The page
// is a file of this user's alone (0600, in the private runtime folder); the
// browser is given its file address, and the page goes away with this
// object, and at the latest when the program ends.

#include <QString>

class CForwardPage {
 public:
  explicit CForwardPage(const QString& target);
  ~CForwardPage();
  CForwardPage(const CForwardPage&) = delete;
  CForwardPage& operator=(const CForwardPage&) = delete;

  // The page's file address; empty when no private folder could hold it.
  QString Url() const;
  const QString& Path() const { return path_; }

  // The page's text: an immediate refresh to `target`, HTML-escaped.
  static QString Html(const QString& target);

 private:
  QString path_;
};
