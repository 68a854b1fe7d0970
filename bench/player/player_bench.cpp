// player-bench [SECONDS]: the player side by side with a bare libVLC client
// and ffplay, one after the other against the same demo station, each
// playing the FM channel into a PulseAudio null sink on a private Xvfb:
//   - start: from starting the program to the first sound sample that the
//     sink's recording holds (the player logs in by itself: the store is
//     seeded with the demo member and automatic log-in);
//   - CPU: the program's user and system time over SECONDS (default 60) of
//     playing, as a share of one core;
//   - memory: its resident size, sampled every second (mean and peak).
// The player runs twice: with the shipped skin, its character popping up all
// the time (the station's event keeps it on) and its frame animation
// playing, and with a copy of that skin without either; the difference in
// CPU is what the figure and the animation cost.
// Run it from any folder; it prints one table.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop.h"
#include "playerinstall.h"
#include "prefex.h"
#include "runprogram.h"
#include "stationprocess.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using tobri::test::CDesktop;
using tobri::test::CPlayerInstall;
using tobri::test::CStationProcess;

constexpr char kFmUrl[] = "mmsh://127.0.0.1:8080/L-FM_300k";
constexpr char kStillSkin[] = "Tobri2-still";

struct Figures {
  std::string name;
  double startSeconds = -1;
  double cpuShare = 0;
  double meanRssMiB = 0, peakRssMiB = 0;
};

double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fields after the command name, which may hold blanks: utime and stime
  // are the 14th and 15th of the line.
  std::istringstream rest(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i)
    if (i >= 14) ticks += std::atof(field.c_str());
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double RssMiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

// Waits until the recording in `raw` holds a sample that is not silence,
// reading on from byte `from`; the time since `started`, or -1.
double FirstSound(const fs::path& raw, std::uintmax_t from, Clock::time_point started, std::chrono::seconds limit) {
  std::ifstream in(raw, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(from));
  for (auto deadline = started + limit; Clock::now() < deadline;) {
    float sample = 0;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample))
      if (std::fabs(sample) > 1e-6f) return std::chrono::duration<double>(Clock::now() - started).count();
    in.clear();
    std::this_thread::sleep_for(5ms);
  }
  return -1;
}

// Starts one program with `start`, times its first sound and measures it
// while it plays for `seconds`; `stop` ends it.
template <typename Start, typename Stop>
Figures Measure(const std::string& name, const CDesktop& desktop, const fs::path& scratch, int seconds, Start start,
                Stop stop) {
  Figures f{name};
  fs::path raw = scratch / (name + ".raw");
  pid_t recorder = desktop.StartRecording(raw);
  std::this_thread::sleep_for(1s);
  std::error_code ec;
  std::uintmax_t from = fs::file_size(raw, ec);
  from -= from % sizeof(float);
  Clock::time_point started = Clock::now();
  pid_t pid = start();
  f.startSeconds = FirstSound(raw, from, started, std::chrono::seconds(30));
  kill(recorder, SIGTERM);
  WaitProgram(recorder, 5s);
  fs::remove(raw);
  if (f.startSeconds >= 0) {
    std::this_thread::sleep_for(2s);  // past the start-up work
    double cpu0 = CpuSeconds(pid);
    double sum = 0;
    for (int i = 0; i < seconds; ++i) {
      std::this_thread::sleep_for(1s);
      double rss = RssMiB(pid);
      sum += rss;
      f.peakRssMiB = std::max(f.peakRssMiB, rss);
    }
    f.cpuShare = (CpuSeconds(pid) - cpu0) * 100.0 / seconds;
    f.meanRssMiB = sum / seconds;
  }
  stop(pid);
  return f;
}

// Beside the shipped skins, a copy of Tobri2 whose layout has no character
// area and no animation area.
void AddStillSkin(const fs::path& installDir) {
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
  std::vector<Figures> table;
  try {
    // The player's store: the demo member, logged in automatically.
    setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    CPrefex store;
    if (!store.SetID("demo") || !store.SetPW("demo1234") || !store.SetOptionAutoLogin(1)) {
      std::fprintf(stderr, "player-bench: cannot seed the settings store\n");
      return 1;
    }
    CDesktop desktop(scratch);
    CStationProcess::Options o;
    o.streamPort = 8080;
    o.prepareData = [](const fs::path& data) {
      CStationProcess::SetDataValue(data, "info/event.txt", "[TOBRI_TIME]", "1,3600000,0");
    };
    CStationProcess station(o);
    // A channel that has been on air a while: what the station sends on
    // connecting (its last few seconds) is there in full for every program.
    std::this_thread::sleep_for(6s);
    CPlayerInstall install(scratch / "Tobri", station.ServiceHost(), station.SignOnHost());
    auto env = desktop.Env();
    env["XDG_CONFIG_HOME"] = (scratch / "config").string();

    AddStillSkin(install.Dir());
    for (const char* skin : {"Tobri2", kStillSkin}) {
      store.SetSkin(skin);
      table.push_back(Measure(
          skin == kStillSkin ? "Tobri, no character" : "Tobri", desktop, scratch, seconds,
          [&] { return install.Start(env); }, [&](pid_t pid) { install.Stop(pid); }));
    }
    auto other = [&](std::vector<std::string> argv) {
      std::string program = argv.front();
      argv.erase(argv.begin());
      return StartProgram(program, argv, scratch.string(), env);
    };
    auto end = [](pid_t pid) {
      kill(pid, SIGTERM);
      WaitProgram(pid, 10s);
    };
    table.push_back(Measure(
        "bare libVLC client", desktop, scratch, seconds, [&] { return other({TOBRI_VLC_CLIENT, kFmUrl}); }, end));
    table.push_back(Measure(
        "ffplay -nodisp", desktop, scratch, seconds,
        [&] { return other({"/usr/bin/ffplay", "-nodisp", "-loglevel", "quiet", kFmUrl}); }, end));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "player-bench: %s\n", e.what());
    fs::remove_all(scratch);
    return 1;
  }
  fs::remove_all(scratch);

  std::printf("FM channel, %d s of playing each, one after the other against one station\n\n", seconds);
  std::printf("| %-20s | %-26s | %-17s | %-23s |\n", "program", "start to first FM sample", "CPU (one core)",
              "resident memory");
  std::printf("|%s|%s|%s|%s|\n", std::string(22, '-').c_str(), std::string(28, '-').c_str(),
              std::string(19, '-').c_str(), std::string(25, '-').c_str());
  for (const Figures& f : table) {
    char start[32] = "no sound in 30 s";
    if (f.startSeconds >= 0) std::snprintf(start, sizeof start, "%.2f s", f.startSeconds);
    std::printf("| %-20s | %-26s | %15.2f %% | %6.1f MiB (peak %5.1f) |\n", f.name.c_str(), start, f.cpuShare,
                f.meanRssMiB, f.peakRssMiB);
  }
  std::printf("\nThe character popping up and the frame animation: %.2f %% of one core (Tobri less Tobri without them)\n",
              table[0].cpuShare - table[1].cpuShare);
  return 0;
}
