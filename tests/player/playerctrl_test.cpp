#include "playerctrl.h"

#include <signal.h>

#include <QElapsedTimer>
#include <QProcess>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "commands.h"
#include "files.h"
#include "globals.h"
#include "messageevent.h"
#include "messagerecorder.h"
#include "messages.h"
#include "qtapp.h"
#include "qtwait.h"
#include "serverwatch.h"
#include "stationprocess.h"
#include "tempdir.h"
#include "vlcengine.h"

namespace {

// Records what the player control asks of its engine.
class CRecordingEngine : public IStreamEngine {
 public:
  // Open and Stop calls are appended in order, so a test can compare the whole sequence; the other
  // setters only store their value so it can be read back.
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
  // From this text the control's GetVersionPrefix yields "3.", which
  // UrlPairFollowsTheEngineVersion checks.
  std::string VersionText() const override { return "3.0.24 Vetinari"; }
  void SetVideoWindow(uint32_t) override {}
  bool VideoSize(unsigned*, unsigned*) const override { return false; }
};

// Plays the main window: keeps the controls it is asked to press (the Play
// command is the control's retry), and plays again when told how.
class CMainWindowStandIn : public CMessageRecorder<QWidget> {
 public:
  // Returns the wParam of every WM_SKINBUTTON received, oldest first; an empty list means the
  // control asked for nothing.
  std::vector<qintptr> Commands() const { return WParams(WM_SKINBUTTON); }
  std::function<void()> onPlay;

 protected:
  // In PlayerCtrlTest onPlay is never set, so retries there are only recorded and never replayed.
  void OnMessage(CMessageEvent& m) override {
    if (m.Message() == WM_SKINBUTTON && m.wParam == cmd::kPlay && onPlay) onPlay();
  }
};

class PlayerCtrlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureQtApp(); }
  // The raw pointer is taken before ownership moves into the control, so tests can read calls and
  // fire callbacks; it stays valid only while player_ lives.
  void SetUp() override {
    auto engine = std::make_unique<CRecordingEngine>();
    engine_ = engine.get();
    player_ = std::make_unique<CPlayerCtrl>(&main_, std::move(engine));
  }

  // Declared before player_, so the window outlives the control, which holds its address; members
  // are destroyed in reverse order.
  CMainWindowStandIn main_;
  CRecordingEngine* engine_ = nullptr;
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
  // In this table, prefixes "10" and "-5" get the mmst form with no port, while "11", "9." and
  // "3." get mms on port 8080.
  for (auto c : cases) {
    std::string fm, visual;
    CPlayerCtrl::ChooseUrls(c.prefix, "10.0.0.5", &fm, &visual);
    EXPECT_EQ(fm, c.fm) << c.prefix;
    EXPECT_EQ(visual, c.visual) << c.prefix;
  }
  EXPECT_EQ(player_->GetVersionPrefix(), "3.");
}

// PS_PLAYING is set as soon as Play is issued, whereas IsPlaying stays false until the engine
// reports sound; Stop clears only that bit.
TEST_F(PlayerCtrlTest, PlayAndStopKeepTheStateByte) {
  EXPECT_EQ(player_->GetState(), CPlayerCtrl::PS_CREATED);
  player_->Play("mms://s:8080/L-FM_300k", false);
  EXPECT_EQ(player_->GetState(), CPlayerCtrl::PS_CREATED | CPlayerCtrl::PS_PLAYING);
  EXPECT_FALSE(player_->IsPlaying()) << "issued is not sounding";
  player_->Stop();
  EXPECT_EQ(player_->GetState(), CPlayerCtrl::PS_CREATED);
  EXPECT_EQ(engine_->calls, (std::vector<std::string>{"open mms://s:8080/L-FM_300k", "stop"}));
}

// Mute is set first, so SetVolume(70) must leave it on; Play with true keeps it, and onPlaying
// writes it again, while Play with false clears both the engine mute and PS_MUTED.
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

// Each error doubles the wait from 1000 ms: 16000 doubled would be 32000, which is capped to 30000
// and then stays there. Every error also clears PS_PLAYING.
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

