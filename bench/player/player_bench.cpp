// player-bench [SECONDS]: the player side by side with a bare libVLC client,
// one after the other against the same demo station on a private Xvfb,
// each playing the FM channel into a PulseAudio null sink that is recorded:
//   - start: from starting the program to the first recorded sample (the
//     player logs in by itself: the store holds the demo member and
//     automatic log-in);
//   - CPU: user and system time over SECONDS (default 60) of playing, as a
//     share of one core; memory: resident size sampled every second; the
//     station's own CPU over the same time beside it;
//   - Play pressed while stopped, the engine warm, to the first sample (the
//     player's Stop and Play buttons clicked, the client signalled);
//   - the same and the silent gaps in SECONDS of playing while the station
//     holds its packets back irregularly (--jitter);
//   - a skin change with the windows open (skinchange-bench) and the news
//     line alone (scrollline-bench), on the same display;
//   - for comparison: the player with a skin without the character, the
//     client with the player's libVLC options, a bare Qt window beside
//     libVLC, and ffplay.
// Run it from any folder; it prints one table.
//
// PLAYER_BENCH_TOBRI=<program> measures that player instead of this build's
// (another build's Tobri, for a before and after). PLAYER_BENCH_PERF=<file>
// records where the player's time goes while its CPU is measured
// (perf record -g) and prints perf's top symbols after the table.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <QImage>

#include "benchprobes.h"
#include "benchsubject.h"
#include "benchtable.h"
#include "desktop.h"
#include "playerinstall.h"
#include "prefex.h"
#include "runprogram.h"
#include "skinlayout.h"
#include "stationprocess.h"
#include "vlcengine.h"
#include "vlcinstance.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using bench::Clock;
using bench::CRecording;
using bench::CSubject;
using bench::Median;
using bench::TRun;
using tobri::test::CDesktop;
using tobri::test::CPlayerInstall;
using tobri::test::CStationProcess;
using tobri::test::TWindow;

constexpr char kFmUrl[] = "mmsh://127.0.0.1:8080/L-FM_300k";
constexpr char kStillSkin[] = "Tobri2-still";
constexpr int kJitterMs = 300;
// Starts vary by a tenth of a second from one to the next: each program is
// started this many times and the median reported.
constexpr int kStarts = 3;

using Environment = std::map<std::string, std::string>;

// The stream port is the player's fixed 8080, which other test runs on this
// machine may hold for a while: the station is tried again until it is free.
std::unique_ptr<CStationProcess> StartStation(std::vector<std::string> args) {
  CStationProcess::TOptions o;
  o.streamPort = 8080;
  o.args = std::move(args);
  o.prepareData = [](const fs::path& data) {
    // The event keeps the character popping up the whole time.
    CStationProcess::SetDataValue(data, "info/event.txt", "[TOBRI_TIME]", "1,3600000,0");
  };
  for (auto deadline = Clock::now() + 15min;; std::this_thread::sleep_for(10s)) {
    try {
      auto station = std::make_unique<CStationProcess>(o);
      // A channel that has been on air a while: what the station sends on
      // connecting (its last few seconds) is there in full for every program.
      std::this_thread::sleep_for(6s);
      return station;
    } catch (const std::runtime_error&) {
      if (Clock::now() > deadline) throw;
      std::fprintf(stderr, "player-bench: the stream port 8080 is busy; trying again\n");
    }
  }
}

class CBench {
 public:
  CBench(const fs::path& scratch, int seconds) : scratch_(scratch), seconds_(seconds), desktop_(scratch) {
    env_ = desktop_.Env();
    env_["XDG_CONFIG_HOME"] = (scratch / "config").string();
    // The pointer away from every window: over the news line it would stop it.
    tobri::test::Capture({"xdotool", "mousemove", "0", "0"}, env_);
  }

  void Run(bench::TFigures& f) {
    f.seconds = seconds_;
    f.jitterMs = kJitterMs;
    for (const std::string& o : CVlcInstance::Arguments()) f.tunedOptions += (f.tunedOptions.empty() ? "" : " ") + o;
    f.tunedOptions += ", the stream asked for as " + TunedUrl();
    {
      station_ = StartStation({});
      f.stationStartUpMs = static_cast<double>(station_->StartUpTime().count());
      CPlayerInstall install(scratch_ / "Tobri", station_->ServiceHost(), station_->SignOnHost());
      UseOtherPlayer(install.Dir());
      AddStillSkin(install.Dir());
      f.tobri = Tobri(install, "Tobri2", false);
      f.tobriStill = Tobri(install, kStillSkin, false);
      f.bare = Client({}, true, false);
      f.bareTuned = Client(CVlcInstance::Arguments(), true, false, TunedUrl());
      f.qtFloor = Other({TOBRI_QT_VLC_CLIENT, kFmUrl});
      f.ffplay = Other({"/usr/bin/ffplay", "-nodisp", "-loglevel", "quiet", kFmUrl});
      f.newsLineShare = NewsLine();
      SkinChange(install, f);
      station_.reset();
    }
    station_ = StartStation({"--jitter", std::to_string(kJitterMs)});
    CPlayerInstall install(scratch_ / "Tobri-jitter", station_->ServiceHost(), station_->SignOnHost());
    UseOtherPlayer(install.Dir());
    f.tobriJitter = Tobri(install, "Tobri2", true);
    f.bareJitter = Client({}, false, true);
    station_.reset();
  }

