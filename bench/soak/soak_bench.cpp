// soak-bench [MINUTES] [PROGRAMME_MINUTES]: the real player left playing the
// FM channel of a demo station (auto log-in, private Xvfb, PulseAudio null
// sink) for MINUTES (default 60) while its guide asks the station for the
// time every 30 s, the news line runs and the programme changes every
// PROGRAMME_MINUTES (default 3): the station's clock starts at 06:00 KST and
// its time table is rewritten to a programme every PROGRAMME_MINUTES from
// then on, each fetched with its information and pictures when it begins.
// The minutes are counted from when the player's memory stopped rising
// (libVLC's read cache fills over the first minutes of a stream).
// Prints the player's resident memory, open files and threads, its log
// length and the programme on air every minute; then, for each figure, the
// rise a straight line fitted through the samples makes over the run and
// the scatter around that line: growth beyond noise is a rise larger than
// three times the scatter and than one unit (MiB, file, thread). Beside it,
// as the reference, a bare libVLC client plays the same stream from the same
// station, asked for as the player asks libVLC for it and with the player's
// libVLC options: growth in both is libVLC's or the stream's, growth in the
// player alone is the player's. Scratch files go to bench-scratch/soak/
// beside this program.
#include <signal.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "benchrig.h"
#include "benchscratch.h"
#include "processfigures.h"
#include "runprogram.h"
#include "trend.h"
#include "vlcengine.h"
#include "vlcinstance.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using tobri::test::CStationProcess;

constexpr char kClockStart[] = "2026-03-02 06:00:00 KST";
constexpr int kFirstHour = 6;
// The station's programme codes, each with its information file.
constexpr int kFirstCode = 1201, kCodes = 12;
// Past start-up: the guide has loaded the first programme's files.
constexpr auto kSettle = 30s;
constexpr char kInfoStep[] = "TRY to download the program info file: ";
constexpr char kFmUrl[] = "mms://127.0.0.1:8080/L-FM_300k";

struct TSample {
  double minutes = 0;
  TProcessFigures figures;
  TProcessFigures bare;
  size_t logLines = 0;
  std::string programme;
};

// A programme every `every` minutes from the clock's start, as long as the
// run and a little more; hours after midnight count on as 24 to 28.
void WriteTimeTable(const fs::path& data, int minutes, int every) {
  std::ofstream out(data / "programmes.txt", std::ios::trunc);
  for (int i = 0, at = 0; at <= minutes + every && kFirstHour * 60 + at < 29 * 60; ++i, at += every) {
    char line[32];
    const int clock = kFirstHour * 60 + at;
    std::snprintf(line, sizeof line, "%02d:%02d  %07d\n", clock / 60, clock % 60, kFirstCode + i % kCodes);
    out << line;
  }
}

// The programme whose files the guide fetched last, and how often it changed.
std::string Programme(const std::vector<std::string>& log, int* changes) {
  std::string code;
  *changes = 0;
  for (const std::string& line : log) {
    if (line.rfind(kInfoStep, 0) != 0) continue;
    std::string next = line.substr(sizeof kInfoStep - 1);
    if (!next.empty() && next.back() == '.') next.pop_back();
    *changes += !code.empty() && next != code;
    code = next;
  }
  return code;
}

// The bare client playing FM into the rig's sink with the player's options,
// ended before the rig's desktop goes.
class CBareClient {
 public:
  CBareClient(const CBenchRig& rig, const fs::path& scratch) {
    std::vector<std::string> argv{CVlcEngine::EngineUrl(kFmUrl)};
    for (const std::string& o : CVlcInstance::Arguments()) argv.push_back(o);
    pid_ = StartProgram(TOBRI_VLC_CLIENT, argv, scratch.string(), rig.Env());
  }
  ~CBareClient() {
    kill(pid_, SIGTERM);
    WaitProgram(pid_, 10s);
  }
  CBareClient(const CBareClient&) = delete;
  CBareClient& operator=(const CBareClient&) = delete;
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

TSample Sample(const CBenchRig& rig, pid_t bare, Clock::time_point start, int* changes) {
  TSample s;
  s.minutes = std::chrono::duration<double>(Clock::now() - start).count() / 60.0;
  s.figures = ProcessFigures(rig.Player());
  s.bare = ProcessFigures(bare);
  std::vector<std::string> log = rig.Install().Log();
  s.logLines = log.size();
  s.programme = Programme(log, changes);
  return s;
}

void PrintTrend(const char* name, const char* unit, const std::vector<TSample>& samples,
                double (*figure)(const TSample&)) {
  std::vector<double> x, y;
  for (const TSample& s : samples) x.push_back(s.minutes), y.push_back(figure(s));
  const TTrend t = Fit(x, y);
  const bool beyond = t.Grows(1.0);
  std::printf("%-22s start %7.1f, end %7.1f %s; fitted rise %+6.2f, scatter %5.2f: growth beyond noise: %s\n", name,
              y.front(), y.back(), unit, t.rise, t.scatter, beyond ? "YES" : "no");
}

}  // namespace