// The lower bound is 900 rather than 1000 ms to allow for timer slack; exactly one kPlay must
// arrive.
TEST_F(PlayerCtrlTest, RetryAsksTheMainWindowToPlayOnceAfterTheWait) {
  player_->Play("u", false);
  QElapsedTimer t;
  t.start();
  engine_->onError();
  ASSERT_TRUE(ProcessEventsUntil([&] { return !main_.Commands().empty(); }, 3000));
  EXPECT_GE(t.elapsed(), 900);
  EXPECT_EQ(main_.Commands(), std::vector<qintptr>{cmd::kPlay});
}

// 1300 ms is longer than the first 1000 ms wait, so a retry that had not been called off would
// have arrived by then.
TEST_F(PlayerCtrlTest, StopByTheUserCallsOffAWaitingRetry) {
  player_->Play("u", false);
  engine_->onError();
  player_->Stop();
  ProcessEventsUntil([] { return false; }, 1300);
  EXPECT_TRUE(main_.Commands().empty());
}

// An explicit port is kept; an mmst URL without a port gets kMmsTcpPort, and an mms URL without
// one gets kHttpPort. Text with no scheme is not found, so host and port are not checked for it.
TEST(ServerWatchTest, FindsTheServerOfEachAddressForm) {
  struct {
    const char* url;
    bool found;
    const char* host;
    quint16 port;
  } cases[] = {
      {"mms://127.0.0.1:8080/L-FM_300k", true, "127.0.0.1", 8080},
      {"mmst://10.0.0.5/L-FM_300k", true, "10.0.0.5", CServerWatch::kMmsTcpPort},
      {"mms://radio.example/L-FM_300k", true, "radio.example", CServerWatch::kHttpPort},
      {"u", false, "", 0},
  };
  for (auto c : cases) {
    QString host;
    quint16 port = 0;
    EXPECT_EQ(CServerWatch::ServerOf(c.url, &host, &port), c.found) << c.url;
    if (!c.found) continue;
    EXPECT_EQ(host.toStdString(), c.host) << c.url;
    EXPECT_EQ(port, c.port) << c.url;
  }
}

// The real engine against the demo station, whose stream goes off the air
// and comes back; the stand-in plays again whenever it is asked, as the main
// window does.
class PlayerCtrlStationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureQtApp(); }
  void SetUp() override {
    url_ = "mms://" + station_.StreamHost() + "/L-FM_300k";
    // The player_ check matters because the "destroyed" case resets player_ while the window still
    // exists.
    main_.onPlay = [this] {
      if (player_) player_->Play(url_, false);
    };
    MakePlayer();
  }
  // Dummy audio and video outputs let libVLC play without a sound device or a window.
  void MakePlayer() {
    player_ = std::make_unique<CPlayerCtrl>(&main_,
                                            std::make_unique<CVlcEngine>(QStringList{"--aout=adummy", "--vout=dummy"}));
  }
  // Off the air, a first attempt and the retries after 1 s and 2 s fail:
  // the control then waits 4 s before the next.
  void FailUntilTheWaitIs(int waitMs) {
    ASSERT_TRUE(station_.SetStreamOnAir(false));
    player_->Play(url_, false);
    // NextRetryMs reports the wait after the current one, so a value of 2·waitMs means a wait of
    // waitMs is pending. For waitMs 1000 that is just after the first failure; the timeout is
    // 3·waitMs + 5000, which is 17000 ms for 4000.
    ASSERT_TRUE(ProcessEventsUntil([&] { return player_->NextRetryMs() == 2 * waitMs; }, 3 * waitMs + 5000));
  }

  // Declared first, so the station is torn down last, after the control that streams from it.
  tobri::test::CStationProcess station_;
  CMainWindowStandIn main_;
  std::unique_ptr<CPlayerCtrl> player_;
  std::string url_;
};

