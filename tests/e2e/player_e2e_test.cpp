// The whole player as a person meets it: the real Tobri in a prepared
// installation folder on a private X server, playing the demo station's
// channels into a PulseAudio null sink that the test records. The member
// logs in by typing; buttons are clicked where the skin draws them.
#include <QImage>
#include <QPoint>
#include <QSet>
#include <chrono>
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

constexpr double kVisualFm = 1000;
// 07:00 in Seoul: the programme on air then carries video.
constexpr char kVideoProgrammeTime[] = "2026-01-05 07:00:00 KST";
constexpr int kVideoWidth = 320, kVideoHeight = 240;

class PlayerEndToEnd : public ::testing::Test, protected CPlayerTestBase {
 protected:
  void SetUp() override { SetUpPlayer(StationOptions(0, 0)); }

  static CStationProcess::TOptions StationOptions(int servicePort, int signOnPort) {
    CStationProcess::TOptions o;
    o.servicePort = servicePort;
    o.signOnPort = signOnPort;
    o.streamPort = kStreamPort;
    o.args = {"--clock", kVideoProgrammeTime};
    return o;
  }

  void ClickMainButton(const char* key, const char* bitmap) const { Click(main_, Middle(key, bitmap)); }

  // Logged in with FM heard and the View button up: it shows once the
  // programme's information (with video) is in.
  void StartToTheViewButton() {
    ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
    ASSERT_TRUE(desktop_->WaitForTone(kFm, 8s).HasTone());
    ASSERT_TRUE(install_->WaitForLog("SUXES to download the program info file.", 10s));
    std::this_thread::sleep_for(500ms);
  }
};

TEST_F(PlayerEndToEnd, TypedLogInShowsTheSkinPlaysFmAndClosesCleanly) {
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
  EXPECT_EQ(install_->CountLog("SUXES to log-in."), 1);
  TSound fm = desktop_->WaitForTone(kFm, 8s);
  EXPECT_TRUE(fm.HasTone()) << "rms " << fm.rms << ", 440 Hz band " << fm.tone;

  QImage shot = desktop_->Shot();
  QImage background(QString::fromStdString((install_->SkinDir() / "main_bg.bmp").string()));
  ASSERT_FALSE(shot.isNull());
  TLikeness look = Compare(shot, background, QPoint(main_.x, main_.y));
  // Controls and pictures cover part of the background; the rest is the skin.
  EXPECT_GT(look.same, 0.6) << "the main window does not show its skin";
  EXPECT_EQ(look.keyPixels, 0) << "key-coloured pixels must be holes";

  ClickMainButton("[MAIN_CLOSE]", "main_btn_close_up.bmp");
  TStoredEnd stored = ExpectCleanEnd();
  EXPECT_EQ(stored.volume, 20u) << "the default volume is stored at the end";
  EXPECT_EQ(stored.place, QPoint(main_.x, main_.y));
}

TEST_F(PlayerEndToEnd, StopPlayMuteAndTheVolumeSliderChangeWhatIsHeard) {
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
  ASSERT_TRUE(desktop_->WaitForTone(kFm, 8s).HasTone());
  // Levels are compared on whole pieces, not on the piece in which the
  // tone starts.
  TSound first = desktop_->Record(700ms, kFm);
  ASSERT_TRUE(first.HasTone());

  ClickMainButton("[MAIN_STOP]", "main_btn_stop_up.bmp");
  EXPECT_TRUE(desktop_->WaitForSilence(3s).Silent()) << "Stop";
  ClickMainButton("[MAIN_PLAY]", "main_btn_play_up.bmp");
  EXPECT_TRUE(desktop_->WaitForTone(kFm, 8s).HasTone()) << "Play";
  TSound again = desktop_->Record(700ms, kFm);
  // The same level as before the stop: the volume is the slider's, not the
  // sound system's default for a new stream.
  EXPECT_NEAR(again.tone / first.tone, 1.0, 0.5) << first.tone << " then " << again.tone;

  ClickMainButton("[MAIN_MUTE]", "main_btn_mute_up.bmp");
  EXPECT_TRUE(desktop_->WaitForSilence(3s).Silent()) << "Mute";
  ClickMainButton("[MAIN_MUTE]", "main_btn_mute_up.bmp");
  EXPECT_TRUE(desktop_->WaitForTone(kFm, 3s).HasTone()) << "Mute off";

  QPoint slider = KeyPoint("[MAIN_VOLM]");
  QSize channel = BitmapSize("main_sld_vol_channel.bmp");
  Click(main_, slider + QPoint(channel.width() - 2, channel.height() / 2));
  std::this_thread::sleep_for(300ms);
  TSound loud = desktop_->Record(1s, kFm);
  EXPECT_GT(loud.tone, 10 * first.tone) << "the right end of the slider is full volume";
  Click(main_, slider + QPoint(2, channel.height() / 2));
  std::this_thread::sleep_for(300ms);
  TSound quiet = desktop_->Record(1s, kFm);
  EXPECT_LT(quiet.tone, first.tone) << "the left end is quieter than the default";
}

