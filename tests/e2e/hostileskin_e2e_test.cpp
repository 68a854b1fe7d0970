// Skins a person unpacked from anywhere, against the real player on a
// private X server: each hostile skin of the table lies in ./Skins beside
// the shipped ones and is chosen in the skin chooser (opened from the menu,
// driven by the keyboard). It is refused as a whole (string 106, the skin in
// force stays and stays stored) or applied and stored; a folder whose name
// the player cannot keep is not offered at all. Either way the player ends
// within two seconds of Close or SIGTERM. A place stored off the screen
// comes back onto it.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <tuple>

#include <gtest/gtest.h>

#include "desktop.h"
#include "hostileskins.h"
#include "playerinstall.h"
#include "playertestbase.h"
#include "prefex.h"
#include "runprogram.h"
#include "stationprocess.h"

namespace tobri::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kEndLimit = 2s;
// The screen of CDesktop.
const QRect kScreen(0, 0, 1280, 1024);

enum class EEnd { kClose, kSignal };

class HostileSkinBase : protected CPlayerTestBase {
 protected:
  void SetUpInstall() {
    SetUpPlayer({});
    // A ./Skins of the test's own: the shipped skins beside whatever it adds.
    fs::path skins = install_->Dir() / "Skins";
    fs::remove(skins);
    fs::create_directory(skins);
    for (const char* skin : {"Tobri2", "Radiola"})
      fs::create_directory_symlink(CStationProcess::BinDir() / "Skins" / skin, skins / skin);
  }
  void AutoLogIn() const {
    CPrefex store;
    store.SetID("demo");
    store.SetPW("demo1234");
    store.SetOptionAutoLogin(1);
  }
  bool WaitForBitmapWindow(const char* bitmap, TWindow* found, std::chrono::milliseconds limit = 10s) const {
    QSize size = BitmapSize(bitmap);
    return desktop_->WaitForWindow(pid_, size.width(), size.height(), limit, found);
  }
  static std::string StoredSkin() {
    std::string skin;
    CPrefex().GetSkin(&skin);
    return skin;
  }
};

class HostileSkinEndToEnd : public ::testing::TestWithParam<std::tuple<THostileSkin, EEnd>>, protected HostileSkinBase {
 protected:
  void SetUp() override {
    SetUpInstall();
    AutoLogIn();
    ASSERT_TRUE(CPrefex().SetSkin("Tobri2"));
    // First in the chooser's list, whatever the name says (a name left out
    // is never listed).
    std::string made = Skin().make(install_->Dir() / "Skins" / "made", CStationProcess::BinDir() / "Skins" / "Tobri2");
    folder_ = Offered() ? "0" + made : made;
    fs::rename(install_->Dir() / "Skins" / "made" / made, install_->Dir() / "Skins" / folder_);
    fs::remove(install_->Dir() / "Skins" / "made");
  }
  const THostileSkin& Skin() const { return std::get<0>(GetParam()); }
  bool Offered() const { return Skin().outcome != EOutcome::kLeftOut; }

  // Change skin... from the menu by keyboard (Close, About, Change skin from
  // the bottom up), then the first skin of the list with Home and Enter.
  void ChooseTheFirstSkin() {
    QPoint body = KeyRect("[MAIN_TOBRI_G]", 6).topLeft() + QPoint(8, 8);
    desktop_->RightClick(main_, body.x(), body.y());
    std::this_thread::sleep_for(500ms);
    for (int i = 0; i < 3; ++i) desktop_->Key("Up");
    desktop_->Key("Return");
    TWindow chooser;
    ASSERT_TRUE(WaitForBitmapWindow("skin_bg.bmp", &chooser, 5s)) << "no chooser";
    desktop_->Focus(chooser);
    desktop_->Key(Offered() ? "Home" : "Escape");
    if (Offered()) desktop_->Key("Return");
    ASSERT_TRUE(desktop_->WaitWindowGone(pid_, chooser.width, chooser.height, 5s)) << "the chooser stays";
  }
  // String 106's box, the one window besides the main window: answered.
  bool AnswerTheBox() const {
    for (auto deadline = Clock::now() + 5s; Clock::now() < deadline; std::this_thread::sleep_for(100ms)) {
      for (const TWindow& w : desktop_->Windows(pid_)) {
        if (w.width == main_.width && w.height == main_.height) continue;
        desktop_->Focus(w);
        desktop_->Key("Return");
        return true;
      }
    }
    return false;
  }
  void End() {
    auto start = Clock::now();
    if (std::get<1>(GetParam()) == EEnd::kSignal) {
      EXPECT_EQ(install_->Stop(pid_, kEndLimit), 0) << "not ended by SIGTERM within the limit";
    } else {
      Click(main_, Middle("[MAIN_CLOSE]", "main_btn_close_up.bmp"));
      TProgramResult end = install_->Wait(pid_, kEndLimit + 1s);
      EXPECT_TRUE(end.exited && end.code == 0) << "not ended by Close";
    }
    EXPECT_LE(Clock::now() - start, kEndLimit + 500ms);
  }

