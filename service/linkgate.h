#pragma once
// The one door through which an address leaves the player for another
// program (the browser, the installer's download). Addresses come from the
// broadcaster's files and answers, so each is checked as it goes out: only
// http or https with a host, no white space or control characters (a
// browser's command line would take them as further arguments or
// options), never anything that starts with "-". An address turned away
// gets one FAIL line in the log that names it printably.

#include <QString>

#include "textcaps.h"

class CLinkGate {
 public:
  // True when `url` may be handed to another program.
  static bool IsWebAddress(const QString& url);
  // IsWebAddress, and a FAIL line for `action` ("open ... in the browser")
  // when it is not.
  static bool Admit(const QString& url, const char* action);
  // `text` with every character that is not printable as %XX of its UTF-8
  // bytes, and cut at kMaxShown characters.
  static QString Printable(const QString& text);

  // The longest address kept from the broadcaster's files is the longest let out.
  static constexpr int kMaxLength = static_cast<int>(CTextCaps::kAddress);
  static constexpr int kMaxShown = 200;
};
