// Scheduled play as a person sets it up: the real Tobri on a private X
// server with a notification area, the demo station whose clock is set,
// PulseAudio with a null sink, and the real Launch. The time is typed into
// the schedule dialog, OK makes the start-up entry, the player started as
// that entry says logs in by itself and waits hidden and silent, and at the
// station's minute it shows and plays.
#include <QPoint>
#include <QRect>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "autostartentry.h"
#include "files.h"
#include "playertestbase.h"
#include "prefex.h"
#include "runprogram.h"
#include "scheduledlg.h"

namespace tobri::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The station's clock starts here (Seoul time); the minute typed in is the
// first that starts at least kLeadTime after the typing, time enough to end
// the player and start it again as the entry says.
constexpr int kClockStartSeconds = (19 * 60 + 3) * 60 + 45;
constexpr char kClockStart[] = "2026-12-13 19:03:45 KST";
constexpr auto kLeadTime = 30s;
constexpr char kDiscarded[] = "Discarded since schedule option is released.";

struct TTime {
  bool pm;
  int hour12, minute;
};

class ScheduleEndToEnd : public ::testing::Test, protected CPlayerTestBase {
 protected:
  void SetUp() override {
    CStationProcess::TOptions o;
    o.streamPort = kStreamPort;
    o.args = {"--clock", kClockStart};
    SetUpPlayer(o);
    stationStarted_ = Clock::now();
    desktop_->StartTray();
  }

  // The station's time of day now, in seconds.
  int StationSeconds() const {
    auto run = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - stationStarted_);
    return kClockStartSeconds + static_cast<int>(run.count());
  }
  // The first whole minute at least kLeadTime away, and how long until it.
  TTime DueMinute(Clock::duration* until) const {
    int now = StationSeconds();
    int due = (now + static_cast<int>(kLeadTime.count()) + 59) / 60 * 60;
    *until = std::chrono::seconds(due - now);
    int hour = due / 3600 % 24, minute = due / 60 % 60;
    return {hour >= 12, hour % 12 == 0 && hour >= 12 ? 12 : hour % 12, minute};
  }

  // The main window's menu, by keyboard from its last item up to Settings...
  void OpenSettings(TWindow* settings) {
    // Inside the animation area, which the window paints itself.
    QPoint body = KeyRect("[MAIN_TOBRI_G]", 6).topLeft() + QPoint(8, 8);
    desktop_->RightClick(main_, body.x(), body.y());
    std::this_thread::sleep_for(500ms);
    for (int i = 0; i < 4; ++i) desktop_->Key("Up");  // Close, About, Change skin, Settings
    desktop_->Key("Return");
    QSize size = BitmapSize("set_bg.bmp");
    ASSERT_TRUE(desktop_->WaitForWindow(pid_, size.width(), size.height(), 10s, settings)) << "no settings";
  }

  // Row 1 of the schedule: enabled, AM or PM, the hour, the minute, then OK.
  void TypeFirstRow(const TWindow& schedule, const TTime& time) {
    desktop_->Focus(schedule);
    QPoint check = CScheduleDlg::Place(CScheduleDlg::kCheckColumn, 0).center();
    desktop_->Click(schedule, check.x(), check.y());
    desktop_->Key("Tab");
    if (time.pm) desktop_->Key("Down");
    desktop_->Key("Tab");
    desktop_->Type(std::to_string(time.hour12));
    desktop_->Key("Tab");
    desktop_->Type(std::to_string(time.minute));
    Click(schedule, Middle("[SCH_OK]", "sch_btn_ok_up.bmp"));
  }

  fs::path StartUpEntry() const { return fs::path(CAutostartEntry::SystemFolder()) / CAutostartEntry::kFileName; }
  // The Exec and Path lines of the entry.
  std::pair<std::string, std::string> EntryCommand() const {
    std::string text = ReadFile(StartUpEntry());
    std::smatch exec, path;
    std::regex_search(text, exec, std::regex("\nExec=([^\n]*)"));
    std::regex_search(text, path, std::regex("\nPath=([^\n]*)"));
    return {exec.size() > 1 ? exec[1].str() : "", path.size() > 1 ? path[1].str() : ""};
  }
  bool WaitForFile(const fs::path& file, bool there, std::chrono::milliseconds limit) const {
    for (auto end = Clock::now() + limit; Clock::now() < end; std::this_thread::sleep_for(100ms))
      if (fs::exists(file) == there) return true;
    return fs::exists(file) == there;
  }

  Clock::time_point stationStarted_;
};

