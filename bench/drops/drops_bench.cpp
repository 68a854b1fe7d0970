// drops-bench [DROPS] [SEED] [--restart]: the real player plays the FM
// channel of a demo station (auto log-in, private Xvfb, recorded PulseAudio
// null sink) while the station's stream is taken off the air DROPS times
// (default 20): each time for a random 2 to 40 s, then back on the air until
// a random 2 to 40 s after the player's sound came back. With --restart the
// whole station goes instead (ended by SIGTERM, every port closed) for 2 to
// 10 s and is started again on the same ports. SEED (default: the time)
// makes a run repeatable. Prints, per drop: how long the stream was down;
// when the sound stopped, counted from the drop (the player sounds what it
// had buffered first, so a short drop is heard only after the stream is
// back); how long the silence lasted; the seconds from the stream's return
// to the first recorded sound after that silence; how many lines the
// player's log grew by from the drop to that sound; its resident memory
// then. Then the largest return-to-sound time (goal: 3 s at most, 1.5 s
// after a restart), the resident memory before the first drop and after the
// last (goal: within 5 MB) and the log lines per drop. The first drop waits
// until the player's memory has stopped rising: libVLC's read cache fills to
// its size over the first minutes of a stream, and that is not what a drop
// costs. Scratch files go to bench-scratch/drops/ beside this program.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "benchrig.h"
#include "benchscratch.h"
#include "processfigures.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What a drop is: the stream alone taken off the air, or the whole station.
struct TMode {
  const char* what;
  int shortestSeconds, longestSeconds;
  double goalSeconds;
};
constexpr TMode kStreamDrop{"drops of the FM stream", 2, 40, 3.0};
constexpr TMode kRestart{"restarts of the whole station", 2, 10, 1.5};
constexpr double kGoalMB = 5.0;
constexpr double kMBPerMiB = 1.048576;
// Played before the figures before and after are taken, past start-up and
// past the last return.
constexpr auto kSettle = 15s;
// Silence this long after a drop: the player has run out of what it had.
constexpr auto kQuiet = 300ms;
constexpr auto kSoundLimit = 60s;
// The player keeps a few seconds of the stream (the station sends its last
// seconds at once on connecting): a short drop may be heard only after the
// stream is back, or not at all.
constexpr auto kBufferLimit = 10s;

struct TDrop {
  int downSeconds = 0, upSeconds = 0;
  double soundGone = -1;      // from the drop to the silence; -1: none came
  double returnToSound = -1;  // from the return to the sound after that silence
  size_t logLines = 0;        // from the drop to that sound
  double rssMiB = 0;          // once the sound is back

  bool SilentAfterReturn() const { return soundGone > downSeconds; }
  double Silence() const { return soundGone < 0 || returnToSound < 0 ? 0 : downSeconds + returnToSound - soundGone; }
};

// One drop: off the air for `drop.downSeconds`, back on, timed to the sound.
bool TakeOff(CBenchRig& rig, const TMode& mode) {
  if (&mode != &kRestart) return rig.Station().SetStreamOnAir(false);
  rig.StopStation();
  return true;
}

bool PutBack(CBenchRig& rig, const TMode& mode) {
  if (&mode != &kRestart) return rig.Station().SetStreamOnAir(true);
  rig.StartStation();
  return true;
}

bool RunDrop(CBenchRig& rig, const TMode& mode, TDrop& drop) {
  CSoundWatch& sound = *rig.Sound();
  const size_t logBefore = rig.LogLines();
  const Clock::time_point off = Clock::now();
  if (!TakeOff(rig, mode)) return false;
  const auto down = std::chrono::seconds(drop.downSeconds);
  drop.soundGone = sound.WaitForSilence(off, kQuiet, down);
  std::this_thread::sleep_until(off + down);
  // A restarted station counts as back once it says it is ready.
  if (!PutBack(rig, mode)) return false;
  const Clock::time_point back = Clock::now();
  if (drop.soundGone < 0) drop.soundGone = sound.WaitForSilence(off, kQuiet, kBufferLimit);
  drop.returnToSound = drop.soundGone < 0 ? 0 : sound.WaitForSound(back, kSoundLimit);
  drop.logLines = rig.LogLines() - logBefore;
  drop.rssMiB = ProcessFigures(rig.Player()).rssMiB;
  std::this_thread::sleep_for(std::chrono::seconds(drop.upSeconds));
  return true;
}

std::string Seconds(double seconds, const char* otherwise) {
  char shown[32];
  std::snprintf(shown, sizeof shown, "%.2f", seconds);
  return seconds < 0 ? otherwise : shown;
}

