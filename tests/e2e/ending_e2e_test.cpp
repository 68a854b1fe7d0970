// The player ends cleanly at any moment: Close or SIGTERM while each of its
// waits is pending (a station that never answers one path) or while a modal
// window is open. Each case runs the real Tobri on a private X server and
// checks the exit, the log's last line and what was stored at the end.
#include <signal.h>
#include <sys/stat.h>

#include <QImage>
#include <QPoint>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "desktop.h"
#include "files.h"
#include "playerinstall.h"
#include "playertestbase.h"
#include "prefex.h"
#include "runprogram.h"
#include "skinlayout.h"
#include "stationprocess.h"
#include "storedend.h"

namespace tobri::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Where the program is when it is told to end.
enum class EPhase { kLogIn, kMain };
// What the user does first, to start the wait or open the window.
enum class EAction {
  kNothing,
  kSendMessage,
  kOpenHomePage,
  kCloseQuestion,
  kSkinChooser,
  kSettings,
  kSchedule,
  kSchedulePage,
};
enum class EWay { kClose, kSignal };

struct TEndCase {
  const char* name;
  const char* slowPath;  // the station never answers this path (nullptr: none)
  EPhase phase;
  EAction setup;
  // The log line (its beginning) written when the wait starts; nullptr when
  // the pending state is a window of its own.
  const char* pending;
  EWay way;
  friend void PrintTo(const TEndCase& c, std::ostream* os) { *os << c.name; }
};

const TEndCase kCases[] = {
    {"VersionInfo", "/info/setup_info.txt", EPhase::kLogIn, EAction::kNothing, "TRY to download the version info file.",
     EWay::kClose},
    {"VersionInfoSignal", "/info/setup_info.txt", EPhase::kLogIn, EAction::kNothing,
     "TRY to download the version info file.", EWay::kSignal},
    {"SignOn", "/subloginproc.asp", EPhase::kLogIn, EAction::kNothing, "TRY to log-in.", EWay::kSignal},
    {"TimeTable", "/time_table.asp", EPhase::kMain, EAction::kNothing, "TRY to download the program table file.",
     EWay::kClose},
    {"ProgrammeFiles", "/info/0*", EPhase::kMain, EAction::kNothing,
     "TRY to download the program info file:", EWay::kSignal},
    {"Pictures", "/img/*", EPhase::kMain, EAction::kNothing, "TRY to download the program image-1 file.", EWay::kClose},
    {"TimeRequest", "/info/scroll.txt", EPhase::kMain, EAction::kNothing, "TRY to get the current time.",
     EWay::kSignal},
    {"Post", "/tobri_board/pcRadio_act.asp", EPhase::kMain, EAction::kSendMessage, "TRY to send the message.",
     EWay::kClose},
    {"BrowserHandOff", nullptr, EPhase::kMain, EAction::kOpenHomePage, nullptr, EWay::kSignal},
    {"CloseQuestion", nullptr, EPhase::kMain, EAction::kCloseQuestion, nullptr, EWay::kSignal},
    {"SkinChooser", nullptr, EPhase::kMain, EAction::kSkinChooser, nullptr, EWay::kSignal},
    {"Settings", nullptr, EPhase::kMain, EAction::kSettings, nullptr, EWay::kSignal},
    {"Schedule", nullptr, EPhase::kMain, EAction::kSchedule, nullptr, EWay::kSignal},
    // The hand-off's wait inside the schedule dialog inside the settings.
    {"SchedulePage", nullptr, EPhase::kMain, EAction::kSchedulePage, nullptr, EWay::kSignal},
};

bool OpensTheBrowser(EAction setup) { return setup == EAction::kOpenHomePage || setup == EAction::kSchedulePage; }

class EndAtAnyMoment : public ::testing::TestWithParam<TEndCase>, protected CPlayerTestBase {
 protected:
  void SetUp() override {
    CStationProcess::TOptions o;
    if (GetParam().slowPath) o.args = {"--slow", GetParam().slowPath};
    SetUpPlayer(o);
    // Logged in by itself, as a member who chose automatic log-in.
    CPrefex store;
    store.SetID("demo");
    store.SetPW("demo1234");
    store.SetOptionAutoLogin(1);
    store.SetOptionSchedule(GetParam().setup == EAction::kCloseQuestion ? 1 : 0);
  }

