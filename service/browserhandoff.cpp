#include "browserhandoff.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "activitylog.h"
#include "browsercommand.h"
#include "forwardpage.h"
#include "globals.h"
#include "linkgate.h"
#include "privatefile.h"
#include "serviceclient.h"
#include "serviceconfig.h"
#include "waitloop.h"
#include "x11windowlist.h"

namespace {

constexpr int kPollMs = 100;
constexpr const char* kOpenAction = "open in the browser";

}  // namespace

bool CBrowserHandOff::Open(const QString& url) {
  return CLinkGate::Admit(url, kOpenAction) && CBrowserCommand::Start(url);
}

bool CBrowserHandOff::OpenPrivatePage(const std::shared_ptr<CPrivateFile>& page) {
  if (!page || page->Url().isEmpty() || !CBrowserCommand::Start(page->Url())) return false;
  Keep(page, kKeepPageMs);
  return true;
}

// The timer holds the page; it goes when the timer has fired, or with the
// application.
void CBrowserHandOff::Keep(const std::shared_ptr<CPrivateFile>& page, int ms) {
  QTimer::singleShot(ms, QCoreApplication::instance(), [kept = page]() mutable { kept.reset(); });
}

bool CBrowserHandOff::WindowTitled(const QString& text) { return CX11WindowList::AnyTitleContains(text.toStdString()); }

bool CBrowserHandOff::WaitForWindow(const QString& text, int limitMs) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < limitMs) {
    if (WindowTitled(text)) return true;
    if (!Pause(kPollMs)) return false;
  }
  return false;
}

bool CBrowserHandOff::Pause(int ms) {
  CWaitLoop wait;
  return wait.Run(ms) == CWaitLoop::kTimedOut;
}

void CBrowserHandOff::OpenSignedIn(const char* url, const char* id, const char* password) {
  const TServiceConfig& config = TServiceConfig::Current();
  std::string page = url && *url ? url : config.ServiceUrl();
  if (!CLinkGate::Admit(QString::fromStdString(page), kOpenAction)) return;
  bool ownDomain = page.find(config.domain) != std::string::npos;
  if (!ownDomain || !id || !*id || !password || !*password) {
    Open(QString::fromStdString(page));
    return;
  }
  // The address carries the password: it is checked, never written out.
  QString signOnUrl = QString::fromStdString(CServiceClient::SignOnUrl(config, id, password));
  if (CLinkGate::IsWebAddress(signOnUrl)) {
    std::shared_ptr<CPrivateFile> signOn = CForwardPage::Make(signOnUrl);
    if (OpenPrivatePage(signOn)) {
      // Browsers title a page without a title by its address, some with the
      // scheme, some without: the host and path are in both.
      QString returnPage = QString::fromStdString(config.serviceHost + "/empty.asp");
      // At the return page the browser has long read the private page; a
      // browser still starting keeps it until kKeepPageMs.
      if (WaitForWindow(returnPage, kSignOnWaitMs)) {
        signOn->Remove();
        Pause(kSettleMs);
      }
    }
  } else {
    g_log.Write("FAIL to open the sign-on page in the browser: not a web address.");
  }
  // The program may have been asked to end meanwhile: then no new page.
  if (!CWaitLoop::Ending()) Open(QString::fromStdString(page));
}
