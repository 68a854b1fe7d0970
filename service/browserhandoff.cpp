#include "browserhandoff.h"

#include <QElapsedTimer>
#include <QProcess>

#include "activitylog.h"
#include "forwardpage.h"
#include "serviceclient.h"
#include "serviceconfig.h"
#include "waitloop.h"
#include "x11windowlist.h"

namespace {

constexpr int kPollMs = 100;

}  // namespace

bool CBrowserHandOff::Open(const QString& url) {
  QString browser = qEnvironmentVariable("BROWSER").section(':', 0, 0).trimmed();
  QStringList command = browser.isEmpty() ? QStringList{"xdg-open"} : QProcess::splitCommand(browser);
  if (command.isEmpty()) return false;
  bool substituted = false;
  for (QString& part : command)
    if (part.contains("%s")) part.replace("%s", url), substituted = true;
  if (!substituted) command << url;
  QString program = command.takeFirst();
  return QProcess::startDetached(program, command, ".");
}

bool CBrowserHandOff::WindowTitled(const QString& text) {
  return CX11WindowList::AnyTitleContains(text.toStdString());
}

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

// Defined here rather than beside the log: it needs the service layer.
void CActivityLog::OpenSiteLoggedIn(QWidget*, const char* url, const char* id, const char* password) {
  const CServiceConfig& config = CServiceConfig::Current();
  std::string page = url && *url ? url : config.ServiceUrl();
  bool ownDomain = page.find(config.domain) != std::string::npos;
  if (!ownDomain || !id || !*id || !password || !*password) {
    CBrowserHandOff::Open(QString::fromStdString(page));
    return;
  }
  {
    CForwardPage signOn(QString::fromStdString(CServiceClient::SignOnUrl(config, id, password)));
    if (!signOn.Url().isEmpty() && CBrowserHandOff::Open(signOn.Url())) {
      // Browsers title a page without a title by its address, some with the
      // scheme, some without: the host and path are in both.
      QString returnPage = QString::fromStdString(config.serviceHost + "/empty.asp");
      if (CBrowserHandOff::WaitForWindow(returnPage, CBrowserHandOff::kSignOnWaitMs))
        CBrowserHandOff::Pause(CBrowserHandOff::kSettleMs);
    }
  }
  // The program may have been asked to end meanwhile: then no new page.
  if (!CWaitLoop::Ending()) CBrowserHandOff::Open(QString::fromStdString(page));
}
