#pragma once
// Wirel: sends one HTTP request and hands back the raw response header text
// ("Name: value" lines after the status line) and the body. Redirects are
// not followed: the caller sees every hop. The call is synchronous for the
// caller, but the thread's events go on being handled while it waits, so
// windows keep painting and reacting; every request ends by its time limit.

#include <QByteArray>
#include <QList>
#include <string>
#include <utility>

#if defined(WIREL_BUILDING)
#define WIREL_API __attribute__((visibility("default")))
#else
#define WIREL_API
#endif

class WIREL_API CWirel {
 public:
  CWirel();

  // method 0: GET; 1: POST with `body` as form data. Nonzero when a response
  // arrived (of any status), 0 when none did (refused, reset, time limit).
  int SendRequest(int method, const char* url, const std::string& body, std::string& responseHeaders,
                  std::string& responseBody);

  void SetTimeout(int ms) { timeoutMs_ = ms; }
  // After a 0 result: true when the time limit ended the wait, false when
  // the server could not be reached or the request was cancelled.
  bool TimedOut() const { return timedOut_; }
  bool Cancelled() const { return cancelled_; }

  // Ends every request under way at once (each returns 0, Cancelled):
  // the program is ending and must not sit out a slow server.
  static void CancelAll();
  // Ends this object's request under way, the same way.
  void Cancel();
  // The header text handed back: the status line, then one "Name: value"
  // line per header, each ending in CR LF.
  static std::string HeaderText(int status, const QByteArray& reason,
                                const QList<std::pair<QByteArray, QByteArray>>& headers);
  // Bodies longer than this are cut off there.
  static constexpr long long kMaxBody = 4 << 20;

 private:
  int timeoutMs_ = 20000;
  bool timedOut_ = false;
  bool cancelled_ = false;
  void* reply_ = nullptr;  // the request under way, while SendRequest waits
};
