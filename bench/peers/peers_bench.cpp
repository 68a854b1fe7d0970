// peers-bench [SECONDS] [SETTLE] [ROUNDS] [LAUNCHES]: the player beside the
// bare libVLC client, a bare Qt window beside libVLC (the floor of a Qt
// player) and the players a person would run instead, on one private Xvfb
// with a recorded PulseAudio null sink, against the demo station:
//   - every program is launched LAUNCHES times (default 5), the programs
//     taking turns and their order turning each time; each launch gives the
//     start to the first recorded sample;
//   - in the first ROUNDS launches (default 3) the program plays on: after
//     SETTLE seconds (default 20) its CPU, RSS and PSS over SECONDS (default
//     60);
//   - the programs that cannot play the station's MMS stream play the same
//     channel's media as a local file, and say so.
// It prints one table with the medians and the ratios to the player, the
// three goals, and the player's memory by mapping beside the Qt floor's.
// A peer that is not installed is listed as such (bench/peers/run.sh
// --install installs them from Debian). PEERS_BENCH_TOBRI=<program> adds
// that program as a second player (another build's Tobri, or a script that
// starts one in another way), for a before and after in the same run.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "benchprobes.h"
#include "benchscratch.h"
#include "benchsubject.h"
#include "desktop.h"
#include "mappings.h"
#include "playerinstall.h"
#include "prefex.h"
#include "runprogram.h"
#include "stationprocess.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Environment = std::map<std::string, std::string>;
using bench::CSubject;
using bench::Median;
using tobri::test::CDesktop;
using tobri::test::CPlayerInstall;
using tobri::test::CStationProcess;

constexpr char kFmUrl[] = "mmsh://127.0.0.1:8080/L-FM_300k";
constexpr char kTobri[] = "Tobri", kBare[] = "bare libVLC client", kFloor[] = "Qt window + libVLC";
constexpr size_t kMappingRows = 24;

struct TSettings {
  int seconds = 60, settle = 20, rounds = 3, launches = 5;
};

struct TPeer {
  std::string name;
  std::string plays;              // what it plays: the stream or the local file
  bool windowed = false;          // a player a person would run instead
  std::vector<std::string> argv;  // empty for a player
  Environment env;
  CPlayerInstall* install = nullptr;  // a player's installation folder
};

struct TResult {
  std::vector<double> starts, cpu, rss, pss;
  bench::TMappings mappings;
  bool installed = true;
};

double MedianOf(const std::vector<double>& values) { return values.empty() ? -1 : Median(values); }

std::string Figure(const char* format, const std::vector<double>& values) {
  if (values.empty()) return "-";
  char text[96];
  auto [low, high] = std::minmax_element(values.begin(), values.end());
  std::snprintf(text, sizeof text, format, Median(values), *low, *high);
  return text;
}