TEST_F(ScheduleEndToEnd, TheTimeTypedInStartsThePlayerHiddenAndPlaysAtThatMinute) {
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
  ASSERT_TRUE(desktop_->WaitForTone(kFm, 8s).HasTone());

  // Settings: auto log-in and scheduled start on, the time in the schedule.
  TWindow settings, schedule;
  ASSERT_NO_FATAL_FAILURE(OpenSettings(&settings));
  Click(settings, Middle("[SET_AUTO]", "set_chk_auto_up.bmp"));
  Click(settings, Middle("[SET_SCHEDULE]", "set_chk_schedule_up.bmp"));
  Click(settings, Middle("[SET_SCHEVIEW]", "set_btn_schedule_up.bmp"));
  QSize scheduleSize = BitmapSize("sch_bg.bmp");
  ASSERT_TRUE(desktop_->WaitForWindow(pid_, scheduleSize.width(), scheduleSize.height(), 10s, &schedule));
  EXPECT_EQ(schedule.x + schedule.width, settings.x) << "the schedule opens at the settings' left";
  Clock::duration untilDue;
  TTime due = DueMinute(&untilDue);
  Clock::time_point dueAt = Clock::now() + untilDue;
  TypeFirstRow(schedule, due);
  ASSERT_TRUE(desktop_->WaitWindowGone(pid_, scheduleSize.width(), scheduleSize.height(), 5s));
  Click(settings, Middle("[SET_OK]", "set_btn_ok_up.bmp"));
  ASSERT_TRUE(WaitForFile(StartUpEntry(), true, 10s)) << "no start-up entry";
  auto [exec, path] = EntryCommand();
  EXPECT_EQ(exec, "\"" + (install_->Dir() / "Tobri").string() + "\" /a");
  EXPECT_EQ(path, install_->Dir().string());

  // The session ends; the next one starts the player as the entry says.
  EXPECT_EQ(install_->Stop(pid_), 0);
  pid_ = install_->Start(desktop_->Env(), {"/a"});
  ASSERT_TRUE(install_->WaitForLog("SUXES to log-in.", 15s)) << "no log-in by itself";
  ASSERT_TRUE(desktop_->WaitWindowGone(pid_, main_.width, main_.height, 5s)) << "not hidden";
  EXPECT_TRUE(desktop_->Record(2s, kFm).Silent()) << "it plays before its time";
  ASSERT_LT(Clock::now(), dueAt) << "the start took longer than the lead time";
  EXPECT_FALSE(desktop_->WaitForWindow(pid_, main_.width, main_.height, 0ms, nullptr)) << "it shows before its time";

  // The minute comes: the window shows and FM plays.
  auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(dueAt - Clock::now() + 45s);
  ASSERT_TRUE(desktop_->WaitForWindow(pid_, main_.width, main_.height, limit, &main_)) << "it never showed";
  EXPECT_GE(Clock::now(), dueAt - 2s) << "it showed before its minute";
  EXPECT_TRUE(desktop_->WaitForTone(kFm, 10s).HasTone());

  // Scheduled start off again: the entry goes, and "/a" ends at once.
  ASSERT_NO_FATAL_FAILURE(OpenSettings(&settings));
  Click(settings, Middle("[SET_SCHEDULE]", "set_chk_schedule_dn.bmp"));
  Click(settings, Middle("[SET_OK]", "set_btn_ok_up.bmp"));
  EXPECT_TRUE(WaitForFile(StartUpEntry(), false, 10s)) << "the start-up entry stays";
  Click(main_, Middle("[MAIN_CLOSE]", "main_btn_close_up.bmp"));
  ExpectCleanEnd();
  pid_t again = install_->Start(desktop_->Env(), {"/a"});
  TProgramResult end = WaitProgram(again, 10s);
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 0);
  EXPECT_EQ(install_->CountLog(kDiscarded), 1);
}

}  // namespace
}  // namespace tobri::test