  bool WaitForLogStart(const std::string& start, std::chrono::milliseconds limit) const {
    for (auto deadline = Clock::now() + limit; Clock::now() < deadline; std::this_thread::sleep_for(50ms))
      for (const std::string& line : install_->Log())
        if (line.rfind(start, 0) == 0) return true;
    return false;
  }
  // A window of the player that is not the main window: a box or a dialog.
  bool WaitForOtherWindow(std::chrono::milliseconds limit) const {
    for (auto deadline = Clock::now() + limit; Clock::now() < deadline; std::this_thread::sleep_for(100ms))
      for (const TWindow& w : desktop_->Windows(pid_))
        if (w.width != main_.width || w.height != main_.height) return true;
    return false;
  }

  // A browser that notes what it was asked to open and shows no window, so
  // the hand-off waits for the return page until it gives up.
  fs::path QuietBrowser() const {
    fs::path script = fs::current_path() / "browser.sh";
    std::ofstream(script) << "#!/bin/sh\necho \"$@\" >> '" << (fs::current_path() / "browser.txt").string() << "'\n";
    chmod(script.c_str(), 0755);
    return script;
  }

  void StartToMainWindow(std::map<std::string, std::string> env) {
    pid_ = install_->Start(env);
    QSize main = BitmapSize("main_bg.bmp");
    ASSERT_TRUE(desktop_->WaitForWindow(pid_, main.width(), main.height(), 20s, &main_)) << "no main window";
    // The window's start-up (player, volume, schedule option) is done.
    ASSERT_TRUE(install_->WaitForLog("SUXES to play.", 10s));
  }

  void Prepare(EAction setup) {
    switch (setup) {
      case EAction::kNothing: break;
      case EAction::kSendMessage:
        Click(main_, RectMiddle("[MAIN_EDIT]"));
        desktop_->Type("hello");
        Click(main_, Middle("[MAIN_SEND]", "main_btn_send_up.bmp"));
        break;
      case EAction::kOpenHomePage: Click(main_, RectMiddle("[MAIN_LINK0]")); break;
      case EAction::kCloseQuestion: Click(main_, Middle("[MAIN_CLOSE]", "main_btn_close_up.bmp")); break;
      case EAction::kSettings:
      case EAction::kSchedule:
      case EAction::kSchedulePage: OpenSettings(setup); break;
      case EAction::kSkinChooser: {
        // A bare spot of the background between the slider and View. The
        // menu opens 180 pixels above the click, its items right of a
        // title band; "Change skin..." is about 34 pixels above the click.
        QPoint at(300, 240);
        std::string id = main_.id;
        Capture({"xdotool", "mousemove", "--window", id, std::to_string(at.x()), std::to_string(at.y()), "click", "3"},
                desktop_->Env());
        std::this_thread::sleep_for(500ms);
        Capture({"xdotool", "mousemove", "--window", id, std::to_string(at.x() + 60), std::to_string(at.y() - 34),
                 "click", "1"},
                desktop_->Env());
        break;
      }
    }
  }

  // Settings... from the menu by keyboard (Close, About, Change skin,
  // Settings from the bottom up), and on into the schedule and its page.
  void OpenSettings(EAction setup) {
    QPoint body = KeyRect("[MAIN_TOBRI_G]", 6).topLeft() + QPoint(8, 8);
    desktop_->RightClick(main_, body.x(), body.y());
    std::this_thread::sleep_for(500ms);
    for (int i = 0; i < 4; ++i) desktop_->Key("Up");
    desktop_->Key("Return");
    TWindow settings, schedule;
    ASSERT_TRUE(WaitForBitmapWindow("set_bg.bmp", &settings)) << "no settings";
    if (setup == EAction::kSettings) return;
    Click(settings, Middle("[SET_SCHEVIEW]", "set_btn_schedule_up.bmp"));
    ASSERT_TRUE(WaitForBitmapWindow("sch_bg.bmp", &schedule)) << "no schedule";
    if (setup == EAction::kSchedule) return;
    Click(schedule, Middle("[SCH_VIEW]", "sch_btn_view_up.bmp"));
  }
  bool WaitForBitmapWindow(const char* bitmap, TWindow* found) const {
    QSize size = BitmapSize(bitmap);
    return desktop_->WaitForWindow(pid_, size.width(), size.height(), 10s, found);
  }

