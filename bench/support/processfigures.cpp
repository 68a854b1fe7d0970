/*
 * Reads /proc/<pid>/status and fd into figures; WaitForSteadyMemory samples them a minute apart
 * until resident memory levels off.
 */
#include "processfigures.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

TProcessFigures ProcessFigures(pid_t pid) {
  TProcessFigures figures;
  const fs::path proc = fs::path("/proc") / std::to_string(pid);
  std::ifstream status(proc / "status");
  for (std::string line; std::getline(status, line);) {
    // "VmRSS:     12345 kB", "Threads:        9"
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon);
    // atof skips the padding and stops at " kB": "VmRSS:  12345 kB" gives 12345, which is 12.06
    // MiB below.
    const double value = std::atof(line.c_str() + colon + 1);
    if (key == "VmRSS") figures.rssMiB = value / 1024.0;
    if (key == "Threads") figures.threads = static_cast<int>(value);
  }
  std::error_code ec;
  // When the process is gone, the iterator fails and the count stays at zero.
  for (fs::directory_iterator fd(proc / "fd", ec), end; !ec && fd != end; fd.increment(ec)) ++figures.openFiles;
  return figures;
}

double WaitForSteadyMemory(pid_t pid) {
  using Clock = std::chrono::steady_clock;
  constexpr double kSteadyRiseMiB = 0.25;
  constexpr auto kLimit = std::chrono::minutes(15);
  const Clock::time_point start = Clock::now();
  for (double last = ProcessFigures(pid).rssMiB; Clock::now() - start < kLimit;) {
    std::this_thread::sleep_for(std::chrono::minutes(1));
    const double now = ProcessFigures(pid).rssMiB;
    // A fall counts as steady too; only a rise of 0.25 MiB or more keeps waiting.
    if (now - last < kSteadyRiseMiB) break;
    last = now;
  }
  // Counts the last minute slept as well.
  return std::chrono::duration<double>(Clock::now() - start).count() / 60.0;
}
