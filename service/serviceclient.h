#pragma once
// The hidden service window: every request to the broadcaster goes through
// it. Each request runs as a call with a state of its own (CServiceCall) and
// waits for its answer while the thread's events go on being handled, so a
// request made inside another's wait runs at once and gets its own answer.
// Every call ends by its time limit, and at once when the program ends.

#include <QObject>
#include <string>

#include "codepage.h"
#include "serviceconfig.h"

class CServiceClient : public QObject {
  Q_OBJECT
 public:
  enum ELogInResult { kLoggedIn = 1, kRefused = 2, kNoConnection = 3, kTimeOver = 4 };

  explicit CServiceClient(const TServiceConfig& config = TServiceConfig::Current(), QObject* parent = nullptr);
  ~CServiceClient() override;

  int LogIn(const char* id, const char* password, unsigned timeoutMs);
  // 1 with `time` (second, minute, hour, day, month 0-11, years since 1900,
  // weekday, 0, 1) and the scroll file's body; 0 with `scrollText` emptied.
  int GetServerTime(int time[9], std::string* scrollText, unsigned timeoutMs);
  // The service's answer code 0, 2, 3, 4 or 5; -1 when none was recognised.
  int PostMessageText(const char* progCode, const char* text, unsigned timeoutMs);

  const TServiceConfig& Config() const { return config_; }
  // A request is under way (callers that can wait, such as the guide's
  // refresh, come back later rather than hold up the user's request).
  static bool Busy();
  // The member sign-on address that returns to the service's empty page.
  static std::string SignOnUrl(const TServiceConfig& config, const std::string& id, const std::string& password);

  static constexpr int kLogInTimeoutMs = 40000;
  static constexpr int kTimeTimeoutMs = 2000;
  static constexpr int kPostTimeoutMs = 3000;

 private:
  TServiceConfig config_;
  CCodePage codePage_;
};

// The one service window, made at start-up and destroyed by the main window.
extern CServiceClient* g_pService;