TEST_F(PlayerEndToEnd, ViewPlaysVisualFmWithMovingVideoBelowTheWindow) {
  ASSERT_NO_FATAL_FAILURE(StartToTheViewButton());
  ClickMainButton("[MAIN_VIEW]", "main_btn_view_up.bmp");

  TSound visual = desktop_->WaitForTone(kVisualFm, 10s);
  EXPECT_TRUE(visual.HasTone()) << "rms " << visual.rms << ", 1000 Hz band " << visual.tone;
  QSize viewSize = BitmapSize("view_bg.bmp");
  TWindow view;
  ASSERT_TRUE(desktop_->WaitForWindow(pid_, viewSize.width(), viewSize.height(), 10s, &view));
  EXPECT_EQ(QPoint(view.x, view.y), QPoint(main_.x, main_.y + main_.height)) << "just below the main window";

  QRect video(QPoint(view.x, view.y) + KeyPoint("[VIEW_VIEWER]"), QSize(kVideoWidth, kVideoHeight));
  QImage before = desktop_->Shot().copy(video);
  std::this_thread::sleep_for(1s);
  QImage after = desktop_->Shot().copy(video);
  int changed = 0;
  QSet<QRgb> colours;
  for (int y = 0; y < video.height(); ++y) {
    for (int x = 0; x < video.width(); ++x) {
      colours.insert(before.pixel(x, y));
      if (before.pixel(x, y) != after.pixel(x, y)) ++changed;
    }
  }
  EXPECT_GT(colours.size(), 50) << "a picture, not a plain fill";
  EXPECT_GT(changed, video.width() * video.height() / 100) << "the picture moves";

  Click(view, Middle("[VIEW_CLOSE]", "view_btn_close_up.bmp"));
  EXPECT_TRUE(desktop_->WaitWindowGone(pid_, viewSize.width(), viewSize.height(), 5s));
  EXPECT_TRUE(desktop_->WaitForTone(kFm, 10s).HasTone()) << "closing the view goes back to FM";
}

// A View still waiting for its stream belongs to that View: Stop and Play
// go back to FM, and no view window comes up over the sound later.
TEST_F(PlayerEndToEnd, StopAndPlayCancelAViewStillWaitingForItsStream) {
  ASSERT_NO_FATAL_FAILURE(StartToTheViewButton());
  ClickMainButton("[MAIN_VIEW]", "main_btn_view_up.bmp");
  ClickMainButton("[MAIN_STOP]", "main_btn_stop_up.bmp");
  ClickMainButton("[MAIN_PLAY]", "main_btn_play_up.bmp");

  EXPECT_TRUE(desktop_->WaitForTone(kFm, 10s).HasTone()) << "FM again";
  std::this_thread::sleep_for(2s);
  QSize viewSize = BitmapSize("view_bg.bmp");
  EXPECT_FALSE(desktop_->WaitForWindow(pid_, viewSize.width(), viewSize.height(), 0ms, nullptr))
      << "a view window over an audio-only stream";
  EXPECT_TRUE(desktop_->Record(700ms, kFm).HasTone());
}

TEST_F(PlayerEndToEnd, SecondStartShowsThePlayerHiddenInTheTray) {
  desktop_->StartTray();
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
  ClickMainButton("[MAIN_HIDE]", "main_btn_hide_up.bmp");
  ASSERT_TRUE(desktop_->WaitWindowGone(pid_, main_.width, main_.height, 5s)) << "Hide";
  EXPECT_TRUE(desktop_->WaitForTone(kFm, 8s).HasTone()) << "it plays on while hidden";
  EXPECT_TRUE(install_->Running(pid_)) << "hidden, not ended";

  size_t filesBefore = install_->LogFiles().size();
  pid_t second = install_->Start(desktop_->Env());
  TProgramResult end = WaitProgram(second, 10s);
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.code, 0);
  EXPECT_TRUE(desktop_->WaitForWindow(pid_, main_.width, main_.height, 5s, nullptr)) << "shown again";
  std::vector<fs::path> files = install_->LogFiles();
  ASSERT_EQ(files.size(), filesBefore + 1) << "the second start writes a log of its own";
  EXPECT_EQ(LogMessages(files.back()),
            (std::vector<std::string>{"*** Start the TOBRI2 ***", "Show the already operating distance."}));
}

