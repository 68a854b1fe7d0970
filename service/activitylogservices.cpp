// The services the process-wide log object offers that the service layer
// carries out: the log names them for every window, this layer does them.
#include "activitylog.h"
#include "browserhandoff.h"
#include "serviceconfig.h"
#include "updatecheck.h"

void CActivityLog::OpenSiteLoggedIn(QWidget*, const char* url, const char* id, const char* password) {
  CBrowserHandOff::OpenSignedIn(url, id, password);
}

int CActivityLog::CheckForUpdate(QWidget* owner) { return CUpdateCheck::Run(owner, TServiceConfig::Current()); }

int CActivityLog::CheckForUpdate(QWidget* owner, const TServiceConfig& config) {
  return CUpdateCheck::Run(owner, config);
}
