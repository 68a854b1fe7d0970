#include "playerctrl.h"

#include <QElapsedTimer>
#include <QProcess>
#include <filesystem>

#include <gtest/gtest.h>

#include "messageevent.h"
#include "messages.h"
#include "qtapp.h"
#include "qtwait.h"
#include "tempdir.h"
#include "vlcengine.h"

namespace {

// Records what the player control asks of its engine.
class RecordingEngine : public IStreamEngine {
 public:
  std::vector<std::string> calls;
  int volume = 50;
  bool muted = false;
  bool playing = false;
  void Open(const std::string& url) override { calls.push_back("open " + url); }
  void Stop() override {
    calls.push_back("stop");
    playing = false;
  }
  void SetVolume(int v) override { volume = v; }
  int Volume() const override { return volume; }
  void SetMute(bool on) override { muted = on; }
  bool IsPlaying() const override { return playing; }
  std::string VersionText() const override { return "3.0.24 Vetinari"; }
  void SetVideoWindow(uint32_t) override {}
  bool VideoSize(unsigned*, unsigned*) const override { return false; }
};

// Plays the main window: counts the Play commands it is asked for.
class MainWindowStandIn : public QWidget {
 public:
  std::vector<qintptr> commands;
  bool event(QEvent* e) override {
    if (CMessageEvent* m = CMessageEvent::From(e)) {
      if (m->Message() == WM_SKINBUTTON) commands.push_back(m->wParam);
      return true;
    }
    return QWidget::event(e);
  }
};

class PlayerCtrlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureQtApp(); }
  void SetUp() override {
    auto engine = std::make_unique<RecordingEngine>();
    engine_ = engine.get();
    player_ = std::make_unique<CPlayerCtrl>(&main_, std::move(engine));
  }

  MainWindowStandIn main_;
  RecordingEngine* engine_ = nullptr;
  std::unique_ptr<CPlayerCtrl> player_;
};

TEST_F(PlayerCtrlTest, UrlPairFollowsTheEngineVersion) {
  struct {
    const char* prefix;
    const char* fm;
    const char* visual;
  } cases[] = {
      {"10", "mmst://10.0.0.5/L-FM_300k", "mmst://10.0.0.5/L-VFM_300k"},
      {"11", "mms://10.0.0.5:8080/L-FM_300k", "mms://10.0.0.5:8080/L-VFM_300k"},
      {"9.", "mms://10.0.0.5:8080/L-FM_300k", "mms://10.0.0.5:8080/L-VFM_300k"},
      {"3.", "mms://10.0.0.5:8080/L-FM_300k", "mms://10.0.0.5:8080/L-VFM_300k"},
      {"-5", "mmst://10.0.0.5/L-FM_300k", "mmst://10.0.0.5/L-VFM_300k"},
  };
  for (auto c : cases) {
    std::string fm, visual;
    CPlayerCtrl::ChooseUrls(c.prefix, "10.0.0.5", &fm, &visual);
    EXPECT_EQ(fm, c.fm) << c.prefix;
    EXPECT_EQ(visual, c.visual) << c.prefix;
  }
  EXPECT_EQ(player_->GetVersionPrefix(), "3.");
}

TEST_F(PlayerCtrlTest, PlayAndStopKeepTheStateByte) {
  EXPECT_EQ(player_->GetState(), CPlayerCtrl::PS_CREATED);
  player_->Play("mms://s:8080/L-FM_300k", false);
  EXPECT_EQ(player_->GetState(), CPlayerCtrl::PS_CREATED | CPlayerCtrl::PS_PLAYING);
  EXPECT_FALSE(player_->IsPlaying()) << "issued is not sounding";
  player_->Stop();
  EXPECT_EQ(player_->GetState(), CPlayerCtrl::PS_CREATED);
  EXPECT_EQ(engine_->calls, (std::vector<std::string>{"open mms://s:8080/L-FM_300k", "stop"}));
}