 private:
  static void Warm(const CSubject::TWarm& warm, TRun& run) {
    run.warmPlay = warm.median;
    run.warmPlaySlowest = warm.slowest;
  }

  static TRun Started(const CSubject& s) {
    TRun run;
    run.start = s.Start();
    return run;
  }

  // The start of every launch but the last (which goes on to be measured).
  std::vector<double> EarlierStarts(const std::function<pid_t()>& start, const std::function<void(pid_t)>& stop) const {
    std::vector<double> starts;
    for (int i = 1; i < kStarts; ++i) starts.push_back(CSubject(desktop_, scratch_, start, stop).Start());
    return starts;
  }
  // The median of all launches; -1 when one of them gave no sound.
  static double MedianStart(std::vector<double> starts, const CSubject& last) {
    starts.push_back(last.Start());
    return *std::min_element(starts.begin(), starts.end()) < 0 ? -1 : Median(starts);
  }

  TRun Usage(const CSubject& s, const char* profile = nullptr) const {
    TRun run = Started(s);
    if (!s.Sounding()) return run;
    std::this_thread::sleep_for(2s);  // past the start-up work
    pid_t perf = -1;
    if (profile)
      perf = StartProgram(
          "/usr/bin/perf",
          {"record", "-q", "-e", "cpu-clock", "-F", "2000", "-g", "-p", std::to_string(s.Pid()), "-o", profile},
          scratch_.string(), env_);
    run.usage = bench::MeasureUsage(s.Pid(), station_->Pid(), seconds_);
    if (perf > 0) {
      kill(perf, SIGINT);
      WaitProgram(perf, 30s);
    }
    return run;
  }

  // The player with `skin`; with `jitter` its gaps are counted instead of
  // its CPU and memory.
  TRun Tobri(CPlayerInstall& install, const std::string& skin, bool jitter) {
    CPrefex store;
    store.SetSkin(skin);
    const std::function<pid_t()> start = [&] { return install.Start(env_); };
    const std::function<void(pid_t)> stop = [&](pid_t pid) { install.Stop(pid); };
    const std::vector<double> starts = jitter ? std::vector<double>{} : EarlierStarts(start, stop);
    CSubject s(desktop_, scratch_, start, stop);
    const char* profile = skin == kStillSkin ? nullptr : std::getenv("PLAYER_BENCH_PERF");
    TRun run = jitter ? Started(s) : Usage(s, profile);
    if (!jitter) run.start = MedianStart(starts, s);
    if (jitter && s.Sounding()) run.gaps = s.Gaps(seconds_);
    if (skin == kStillSkin || !s.Sounding()) return run;
    TWindow main;
    std::string layout = ReadLayout(install.Dir() / "Skins" / skin);
    QSize size = BitmapSize(install.Dir() / "Skins" / skin, "main_bg.bmp");
    if (!desktop_.WaitForWindow(s.Pid(), size.width(), size.height(), 10s, &main)) return run;
    auto press = [&](const char* key, const char* bitmap) {
      int xy[2] = {};
      CSkinLayout::GetKeyValues(layout, key, xy, 2);
      QSize button = BitmapSize(install.Dir() / "Skins" / skin, bitmap);
      desktop_.Click(main, xy[0] + button.width() / 2, xy[1] + button.height() / 2);
    };
    Warm(s.WarmPlays([&] { press("[MAIN_STOP]", "main_btn_stop_up.bmp"); },
                     [&] { press("[MAIN_PLAY]", "main_btn_play_up.bmp"); }),
         run);
    tobri::test::Capture({"xdotool", "mousemove", "0", "0"}, env_);
    return run;
  }

  // The bare client with `options`, pressed Stop and Play by signals.
  // The FM stream as the player asks libVLC for it.
  static std::string TunedUrl() { return CVlcEngine::EngineUrl(kFmUrl); }

  TRun Client(const std::vector<std::string>& options, bool usage, bool jitter, const std::string& url = kFmUrl) {
    std::vector<std::string> argv{url};
    argv.insert(argv.end(), options.begin(), options.end());
    const std::function<pid_t()> start = [&] { return StartProgram(TOBRI_VLC_CLIENT, argv, scratch_.string(), env_); };
    const std::vector<double> starts = usage ? EarlierStarts(start, End) : std::vector<double>{};
    CSubject s(desktop_, scratch_, start, End);
    TRun run = usage ? Usage(s) : Started(s);
    if (usage) run.start = MedianStart(starts, s);
    if (jitter && s.Sounding()) run.gaps = s.Gaps(seconds_);
    if (s.Sounding()) Warm(s.WarmPlays([&] { kill(s.Pid(), SIGUSR1); }, [&] { kill(s.Pid(), SIGUSR2); }), run);
    return run;
  }

