#include "browserhandoff.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include "activitylog.h"
#include "serviceclient.h"
#include "serviceconfig.h"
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
    QEventLoop loop;
    QTimer::singleShot(kPollMs, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return false;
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
  CBrowserHandOff::Open(QString::fromStdString(CServiceClient::SignOnUrl(config, id, password)));
  QString returnPage = QString::fromStdString(config.ServiceUrl("/empty.asp"));
  if (CBrowserHandOff::WaitForWindow(returnPage, CBrowserHandOff::kSignOnWaitMs)) {
    QEventLoop settle;
    QTimer::singleShot(CBrowserHandOff::kSettleMs, &settle, &QEventLoop::quit);
    settle.exec();
  }
  CBrowserHandOff::Open(QString::fromStdString(page));
}
