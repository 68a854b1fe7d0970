// responsiveness-bench [SECONDS]: whether the player's windows keep
// answering while the service is silent. For each kind of wait, a demo
// station that never answers that request (--slow PATH), the real player on
// a private Xvfb with its responsiveness probe on ($TOBRI_PROBE), held
// SECONDS (default 6) inside the wait and its retries, then ended. Prints,
// per wait, how late the probe's 20 ms ticks came: the 50th and 99th
// percentile and the largest, and whether the 99th stays under 100 ms.
// Scratch files go to bench-scratch/ beside this program.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "benchscratch.h"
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

constexpr int kGoalMs = 100;

struct TCase {
  const char* name;
  const char* silentPath;  // the request the station never answers
  const char* step;        // the log line that starts the wait
};
const TCase kCases[] = {
    {"version info", "/info/setup_info.txt", "TRY to download the version info file."},
    {"log-in", "/subloginproc.asp", "TRY to log-in."},
    {"time table", "/time_table.asp", "TRY to download the program table file."},
    {"programme files", "/info/0*", "TRY to download the program info file:"},
    {"pictures", "/img/*", "TRY to download the program image-1 file."},
    {"time request", "/info/scroll.txt", "TRY to get the current time."},
};

struct TRow {
  std::string wait;
  int ticks = 0, p50 = 0, p99 = 0, largest = 0;
};

bool LogHasStart(const CPlayerInstall& install, const std::string& start) {
  for (const std::string& line : install.Log())
    if (line.rfind(start, 0) == 0) return true;
  return false;
}

// The probe's lines for the waits of `step`.
std::vector<TRow> ReadProbe(const fs::path& file, const std::string& step) {
  std::vector<TRow> rows;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    TRow row;
    std::istringstream fields(line);
    std::getline(fields, row.wait, '\t');
    fields >> row.ticks >> row.p50 >> row.p99 >> row.largest;
    if (row.wait.rfind("wait: " + step, 0) == 0) rows.push_back(row);
  }
  return rows;
}

std::vector<TRow> Measure(const TCase& c, const CDesktop& desktop, const fs::path& scratch, int seconds) {
  fs::path dir = scratch / c.name;
  fs::create_directories(dir);
  CStationProcess::TOptions options;
  options.args = {"--slow", c.silentPath};
  CStationProcess station(options);
  CPlayerInstall install(dir / "Tobri", station.ServiceHost(), station.SignOnHost());
  CPrefex store;
  store.SetID("demo");
  store.SetPW("demo1234");
  store.SetOptionAutoLogin(1);
  fs::path probe = dir / "probe.txt";
  std::map<std::string, std::string> env = desktop.Env();
  env["TOBRI_PROBE"] = probe.string();
  pid_t player = install.Start(env);
  for (auto end = Clock::now() + 20s; Clock::now() < end && !LogHasStart(install, c.step);)
    std::this_thread::sleep_for(50ms);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  install.Stop(player);
  return ReadProbe(probe, c.step);
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 6;
  fs::path scratch = BenchScratch("responsiveness");
  CDesktop desktop(scratch);
  std::printf("%-16s %-58s %6s %5s %5s %6s  %s\n", "case", "wait", "ticks", "p50", "p99", "max", "p99 < 100 ms");
  int failed = 0;
  for (const TCase& c : kCases) {
    std::vector<TRow> rows = Measure(c, desktop, scratch, seconds);
    if (rows.empty()) {
      std::printf("%-16s %-58s (no wait seen)\n", c.name, c.step);
      ++failed;
    }
    for (const TRow& row : rows) {
      bool ok = row.p99 < kGoalMs;
      failed += ok ? 0 : 1;
      std::printf("%-16s %-58s %6d %5d %5d %6d  %s\n", c.name, row.wait.substr(6, 58).c_str(), row.ticks, row.p50,
                  row.p99, row.largest, ok ? "yes" : "NO");
    }
  }
  return failed ? 1 : 0;
}
