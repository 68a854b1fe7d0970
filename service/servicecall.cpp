#include "servicecall.h"

#include <QDateTime>

#include "globals.h"
#include "membercookie.h"
#include "webnavigator.h"
#include "wirel.h"

namespace {

constexpr int kMaxLogInResponses = 3;
// A hop that comes after the limit still gets a short chance to answer.
constexpr int kMinRequestMs = 100;

int g_pending = 0;

qint64 Now() { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace

CServiceCall::CServiceCall(int pending, unsigned timeoutMs, const CCodePage& codePage, QObject* owner)
    : codePage_(codePage), owner_(owner), state_(pending), deadline_(Now() + timeoutMs) {
  ++g_pending;
  // A request under way for an owner that is gone is not worth its limit.
  connect(owner, &QObject::destroyed, this, [this] {
    if (wirel_) wirel_->Cancel();
  });
}

CServiceCall::~CServiceCall() {
  --g_pending;
  delete browser_;
}

int CServiceCall::Pending() { return g_pending; }

void CServiceCall::SetState(int state) {
  state_ = state;
  if (Answered() && wait_) wait_->Done();
}

int CServiceCall::RemainingMs() const { return static_cast<int>(std::max<qint64>(kMinRequestMs, deadline_ - Now())); }

void CServiceCall::Navigate(const std::string& url) {
  browser_ = new CWebNavigator([this](const std::string& u, const std::string& p) { BeforeNavigate2(u, p); });
  browser_->Navigate(url);
}

void CServiceCall::Post(const std::string& url, const std::string& body) {
  url_ = url;
  body_ = body;
  method_ = 1;
  OnResponse();
}

void CServiceCall::BeforeNavigate2(const std::string& url, const std::string& postData) {
  url_ = url;
  method_ = postData.empty() ? 0 : 1;
  body_ = postData;
  // Hops that come after the answer change nothing and need not be sent.
  if (!Answered()) OnResponse();
}

CWaitLoop::EResult CServiceCall::Wait() {
  if (!owner_) return CWaitLoop::kOwnerGone;
  CWaitLoop wait(owner_);
  if (Answered()) wait.Done();
  wait_ = &wait;
  CWaitLoop::EResult result = wait.Run(static_cast<int>(std::max<qint64>(0, deadline_ - Now())));
  wait_ = nullptr;
  if (browser_) browser_->Stop();
  return result;
}

void CServiceCall::OnResponse() {
  if (CWaitLoop::Ending() || !owner_) return;
  std::string headers, responseBody;
  CWirel wirel;
  wirel.SetTimeout(RemainingMs());
  wirel_ = &wirel;
  int sent = wirel.SendRequest(method_, url_.c_str(), body_, headers, responseBody);
  wirel_ = nullptr;
  if (!sent) {
    // A server that took the connection but never answered is a time-out
    // for the waiting call, not a missing connection; a cancelled request
    // belongs to a program that is ending.
    if (wirel.TimedOut() || wirel.Cancelled()) return;
    if (browser_) browser_->Stop();
    SetState(kNotConnected);
    return;
  }
  switch (state_) {
    case kLogInPending: ExamineLogIn(headers); break;
    case kTimePending:
      if (serverTime_.FromHeaders(headers)) {
        timeBody_ = responseBody;
        SetState(kAnswered);
      }
      break;
    case kMessagePending:
      for (const char* code : {"0", "2", "3", "4", "5"}) {
        if (responseBody == code) {
          postResult_ = code[0] - '0';
          SetState(kAnswered);
        }
      }
      break;
    default: break;
  }
}

void CServiceCall::ExamineLogIn(const std::string& headers) {
  if (logInResponses_ < kMaxLogInResponses) {
    if (headers.find("Set-Cookie: RmUserid=") != std::string::npos) {
      g_bLoggedIn = 1;
      g_strUserName = CMemberCookie::Name(headers, codePage_);
      SetState(kAnswered);
    }
  } else {
    // Three answers without the member cookie: the sign-on refused us.
    logInResponses_ = -1;
    SetState(kAnswered);
  }
  if (state_ != kAnswered) ++logInResponses_;
}
