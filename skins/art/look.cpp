/*
 * Reads an INI-like look file into sections of key/value pairs and answers lookups from them. Load
 * fills `sections_` in file order, keeping repeated keys. Values returns every entry of a key
 * split at commas. Value, Style, StyleInt and Colour each build on the first of those entries.
 */
#include "look.h"

#include <QFile>
#include <QTextStream>

bool CLook::Load(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    error_ = "cannot read " + path;
    return false;
  }
  QTextStream in(&file);
  QString section;
  int number = 0;
  while (!in.atEnd()) {
    QString line = in.readLine().trimmed();
    // The count includes blank and comment lines, so error messages give the file's own line
    // number.
    ++number;
    if (line.isEmpty() || line.startsWith('#')) continue;
    if (line.startsWith('[') && line.endsWith(']')) {
      section = line.mid(1, line.size() - 2).trimmed();
      continue;
    }
    // Only the first '=' splits, so a value may itself contain '='.
    int equals = line.indexOf('=');
    if (equals < 0) {
      error_ = QString("%1:%2: expected key = value").arg(path).arg(number);
      return false;
    }
    sections_[section].emplace_back(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
  }
  return true;
}

QColor CLook::Colour(const QString& nameOrHex) const {
  // A literal "#rrggbb" bypasses [colours]; any other name takes the first value of its [colours]
  // entry, and an unknown name paints magenta.
  if (nameOrHex.startsWith('#')) return QColor(nameOrHex);
  QStringList value = Value("colours", nameOrHex);
  return value.isEmpty() ? QColor(Qt::magenta) : QColor(value.first());
}

QString CLook::Style(const QString& key, const QString& fallback) const {
  QStringList value = Value("style", key);
  // Rejoining with ", " restores a value that Values split at commas.
  return value.isEmpty() ? fallback : value.join(", ");
}

int CLook::StyleInt(const QString& key, int fallback) const {
  bool ok = false;
  // A missing or non-numeric value gives the fallback.
  int value = Style(key).toInt(&ok);
  return ok ? value : fallback;
}

std::vector<QStringList> CLook::Values(const QString& section, const QString& key) const {
  std::vector<QStringList> values;
  auto found = sections_.find(section);
  if (found == sections_.end()) return values;
  for (const auto& [name, text] : found->second) {
    if (name != key) continue;
    QStringList parts = text.split(',');
    for (QString& part : parts) part = part.trimmed();
    values.push_back(parts);
  }
  return values;
}

QStringList CLook::Value(const QString& section, const QString& key) const {
  auto values = Values(section, key);
  return values.empty() ? QStringList() : values.front();
}
