// What player-bench measures of a running program and of the sound it
// sends to the recorded sink.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>

namespace bench {

using Clock = std::chrono::steady_clock;

// User plus system time of the process so far.
double CpuSeconds(pid_t pid);
double RssMiB(pid_t pid);
// Proportional set size: each shared page counted as a share of the
// processes that map it.
double PssMiB(pid_t pid);

// CPU as a share of one core (per cent) and resident memory, sampled once
// a second, of a program and of the station serving it meanwhile.
struct TUsage {
  double cpuShare = 0;
  double meanRssMiB = 0, peakRssMiB = 0;
  double meanPssMiB = 0;
  double stationCpuShare = 0;
  double stationRssMiB = 0;
};
TUsage MeasureUsage(pid_t pid, pid_t station, int seconds);

// A recording of the sink: 32-bit float samples, mono, at kRate, growing
// while the recorder runs.
class CRecording {
 public:
  static constexpr int kRate = 44100;
  explicit CRecording(std::filesystem::path raw) : raw_(std::move(raw)) {}

  // How many samples it holds so far.
  std::uintmax_t Samples() const;
  // Waits until a sample after `from` is sound (not silence); the seconds
  // from `since` to the moment it was seen, or -1 after `limit`.
  double WaitForSound(std::uintmax_t from, Clock::time_point since, std::chrono::milliseconds limit) const;
  // Waits until the latest `quiet` of the recording is silence.
  bool WaitForSilence(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) const;

  // Runs of silence of at least kShortestGap in `seconds` of sound from
  // the first sound after `from` on, and how many of them began after its
  // first second; -1 when the recording holds no sound there or ends too
  // soon.
  struct TGaps {
    int all = -1, afterFirstSecond = -1;
  };
  TGaps Gaps(std::uintmax_t from, double seconds) const;
  static constexpr std::chrono::milliseconds kShortestGap{2};

 private:
  std::filesystem::path raw_;
};

}  // namespace bench
