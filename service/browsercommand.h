#pragma once
// The user's browser as $BROWSER names it: a list of commands separated by
// ":", tried in turn until one starts. In a command "%s" stands for the
// address and "%%" for a percent sign; a command without "%s" gets the
// address as its last argument. Without $BROWSER, xdg-open. A command is
// split into words as a shell would split them, but no shell ever runs: the
// address is always exactly one argument.

#include <QList>
#include <QString>
#include <QStringList>

class CBrowserCommand {
 public:
  // The argument lists to try, program first, for `browserVariable` (the
  // value of $BROWSER, may be empty) and `url`.
  static QList<QStringList> Commands(const QString& browserVariable, const QString& url);
  // Starts the first of them that can be started; false when none could.
  static bool Start(const QString& url);

 private:
  static QStringList Words(const QString& command);
  static QString Expand(const QString& word, const QString& url, bool* substituted);
};
