// outside-bench [QUIT_CALLS]: what a hostile broadcaster and a hostile
// program on the session bus cost the real player (auto log-in, private
// Xvfb, PulseAudio null sink, a session bus of the desktop's own). Three
// runs, each with a demo station of its own:
//   plain        the station as shipped;
//   huge texts   every programme's news line 1,040,000 characters long and
//                the scroll file's 2,000,000, always in its period;
//   Quit flood   scheduled play on, then QUIT_CALLS (default 1000) MPRIS Quit
//                calls sent in a burst by dbus-send, as any program may.
// Prints per run the player's resident memory once the programme is shown
// and again after the guide's next refresh has handed the scroll file's text
// to the news line; for the flood, the memory before and 5 s after the
// calls and how many windows of the player show (one question, one main
// window). Scratch files go to bench-scratch/outside/ beside this program.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "benchrig.h"
#include "benchscratch.h"
#include "files.h"
#include "prefex.h"
#include "processfigures.h"
#include "runprogram.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tobri::test::CStationProcess;

constexpr size_t kProgrammeScroll = 1040000, kScrollFile = 2000000;
// The guide asks for the time (and the scroll file with it) every 30 s.
constexpr auto kRefresh = 35s;

void HugeTexts(const fs::path& data) {
  const std::string programme(kProgrammeScroll, 'A'), file(kScrollFile, 'B');
  for (const auto& entry : fs::directory_iterator(data / "info"))
    if (ReadFile(entry.path()).find("[SCROLL]") != std::string::npos)
      CStationProcess::SetDataValue(data, "info/" + entry.path().filename().string(), "[SCROLL]", programme);
  CStationProcess::SetDataValue(data, "info/scroll.txt", "[SCR_ST]", "200001010000");
  CStationProcess::SetDataValue(data, "info/scroll.txt", "[SCR_ET]", "299912312359");
  CStationProcess::SetDataValue(data, "info/scroll.txt", "[SCR_TXT]", file);
}

// The desktop's own session bus, at the address its programs are given.
pid_t StartBus(const std::map<std::string, std::string>& env) {
  const std::string address = env.at("DBUS_SESSION_BUS_ADDRESS");
  pid_t bus =
      StartProgram("/usr/bin/dbus-daemon", {"--session", "--nofork", "--nopidfile", "--address=" + address}, ".");
  const fs::path socket = address.substr(std::string("unix:path=").size());
  for (int i = 0; i < 100 && !fs::exists(socket); ++i) std::this_thread::sleep_for(50ms);
  return bus;
}

int PlayerWindows(const CBenchRig& rig) {
  tobri::test::TCaptured found =
      tobri::test::Capture({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(rig.Player())}, rig.Env());
  std::istringstream lines(found.out);
  int count = 0;
  for (std::string line; std::getline(lines, line);) count += !line.empty();
  return count;
}

struct TRun {
  double shownMiB = 0, refreshedMiB = 0;
};

bool PlayUntilShown(CBenchRig& rig, TRun& run) {
  if (!rig.StartPlaying(30s) || !rig.Install().WaitForLog("SUXES to download the program info file.", 20s))
    return false;
  std::this_thread::sleep_for(3s);
  run.shownMiB = ProcessFigures(rig.Player()).rssMiB;
  std::this_thread::sleep_for(kRefresh);
  run.refreshedMiB = ProcessFigures(rig.Player()).rssMiB;
  return true;
}

TRun Texts(const char* name, CStationProcess::TOptions station) {
  TRun run;
  CBenchRig rig(BenchScratch(std::string("outside/") + name), station);
  if (!PlayUntilShown(rig, run)) throw std::runtime_error(std::string(name) + ": the player did not play");
  return run;
}

struct TFlood {
  double beforeMiB = 0, afterMiB = 0;
  int windowsBefore = 0, windowsAfter = 0;
  bool alive = false;
};

TFlood Flood(int calls) {
  TFlood flood;
  const fs::path scratch = BenchScratch("outside/flood");
  CPrefex store;
  if (!store.SetOptionSchedule(1)) throw std::runtime_error("cannot seed the settings store");
  CBenchRig rig(scratch, {});
  pid_t bus = StartBus(rig.Env());
  TRun run;
  if (!PlayUntilShown(rig, run)) throw std::runtime_error("flood: the player did not play");
  flood.beforeMiB = ProcessFigures(rig.Player()).rssMiB;
  flood.windowsBefore = PlayerWindows(rig);
  for (int i = 0; i < calls; ++i)
    RunProgram("/usr/bin/dbus-send",
               {"--session", "--type=method_call", "--dest=org.mpris.MediaPlayer2.tobri", "/org/mpris/MediaPlayer2",
                "org.mpris.MediaPlayer2.Quit"},
               ".", rig.Env(), 5s);
  std::this_thread::sleep_for(5s);
  flood.alive = kill(rig.Player(), 0) == 0;
  flood.afterMiB = ProcessFigures(rig.Player()).rssMiB;
  flood.windowsAfter = PlayerWindows(rig);
  kill(bus, SIGTERM);
  WaitProgram(bus, 5s);
  return flood;
}

}  // namespace

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::atoi(argv[1]) : 1000;
  if (calls <= 0) {
    std::fprintf(stderr, "usage: %s [QUIT_CALLS]\n", argv[0]);
    return 2;
  }
  try {
    CStationProcess::TOptions huge;
    huge.prepareData = HugeTexts;
    TRun plain = Texts("plain", {}), hostile = Texts("huge", huge);
    TFlood flood = Flood(calls);
    std::printf("| run | RSS once shown (MiB) | RSS after the scroll file (MiB) |\n|---|---:|---:|\n");
    std::printf("| plain station | %.1f | %.1f |\n", plain.shownMiB, plain.refreshedMiB);
    std::printf("| news line %zu and scroll file %zu characters | %.1f | %.1f |\n\n", kProgrammeScroll, kScrollFile,
                hostile.shownMiB, hostile.refreshedMiB);
    std::printf(
        "%d MPRIS Quit calls with scheduled play on: RSS %.1f -> %.1f MiB (%+.1f), windows shown %d -> %d, "
        "player %s\n",
        calls, flood.beforeMiB, flood.afterMiB, flood.afterMiB - flood.beforeMiB, flood.windowsBefore,
        flood.windowsAfter, flood.alive ? "still running" : "GONE");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "outside-bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