TEST_F(PlayerEndToEnd, SoundReturnsByItselfWhenTheStreamComesBack) {
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
  ASSERT_TRUE(desktop_->WaitForTone(kFm, 8s).HasTone());
  TSound before = desktop_->Record(700ms, kFm);
  ASSERT_TRUE(before.HasTone());
  int servicePort = station_->ServicePort(), signOnPort = station_->SignOnPort();
  size_t linesBefore = install_->Log().size();
  int playsBefore = install_->CountLog("TRY to play.");

  station_.reset();
  // What the station sent on connecting (about five seconds) still plays.
  EXPECT_TRUE(desktop_->WaitForSilence(10s).Silent());
  std::this_thread::sleep_for(6s);
  station_ = std::make_unique<CStationProcess>(StationOptions(servicePort, signOnPort));
  ASSERT_TRUE(desktop_->WaitForTone(kFm, 30s).HasTone()) << "the sound did not come back";
  // The piece in which the tone came back may hold only part of it: the
  // level is measured on the next, whole piece.
  TSound back = desktop_->Record(700ms, kFm);
  EXPECT_TRUE(back.HasTone());
  EXPECT_NEAR(back.tone / before.tone, 1.0, 0.5) << "at the volume it had";

  // About ten seconds without a stream: waits of 1, 2, 4, 8 s allow a few
  // attempts, each a handful of lines; without them it would be thousands.
  int attempts = install_->CountLog("TRY to play.") - playsBefore;
  EXPECT_GE(attempts, 2) << "the player tries again by itself";
  EXPECT_LE(attempts, 6);
  EXPECT_LT(install_->Log().size() - linesBefore, 60u);
}

// The person muted the radio, then the stream went off the air: the
// player's own attempts keep the mute, so nothing is heard when the stream
// comes back. Play pressed by the person lifts it, and after an outage that
// made the waits between attempts long, starts them afresh.
TEST_F(PlayerEndToEnd, RetriesKeepMuteAndAPersonsPlayStartsTheWaitsAfresh) {
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
  ASSERT_TRUE(desktop_->WaitForTone(kFm, 8s).HasTone());
  ClickMainButton("[MAIN_MUTE]", "main_btn_mute_up.bmp");
  ASSERT_TRUE(desktop_->WaitForSilence(3s).Silent());
  auto attemptsAfter = [&](int plays, int count, std::chrono::milliseconds limit) {
    for (auto deadline = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(100ms))
      if (install_->CountLog("TRY to play.") - plays >= count) return true;
    return false;
  };

  int plays = install_->CountLog("TRY to play.");
  ASSERT_TRUE(station_->SetStreamOnAir(false));
  ASSERT_TRUE(attemptsAfter(plays, 2, 15s)) << "the player tries again by itself";
  ASSERT_TRUE(station_->SetStreamOnAir(true));
  for (int piece = 0; piece < 16; ++piece) EXPECT_TRUE(desktop_->Record(500ms, kFm).Silent()) << "piece " << piece;
  ClickMainButton("[MAIN_PLAY]", "main_btn_play_up.bmp");
  EXPECT_TRUE(desktop_->WaitForTone(kFm, 5s).HasTone()) << "the person's Play lifts the mute";

  // Waits of 1, 2, 4 s: once the third attempt failed the next one waits
  // 8 s and then 16, unless the person's Play starts them afresh.
  plays = install_->CountLog("TRY to play.");
  ASSERT_TRUE(station_->SetStreamOnAir(false));
  ASSERT_TRUE(attemptsAfter(plays, 3, 30s));
  ClickMainButton("[MAIN_STOP]", "main_btn_stop_up.bmp");
  plays = install_->CountLog("TRY to play.");
  ClickMainButton("[MAIN_PLAY]", "main_btn_play_up.bmp");
  EXPECT_TRUE(attemptsAfter(plays, 2, 3500ms)) << "the Play, and a retry a second after it fails";
  ASSERT_TRUE(station_->SetStreamOnAir(true));
}

// A new sound server is taken up by a new start of the stream only: the
// engine notices the old one's end through libVLC's output errors and starts
// the stream anew by itself, with nothing for the log (the stream is fine).
TEST_F(PlayerEndToEnd, SoundReturnsByItselfWhenTheSoundServerRestarts) {
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
  ASSERT_TRUE(desktop_->WaitForTone(kFm, 8s).HasTone());
  int playsBefore = install_->CountLog("TRY to play.");

  desktop_->RestartPulse();
  ASSERT_TRUE(desktop_->WaitForTone(kFm, 15s).HasTone()) << "the sound did not come back";
  EXPECT_TRUE(desktop_->Record(700ms, kFm).HasTone());
  EXPECT_EQ(install_->CountLog("TRY to play."), playsBefore);
}

// The new start makes a new output, which libVLC starts unmuted: a muted
// player must not be heard through it, not even for a moment.
TEST_F(PlayerEndToEnd, AMutedPlayerStaysSilentThroughASoundServerRestart) {
  ASSERT_NO_FATAL_FAILURE(StartAndLogIn());
  ASSERT_TRUE(desktop_->WaitForTone(kFm, 8s).HasTone());
  ClickMainButton("[MAIN_MUTE]", "main_btn_mute_up.bmp");
  ASSERT_TRUE(desktop_->WaitForSilence(3s).Silent());

  desktop_->RestartPulse();
  for (int piece = 0; piece < 12; ++piece) EXPECT_TRUE(desktop_->Record(500ms, kFm).Silent()) << "piece " << piece;
  ClickMainButton("[MAIN_MUTE]", "main_btn_mute_up.bmp");
  EXPECT_TRUE(desktop_->WaitForTone(kFm, 5s).HasTone()) << "heard again once mute is off";
}

}  // namespace
}  // namespace tobri::test
