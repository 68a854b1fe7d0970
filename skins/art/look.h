#pragma once
// A skin's look, read from its look.ini: named colours, a few style words,
// and per window and per control the values the painters need. The file is
// "[section]" headers and "key = value" lines; "#" starts a comment line; a
// key may repeat (every label of a window is one "label" line).

#include <QColor>
#include <QString>
#include <QStringList>
#include <map>
#include <utility>
#include <vector>

class CLook {
 public:
  bool Load(const QString& path);
  const QString& Error() const { return error_; }

  // A named colour of [colours], or a literal "#rrggbb".
  QColor Colour(const QString& nameOrHex) const;
  // A value of [style].
  QString Style(const QString& key, const QString& fallback = {}) const;
  int StyleInt(const QString& key, int fallback) const;
  // Every value of `key` in `section`, split at commas and trimmed.
  std::vector<QStringList> Values(const QString& section, const QString& key) const;
  // The first of them, or an empty list.
  QStringList Value(const QString& section, const QString& key) const;

 private:
  using Entries = std::vector<std::pair<QString, QString>>;
  std::map<QString, Entries> sections_;
  QString error_;
};
