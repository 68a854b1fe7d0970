// The mini window as a person meets it: the real Tobri on a private X
// server playing the demo station into a PulseAudio null sink, switched to
// the mini window and driven from there by clicks where the skin draws its
// controls.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "desktop.h"
#include "playerinstall.h"
#include "playertestbase.h"
#include "prefex.h"
#include "runprogram.h"
#include "skinlayout.h"
#include "stationprocess.h"
#include "storedend.h"

namespace tobri::test {
namespace {

using namespace std::chrono_literals;

constexpr double kVisualFm = 1000;
// 07:00 in Seoul: the programme on air then carries video.
constexpr char kVideoProgrammeTime[] = "2026-01-05 07:00:00 KST";

// The mini window's controls: layout key and up bitmap.
struct TControl {
  const char* key;
  const char* bitmap;
};
constexpr TControl kControls[] = {
    {"[MINI_MAIN]", "mini_btn_main_up.bmp"},     {"[MINI_HIDE]", "mini_btn_hide_up.bmp"},
    {"[MINI_CLOSE]", "mini_btn_close_up.bmp"},   {"[MINI_INFO]", "mini_btn_info_up.bmp"},
    {"[MINI_PLAY]", "mini_btn_play_up.bmp"},     {"[MINI_STOP]", "mini_btn_stop_up.bmp"},
    {"[MINI_MUTE]", "mini_btn_mute_up.bmp"},     {"[MINI_VIEW]", "mini_btn_view_up.bmp"},
    {"[MINI_VOLM]", "mini_sld_vol_channel.bmp"},
};

class MiniEndToEnd : public ::testing::Test, protected CPlayerTestBase {
 protected:
  void SetUp() override {
    CStationProcess::TOptions o;
    o.streamPort = kStreamPort;
    o.args = {"--clock", kVideoProgrammeTime};
    SetUpPlayer(o);
  }
  // Logged in with FM heard, then Mini: the mini window in mini_, the main window gone.
  void StartInTheMiniWindow() {
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
    ASSERT_TRUE(desktop_->WaitForTone(kFm, 8s).HasTone());
    Click(main_, Middle("[MAIN_MINI]", "main_btn_mini_up.bmp"));
    ASSERT_NO_FATAL_FAILURE(FindMini());
    EXPECT_TRUE(desktop_->WaitWindowGone(pid_, main_.width, main_.height, 5s)) << "the main window stays";
  }
  void FindMini() {
    QSize size = BitmapSize("mini_bg.bmp");
    ASSERT_TRUE(desktop_->WaitForWindow(pid_, size.width(), size.height(), 10s, &mini_)) << "no mini window";
  }
  void ClickMini(const char* key, const char* bitmap) const { Click(mini_, Middle(key, bitmap)); }

  // Where the mini window's controls and news line stand.
  std::vector<QRect> ControlRects() const {
    std::vector<QRect> rects;
    for (const TControl& c : kControls) rects.emplace_back(KeyPoint(c.key), BitmapSize(c.bitmap));
    int r[4] = {};
    for (const char* key : {"[MINI_SCR]", "[MINI_LINK]"})
      if (CSkinLayout::GetKeyValues(skinInfo_, key, r, 4)) rects.emplace_back(r[0], r[1], r[2], r[3]);
    return rects;
  }
  // A point of the window's own body: no control, no link, no hole.
  QPoint BodyPoint() const {
    QImage background(QString::fromStdString((install_->SkinDir(skin_) / "mini_bg.bmp").string()));
    std::vector<QRect> taken = ControlRects();
    for (int y = background.height() / 2; y < background.height() - 4; ++y)
      for (int x = background.width() / 2; x < background.width() - 4; ++x) {
        bool free = (background.pixel(x, y) & 0xFFFFFF) != 0x0000FF;
        for (const QRect& r : taken) free = free && !r.adjusted(-4, -4, 4, 4).contains(x, y);
        if (free) return {x, y};
      }
    ADD_FAILURE() << "no free point on the mini window";
    return {};
  }
  // The screen shows the skin's mini background wherever no control stands.
  void ExpectTheSkinShows() const {
    QImage background(QString::fromStdString((install_->SkinDir(skin_) / "mini_bg.bmp").string()));
    TLikeness look = Compare(desktop_->Shot(), background, QPoint(mini_.x, mini_.y), ControlRects());
    EXPECT_GT(look.same, 0.97) << skin_;
    EXPECT_EQ(look.keyPixels, 0) << skin_ << ": key-coloured pixels must be holes";
  }