TEST_F(PlayerCtrlStationTest, AServerThatComesBackIsPlayedAtOnceWithoutMoreLogLines) {
  // Only the lines this test adds are compared, so earlier tests' log output is skipped.
  size_t logFrom = LogMessages(g_log.Path()).size();
  FailUntilTheWaitIs(4000);
  size_t asked = main_.Commands().size();
  ASSERT_TRUE(station_.SetStreamOnAir(true));
  QElapsedTimer back;
  back.start();
  // The 4 s wait is pending here, so a command within 1500 ms shows that the return was noticed
  // before the wait ran out.
  ASSERT_TRUE(ProcessEventsUntil([&] { return main_.Commands().size() > asked; }, 5000));
  EXPECT_LT(back.elapsed(), 1500) << "well before the 4 s wait was over";
  ASSERT_TRUE(ProcessEventsUntil([&] { return player_->IsPlaying(); }, 10000));

  std::vector<std::string> log = LogMessages(g_log.Path());
  log.erase(log.begin(), log.begin() + static_cast<long>(logFrom));
  std::vector<std::string> expected;
  // The first attempt and the retries after 1 s and 2 s each log a play and a stop; the successful
  // play then adds only its two lines.
  for (int failed = 0; failed < 3; ++failed)
    expected.insert(expected.end(), {"TRY to play.", "SUXES to play.", "TRY to stop.", "SUXES to stop."});
  expected.insert(expected.end(), {"TRY to play.", "SUXES to play."});
  EXPECT_EQ(log, expected) << "the check between attempts writes nothing";
}

TEST_F(PlayerCtrlStationTest, StopAndTheControlsEndCallOffTheCheck) {
  struct {
    const char* name;
    std::function<void(std::unique_ptr<CPlayerCtrl>&)> end;
  } cases[] = {
      {"Stop", [](std::unique_ptr<CPlayerCtrl>& player) { player->Stop(); }},
      {"destroyed", [](std::unique_ptr<CPlayerCtrl>& player) { player.reset(); }},
  };
  // Each case gets a fresh control and an emptied command list. With waitMs 1000, the 2000 ms
  // pause afterwards outlasts the pending wait, so any retry or server check left running would
  // show as a command.
  for (auto& c : cases) {
    MakePlayer();
    main_.Clear();
    FailUntilTheWaitIs(1000);
    c.end(player_);
    ASSERT_TRUE(station_.SetStreamOnAir(true));
    ProcessEventsUntil([] { return false; }, 2000);
    EXPECT_TRUE(main_.Commands().empty()) << c.name;
  }
}

// libVLC's block cache keeps every block it read, up to 48 MiB a stream,
// though a live stream is never read back: a radio left playing grew by its
// whole bit rate. The engine reads the stream through libVLC's read cache,
// which stays at a few MiB.
TEST_F(PlayerCtrlStationTest, TheLiveStreamIsNotKeptInLibVlcsBlockCache) {
  std::string text;
  {
    // The engine lives in its own scope, so it is destroyed before the collected text is checked.
    CVlcEngine engine({"--aout=adummy", "--vout=dummy"});
    engine.SetMessageSink([&](const std::string& message) { text += message + "\n"; });
    bool played = false;
    engine.onPlaying = [&] { played = true; };
    engine.Open(url_);
    ASSERT_TRUE(ProcessEventsUntil([&] { return played; }, 10000));
    engine.Stop();
    engine.SetMessageSink({});
  }
  // Only the first 4000 characters of the messages are printed on failure, to keep the output
  // short.
  EXPECT_NE(text.find("using stream_filter module \"cache_read\""), std::string::npos) << text.substr(0, 4000);
  EXPECT_EQ(text.find("cache_block"), std::string::npos);
}

