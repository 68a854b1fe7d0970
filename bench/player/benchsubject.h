// One program playing on the benchmark desktop: started while the sink is
// recorded, its start to the first sample measured, ended by the given
// stop. Shared by player-bench and peers-bench.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "benchprobes.h"
#include "desktop.h"

namespace bench {

double Median(std::vector<double> values);

class CSubject {
 public:
  CSubject(const tobri::test::CDesktop& desktop, const std::filesystem::path& scratch, std::function<pid_t()> start,
           std::function<void(pid_t)> stop);
  ~CSubject();
  CSubject(const CSubject&) = delete;
  CSubject& operator=(const CSubject&) = delete;

  pid_t Pid() const { return pid_; }
  double Start() const { return start_; }
  bool Sounding() const { return start_ >= 0; }

  // Median and slowest of a few presses of Play while stopped, s; both -1
  // when a press gave no sound.
  struct TWarm {
    double median = -1, slowest = -1;
  };
  TWarm WarmPlays(const std::function<void()>& stop, const std::function<void()>& play) const;

  // Gaps in `seconds` of playing from the first sample on.
  CRecording::TGaps Gaps(int seconds) const;

 private:
  const tobri::test::CDesktop& desktop_;
  std::filesystem::path raw_;
  CRecording recording_;
  std::function<void(pid_t)> stop_;
  pid_t recorder_ = -1;
  pid_t pid_ = -1;
  double start_ = -1;
  std::uintmax_t firstAt_ = 0;
};

}  // namespace bench
