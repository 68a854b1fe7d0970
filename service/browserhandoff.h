#pragma once
// Opening pages in the user's browser (CBrowserCommand), every address
// through the gate (CLinkGate) first. Pages of the broadcaster's own domain
// are opened signed in: the browser first goes through the sign-on page
// with the member's ID and password (by way of a private page, see
// CForwardPage) and, once a window showing the empty return page is up (or
// 8 s have passed), the wanted page follows.

#include <QString>
#include <memory>
#include <string>

class CPrivateFile;

class CBrowserHandOff {
 public:
  // Starts the browser on the web address `url`; false when the gate turned
  // it away (with its FAIL line) or no browser could be started.
  static bool Open(const QString& url);
  // Opens `url` (the service's home page when empty); a page of the
  // broadcaster's domain through the member's sign-on first, when an ID and
  // a password are given, waiting (events handled) for the browser to reach
  // the return page.
  static void OpenSignedIn(const char* url, const char* id, const char* password);
  // Starts the browser on a private page of ours and keeps the page for
  // kKeepPageMs, time enough for a browser that starts cold to read it (at
  // most until the program ends); false when it could not be started.
  static bool OpenPrivatePage(const std::shared_ptr<CPrivateFile>& page);
  // True when a top-level window's title holds `text`.
  static bool WindowTitled(const QString& text);
  // Waits, handling the thread's events, until such a window is up or
  // `limitMs` passed; true when it came up.
  static bool WaitForWindow(const QString& text, int limitMs);
  // Lets the thread's events run for `ms`; false when the program is
  // ending and the wait was cut short.
  static bool Pause(int ms);
  // Keeps `page` until `ms` have passed or the program ends.
  static void Keep(const std::shared_ptr<CPrivateFile>& page, int ms);

  static constexpr int kSignOnWaitMs = 8000;
  static constexpr int kSettleMs = 500;
  static constexpr int kKeepPageMs = 60000;
};
