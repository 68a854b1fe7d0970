// The main window's Settings... command on the offscreen platform, with the
// shipped skins, the real player control, the demo station as its service
// and the real Launch beside it: a person ticks the options and presses OK,
// and the test reads what was stored, which window keeps on top, and whether
// the start-up entry is there.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "autostartentry.h"
#include "commands.h"
#include "files.h"
#include "globals.h"
#include "maindlg.h"
#include "mainwindowtesting.h"
#include "minidlg.h"
#include "playerctrl.h"
#include "programmedata.h"
#include "qtapp.h"
#include "qtwait.h"
#include "runprogram.h"
#include "serviceclient.h"
#include "settingsdlg.h"
#include "skinbutton.h"
#include "stationandskins.h"

namespace {

namespace fs = std::filesystem;
using tobri::test::CStationAndSkins;
using tobri::test::CStationProcess;

::testing::Environment* const kStationAndSkins = ::testing::AddGlobalTestEnvironment(new CStationAndSkins);

fs::path Entry() { return fs::path(CAutostartEntry::SystemFolder()) / CAutostartEntry::kFileName; }

int Stored(int (CPrefex::*get)(int*)) {
  int value = -1;
  return (g_prefex.*get)(&value) ? value : -1;
}

void Press(CSkinButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }

class MainDlgSettingsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NO_FATAL_FAILURE(tobri::test::LoadShippedSkin());
    // An installation here: Launch beside the player, the folder recorded.
    if (!fs::exists("Launch")) fs::create_symlink(CStationProcess::BinDir() / "Launch", "Launch");
    TProgramResult registered =
        RunProgram((CStationProcess::BinDir() / "tobri-register").string(), {fs::current_path().string()}, ".");
    ASSERT_EQ(registered.code, 0);
  }
  void SetUp() override {
    tobri::test::SignInAsDemo();
    g_pService = new CServiceClient();
    dialog_ = std::make_unique<CMainDlg>();
    ASSERT_TRUE(ProcessEventsUntil([] { return g_pPlayer != nullptr; }, 5000));
  }
  void TearDown() override { dialog_.reset(); }

  // Runs Settings... from the menu; `act` uses the dialog once it is up.
  void Settings(const std::function<void(CSettingsDlg&)>& act) {
    bool acted = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* settings = qobject_cast<CSettingsDlg*>(QApplication::activeModalWidget());
      if (!settings || acted) return;
      acted = true;
      act(*settings);
      QCoreApplication::processEvents();
      if (settings->isVisible()) settings->reject();
    });
    poll.start(10);
    dialog_->OnCommand(cmd::kMenuSettings, 0);
    EXPECT_TRUE(acted) << "no settings dialog";
  }
  // Sets the three check boxes to `bits` by clicking those that differ.
  static void Tick(CSettingsDlg& settings, uint8_t bits) {
    for (auto [id, bit] : {std::pair{CSettingsDlg::kAutoLogin, CSettingsDlg::kAutoLoginBit},
                           {CSettingsDlg::kTopMost, CSettingsDlg::kTopMostBit},
                           {CSettingsDlg::kSchedule, CSettingsDlg::kScheduleBit}}) {
      bool on = settings.Button(id)->GetState() == CSkinButton::kDown;
      if (on != bool(bits & bit)) Press(settings.Button(id));
    }
  }

  std::unique_ptr<CMainDlg> dialog_;
};