  void WaitUntilPending(const TEndCase& c) {
    if (c.pending) {
      ASSERT_TRUE(WaitForLogStart(c.pending, 20s)) << "the wait never started";
    } else if (OpensTheBrowser(c.setup)) {
      fs::path noted = fs::current_path() / "browser.txt";
      for (auto deadline = Clock::now() + 10s; Clock::now() < deadline && !fs::exists(noted);)
        std::this_thread::sleep_for(50ms);
      ASSERT_TRUE(fs::exists(noted)) << "the browser was never started";
    } else {
      if (!WaitForOtherWindow(10s)) {
        desktop_->Shot();  // kept in the scratch folder, to see what was up instead
        FAIL() << "the modal window never opened";
      }
    }
    // Well inside the wait, which lasts at least two seconds.
    std::this_thread::sleep_for(400ms);
  }

  void End(const TEndCase& c) {
    if (c.way == EWay::kSignal) {
      kill(pid_, SIGTERM);
    } else if (c.phase == EPhase::kMain) {
      Click(main_, Middle("[MAIN_CLOSE]", "main_btn_close_up.bmp"));
    } else {
      QSize dialog = BitmapSize("log_bg.bmp");
      TWindow logIn;
      ASSERT_TRUE(desktop_->WaitForWindow(pid_, dialog.width(), dialog.height(), 5s, &logIn));
      Click(logIn, Middle("[LOG_CANCEL]", "log_btn_cancel_up.bmp"));
    }
  }
};

TEST_P(EndAtAnyMoment, EndsAtOnceAndStoresWhatItStores) {
  const TEndCase& c = GetParam();
  std::map<std::string, std::string> env = desktop_->Env();
  if (OpensTheBrowser(c.setup)) env["BROWSER"] = QuietBrowser().string();
  if (c.phase == EPhase::kMain) {
    ASSERT_NO_FATAL_FAILURE(StartToMainWindow(env));
  } else {
    pid_ = install_->Start(env);
  }
  ASSERT_NO_FATAL_FAILURE(Prepare(c.setup));
  ASSERT_NO_FATAL_FAILURE(WaitUntilPending(c));

  auto asked = Clock::now();
  ASSERT_NO_FATAL_FAILURE(End(c));
  TProgramResult end = install_->Wait(pid_, 10s);
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
  ASSERT_TRUE(end.exited) << "killed after 10 s, or died of a signal";
  EXPECT_EQ(end.code, 0);
  // Every wait here lasts longer than this, the time request (2 s) aside.
  EXPECT_LT(took, 5s) << took.count() << " ms";
  RecordProperty("ms_to_end", static_cast<int>(took.count()));

  std::vector<std::string> log = install_->Log();
  ASSERT_FALSE(log.empty());
  if (c.phase == EPhase::kLogIn) {
    EXPECT_EQ(log.back(), "FAIL to log-in.");
    EXPECT_EQ(install_->CountLog("SUXES to log-in."), 0) << "no log-in after the end was asked for";
    return;
  }
  EXPECT_EQ(log.back(), "*** Close the TOBRI2 ***");
  TStoredEnd stored = TStoredEnd::Read();
  ASSERT_TRUE(stored.read);
  EXPECT_EQ(stored.place, QPoint(main_.x, main_.y));
  EXPECT_EQ(stored.volume, 20u);
  EXPECT_EQ(stored.mini, 0);
  EXPECT_EQ(stored.skin, "Tobri2");
}

INSTANTIATE_TEST_SUITE_P(Waits, EndAtAnyMoment, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tobri::test