  std::string folder_;
};

TEST_P(HostileSkinEndToEnd, IsRefusedOrAppliedAndThePlayerStillEnds) {
  pid_ = install_->Start(desktop_->Env());
  ASSERT_TRUE(WaitForBitmapWindow("main_bg.bmp", &main_, 20s)) << "no main window";
  ASSERT_NO_FATAL_FAILURE(ChooseTheFirstSkin());
  bool applied = Skin().outcome == EOutcome::kApplied;
  if (!Offered()) {
    std::vector<std::string> log = install_->Log();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) { return line.find("\" left out: ") != std::string::npos; }),
              1);
  } else if (applied) {
    for (auto deadline = Clock::now() + 5s; StoredSkin() != folder_ && Clock::now() < deadline;)
      std::this_thread::sleep_for(100ms);
    UseSkin(folder_);
    ASSERT_TRUE(WaitForBitmapWindow("main_bg.bmp", &main_)) << "no main window in the new skin";
    EXPECT_TRUE(kScreen.contains(
        QRect(main_.x, main_.y, std::min(main_.width, kScreen.width()), std::min(main_.height, kScreen.height()))))
        << "off the screen at " << main_.x << "," << main_.y;
  } else {
    EXPECT_TRUE(AnswerTheBox()) << "no string 106";
    std::this_thread::sleep_for(300ms);
  }
  EXPECT_EQ(StoredSkin(), applied ? folder_ : "Tobri2");
  End();
  EXPECT_EQ(StoredSkin(), applied ? folder_ : "Tobri2");
}

INSTANTIATE_TEST_SUITE_P(Skins, HostileSkinEndToEnd,
                         ::testing::Combine(::testing::ValuesIn(HostileSkins()),
                                            ::testing::Values(EEnd::kClose, EEnd::kSignal)),
                         [](const auto& info) {
  return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == EEnd::kClose ? "Close" : "Signal");
});

class StoredPlaceEndToEnd : public ::testing::Test, protected HostileSkinBase {
 protected:
  void SetUp() override { SetUpInstall(); }
};

// Where a skin larger than the screen left the windows (or a screen since
// taken away): the log-in dialog and the main window come back onto the
// screen, and the place stored at the end is on it.
TEST_F(StoredPlaceEndToEnd, ANegativeStoredPlaceComesBackOnScreen) {
  CPrefex store;
  ASSERT_TRUE(store.SetPosX(static_cast<uint32_t>(-100)));
  ASSERT_TRUE(store.SetPosY(static_cast<uint32_t>(-40)));
  TWindow logIn;
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn("main_bg.bmp", nullptr, &logIn));
  EXPECT_EQ(QPoint(logIn.x, logIn.y), QPoint(0, 0));
  EXPECT_EQ(QPoint(main_.x, main_.y), QPoint(0, 0));
  Click(main_, Middle("[MAIN_CLOSE]", "main_btn_close_up.bmp"));
  TStoredEnd stored = ExpectCleanEnd();
  EXPECT_EQ(stored.place, QPoint(0, 0));
}

}  // namespace
}  // namespace tobri::test
