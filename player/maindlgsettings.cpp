// The settings command: the dialog collects, the main window applies and
// stores, in this order: auto log-in, keep on top, the schedule, the
// start-up entry.
#include <QDir>
#include <QProcess>

#include "globals.h"
#include "maindlg.h"
#include "prefex.h"
#include "programend.h"
#include "programmedata.h"
#include "settingsdlg.h"

void CMainDlg::OpenSettings() {
  CSettingsDlg settings(PlayerWindow());
  settings.exec();
  if (isVisible()) repaint();
  if (settings.GetResult() != 1 || CProgramEnd::Requested()) return;
  ApplySettings(settings.GetOptionBits());
}

void CMainDlg::ApplySettings(uint8_t optionBits) {
  // Turning auto log-in off leaves the stored ID and password where they are.
  if (optionBits & CSettingsDlg::kAutoLoginBit) {
    g_prefex.SetID(g_strUserId);
    g_prefex.SetPW(g_strPassword);
    g_prefex.SetOptionAutoLogin(1);
  } else {
    g_prefex.SetOptionAutoLogin(0);
  }
  bool topMost = optionBits & CSettingsDlg::kTopMostBit;
  if (MiniActive() && mini_) {
    topMost_ = topMost;
    mini_->SetTopMost(topMost);
  } else {
    SetTopMost(topMost);
  }
  g_prefex.SetOptionTopMost(topMost);
  // A schedule without a single entry has nothing to start for.
  g_bScheduleOn = (optionBits & CSettingsDlg::kScheduleBit) && HasScheduleEntry(g_abSchedule);
  g_prefex.SetOptionSchedule(g_bScheduleOn);
  g_prefex.SetSchedule(g_abSchedule, kScheduleBytes);
  UpdateStartupEntry();
}

// Launch lies beside the player in its working folder, the installation
// folder. It is given the folder the installation recorded, to start the
// player from at log-on, or "/d" to take the entry away; what it does is not
// checked: a missing Launch costs only the entry.
void CMainDlg::UpdateStartupEntry() {
  std::string installed;
  bool create = g_bScheduleOn && g_prefex.GetInstalledDir(&installed);
  QString argument = create ? QString::fromStdString(installed) : QString("/d");
  QProcess::startDetached(QDir::current().absoluteFilePath("Launch"), {argument}, QDir::currentPath());
}
