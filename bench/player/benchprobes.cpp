/*
 * Measures a process through /proc (CPU seconds, RSS, PSS) and reads a recording of native floats
 * that grows while it is read. MeasureUsage samples memory once a second and takes CPU from the
 * difference of two CpuSeconds readings. Each CRecording method opens the raw file anew. They find
 * the first sound after a given sample, silence at the recording's end, or the gaps in a span
 * after the first sound.
 */
#include "benchprobes.h"

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace bench {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Quieter than this is nothing (about -120 dB); the player's quietest
// volume that still sounds is far above it.
constexpr float kSilence = 1e-6f;

bool Sound(float sample) { return std::fabs(sample) > kSilence; }

// The samples of `raw` from sample `from` on, as far as written.
std::vector<float> ReadSamples(const fs::path& raw, std::uintmax_t from) {
  std::ifstream in(raw, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(from * sizeof(float)));
  std::vector<float> samples;
  float sample = 0;
  while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) samples.push_back(sample);
  return samples;
}

}  // namespace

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
  // Divides by the kernel's clock ticks per second to turn ticks into seconds.
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

namespace {
// The value of "<key>" (a line "<key> <kB> kB") in a file of /proc/PID.
double ProcMiB(pid_t pid, const char* file, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + key.size()) / 1024.0;
  // Gives 0 when the key is absent or the process has gone.
  return 0;
}
}  // namespace

double RssMiB(pid_t pid) { return ProcMiB(pid, "status", "VmRSS:"); }

double PssMiB(pid_t pid) { return ProcMiB(pid, "smaps_rollup", "Pss:"); }

TUsage MeasureUsage(pid_t pid, pid_t station, int seconds) {
  TUsage u;
  double cpu0 = CpuSeconds(pid), stationCpu0 = CpuSeconds(station), sum = 0, pssSum = 0;
  for (int i = 0; i < seconds; ++i) {
    std::this_thread::sleep_for(1s);
    double rss = RssMiB(pid);
    sum += rss;
    pssSum += PssMiB(pid);
    u.peakRssMiB = std::max(u.peakRssMiB, rss);
  }
  // Percent of one core: 6 CPU seconds over 60 s gives 10, and a busy multi-threaded process can
  // pass 100.
  u.cpuShare = (CpuSeconds(pid) - cpu0) * 100.0 / seconds;
  u.meanRssMiB = sum / seconds;
  u.meanPssMiB = pssSum / seconds;
  u.stationCpuShare = (CpuSeconds(station) - stationCpu0) * 100.0 / seconds;
  // The station's RSS is read once, at the end, not averaged.
  u.stationRssMiB = RssMiB(station);
  return u;
}

std::uintmax_t CRecording::Samples() const {
  std::error_code ec;
  std::uintmax_t bytes = fs::file_size(raw_, ec);
  // A missing recording counts as zero samples.
  return ec ? 0 : bytes / sizeof(float);
}

double CRecording::WaitForSound(std::uintmax_t from, Clock::time_point since, std::chrono::milliseconds limit) const {
  std::ifstream in(raw_, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(from * sizeof(float)));
  for (auto deadline = Clock::now() + limit; Clock::now() < deadline;) {
    float sample = 0;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample))
      if (Sound(sample)) return std::chrono::duration<double>(Clock::now() - since).count();
    // clear drops the end-of-file state, so the next pass reads samples written since.
    in.clear();
    std::this_thread::sleep_for(2ms);
  }
  // Returns -1 on timeout; otherwise seconds counted from `since`, not from sample `from`.
  return -1;
}

bool CRecording::WaitForSilence(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) const {
  // For example, quiet 500 ms at a kRate of 48000 gives 24000 samples.
  const std::uintmax_t span = static_cast<std::uintmax_t>(quiet.count()) * kRate / 1000;
  for (auto deadline = Clock::now() + limit; Clock::now() < deadline; std::this_thread::sleep_for(20ms)) {
    std::uintmax_t end = Samples();
    // A recording still shorter than the span waits for the next pass after the 20 ms sleep.
    if (end < span) continue;
    std::vector<float> tail = ReadSamples(raw_, end - span);
    bool silent = true;
    for (float s : tail) silent = silent && !Sound(s);
    if (silent) return true;
  }
  return false;
}

CRecording::TGaps CRecording::Gaps(std::uintmax_t from, double seconds) const {
  std::vector<float> samples = ReadSamples(raw_, from);
  size_t first = 0;
  while (first < samples.size() && !Sound(samples[first])) ++first;
  const size_t length = static_cast<size_t>(seconds * kRate);
  TGaps gaps;
  // Counting starts at the first sound, so silence before it is no gap. With fewer than `length`
  // samples after it, TGaps keeps its own defaults.
  if (first + length > samples.size()) return gaps;
  const size_t shortest = static_cast<size_t>(kShortestGap.count()) * kRate / 1000;
  gaps.all = gaps.afterFirstSecond = 0;
  size_t quiet = 0;
  for (size_t i = first; i < first + length; ++i) {
    quiet = Sound(samples[i]) ? 0 : quiet + 1;
    // A quiet run is counted once, when it reaches exactly `shortest` samples; with shortest 10,
    // quiet samples 100 to 129 count once, at i=109.
    if (quiet != shortest) continue;
    ++gaps.all;
    // i - shortest is the sample just before the gap; gaps starting within the first second after
    // the first sound are left out.
    if (i - shortest >= first + kRate) ++gaps.afterFirstSecond;
  }
  return gaps;
}

}  // namespace bench
