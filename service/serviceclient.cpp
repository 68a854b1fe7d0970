#include "serviceclient.h"

#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

#include "activitylog.h"
#include "globals.h"
#include "membercookie.h"
#include "webnavigator.h"
#include "wirel.h"

CServiceClient* g_pService = nullptr;

namespace {

constexpr int kMaxLogInResponses = 3;
// A request that arrives while no call waits still gets an answer, but
// never holds the thread for long.
constexpr int kIdleRequestMs = 5000;
constexpr int kMinRequestMs = 100;

qint64 Now() { return QDateTime::currentMSecsSinceEpoch(); }

std::string Encoded(const std::string& text) {
  std::string out;
  CActivityLog::UrlEncode(text.c_str(), out, 1);
  return out;
}

}  // namespace

CServiceClient::CServiceClient(const CServiceConfig& config, QObject* parent)
    : QObject(parent),
      config_(config),
      codePage_(config.codePage),
      browser_(new CWebNavigator([this](const std::string& u, const std::string& p) { BeforeNavigate2(u, p); },
                                 this)) {
  g_bLoggedIn = 0;
  g_strUserName.clear();
  browser_->Navigate("about:blank");
}

CServiceClient::~CServiceClient() { browser_->Stop(); }

std::string CServiceClient::SignOnUrl(const CServiceConfig& config, const std::string& id,
                                      const std::string& password) {
  // The return address goes unencoded: the sign-on server expects it so.
  return config.SignOnUrl("/subloginproc.asp") + "?userid=" + Encoded(id) + "&passwd=" + Encoded(password) +
         "&returnurl=" + config.ServiceUrl("/empty.asp") + "&eradio=Y";
}

void CServiceClient::SetState(int state) {
  state_ = state;
  emit StateChanged(state);
}

int CServiceClient::RemainingMs() const {
  if (state_ == kIdle || state_ == kAnswered) return kIdleRequestMs;
  return std::max<qint64>(kMinRequestMs, deadline_ - Now());
}

void CServiceClient::Request(const std::string& url, const std::string& body, int method) {
  url_ = url;
  method_ = method;
  body_ = body;
  if (method == 0)
    browser_->Navigate(url);
  else
    OnResponse();
}

void CServiceClient::BeforeNavigate2(const std::string& url, const std::string& postData) {
  url_ = url;
  method_ = postData.empty() ? 0 : 1;
  body_ = postData;
  if (skipNextNavigation_) {
    skipNextNavigation_ = 0;
    return;
  }
  OnResponse();
}

void CServiceClient::OnResponse() {
  std::string headers, responseBody;
  CWirel wirel;
  wirel.SetTimeout(RemainingMs());
  if (!wirel.SendRequest(method_, url_.c_str(), body_, headers, responseBody)) {
    // A server that took the connection but never answered is a time-out
    // for the waiting call, not a missing connection.
    if (wirel.TimedOut()) return;
    SetState(kNotConnected);
    browser_->Stop();
    return;
  }
  switch (state_) {
    case kLogInPending:
      ExamineLogIn(headers);
      break;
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
    default:
      break;
  }
}

void CServiceClient::ExamineLogIn(const std::string& headers) {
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

// Only one request runs at a time: the state field is shared. A call made
// while another runs (from inside that one's wait) first waits for it, within
// its own time limit; false when the other was still running at the limit.
bool CServiceClient::Begin(unsigned timeoutMs, int state) {
  deadline_ = Now() + timeoutMs;
  if (state_ != kIdle) {
    QEventLoop loop;
    connect(this, &CServiceClient::StateChanged, &loop, [&] {
      if (state_ == kIdle) loop.quit();
    });
    QTimer::singleShot(static_cast<int>(timeoutMs), &loop, &QEventLoop::quit);
    loop.exec();
    if (state_ != kIdle) return false;
  }
  SetState(state);
  return true;
}

bool CServiceClient::Wait() {
  auto answered = [this] { return state_ == kAnswered || state_ == kNotConnected; };
  if (!answered() && Now() < deadline_) {
    QEventLoop loop;
    connect(this, &CServiceClient::StateChanged, &loop, [&] {
      if (answered()) loop.quit();
    });
    QTimer::singleShot(static_cast<int>(std::max<qint64>(0, deadline_ - Now())), &loop, &QEventLoop::quit);
    loop.exec();
  }
  return answered();
}

int CServiceClient::LogIn(const char* id, const char* password, unsigned timeoutMs) {
  if (!Begin(timeoutMs, kLogInPending)) {
    g_log.Write("TRY to log-in.");
    g_log.Write("FAIL to log-in: TIMEOVER.");
    return kTimeOver;
  }
  logInResponses_ = 0;
  g_strUserId = id ? id : "";
  g_log.Write("TRY to log-in.");
  Request(SignOnUrl(config_, g_strUserId, password ? password : ""), std::string(), 0);
  int result;
  if (!Wait()) {
    g_log.Write("FAIL to log-in: TIMEOVER.");
    result = kTimeOver;
  } else if (state_ == kNotConnected) {
    g_log.Write("FAIL to log-in: NOTCONNECTED.");
    result = kNoConnection;
  } else if (logInResponses_ == -1) {
    g_log.Write("FAIL to log-in: INCORRECT.");
    result = kRefused;
  } else {
    g_log.Write("SUXES to log-in.");
    result = kLoggedIn;
  }
  browser_->Stop();
  SetState(kIdle);
  return result;
}

int CServiceClient::GetServerTime(int time[9], std::string* scrollText, unsigned timeoutMs) {
  if (!Begin(timeoutMs, kTimePending)) {
    g_log.Write("TRY to get the current time.");
    g_log.Write("FAIL to get the current time: TIMEOVER.");
    if (scrollText) scrollText->clear();
    return 0;
  }
  serverTime_.daylight = 0;
  g_log.Write("TRY to get the current time.");
  timeBody_.clear();
  Request(config_.ServiceUrl("/info/scroll.txt"), std::string(), 0);
  int result = 0;
  if (!Wait()) {
    g_log.Write("FAIL to get the current time: TIMEOVER.");
  } else if (state_ == kNotConnected) {
    g_log.Write("FAIL to get the current time: NOTCONNECTED.");
  } else {
    g_log.Write("SUXES to get the current time.");
    serverTime_.ToArray(time);
    if (scrollText) *scrollText = timeBody_;
    result = 1;
  }
  if (!result && scrollText) scrollText->clear();
  browser_->Stop();
  SetState(kIdle);
  return result;
}

int CServiceClient::PostMessageText(const char* progCode, const char* text, unsigned timeoutMs) {
  if (!Begin(timeoutMs, kMessagePending)) {
    g_log.Write("TRY to send the message.");
    g_log.Write("FAIL to send the message: TIMEOVER.");
    return -1;
  }
  postResult_ = -1;
  std::string body = "progcd=" + Encoded(progCode ? progCode : "") + "&userid=" + Encoded(g_strUserId) +
                     "&writer=" + Encoded(codePage_.FromUnicode(g_strUserName).toStdString()) +
                     "&contents=" + Encoded(text ? text : "");
  g_log.Write("TRY to send the message.");
  Request(config_.ServiceUrl("/tobri_board/pcRadio_act.asp"), body, 1);
  if (!Wait())
    g_log.Write("FAIL to send the message: TIMEOVER.");
  else if (state_ == kNotConnected)
    g_log.Write("FAIL to send the message: NOTCONNECTED.");
  else
    g_log.Write("SUXES to send the message.");
  browser_->Stop();
  SetState(kIdle);
  return postResult_;
}
