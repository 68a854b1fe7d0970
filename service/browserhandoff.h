#pragma once
// Opening pages in the user's browser: $BROWSER when set (a ":"-separated
// list of commands, the first is used; "%s" stands for the address,
// otherwise it is appended), else xdg-open. Pages of the broadcaster's own
// domain are opened signed in: the browser first goes through the sign-on
// page with the member's ID and password (by way of a private page, see
// CForwardPage) and, once a window showing the empty return page is up (or
// 8 s have passed), the wanted page follows.

#include <QString>
#include <string>

class CBrowserHandOff {
 public:
  // Starts the browser on `url`; false when no browser could be started.
  static bool Open(const QString& url);
  // True when a top-level window's title holds `text`.
  static bool WindowTitled(const QString& text);
  // Waits, handling the thread's events, until such a window is up or
  // `limitMs` passed; true when it came up.
  static bool WaitForWindow(const QString& text, int limitMs);
  // Lets the thread's events run for `ms`; false when the program is
  // ending and the wait was cut short.
  static bool Pause(int ms);

  static constexpr int kSignOnWaitMs = 8000;
  static constexpr int kSettleMs = 500;
};
