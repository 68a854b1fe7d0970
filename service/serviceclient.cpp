/*
 * Runs each request to the service as a CServiceCall kept on the stack: the call is started, Wait
 * lets events run until it is answered, times out or loses its owner, and its state then becomes a
 * result code and a log line. A request made inside another's wait thus gets a call of its own.
 * IDs and passwords are converted from UTF-8 into the broadcaster's code page before URL-encoding.
 */
#include "serviceclient.h"

#include "activitylog.h"
#include "globals.h"
#include "servicecall.h"

CServiceClient* g_pService = nullptr;

namespace {

std::string Encoded(const std::string& text) {
  std::string out;
  CActivityLog::UrlEncode(text.c_str(), out, 1);
  return out;
}

// The member's ID and password are typed as text; the broadcaster's sites
// read them, like every other text, in its code page.
std::string EncodedText(const CCodePage& codePage, const std::string& utf8) {
  return Encoded(codePage.FromUnicode(QString::fromStdString(utf8)).toStdString());
}

}  // namespace

CServiceClient::CServiceClient(const TServiceConfig& config, QObject* parent)
    : QObject(parent), config_(config), codePage_(config.codePage) {
  // Making a client resets the global log-in flag and user name, so a client made after an earlier
  // log-in starts signed out.
  g_bLoggedIn = 0;
  g_strUserName.clear();
}

CServiceClient::~CServiceClient() = default;

// True while any CServiceCall exists, including one nested inside another's wait.
bool CServiceClient::Busy() { return CServiceCall::Pending() > 0; }

std::string CServiceClient::SignOnUrl(const TServiceConfig& config, const std::string& id,
                                      const std::string& password) {
  // The return address goes unencoded: the sign-on server expects it so.
  CCodePage codePage(config.codePage);
  return config.SignOnUrl("/subloginproc.asp") + "?userid=" + EncodedText(codePage, id) +
         "&passwd=" + EncodedText(codePage, password) + "&returnurl=" + config.ServiceUrl("/empty.asp") + "&eradio=Y";
}

// After a wait whose owner went away nothing of this object may be touched:
// each call returns straight away then.
int CServiceClient::LogIn(const char* id, const char* password, unsigned timeoutMs) {
  // A null ID is stored as empty; the ID is kept globally because a later message post sends it as
  // userid.
  g_strUserId = id ? id : "";
  g_log.Write("TRY to log-in.");
  CServiceCall call(CServiceCall::kLogInPending, timeoutMs, codePage_, this);
  call.Navigate(SignOnUrl(config_, g_strUserId, password ? password : ""));
  CWaitLoop::EResult waited = call.Wait();
  // A deleted owner is reported as a time-over, and Refused is checked only after the call proved
  // answered and connected.
  if (waited == CWaitLoop::kOwnerGone || !call.Answered()) {
    g_log.Write("FAIL to log-in: TIMEOVER.");
    return kTimeOver;
  }
  if (call.State() == CServiceCall::kNotConnected) {
    g_log.Write("FAIL to log-in: NOTCONNECTED.");
    return kNoConnection;
  }
  if (call.Refused()) {
    g_log.Write("FAIL to log-in: INCORRECT.");
    return kRefused;
  }
  g_log.Write("SUXES to log-in.");
  return kLoggedIn;
}

int CServiceClient::GetServerTime(int time[9], std::string* scrollText, unsigned timeoutMs) {
  g_log.Write("TRY to get the current time.");
  CServiceCall call(CServiceCall::kTimePending, timeoutMs, codePage_, this);
  call.Navigate(config_.ServiceUrl("/info/scroll.txt"));
  CWaitLoop::EResult waited = call.Wait();
  int result = 0;
  // On any failure `time` is left as it was; only scrollText is cleared below.
  if (waited == CWaitLoop::kOwnerGone || !call.Answered()) {
    g_log.Write("FAIL to get the current time: TIMEOVER.");
  } else if (call.State() == CServiceCall::kNotConnected) {
    g_log.Write("FAIL to get the current time: NOTCONNECTED.");
  } else {
    g_log.Write("SUXES to get the current time.");
    call.ServerTime().ToArray(time);
    if (scrollText) *scrollText = call.TimeBody();
    result = 1;
  }
  if (!result && scrollText) scrollText->clear();
  return result;
}

int CServiceClient::PostMessageText(const char* progCode, const char* text, unsigned timeoutMs) {
  // The user ID goes from UTF-8 through the code page and the writer from the global user name
  // through it, while progCode and text are URL-encoded byte for byte as given.
  std::string body = "progcd=" + Encoded(progCode ? progCode : "") + "&userid=" + EncodedText(codePage_, g_strUserId) +
                     "&writer=" + Encoded(codePage_.FromUnicode(g_strUserName).toStdString()) +
                     "&contents=" + Encoded(text ? text : "");
  g_log.Write("TRY to send the message.");
  CServiceCall call(CServiceCall::kMessagePending, timeoutMs, codePage_, this);
  call.Post(config_.ServiceUrl("/tobri_board/pcRadio_act.asp"), body);
  CWaitLoop::EResult waited = call.Wait();
  if (waited == CWaitLoop::kOwnerGone || !call.Answered())
    g_log.Write("FAIL to send the message: TIMEOVER.");
  else if (call.State() == CServiceCall::kNotConnected)
    g_log.Write("FAIL to send the message: NOTCONNECTED.");
  else
    g_log.Write("SUXES to send the message.");
  return call.PostResult();
}