// One person's session of settings, one OK after the other.
TEST_F(MainDlgSettingsTest, OkStoresTheOptionsAndKeepsTheStartUpEntryInStep) {
  ASSERT_TRUE(g_prefex.SetID("earlier"));
  ASSERT_TRUE(g_prefex.SetPW("earlier1"));
  const uint8_t kSevenPast = 0x93, kFive = 0x05;
  struct {
    const char* what;
    uint8_t bits;
    bool withEntry;  // the live schedule has the 19:05 entry, else nine empty ones
    std::string storedId;
    int autoLogin, topMost, scheduleOn;
    bool startUpEntry;
  } const cases[] = {
      {"all on", 7, true, "demo", 1, 1, 1, true},
      {"auto log-in off keeps the ID", 4, true, "demo", 0, 0, 1, true},
      {"an empty schedule is off", 4, false, "demo", 0, 0, 0, false},
      {"scheduled start on again", 5, true, "demo", 1, 0, 1, true},
      {"scheduled start off", 2, true, "demo", 0, 1, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(g_abSchedule, 0xFF, kScheduleBytes);
    if (c.withEntry) g_abSchedule[0] = kSevenPast, g_abSchedule[1] = kFive;
    Settings([&](CSettingsDlg& settings) {
      Tick(settings, c.bits);
      Press(settings.Button(CSettingsDlg::kOk));
    });
    std::string id;
    g_prefex.GetID(&id);
    EXPECT_EQ(id, c.storedId);
    EXPECT_EQ(Stored(&CPrefex::GetOptionAutoLogin), c.autoLogin);
    EXPECT_EQ(Stored(&CPrefex::GetOptionTopMost), c.topMost);
    EXPECT_EQ(dialog_->windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.topMost == 1);
    EXPECT_EQ(Stored(&CPrefex::GetOptionSchedule), c.scheduleOn);
    EXPECT_EQ(g_bScheduleOn, c.scheduleOn);
    uint8_t record[kScheduleBytes];
    ASSERT_TRUE(g_prefex.GetSchedule(record, kScheduleBytes));
    EXPECT_EQ(std::memcmp(record, g_abSchedule, kScheduleBytes), 0) << "the live schedule is stored";
    EXPECT_TRUE(ProcessEventsUntil([&] { return fs::exists(Entry()) == c.startUpEntry; }, 5000));
    if (c.startUpEntry) {
      EXPECT_NE(ReadFile(Entry()).find(fs::current_path().string() + "/Tobri\" /a"), std::string::npos)
          << ReadFile(Entry());
    }
  }
}

// The ID and password stored for auto log-in are those of the member
// signed in now; with auto log-in off the earlier ones stay.
TEST_F(MainDlgSettingsTest, AutoLogInStoresTheMemberSignedInNow) {
  for (auto [bits, id] : {std::pair{uint8_t(0), "before"}, {uint8_t(1), "hangul"}}) {
    ASSERT_TRUE(g_prefex.SetID("before"));
    ASSERT_TRUE(g_prefex.SetPW("beforepw"));
    g_strUserId = "hangul";
    g_strPassword = "pw-now";
    Settings([&](CSettingsDlg& settings) {
      Tick(settings, bits);
      Press(settings.Button(CSettingsDlg::kOk));
    });
    std::string storedId, storedPw;
    g_prefex.GetID(&storedId);
    g_prefex.GetPW(&storedPw);
    EXPECT_EQ(storedId, id);
    EXPECT_EQ(storedPw, bits ? "pw-now" : "beforepw");
  }
}

TEST_F(MainDlgSettingsTest, CancelStoresNothing) {
  ASSERT_TRUE(g_prefex.SetOptionTopMost(0));
  ASSERT_TRUE(g_prefex.SetOptionAutoLogin(0));
  Settings([&](CSettingsDlg& settings) {
    Tick(settings, 7);
    Press(settings.Button(CSettingsDlg::kCancel));
  });
  EXPECT_EQ(Stored(&CPrefex::GetOptionTopMost), 0);
  EXPECT_EQ(Stored(&CPrefex::GetOptionAutoLogin), 0);
  EXPECT_FALSE(dialog_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// While the mini window is the player's window, keep-on-top is its: the
// hidden main window is left as it was.
TEST_F(MainDlgSettingsTest, TopMostGoesToTheMiniWindowWhileItShows) {
  ASSERT_TRUE(g_prefex.SetOptionTopMost(0));
  dialog_->OnCommand(cmd::kMini, 0);
  QPointer<CMiniDlg> mini = dialog_->Mini();
  ASSERT_TRUE(mini);
  ASSERT_EQ(g_nWindowState, 2);
  for (bool on : {true, false}) {
    Settings([&](CSettingsDlg& settings) {
      EXPECT_EQ(settings.parentWidget(), mini.data()) << "the settings open beside the mini window";
      Tick(settings, on ? CSettingsDlg::kTopMostBit : 0);
      Press(settings.Button(CSettingsDlg::kOk));
    });
    EXPECT_EQ(mini->windowFlags().testFlag(Qt::WindowStaysOnTopHint), on);
    EXPECT_TRUE(mini->isVisible());
    EXPECT_FALSE(dialog_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(Stored(&CPrefex::GetOptionTopMost), on ? 1 : 0);
  }
}

}  // namespace