int main(int argc, char** argv) {
  const int minutes = argc > 1 ? std::atoi(argv[1]) : 60;
  const int every = argc > 2 ? std::atoi(argv[2]) : 3;
  if (minutes <= 0 || every <= 0) {
    std::fprintf(stderr, "usage: %s [MINUTES] [PROGRAMME_MINUTES]\n", argv[0]);
    return 2;
  }
  std::vector<TSample> samples;
  int changes = 0;
  bool soundAtEnd = false;
  const fs::path scratch = BenchScratch("soak");
  double steadyAfter = 0;
  try {
    CStationProcess::TOptions station;
    station.args = {"--clock", kClockStart};
    // The table also covers the wait for steady memory (at most 15 minutes).
    station.prepareData = [&](const fs::path& data) { WriteTimeTable(data, minutes + 16, every); };
    CBenchRig rig(scratch, station);
    if (!rig.StartPlaying(30s)) {
      std::fprintf(stderr, "soak-bench: the player made no sound in 30 s\n");
      return 1;
    }
    std::optional<CBareClient> bare(std::in_place, rig, scratch);
    // The recording is not needed until the end; an hour of it is large.
    rig.StopRecording();
    std::this_thread::sleep_for(kSettle);
    steadyAfter = WaitForSteadyMemory(rig.Player());
    const Clock::time_point start = Clock::now();
    for (int minute = 0; minute <= minutes; ++minute) {
      std::this_thread::sleep_until(start + std::chrono::minutes(minute));
      samples.push_back(Sample(rig, bare->Pid(), start, &changes));
      std::fprintf(stderr, "soak-bench: minute %d of %d\n", minute, minutes);
    }
    bare.reset();  // the sound at the end is the player's alone
    CSoundWatch& sound = rig.Record();
    soundAtEnd = sound.WaitForSound(Clock::now(), 5s) >= 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "soak-bench: %s\n", e.what());
    return 1;
  }
  std::printf(
      "The player playing FM for %d minutes, the programme changing every %d minutes, from when its memory\n"
      "was steady (after %.0f minutes of playing)\n\n",
      minutes, every, steadyAfter);
  std::printf(
      "| minute | RSS (MiB) | open files | threads | log lines | programme | bare: RSS (MiB) | open files | threads "
      "|\n");
  std::printf(
      "|-------:|----------:|-----------:|--------:|----------:|:----------|----------------:|-----------:|--------:|"
      "\n");
  for (const TSample& s : samples)
    std::printf("| %6.1f | %9.1f | %10d | %7d | %9zu | %-9s | %15.1f | %10d | %7d |\n", s.minutes, s.figures.rssMiB,
                s.figures.openFiles, s.figures.threads, s.logLines, s.programme.c_str(), s.bare.rssMiB,
                s.bare.openFiles, s.bare.threads);
  std::printf("\n");
  PrintTrend("resident memory", "MiB", samples, [](const TSample& s) { return s.figures.rssMiB; });
  PrintTrend("open files", "   ", samples, [](const TSample& s) { return double(s.figures.openFiles); });
  PrintTrend("threads", "   ", samples, [](const TSample& s) { return double(s.figures.threads); });
  PrintTrend("bare: resident memory", "MiB", samples, [](const TSample& s) { return s.bare.rssMiB; });
  PrintTrend("bare: open files", "   ", samples, [](const TSample& s) { return double(s.bare.openFiles); });
  PrintTrend("bare: threads", "   ", samples, [](const TSample& s) { return double(s.bare.threads); });
  std::printf("programme changes seen: %d; still playing at the end: %s\n", changes, soundAtEnd ? "yes" : "NO");
  return 0;
}
