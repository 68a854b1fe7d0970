// hostileskins-bench [SECONDS]: what each hostile skin of the tests' table
// costs the real player, beside the shipped Tobri2. The skins lie in the
// player's ./Skins; for each, the player starts with it as the stored skin
// (auto log-in, private Xvfb, PulseAudio null sink, FM playing), settles for
// a few seconds and is then measured for SECONDS (default 20): its resident
// memory, its CPU and the X server's CPU over that time. A refused skin
// leaves Tobri2 in force, an applied one is measured as it is. Then the
// chooser's previews: 500 skin folders whose choice.bmp declares
// 5500 x 5500 pixels in a few bytes, listed and read as the chooser does.
// Scratch files go to bench-scratch/hostileskins/ beside this program.
#include <dirent.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QSize>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "benchrig.h"
#include "benchscratch.h"
#include "hostileskins.h"
#include "prefex.h"
#include "processfigures.h"
#include "skinbitmap.h"
#include "skinfile.h"
#include "skinfolders.h"
#include "stationprocess.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tobri::test::CStationProcess;
using tobri::test::EOutcome;

constexpr auto kSettle = 5s;
constexpr int kPreviewSkins = 500;

// CPU seconds (user and system) a process has used so far.
double CpuSeconds(pid_t pid) {
  std::ifstream stat(fs::path("/proc") / std::to_string(pid) / "stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t end = text.rfind(')');
  if (end == std::string::npos) return 0;
  std::istringstream fields(text.substr(end + 2));
  std::string field;
  long ticks = 0;
  // After the name: state, then fields 4 to 13, then utime and stime.
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i >= 14) ticks += std::atol(field.c_str());
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// This program's Xvfb: a child of ours by that name.
pid_t OurXServer() {
  DIR* proc = opendir("/proc");
  pid_t found = -1;
  while (dirent* entry = proc ? readdir(proc) : nullptr) {
    pid_t pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream stat(fs::path("/proc") / entry->d_name / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(text.substr(close + 2));
    std::string state;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == getpid() && text.substr(open + 1, close - open - 1) == "Xvfb") found = pid;
  }
  if (proc) closedir(proc);
  return found;
}

struct TFigures {
  bool played = false;
  double rssMiB = 0, cpuPercent = 0, xPercent = 0;
};

TFigures Measure(CBenchRig& rig, pid_t x, std::chrono::seconds length) {
  TFigures figures;
  figures.played = rig.StartPlaying(30s);
  if (!figures.played) return figures;
  std::this_thread::sleep_for(kSettle);
  double player = CpuSeconds(rig.Player()), server = CpuSeconds(x);
  std::this_thread::sleep_for(length);
  figures.cpuPercent = (CpuSeconds(rig.Player()) - player) * 100.0 / static_cast<double>(length.count());
  figures.xPercent = (CpuSeconds(x) - server) * 100.0 / static_cast<double>(length.count());
  figures.rssMiB = ProcessFigures(rig.Player()).rssMiB;
  rig.StopPlayer();
  return figures;
}

const char* OutcomeText(EOutcome outcome) {
  switch (outcome) {
    case EOutcome::kApplied: return "applied";
    case EOutcome::kRefused: return "refused";
    case EOutcome::kLeftOut: return "left out";
  }
  return "";
}

// Milliseconds to list 500 skins with hollow previews and read each one.
double PreviewMilliseconds(const fs::path& scratch) {
  const fs::path root = scratch / "previews";
  for (int i = 0; i < kPreviewSkins; ++i) {
    fs::create_directories(root / "Skins" / ("Hollow" + std::to_string(i)));
    tobri::test::WriteHollowBmp(root / "Skins" / ("Hollow" + std::to_string(i)) / "choice.bmp", 5500, 5500);
  }
  const fs::path home = fs::current_path();
  fs::current_path(root);
  QElapsedTimer timer;
  timer.start();
  int shown = 0;
  for (const std::string& name : CSkinFolders::List())
    shown +=
        !CSkinBitmap::ReadPreview(QString::fromStdString(CSkinFile::kSkinsRoot + name + "/choice.bmp"), QSize(64, 64))
             .isNull();
  double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  fs::current_path(home);
  if (shown) std::fprintf(stderr, "%d hollow previews were decoded\n", shown);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: %s [SECONDS]\n", argv[0]);
    return 2;
  }
  try {
    const fs::path scratch = BenchScratch("hostileskins");
    CBenchRig rig(scratch, {});
    const fs::path skins = rig.Install().Dir() / "Skins", shipped = CStationProcess::BinDir() / "Skins" / "Tobri2";
    fs::remove(skins);
    fs::create_directory(skins);
    fs::create_directory_symlink(shipped, skins / "Tobri2");
    const pid_t x = OurXServer();
    const auto length = std::chrono::seconds(seconds);

    CPrefex().SetSkin("Tobri2");
    const TFigures normal = Measure(rig, x, length);
    if (!normal.played) throw std::runtime_error("the player did not play with Tobri2");
    std::printf("| skin | outcome | RSS (MiB) | vs Tobri2 | CPU %% | vs Tobri2 | X server CPU %% |\n");
    std::printf("|---|---|---:|---:|---:|---:|---:|\n");
    std::printf("| Tobri2 | shipped | %.1f | | %.2f | | %.2f |\n", normal.rssMiB, normal.cpuPercent, normal.xPercent);
    for (const tobri::test::THostileSkin& skin : tobri::test::HostileSkins()) {
      const std::string folder = skin.make(skins, shipped);
      // A name that cannot be stored is never started with; Tobri2 is.
      if (!CPrefex().SetSkin(folder)) CPrefex().SetSkin("Tobri2");
      const TFigures f = Measure(rig, x, length);
      if (!f.played) {
        std::printf("| %s | %s | did not play | | | | |\n", skin.name, OutcomeText(skin.outcome));
      } else {
        std::printf("| %s | %s | %.1f | %+.1f | %.2f | %+.2f | %.2f |\n", skin.name, OutcomeText(skin.outcome),
                    f.rssMiB, f.rssMiB - normal.rssMiB, f.cpuPercent, f.cpuPercent - normal.cpuPercent, f.xPercent);
      }
      std::fflush(stdout);
      fs::remove_all(skins / folder);
    }
    std::printf("\n%d skins whose choice.bmp declares 5500 x 5500 pixels: listed and previews read in %.0f ms\n",
                kPreviewSkins, PreviewMilliseconds(scratch));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "hostileskins-bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