  TRun Other(std::vector<std::string> argv) {
    std::string program = argv.front();
    argv.erase(argv.begin());
    const std::function<pid_t()> start = [&] { return StartProgram(program, argv, scratch_.string(), env_); };
    const std::vector<double> starts = EarlierStarts(start, End);
    CSubject s(desktop_, scratch_, start, End);
    TRun run = Usage(s);
    run.start = MedianStart(starts, s);
    return run;
  }

  static void End(pid_t pid) {
    kill(pid, SIGTERM);
    WaitProgram(pid, 10s);
  }

  // The share of one core scrollline-bench reports for a line scrolling at
  // the main window's 30 ms.
  double NewsLine() const {
    tobri::test::TCaptured out = tobri::test::Capture({TOBRI_SCROLLLINE_BENCH, "20", "30"}, env_);
    size_t at = out.out.find(" = ");
    return out.code == 0 && at != std::string::npos ? std::atof(out.out.c_str() + at + 3) : -1;
  }

  // In the installation folder, as the player itself runs.
  void SkinChange(const CPlayerInstall& install, bench::TFigures& f) const {
    tobri::test::TCaptured out = tobri::test::Capture({TOBRI_SKINCHANGE_BENCH, install.Dir().string()}, env_);
    size_t at = out.out.find("skin change");
    if (out.code != 0 || at == std::string::npos) return;
    std::sscanf(out.out.c_str() + at,
                "skin change Tobri2 -> Radiola %lf ms, Radiola -> Tobri2 %lf ms (medians of %*d, slowest %lf",
                &f.skinThereMs, &f.skinBackMs, &f.skinSlowestMs);
  }

  static std::string ReadLayout(const fs::path& skin) {
    std::ifstream in(skin / "skininfo.ini", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static QSize BitmapSize(const fs::path& skin, const char* file) {
    return QImage(QString::fromStdString((skin / file).string())).size();
  }

  static void UseOtherPlayer(const fs::path& installDir) {
    const char* other = std::getenv("PLAYER_BENCH_TOBRI");
    if (!other || !*other) return;
    fs::remove(installDir / "Tobri");
    fs::create_symlink(fs::absolute(other), installDir / "Tobri");
  }

  // Beside the shipped skins, a copy of Tobri2 whose layout has no character
  // area and no animation area.
  static void AddStillSkin(const fs::path& installDir) {
    const fs::path skins = installDir / "Skins", shipped = fs::read_symlink(skins);
    fs::remove(skins);
    fs::create_directory(skins);
    for (const auto& entry : fs::directory_iterator(shipped))
      fs::create_directory_symlink(entry.path(), skins / entry.path().filename());
    fs::copy(shipped / "Tobri2", skins / kStillSkin, fs::copy_options::recursive);
    std::ifstream in(shipped / "Tobri2" / "skininfo.ini", std::ios::binary);
    std::ofstream out(skins / kStillSkin / "skininfo.ini", std::ios::binary | std::ios::trunc);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("[MAIN_TOBRI", 0) != 0) out << line << "\n";
  }

  fs::path scratch_;
  int seconds_;
  CDesktop desktop_;
  Environment env_;
  std::unique_ptr<CStationProcess> station_;
};

// The player's costliest places: by library, then by symbol, each as a
// share of the samples (perf's own children-less view).
void PrintProfile(const std::string& profile) {
  for (const char* sort : {"dso", "dso,sym"}) {
    tobri::test::TCaptured out =
        tobri::test::Capture({"/usr/bin/perf", "report", "-i", profile, "--stdio", "--no-children", "-g", "none",
                              "--percent-limit", "1", "--sort", sort},
                             {});
    std::printf("\nperf report --sort %s (%s)\n", sort, profile.c_str());
    std::istringstream lines(out.out);
    for (std::string line; std::getline(lines, line);)
      if (!line.empty() && line[0] != '#') std::printf("%s\n", line.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: %s [SECONDS]\n", argv[0]);
    return 2;
  }
  // Our scratch folder is in the build, not the shared /tmp: the sound
  // server's socket and the settings store (a password) are in it.
  const fs::path root = TOBRI_BENCH_SCRATCH;
  std::error_code made;
  fs::create_directories(root, made);
  chmod(root.c_str(), 0700);
  std::string pattern = (root / "player-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::fprintf(stderr, "player-bench: cannot make a folder in %s\n", root.c_str());
    return 1;
  }
  const fs::path scratch = pattern;
  // The station copies its data into the working folder.
  fs::current_path(scratch);
  bench::TFigures figures;
  int code = 0;
  try {
    // The player's store: the demo member, logged in automatically.
    setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    CPrefex store;
    if (!store.SetID("demo") || !store.SetPW("demo1234") || !store.SetOptionAutoLogin(1))
      throw std::runtime_error("cannot seed the settings store");
    CBench(scratch, seconds).Run(figures);
    bench::PrintTable(figures);
    if (const char* profile = std::getenv("PLAYER_BENCH_PERF")) PrintProfile(profile);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "player-bench: %s\n", e.what());
    code = 1;
  }
  fs::current_path(root);
  fs::remove_all(scratch);
  return code;
}
