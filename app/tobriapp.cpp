#include "tobriapp.h"

#include <strings.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <QApplication>

#include <QEventLoop>
#include "responsivenessprobe.h"

#include "displaycheck.h"
#include "globals.h"
#include "instancechannel.h"
#include "logindlg.h"
#include "maindlg.h"
#include "messages.h"
#include "programend.h"
#include "serviceclient.h"
#include "serviceconfig.h"
#include "skincheck.h"
#include "skinfolders.h"
#include "skinlayout.h"
#include "termsignal.h"
#include "vlcinstance.h"

namespace {

const char kFirstRunMarker[] = "./First";
const char kDefaultSkin[] = "Tobri2";

// The stored skin, else Tobri2, else the first skin folder in the file
// system's own listing order: the first of them that `fits`.
std::string FirstSkinThat(const std::string& stored, const std::function<bool(const std::string&)>& fits) {
  if (!stored.empty() && fits(stored)) return stored;
  if (fits(kDefaultSkin)) return kDefaultSkin;
  for (const std::string& name : CSkinFolders::List())
    if (fits(name)) return name;
  return {};
}

}  // namespace

// A skin that can be put in force as a whole is taken first, so that a
// stored skin whose files went bad (or that an older version stored) does
// not end every start; only when no skin can, the start goes on as it
// always did and ends on what is missing.
std::string ChooseSkinName() {
  std::string stored;
  if (!g_prefex.GetSkin(&stored)) stored.clear();
  // The installer leaves ./First behind; the skin of the first version was
  // called "Tobri", which this version ships as "Tobri2".
  if (!stored.empty() && access(kFirstRunMarker, F_OK) == 0) {
    unlink(kFirstRunMarker);
    if (strcasecmp(stored.c_str(), "Tobri") == 0) stored = kDefaultSkin;
  }
  std::string name = FirstSkinThat(stored, [](const std::string& skin) { return CSkinCheck::Usable(skin); });
  if (name.empty()) name = FirstSkinThat(stored, CSkinFolders::Exists);
  if (name != stored && CSkinFolders::Exists(stored)) g_log.Write("FAIL to apply the skin \"" + stored + "\".");
  if (!name.empty() && name != stored && name != kDefaultSkin) g_prefex.SetSkin(name);
  return name;
}

CTobriApp::CTobriApp() = default;
CTobriApp::~CTobriApp() = default;

int CTobriApp::Run(int argc, char** argv) {
  argc_ = argc;
  argv_ = argv;
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  InitInstance(commandLine);
  return noDisplay_ ? 1 : 0;
}

// The socket is claimed here, long before the main window answers on it:
// two starts at the same moment both get this far, and only one may go on.
bool CTobriApp::IsRunningElsewhere() {
  switch (CInstanceChannel::Claim(UM_SHOW_AGAIN)) {
    case CInstanceChannel::kRunningElsewhere: g_log.Write("Show the already operating distance."); return true;
    case CInstanceChannel::kNoChannel:
      g_log.Write("FAIL to open the instance socket. (The result is ignored.)");
      return false;
    case CInstanceChannel::kClaimed: break;
  }
  return false;
}

// A package installs for every user of the machine and writes into nobody's
// settings store, so the start-up entry would have no folder to start the
// player from. The first start therefore records the folder it runs in (the
// installation folder) as an installer does; a recorded one is kept.
void CTobriApp::RecordInstallFolder() {
  std::string recorded;
  if (g_prefex.GetInstalledDir(&recorded)) return;
  std::error_code ec;
  std::string here = std::filesystem::current_path(ec).string();
  if (!ec) g_prefex.SetInstalledDir(here);
}

bool CTobriApp::ScheduledStartAllowed(const std::string& commandLine) {
  if (commandLine != "/a") return true;
  int on = 0;
  if (!g_prefex.GetOptionSchedule(&on)) on = 0;
  g_bScheduledStart = on;
  if (on) return true;
  g_log.Write("Discarded since schedule option is released.");
  return false;
}

