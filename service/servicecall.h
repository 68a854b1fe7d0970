#pragma once
// One request to the service with a state of its own. Waits nest: while one
// request waits for its answer the user can send a message, or the guide's
// timer can ask for the time, and each of those runs at once on its own
// state and gets its own answer within its own limit, without touching the
// other's.
//
// Log-in and time are navigated in a headless browser; every hop of the
// navigation (redirects included) is also sent through Wirel and its raw
// answer examined. A message post is sent directly.

#include <QObject>
#include <QPointer>
#include <string>

#include "codepage.h"
#include "servertime.h"
#include "waitloop.h"

class CWebNavigator;
class CWirel;

class CServiceCall : public QObject {
  Q_OBJECT
 public:
  enum EState { kIdle = 0, kLogInPending, kTimePending, kMessagePending, kAnswered, kNotConnected };

  // `owner`: the service window that made the call. It may be deleted by
  // something that runs inside the call's waits; the call then ends at once.
  CServiceCall(int pending, unsigned timeoutMs, const CCodePage& codePage, QObject* owner);
  ~CServiceCall() override;

  // GET through the browser; the answers arrive while Wait runs (the first
  // one already inside this call, as a browser control raises it).
  void Navigate(const std::string& url);
  void Post(const std::string& url, const std::string& body);
  // Waits for an answer or the limit; kOwnerGone when the owner was deleted
  // meanwhile (its caller must then return without touching it).
  CWaitLoop::EResult Wait();

  int State() const { return state_; }
  bool Answered() const { return state_ == kAnswered || state_ == kNotConnected; }
  bool Refused() const { return logInResponses_ == -1; }
  const TServerTime& ServerTime() const { return serverTime_; }
  const std::string& TimeBody() const { return timeBody_; }
  int PostResult() const { return postResult_; }

  // Calls alive now, nested ones included.
  static int Pending();

 private:
  void BeforeNavigate2(const std::string& url, const std::string& postData);
  void OnResponse();
  void ExamineLogIn(const std::string& headers);
  void SetState(int state);
  int RemainingMs() const;

  CCodePage codePage_;
  QPointer<QObject> owner_;
  CWebNavigator* browser_ = nullptr;
  CWaitLoop* wait_ = nullptr;
  CWirel* wirel_ = nullptr;
  int state_;
  qint64 deadline_;
  int method_ = 0;
  std::string url_, body_;
  int logInResponses_ = 0;
  TServerTime serverTime_;
  std::string timeBody_;
  int postResult_ = -1;
};
