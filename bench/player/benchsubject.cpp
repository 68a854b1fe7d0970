/*
 * Measures one program against the recorded sink. The constructor starts the recorder, waits a
 * second, notes the sample count, starts the program and times it to its first sound. The
 * destructor stops the program, ends the recorder and deletes the raw file. WarmPlays and Gaps
 * then work on the same recording while the program plays.
 */
#include "benchsubject.h"

#include <signal.h>

#include <algorithm>
#include <thread>

#include "runprogram.h"

namespace bench {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
constexpr int kWarmPlays = 5;
}  // namespace

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // For an even count this takes the upper of the two middle values: {1, 2, 3, 4} gives 3.
  return values[values.size() / 2];
}

CSubject::CSubject(const tobri::test::CDesktop& desktop, const fs::path& scratch, std::function<pid_t()> start,
                   std::function<void(pid_t)> stop)
    : desktop_(desktop), raw_(scratch / "sound.raw"), recording_(raw_), stop_(std::move(stop)) {
  recorder_ = desktop_.StartRecording(raw_);
  // The baseline count is read a second into recording, so only sound arriving after the program
  // starts is looked for.
  std::this_thread::sleep_for(1s);
  const std::uintmax_t from = recording_.Samples();
  const Clock::time_point started = Clock::now();
  pid_ = start();
  // Stays -1 when no sound comes within 30 s; Sounding tests exactly that.
  start_ = recording_.WaitForSound(from, started, 30s);
  // The count from before the start, so Gaps begins at the program's first sound.
  firstAt_ = from;
}

CSubject::~CSubject() {
  stop_(pid_);
  kill(recorder_, SIGTERM);
  WaitProgram(recorder_, 5s);
  fs::remove(raw_);
}

CSubject::TWarm CSubject::WarmPlays(const std::function<void()>& stop, const std::function<void()>& play) const {
  std::vector<double> times;
  for (int i = 0; i < kWarmPlays; ++i) {
    stop();
    // Any press whose stop does not bring 300 ms of silence within 10 s gives the default TWarm,
    // both -1.
    if (!recording_.WaitForSilence(300ms, 10s)) return {};
    const std::uintmax_t from = recording_.Samples();
    const Clock::time_point pressed = Clock::now();
    play();
    double t = recording_.WaitForSound(from, pressed, 10s);
    if (t < 0) return {};
    times.push_back(t);
    // Each Play is left sounding 1.5 s before the next Stop.
    std::this_thread::sleep_for(1500ms);
  }
  // Times {0.20, 0.30, 0.25, 0.40, 0.22} give median 0.25 and slowest 0.40.
  return {Median(times), *std::max_element(times.begin(), times.end())};
}

CRecording::TGaps CSubject::Gaps(int seconds) const {
  // Lets at least `seconds` more be recorded; Gaps gives -1 when the recording ends too soon.
  std::this_thread::sleep_for(std::chrono::seconds(seconds + 1));
  return recording_.Gaps(firstAt_, seconds);
}

}  // namespace bench