  TWindow mini_;
};

TEST_F(MiniEndToEnd, ListeningGoesOnInTheMiniWindowAndMainComesBackAtItsPlace) {
  ASSERT_NO_FATAL_FAILURE(StartInTheMiniWindow());
  EXPECT_EQ(QPoint(mini_.x, mini_.y), QPoint(main_.x, main_.y)) << "the mini window opens at the main window's place";
  EXPECT_TRUE(desktop_->WaitForTone(kFm, 3s).HasTone()) << "Mini keeps the sound";
  ExpectTheSkinShows();

  ClickMini("[MINI_STOP]", "mini_btn_stop_up.bmp");
  EXPECT_TRUE(desktop_->WaitForSilence(3s).Silent()) << "Stop";
  ClickMini("[MINI_PLAY]", "mini_btn_play_up.bmp");
  EXPECT_TRUE(desktop_->WaitForTone(kFm, 8s).HasTone()) << "Play";
  ClickMini("[MINI_MUTE]", "mini_btn_mute_up.bmp");
  EXPECT_TRUE(desktop_->WaitForSilence(3s).Silent()) << "Mute";
  ClickMini("[MINI_MUTE]", "mini_btn_mute_up.bmp");
  EXPECT_TRUE(desktop_->WaitForTone(kFm, 3s).HasTone()) << "Mute off";

  QPoint body = BodyPoint();
  desktop_->Drag(mini_, body.x(), body.y(), -70, 50);
  std::this_thread::sleep_for(300ms);
  ASSERT_NO_FATAL_FAILURE(FindMini());
  QPoint moved(mini_.x, mini_.y);
  ASSERT_EQ(moved, QPoint(main_.x - 70, main_.y + 50)) << "the body moves the window";

  ClickMini("[MINI_MAIN]", "mini_btn_main_up.bmp");
  TWindow back;
  ASSERT_TRUE(desktop_->WaitForWindow(pid_, main_.width, main_.height, 5s, &back)) << "no main window";
  EXPECT_EQ(QPoint(back.x, back.y), moved) << "the main window comes back where the mini window was";
  QSize mini = BitmapSize("mini_bg.bmp");
  EXPECT_TRUE(desktop_->WaitWindowGone(pid_, mini.width(), mini.height(), 5s));
  EXPECT_TRUE(desktop_->WaitForTone(kFm, 3s).HasTone());
}

TEST_F(MiniEndToEnd, HideThenASecondStartShowsTheMiniWindowAgain) {
  desktop_->StartTray();
  ASSERT_NO_FATAL_FAILURE(StartInTheMiniWindow());
  ClickMini("[MINI_HIDE]", "mini_btn_hide_up.bmp");
  ASSERT_TRUE(desktop_->WaitWindowGone(pid_, mini_.width, mini_.height, 5s)) << "Hide";
  EXPECT_TRUE(desktop_->WaitForTone(kFm, 3s).HasTone()) << "it plays on while hidden";

  pid_t second = install_->Start(desktop_->Env());
  TProgramResult end = WaitProgram(second, 10s);
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 0);
  ASSERT_NO_FATAL_FAILURE(FindMini());
  EXPECT_FALSE(desktop_->WaitForWindow(pid_, main_.width, main_.height, 0ms, nullptr))
      << "the main window stays hidden";
}

// Closed in the mini window, the player comes up in it next time, here in
// the other shipped skin.
TEST_F(MiniEndToEnd, CloseInTheMiniWindowEndsTheProgramAndTheNextStartComesUpInIt) {
  ASSERT_NO_FATAL_FAILURE(StartInTheMiniWindow());
  ClickMini("[MINI_CLOSE]", "mini_btn_close_up.bmp");
  TStoredEnd stored = ExpectCleanEnd();
  EXPECT_EQ(stored.mini, 1);

  ASSERT_TRUE(CPrefex().SetSkin("Radiola"));
  UseSkin("Radiola");
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn("mini_bg.bmp", &mini_));
  EXPECT_TRUE(desktop_->WaitForTone(kFm, 8s).HasTone());
  QSize main = BitmapSize("main_bg.bmp");
  EXPECT_FALSE(desktop_->WaitForWindow(pid_, main.width(), main.height(), 0ms, nullptr));
  std::this_thread::sleep_for(500ms);
  ExpectTheSkinShows();
}

