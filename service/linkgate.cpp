/*
 * Checks addresses before they are handed to another program, and renders a turned-away address
 * for the log. Admit calls IsWebAddress and, on refusal, logs the address through Printable, which
 * caps the length and percent-escapes anything unprintable so that one log line stays one line.
 */
#include "linkgate.h"

#include <QUrl>

#include "activitylog.h"
#include "globals.h"

namespace {

// Spaces, control and format characters are refused anywhere in the address, not only at its ends.
bool Unsafe(QChar c) {
  return c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
}

}  // namespace

bool CLinkGate::IsWebAddress(const QString& url) {
  if (url.isEmpty() || url.size() > kMaxLength || url.startsWith('-')) return false;
  for (QChar c : url)
    if (Unsafe(c)) return false;
  QUrl parsed(url);
  QString scheme = parsed.scheme().toLower();
  // QUrl takes "http:host" and "http:/path" as well; a browser would read
  // them as relative or local, so the "//" must be there.
  bool web = (scheme == "http" || scheme == "https") && url.mid(scheme.size(), 3) == "://";
  return web && parsed.isValid() && !parsed.host().isEmpty();
}

bool CLinkGate::Admit(const QString& url, const char* action) {
  if (IsWebAddress(url)) return true;
  g_log.Write("FAIL to " + std::string(action) + " \"" + Printable(url).toStdString() + "\": not a web address.");
  return false;
}

QString CLinkGate::Printable(const QString& text) {
  QString shown;
  for (QChar c : text.left(kMaxShown)) {
    if (c.isPrint() && c != '"' && c != '%') {
      shown += c;
      continue;
    }
    // The quote and the percent sign are escaped as well, so the logged text can't close its
    // quotes and reads back without ambiguity: a quote becomes %22, and a character taking two
    // UTF-8 bytes becomes two %XX groups.
    for (char byte : QString(c).toUtf8()) shown += QString::asprintf("%%%02X", static_cast<unsigned char>(byte));
  }
  if (text.size() > kMaxShown) shown += "...";
  return shown;
}