std::string Ratio(double a, double b) {
  if (a < 0 || b <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", a / b);
  return text;
}

class CPeersBench {
 public:
  CPeersBench(const fs::path& scratch, TSettings settings) : scratch_(scratch), settings_(settings), desktop_(scratch) {
    env_ = desktop_.Env();
    env_["HOME"] = (scratch / "home").string();
    env_["XDG_CONFIG_HOME"] = (scratch / "config").string();
    env_["XDG_DATA_HOME"] = (scratch / "data").string();
    env_["XDG_CACHE_HOME"] = (scratch / "cache").string();
    fs::create_directories(scratch / "home");
    tobri::test::Capture({"xdotool", "mousemove", "0", "0"}, env_);
  }

  void Run() {
    const std::string file = LocalCopy();
    station_ = StartStation();
    install_ = std::make_unique<CPlayerInstall>(scratch_ / "Tobri", station_->ServiceHost(), station_->SignOnHost());
    other_ = OtherPlayer();
    peers_ = Peers(file);
    results_.resize(peers_.size());
    for (size_t i = 0; i < peers_.size(); ++i)
      results_[i].installed = peers_[i].argv.empty() || access(peers_[i].argv[0].c_str(), X_OK) == 0;
    for (int launch = 0; launch < settings_.launches; ++launch)
      for (size_t turn = 0; turn < peers_.size(); ++turn) Launch((turn + launch) % peers_.size(), launch);
    Print();
    station_.reset();
  }

 private:
  // The FM channel's media, looped to ten minutes, for the players that
  // cannot take the station's MMS stream.
  std::string LocalCopy() const {
    const std::string file = (scratch_ / "L-FM.wma").string();
    tobri::test::TCaptured made =
        tobri::test::Capture({"ffmpeg", "-nostdin", "-loglevel", "error", "-stream_loop", "-1", "-i", TOBRI_FM_MEDIA,
                              "-t", "600", "-c:a", "wmav2", "-b:a", "64k", "-y", file});
    if (made.code != 0) throw std::runtime_error("ffmpeg could not make the local copy of the FM media");
    return file;
  }

  static std::unique_ptr<CStationProcess> StartStation() {
    CStationProcess::TOptions o;
    o.streamPort = 8080;
    o.busyPortWait = 15min;
    o.prepareData = [](const fs::path& data) {
      // The event keeps the character popping up the whole time.
      CStationProcess::SetDataValue(data, "info/event.txt", "[TOBRI_TIME]", "1,3600000,0");
    };
    auto station = std::make_unique<CStationProcess>(o);
    // On air a while: what it sends on connecting is there for every program.
    std::this_thread::sleep_for(6s);
    return station;
  }

  // The installation of PEERS_BENCH_TOBRI's program, or null.
  std::unique_ptr<CPlayerInstall> OtherPlayer() const {
    const char* other = std::getenv("PEERS_BENCH_TOBRI");
    if (!other || !*other) return nullptr;
    auto install =
        std::make_unique<CPlayerInstall>(scratch_ / "Tobri-other", station_->ServiceHost(), station_->SignOnHost());
    fs::remove(install->Dir() / "Tobri");
    fs::create_symlink(fs::absolute(other), install->Dir() / "Tobri");
    return install;
  }

  std::vector<TPeer> Peers(const std::string& file) const {
    const std::string stream = "FM stream", local = "FM media, local file";
    std::vector<TPeer> peers{
        {kTobri, stream, false, {}, {}, install_.get()},
        {kBare, stream, false, {TOBRI_VLC_CLIENT, kFmUrl}, {}},
        {kFloor, stream, false, {TOBRI_QT_VLC_CLIENT, kFmUrl}, {}},
        {"VLC (Qt interface)",
         stream,
         true,
         {"/usr/bin/vlc", "-I", "qt", "--no-qt-privacy-ask", kFmUrl},
         // Told another user, the sound library no longer takes the
         // runtime folder for its own: it is given the server's socket.
         {{"LD_PRELOAD", TOBRI_NOT_ROOT},
          {"PULSE_SERVER", "unix:" + (desktop_.RuntimeDir() / "pulse" / "native").string()}}},
        {"mpv with a window", stream, true, {"/usr/bin/mpv", "--force-window=yes", "--no-terminal", kFmUrl}, {}},
        {"QMMP (skinned)", local, true, {"/usr/bin/qmmp", file}, {}},
        {"Audacious", local, true, {"/usr/bin/audacious", file}, {}},
    };
    if (other_)
      peers.push_back(
          {"Tobri as " + std::string(std::getenv("PEERS_BENCH_TOBRI")), stream, false, {}, {}, other_.get()});
    return peers;
  }

  pid_t StartPeer(const TPeer& peer) const {
    if (peer.install) return peer.install->Start(env_);
    Environment env = env_;
    env.insert(peer.env.begin(), peer.env.end());
    std::vector<std::string> args(peer.argv.begin() + 1, peer.argv.end());
    return StartProgram(peer.argv[0], args, scratch_.string(), env, (scratch_ / "peer-errors.txt").string());
  }

  void StopPeer(const TPeer& peer, pid_t pid) const {
    if (peer.install) {
      peer.install->Stop(pid);
      return;
    }
    kill(pid, SIGTERM);
    WaitProgram(pid, 10s);
  }

  void Launch(size_t index, int launch) {
    const TPeer& peer = peers_[index];
    TResult& result = results_[index];
    if (!result.installed) return;
    std::fprintf(stderr, "peers-bench: launch %d of %s\n", launch + 1, peer.name.c_str());
    CSubject s(
        desktop_, scratch_, [&] { return StartPeer(peer); }, [&](pid_t pid) { StopPeer(peer, pid); });
    if (!s.Sounding()) return;
    result.starts.push_back(s.Start());
    if (launch >= settings_.rounds) return;
    std::this_thread::sleep_for(std::chrono::seconds(settings_.settle));
    bench::TUsage usage = bench::MeasureUsage(s.Pid(), station_->Pid(), settings_.seconds);
    result.cpu.push_back(usage.cpuShare);
    result.rss.push_back(usage.meanRssMiB);
    result.pss.push_back(usage.meanPssMiB);
    if (launch == settings_.rounds - 1) result.mappings = bench::Mappings(s.Pid());
  }

  const TResult& ResultOf(const std::string& name) const {
    for (size_t i = 0; i < peers_.size(); ++i)
      if (peers_[i].name == name) return results_[i];
    throw std::logic_error("no such program: " + name);
  }

  void Print() const {
    const TResult& tobri = ResultOf(kTobri);
    std::printf(
        "Side by side on one desktop: %d launches of each program in turn, the first %d playing %d s after %d s; "
        "medians (lowest-highest)\n\n",
        settings_.launches, settings_.rounds, settings_.seconds, settings_.settle);
    std::printf(
        "| program | plays | CPU %% of one core | RSS MiB | PSS MiB | start to sound, s | Tobri / it: CPU | "
        "RSS | PSS | start |\n");
    std::printf("| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n");
    for (size_t i = 0; i < peers_.size(); ++i) PrintRow(peers_[i], results_[i], tobri);
    PrintGoals(tobri);
    if (!tobri.mappings.empty() && !ResultOf(kFloor).mappings.empty())
      bench::PrintMappings(kTobri, tobri.mappings, kFloor, ResultOf(kFloor).mappings, kMappingRows);
  }

  static void PrintRow(const TPeer& peer, const TResult& r, const TResult& tobri) {
    if (!r.installed) {
      std::printf("| %s | not installed (bench/peers/run.sh --install) | | | | | | | | |\n", peer.name.c_str());
      return;
    }
    std::printf(
        "| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", peer.name.c_str(), peer.plays.c_str(),
        Figure("%.2f (%.2f-%.2f)", r.cpu).c_str(), Figure("%.1f (%.1f-%.1f)", r.rss).c_str(),
        Figure("%.1f (%.1f-%.1f)", r.pss).c_str(), Figure("%.2f (%.2f-%.2f)", r.starts).c_str(),
        Ratio(MedianOf(tobri.cpu), MedianOf(r.cpu)).c_str(), Ratio(MedianOf(tobri.rss), MedianOf(r.rss)).c_str(),
        Ratio(MedianOf(tobri.pss), MedianOf(r.pss)).c_str(), Ratio(MedianOf(tobri.starts), MedianOf(r.starts)).c_str());
  }

  void PrintGoals(const TResult& tobri) const {
    const TResult& bare = ResultOf(kBare);
    std::string lightest;
    double lightestRss = -1;
    for (size_t i = 0; i < peers_.size(); ++i) {
      double rss = MedianOf(results_[i].rss);
      if (peers_[i].windowed && rss > 0 && (lightestRss < 0 || rss < lightestRss)) {
        lightestRss = rss;
        lightest = peers_[i].name;
      }
    }
    std::printf("\n| goal | ratio | target | met |\n| --- | --- | --- | --- |\n");
    Goal("CPU while playing, Tobri / bare libVLC client", MedianOf(tobri.cpu), MedianOf(bare.cpu), 1.4);
    Goal("RSS, Tobri / the lightest peer with a window (" + (lightest.empty() ? "none measured" : lightest) + ")",
         MedianOf(tobri.rss), lightestRss, 0.8);
    Goal("start to the first FM sample, Tobri (auto log-in) / bare libVLC client", MedianOf(tobri.starts),
         MedianOf(bare.starts), 1.1);
  }

  static void Goal(const std::string& what, double a, double b, double target) {
    const bool measured = a >= 0 && b > 0;
    std::printf("| %s | %s | <= %.1f | %s |\n", what.c_str(), Ratio(a, b).c_str(), target,
                !measured         ? "?"
                : a / b <= target ? "yes"
                                  : "NO");
  }

  fs::path scratch_;
  TSettings settings_;
  CDesktop desktop_;
  Environment env_;
  std::unique_ptr<CStationProcess> station_;
  std::unique_ptr<CPlayerInstall> install_, other_;
  std::vector<TPeer> peers_;
  std::vector<TResult> results_;
};

TSettings ReadSettings(int argc, char** argv) {
  TSettings s;
  int* fields[] = {&s.seconds, &s.settle, &s.rounds, &s.launches};
  for (int i = 1; i < argc && i <= 4; ++i) *fields[i - 1] = std::atoi(argv[i]);
  if (s.seconds <= 0 || s.settle < 0 || s.rounds <= 0 || s.launches < s.rounds || argc > 5)
    throw std::invalid_argument("usage: peers-bench [SECONDS] [SETTLE] [ROUNDS] [LAUNCHES >= ROUNDS]");
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  TSettings settings;
  try {
    settings = ReadSettings(argc, argv);
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  // Everything, the sound server's socket and the settings store (a
  // password) among it, goes into the scratch folder, not the shared /tmp.
  const fs::path scratch = BenchScratch("peers");
  int code = 0;
  try {
    CPrefex store;
    if (!store.SetID("demo") || !store.SetPW("demo1234") || !store.SetOptionAutoLogin(1))
      throw std::runtime_error("cannot seed the settings store");
    CPeersBench(scratch, settings).Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "peers-bench: %s\n", e.what());
    code = 1;
  }
  fs::current_path(scratch.parent_path());
  fs::remove_all(scratch);
  return code;
}