// The menu's Change skin from the mini window: the chooser stands by it, the
// skin chosen there re-skins it at once and the main window on the way back.
TEST_F(MiniEndToEnd, ASkinChosenInTheMiniWindowReskinsItAndTheMainWindowOnReturn) {
  ASSERT_NO_FATAL_FAILURE(StartInTheMiniWindow());
  QPoint body = BodyPoint();
  desktop_->RightClick(mini_, body.x(), body.y());
  std::this_thread::sleep_for(500ms);
  // The menu opens 180 pixels above the click, its items right of a title
  // band; "Change skin..." is about 34 pixels above the click.
  Click(mini_, body + QPoint(60, -34));
  QSize chooserSize = BitmapSize("skin_bg.bmp");
  TWindow chooser;
  ASSERT_TRUE(desktop_->WaitForWindow(pid_, chooserSize.width(), chooserSize.height(), 10s, &chooser)) << "no chooser";
  int list[4] = {};
  ASSERT_TRUE(CSkinLayout::GetKeyValues(skinInfo_, "[SKIN_LIST]", list, 4));
  // The skins are listed by name: Radiola first.
  desktop_->Click(chooser, list[0] + 60, list[1] + 20);
  Click(chooser, Middle("[SKIN_OK]", "skin_btn_ok_up.bmp"));
  ASSERT_TRUE(desktop_->WaitWindowGone(pid_, chooserSize.width(), chooserSize.height(), 5s));

  QPoint place(mini_.x, mini_.y);
  UseSkin("Radiola");
  ASSERT_NO_FATAL_FAILURE(FindMini());
  EXPECT_EQ(QPoint(mini_.x, mini_.y), place) << "a skin change keeps the place";
  std::this_thread::sleep_for(500ms);
  ExpectTheSkinShows();
  EXPECT_TRUE(desktop_->WaitForTone(kFm, 3s).HasTone());

  ClickMini("[MINI_MAIN]", "mini_btn_main_up.bmp");
  QSize main = BitmapSize("main_bg.bmp");
  TWindow back;
  ASSERT_TRUE(desktop_->WaitForWindow(pid_, main.width(), main.height(), 5s, &back)) << "no main window in Radiola";
  EXPECT_EQ(QPoint(back.x, back.y), place);
}

// The programme's video shows below the mini window, as it does below the
// main window.
TEST_F(MiniEndToEnd, ViewFromTheMiniWindowShowsTheVideoBelowIt) {
  ASSERT_NO_FATAL_FAILURE(StartInTheMiniWindow());
  ASSERT_TRUE(install_->WaitForLog("SUXES to download the program info file.", 10s));
  std::this_thread::sleep_for(500ms);
  ClickMini("[MINI_VIEW]", "mini_btn_view_up.bmp");
  EXPECT_TRUE(desktop_->WaitForTone(kVisualFm, 10s).HasTone()) << "visual FM";
  QSize viewSize = BitmapSize("view_bg.bmp");
  TWindow view;
  ASSERT_TRUE(desktop_->WaitForWindow(pid_, viewSize.width(), viewSize.height(), 10s, &view));
  EXPECT_EQ(QPoint(view.x, view.y), QPoint(mini_.x, mini_.y + mini_.height)) << "just below the mini window";
}

}  // namespace
}  // namespace tobri::test
