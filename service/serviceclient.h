#pragma once
// The hidden service window: every request to the broadcaster goes through
// it. Log-in and server time are navigated in a headless browser, and each
// navigation (every redirect hop included) also sends the request through
// Wirel, whose raw answer is examined; a message post is sent directly.
// Each call waits for its answer while the thread's events go on being
// handled, and ends by its time limit.

#include <QObject>
#include <string>

#include "codepage.h"
#include "serviceconfig.h"
#include "servertime.h"

class CWebNavigator;

class CServiceClient : public QObject {
  Q_OBJECT
 public:
  enum State { kIdle = 0, kLogInPending, kTimePending, kMessagePending, kAnswered, kNotConnected };
  enum LogInResult { kLoggedIn = 1, kRefused = 2, kNoConnection = 3, kTimeOver = 4 };

  explicit CServiceClient(const CServiceConfig& config = CServiceConfig::Current(), QObject* parent = nullptr);
  ~CServiceClient() override;

  int LogIn(const char* id, const char* password, unsigned timeoutMs);
  // 1 with `time` (second, minute, hour, day, month 0-11, years since 1900,
  // weekday, 0, 1) and the scroll file's body; 0 with `scrollText` emptied.
  int GetServerTime(int time[9], std::string* scrollText, unsigned timeoutMs);
  // The service's answer code 0, 2, 3, 4 or 5; -1 when none was recognised.
  int PostMessageText(const char* progCode, const char* text, unsigned timeoutMs);

  const CServiceConfig& Config() const { return config_; }
  // A request is under way (callers that can wait, such as the guide's
  // refresh, come back later rather than start another).
  bool Busy() const { return state_ != kIdle; }
  // The member sign-on address that returns to the service's empty page.
  static std::string SignOnUrl(const CServiceConfig& config, const std::string& id, const std::string& password);

  static constexpr int kLogInTimeoutMs = 40000;
  static constexpr int kTimeTimeoutMs = 2000;
  static constexpr int kPostTimeoutMs = 3000;

 signals:
  void StateChanged(int state);

 private:
  void Request(const std::string& url, const std::string& body, int method);
  void BeforeNavigate2(const std::string& url, const std::string& postData);
  void OnResponse();
  void ExamineLogIn(const std::string& headers);
  bool Wait();
  void SetState(int state);
  int RemainingMs() const;
  bool Begin(unsigned timeoutMs, int state);

  CServiceConfig config_;
  CCodePage codePage_;
  CWebNavigator* browser_;
  int state_ = kIdle;
  CServerTime serverTime_;
  int method_ = 0;
  int skipNextNavigation_ = 1;
  int logInResponses_ = 0;
  std::string body_;
  std::string url_;
  std::string timeBody_;
  int postResult_ = -1;
  qint64 deadline_ = 0;
};

// The one service window, made at start-up and destroyed by the main window.
extern CServiceClient* g_pService;