TEST_F(PlayerCtrlTest, MuteSurvivesVolumeAndKeepMutePlays) {
  player_->SetMute(true);
  player_->SetVolume(70);
  EXPECT_EQ(player_->GetVolume(), 70);
  EXPECT_TRUE(engine_->muted);
  player_->Play("u", true);
  EXPECT_TRUE(engine_->muted);
  EXPECT_TRUE(player_->GetState() & CPlayerCtrl::PS_MUTED);
  engine_->onPlaying();
  EXPECT_TRUE(engine_->muted) << "mute is written again when playing starts";
  player_->Play("u", false);
  EXPECT_FALSE(engine_->muted);
  EXPECT_FALSE(player_->GetState() & CPlayerCtrl::PS_MUTED);
}

TEST_F(PlayerCtrlTest, ErrorsRetryAfterGrowingWaits) {
  player_->Play("u", false);
  std::vector<int> waits;
  for (int i = 0; i < 7; ++i) {
    waits.push_back(player_->NextRetryMs());
    engine_->onError();
    EXPECT_FALSE(player_->GetState() & CPlayerCtrl::PS_PLAYING);
  }
  EXPECT_EQ(waits, (std::vector<int>{1000, 2000, 4000, 8000, 16000, 30000, 30000}));
  engine_->onPlaying();
  EXPECT_EQ(player_->NextRetryMs(), CPlayerCtrl::kFirstRetryMs) << "a stream that played starts over";
}

TEST_F(PlayerCtrlTest, RetryAsksTheMainWindowToPlayOnceAfterTheWait) {
  player_->Play("u", false);
  QElapsedTimer t;
  t.start();
  engine_->onError();
  ASSERT_TRUE(ProcessEventsUntil([&] { return !main_.commands.empty(); }, 3000));
  EXPECT_GE(t.elapsed(), 900);
  EXPECT_EQ(main_.commands, std::vector<qintptr>{CPlayerCtrl::kPlayCommand});
}

TEST_F(PlayerCtrlTest, StopByTheUserCallsOffAWaitingRetry) {
  player_->Play("u", false);
  engine_->onError();
  player_->Stop();
  ProcessEventsUntil([] { return false; }, 1300);
  EXPECT_TRUE(main_.commands.empty());
}

// The real engine: libVLC itself, its sound going to a file.
class VlcEngineTest : public PlayerCtrlTest {};

TEST_F(VlcEngineTest, PlaysALocalFileAndReportsARefusedStream) {
  TempDir dir;
  std::string wav = (dir / "tone.wav").string();
  ASSERT_EQ(QProcess::execute("sox", {"-n", "-r", "44100", "-c", "1", QString::fromStdString(wav), "synth", "3",
                                      "sine", "440"}),
            0);
  CVlcEngine engine({"--aout=adummy", "--vout=dummy"});
  ASSERT_TRUE(engine.Ready());
  EXPECT_FALSE(engine.VersionText().empty());
  bool played = false, failed = false;
  engine.onPlaying = [&] { played = true; };
  engine.onError = [&] { failed = true; };
  engine.Open("file://" + wav);
  ASSERT_TRUE(ProcessEventsUntil([&] { return played; }, 5000));
  EXPECT_TRUE(engine.IsPlaying());
  engine.Stop();
  EXPECT_FALSE(engine.IsPlaying());

  engine.Open("mms://127.0.0.1:1/L-FM_300k");
  EXPECT_TRUE(ProcessEventsUntil([&] { return failed; }, 10000));
  EXPECT_EQ(CVlcEngine::PreferHttp("mms://h:8080/x"), "mmsh://h:8080/x");
  struct {
    int volume, level;
  } levels[] = {{0, 0}, {20, 45}, {50, 71}, {100, 100}, {-5, 0}, {150, 100}};
  for (auto l : levels) EXPECT_EQ(CVlcEngine::OutputLevel(l.volume), l.level) << l.volume;
  EXPECT_EQ(CVlcEngine::PreferHttp("mmst://h/x"), "mmst://h/x");
}

}  // namespace