bool CTobriApp::ChooseSkin() {
  g_strSkinName = ChooseSkinName();
  if (!g_strSkinName.empty()) return true;
  g_log.Write("FAIL to get a appropreate skin name.");
  return false;
}

bool CTobriApp::ReadSkinInfo() {
  if (CSkinLayout::Read(g_strSkinName, &g_strSkinInfo)) return true;
  g_log.Write("FAIL to get skin info.");
  return false;
}

bool CTobriApp::InitInstance(const std::string& commandLine) {
  g_log.Write("*** Start the TOBRI2 ***");
  if (IsRunningElsewhere()) return false;
  RecordInstallFolder();
  if (!ScheduledStartAllowed(commandLine) || !ChooseSkin() || !ReadSkinInfo()) return false;
  g_ptStartPos = TPoint{-1, -1};
  NoteCodePage();
  if (!OpenDisplay()) return false;
  // libVLC gets ready while the member logs in: the sound must not wait
  // for the log-in, the guide and the windows to make it.
  CVlcInstance::Prepare();
  bool loggedIn = LogIn();
  if (loggedIn) RunMainWindow();
  CVlcInstance::Discard();
  if (loggedIn) g_log.Write("*** Close the TOBRI2 ***");
  return false;
}

void CTobriApp::NoteCodePage() {
  const std::string& unknown = TServiceConfig::Current().unknownCodePage;
  if (unknown.empty()) return;
  std::string shown;
  for (char c : unknown.substr(0, 32)) shown += c >= 0x20 && c < 0x7F ? c : '?';
  g_log.Write("FAIL to use the code page " + shown + ". (" + TServiceConfig::kDefaultCodePage + " is used.)");
}

// The windows need a desktop; without one the program ends with a line in
// the log rather than an abort inside the toolkit.
bool CTobriApp::OpenDisplay() {
  // Kept until Qt has its own connection (see CDisplayCheck).
  CDisplayCheck display;
  if (!display.Choose()) {
    g_log.Write("FAIL to open the display.");
    noDisplay_ = true;
    return false;
  }
  // The video window needs a native X window; its siblings (every control of
  // the main window) need not be made native with it.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  qt_ = std::make_unique<QApplication>(argc_, argv_);
  QApplication::setApplicationName("Tobri");
  // Desktops match the windows with the installed tobri.desktop (its icon, its name).
  QGuiApplication::setDesktopFileName("tobri");
  QApplication::setQuitOnLastWindowClosed(false);
  probe_.reset(CResponsivenessProbe::StartIfAsked(nullptr));
  term_ = std::make_unique<CTermSignal>();
  QObject::connect(term_.get(), &CTermSignal::Terminate, [this] { Terminate(); });
  // The session manager asks before the session ends; the player then ends
  // as it would on Close, storing what it stores.
  QObject::connect(qt_.get(), &QGuiApplication::commitDataRequest, [this] { Terminate(); });
  return true;
}

void CTobriApp::Terminate() {
  terminated_ = true;
  CProgramEnd::Request();
  if (running_) running_->reject();
}

bool CTobriApp::LogIn() {
  g_pService = new CServiceClient();
  int loggedIn = 0;
  {
    CLoginDlg login;
    running_ = &login;
    login.exec();
    running_ = nullptr;
    // A member who logged in just as the program was told to end does not
    // count: nothing follows the log-in any more.
    loggedIn = terminated_ ? 0 : login.GetResult(&g_strUserId, &g_strPassword);
    QPoint at = login.GetPosition();
    g_ptStartPos = loggedIn ? TPoint{at.x(), at.y()} : TPoint{-1, -1};
  }
  if (loggedIn) return true;
  delete g_pService;
  g_pService = nullptr;
  g_log.Write("FAIL to log-in.");
  return false;
}

// Not the dialog's own exec(): that loop ends as soon as the window hides,
// and the player hides its main window to the tray and goes on playing.
void CTobriApp::RunMainWindow() {
  CMainDlg main;
  running_ = &main;
  QEventLoop loop;
  QObject::connect(&main, &QDialog::finished, &loop, &QEventLoop::quit);
  loop.exec();
  running_ = nullptr;
}
