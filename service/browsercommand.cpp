/*
 * Turns $BROWSER into argument lists and starts the first that can be started: each ':'-separated
 * command is split into words, then %s and %% are replaced within each word, so the address is
 * never split or scanned again.
 */
#include "browsercommand.h"

#include <QProcess>

// Words as sh reads them, without any expansion: white space between words,
// '...' taken as it is, "..." with \ before " \ $ ` taken literally, and a
// backslash outside quotes taking the next character as it is.
QStringList CBrowserCommand::Words(const QString& command) {
  QStringList words;
  QString word;
  bool inWord = false;
  QChar quote;
  for (qsizetype i = 0; i < command.size(); ++i) {
    QChar c = command[i];
    if (quote == '\'') {
      if (c == '\'')
        quote = QChar();
      else
        word += c;
    } else if (quote == '"') {
      if (c == '"')
        quote = QChar();
      else if (c == '\\' && i + 1 < command.size() && QString("\"\\$`").contains(command[i + 1]))
        word += command[++i];
      else
        word += c;
    } else if (c.isSpace()) {
      if (inWord) words << word;
      word.clear();
      inWord = false;
    } else {
      inWord = true;
      // An opening quote starts a word even when nothing follows, so '' gives an empty argument;
      // an unclosed quote takes the rest of the text into the word.
      if (c == '\'' || c == '"')
        quote = c;
      else if (c == '\\' && i + 1 < command.size())
        word += command[++i];
      else
        word += c;
    }
  }
  if (inWord) words << word;
  return words;
}

QString CBrowserCommand::Expand(const QString& word, const QString& url, bool* substituted) {
  QString expanded;
  for (qsizetype i = 0; i < word.size(); ++i) {
    // A lone % at the end, or % before any other character, is kept as it is.
    if (word[i] != '%' || i + 1 == word.size()) {
      expanded += word[i];
    } else if (word[i + 1] == 's') {
      expanded += url, *substituted = true, ++i;
    } else if (word[i + 1] == '%') {
      expanded += '%', ++i;
    } else {
      expanded += word[i];
    }
  }
  return expanded;
}

QList<QStringList> CBrowserCommand::Commands(const QString& browserVariable, const QString& url) {
  QList<QStringList> commands;
  for (const QString& command : browserVariable.split(':', Qt::SkipEmptyParts)) {
    QStringList words = Words(command);
    if (words.isEmpty()) continue;
    bool substituted = false;
    // The flag spans all words of the command: "chromium --app=%s" gets the address once, while
    // "firefox" gets it appended.
    for (QString& word : words) word = Expand(word, url, &substituted);
    if (!substituted) words << url;
    commands << words;
  }
  if (commands.isEmpty()) commands << QStringList{"xdg-open", url};
  return commands;
}

bool CBrowserCommand::Start(const QString& url) {
  for (QStringList command : Commands(qEnvironmentVariable("BROWSER"), url)) {
    QString program = command.takeFirst();
    if (QProcess::startDetached(program, command, ".")) return true;
  }
  return false;
}