// A stream whose time stands still, because its server took the request and
// never answered or hung mid-stream with the connection open, is reported as
// an error once what was buffered has played; a stream that plays is not.
TEST_F(PlayerCtrlStationTest, AStreamThatStandsStillIsReportedAsAnError) {
  // The stream's time reads 0 for its first seconds after the station starts.
  constexpr int kStallMs = 4000;
  // A second station, started with these arguments, serves the "never answered" case; station_
  // serves the other two.
  tobri::test::CStationProcess::TOptions silent;
  silent.args = {"--slow", "/L-FM_300k"};
  tobri::test::CStationProcess slow(silent);
  const struct {
    const char* name;
    std::string url;
    bool hang;  // the station stops (SIGSTOP) once the stream plays
    bool error;
  } cases[] = {
      {"never answered", "mms://" + slow.StreamHost() + "/L-FM_300k", false, true},
      {"playing", url_, false, false},
      {"hung mid-stream", url_, true, true},
  };
  for (const auto& c : cases) {
    CVlcEngine engine({"--aout=adummy", "--vout=dummy"});
    // Time that stands still for 4000 ms after the buffer has played counts as a stall.
    engine.SetStallLimit(kStallMs);
    bool played = false, failed = false;
    engine.onPlaying = [&] { played = true; };
    engine.onError = [&] { failed = true; };
    engine.Open(c.url);
    // Only the working station is awaited until playing; the slow one is expected to fail without
    // ever playing.
    if (c.url == url_) {
      ASSERT_TRUE(ProcessEventsUntil([&] { return played; }, 10000)) << c.name;
    }
    if (c.hang) {
      // SIGSTOP freezes the station process with its connection still open. SIGCONT after the wait
      // lets it serve later cases and teardown.
      ASSERT_EQ(kill(station_.Pid(), SIGSTOP), 0);
    }
    // Error cases get up to 30 s. The playing case waits 3 × 4000 = 12000 ms, long enough for a
    // false stall to be reported.
    ProcessEventsUntil([&] { return failed; }, c.error ? 30000 : 3 * kStallMs);
    if (c.hang) kill(station_.Pid(), SIGCONT);
    EXPECT_EQ(failed, c.error) << c.name;
    engine.Stop();
  }
}

// The demo station here only answers on its stream port.
TEST_F(PlayerCtrlTest, ABrokenStreamIsPlayedAgainAtOnceWhileItsServerAnswers) {
  tobri::test::CStationProcess station;
  const std::string url = "mms://" + station.StreamHost() + "/L-FM_300k";
  struct {
    const char* name;
    bool played;
    int atLeastMs, atMostMs;
  } cases[] = {
      {"a stream that played broke", true, 0, 500},
      {"an attempt failed: the wait holds", false, 900, 3000},
  };
  // Once a stream has played, its error leads to a retry within 500 ms. A failed attempt keeps its
  // roughly 1 s wait: at least 900 ms, at most 3000 ms.
  for (auto c : cases) {
    main_.Clear();
    player_->Play(url, false);
    if (c.played) engine_->onPlaying();
    QElapsedTimer t;
    t.start();
    engine_->onError();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !main_.Commands().empty(); }, 3500)) << c.name;
    EXPECT_GE(t.elapsed(), c.atLeastMs) << c.name;
    EXPECT_LE(t.elapsed(), c.atMostMs) << c.name;
  }
}

// The real engine: libVLC itself, its sound going to a file.
class VlcEngineTest : public PlayerCtrlTest {};

TEST_F(VlcEngineTest, PlaysALocalFileAndReportsARefusedStream) {
  CTempDir dir;
  std::string wav = (dir / "tone.wav").string();
  // sox writes a 3 s, 440 Hz mono sine tone at 44100 Hz, so the test needs sox on the PATH.
  ASSERT_EQ(QProcess::execute(
                "sox", {"-n", "-r", "44100", "-c", "1", QString::fromStdString(wav), "synth", "3", "sine", "440"}),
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

  // Nothing listens on port 1 of the loopback address, so the connection is refused and onError
  // must fire.
  engine.Open("mms://127.0.0.1:1/L-FM_300k");
  EXPECT_TRUE(ProcessEventsUntil([&] { return failed; }, 10000));
  // mms and mmsh URLs are both mapped to avio with mmsh, while mmst passes through unchanged.
  EXPECT_EQ(CVlcEngine::EngineUrl("mms://h:8080/x"), "avio://mmsh://h:8080/x");
  EXPECT_EQ(CVlcEngine::EngineUrl("mmsh://h:8080/x"), "avio://mmsh://h:8080/x");
  struct {
    int volume, level;
  } levels[] = {{0, 0}, {20, 45}, {50, 71}, {100, 100}, {-5, 0}, {150, 100}};
  for (auto l : levels) EXPECT_EQ(CVlcEngine::OutputLevel(l.volume), l.level) << l.volume;
  EXPECT_EQ(CVlcEngine::EngineUrl("mmst://h/x"), "mmst://h/x");
}

}  // namespace