void PrintDrops(const std::vector<TDrop>& drops) {
  std::printf("| drop | down (s) | silent from (s) | silence (s) | return to sound (s) | log lines | RSS (MiB) |\n");
  std::printf("|-----:|---------:|----------------:|------------:|--------------------:|----------:|----------:|\n");
  for (size_t i = 0; i < drops.size(); ++i) {
    const TDrop& d = drops[i];
    std::string toSound = Seconds(d.returnToSound, "no sound in 60 s") + (d.SilentAfterReturn() ? " *" : "");
    std::printf("| %4zu | %8d | %15s | %11.2f | %19s | %9zu | %9.1f |\n", i + 1, d.downSeconds,
                Seconds(d.soundGone, "never").c_str(), d.Silence(), toSound.c_str(), d.logLines, d.rssMiB);
  }
  std::printf(
      "\n* the player still sounded what it had buffered when the stream came back: the silence began\n"
      "  after the return, and the time to the sound includes those seconds of buffered sound.\n\n");
}

void PrintTotals(const std::vector<TDrop>& drops, double goalSeconds, const TProcessFigures& before,
                 const TProcessFigures& after) {
  double largest = 0, largestAfterSilence = 0, longestSilence = 0, sum = 0;
  size_t mostLines = 0, lines = 0;
  int missing = 0;
  for (const TDrop& d : drops) {
    missing += d.returnToSound < 0;
    largest = std::max(largest, d.returnToSound);
    if (!d.SilentAfterReturn()) largestAfterSilence = std::max(largestAfterSilence, d.returnToSound);
    longestSilence = std::max(longestSilence, d.Silence());
    sum += std::max(0.0, d.returnToSound);
    mostLines = std::max(mostLines, d.logLines);
    lines += d.logLines;
  }
  const double n = static_cast<double>(drops.size());
  std::printf("return to sound: largest %.2f s, mean %.2f s%s; goal at most %.1f s: %s\n", largest, sum / n,
              missing ? (", " + std::to_string(missing) + " drops without sound").c_str() : "", goalSeconds,
              !missing && largest <= goalSeconds ? "met" : "NOT met");
  std::printf("  where the silence began before the return: largest %.2f s (goal %s); longest silence %.2f s\n",
              largestAfterSilence, !missing && largestAfterSilence <= goalSeconds ? "met" : "NOT met", longestSilence);
  const double grown = after.rssMiB - before.rssMiB;
  std::printf(
      "resident memory: %.1f MiB before the first drop, %.1f MiB after the last (%+.1f MiB); goal within %.0f MB: %s\n",
      before.rssMiB, after.rssMiB, grown, kGoalMB, grown * kMBPerMiB <= kGoalMB ? "met" : "NOT met");
  std::printf("open files %d -> %d, threads %d -> %d\n", before.openFiles, after.openFiles, before.threads,
              after.threads);
  std::printf("log lines per drop: mean %.1f, largest %zu\n", static_cast<double>(lines) / n, mostLines);
}

}  // namespace

int main(int argc, char** argv) {
  const bool restart = argc > 1 && std::string(argv[argc - 1]) == "--restart";
  const TMode& mode = restart ? kRestart : kStreamDrop;
  argc -= restart;
  const int count = argc > 1 ? std::atoi(argv[1]) : 20;
  const unsigned seed =
      argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : static_cast<unsigned>(std::time(nullptr));
  if (count <= 0) {
    std::fprintf(stderr, "usage: %s [DROPS] [SEED] [--restart]\n", argv[0]);
    return 2;
  }
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> interval(mode.shortestSeconds, mode.longestSeconds);
  std::vector<TDrop> drops(static_cast<size_t>(count));
  for (TDrop& d : drops) d.downSeconds = interval(random), d.upSeconds = interval(random);

  TProcessFigures before, after;
  double steadyAfter = 0;
  try {
    CBenchRig rig(BenchScratch("drops"), {});
    if (!rig.StartPlaying(30s)) {
      std::fprintf(stderr, "drops-bench: the player made no sound in 30 s\n");
      return 1;
    }
    std::this_thread::sleep_for(kSettle);
    steadyAfter = WaitForSteadyMemory(rig.Player());
    before = ProcessFigures(rig.Player());
    for (TDrop& d : drops)
      if (!RunDrop(rig, mode, d)) {
        std::fprintf(stderr, "drops-bench: the station did not take its stream off the air or back\n");
        return 1;
      }
    std::this_thread::sleep_for(kSettle);
    after = ProcessFigures(rig.Player());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "drops-bench: %s\n", e.what());
    return 1;
  }
  std::printf("%d %s under the playing player, each down and up again for %d to %d s (seed %u)\n\n", count, mode.what,
              mode.shortestSeconds, mode.longestSeconds, seed);
  std::printf("The player's memory was steady after %.0f minutes of playing; the drops began then.\n\n", steadyAfter);
  PrintDrops(drops);
  PrintTotals(drops, mode.goalSeconds, before, after);
  return 0;
}
