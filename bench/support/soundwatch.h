#pragma once
// Reads a recording as it grows (32-bit float samples, as CDesktop records
// the sink) and tells when sound comes and when it has gone. Times are when
// the samples were read: the recorder's own latency (20 ms) is in them.
#include <chrono>
#include <filesystem>
#include <fstream>

class CSoundWatch {
 public:
  using Clock = std::chrono::steady_clock;

  explicit CSoundWatch(const std::filesystem::path& raw);

  // Reads on until a sample that is not silence; the seconds from `since`
  // to then, or -1 when none came within `limit`.
  double WaitForSound(Clock::time_point since, std::chrono::milliseconds limit);
  // Reads on until nothing but silence has come for `quiet`; the seconds
  // from `since` to the start of that silence (the last sound read), or -1
  // when sound went on for all of `limit`.
  double WaitForSilence(Clock::time_point since, std::chrono::milliseconds quiet, std::chrono::milliseconds limit);

 private:
  // Reads all that has come; true when a sample of it was not silence.
  bool ReadOn();

  std::ifstream in_;
};
