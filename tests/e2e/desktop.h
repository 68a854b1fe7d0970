// A desktop for end-to-end runs: a private X server (Xvfb) and a PulseAudio
// server whose only sink is a null sink named "rec", both in a runtime folder
// of their own. It types and clicks with xdotool, takes screenshots with
// ImageMagick's import, and records what players send to the sink with
// parec, measured with sox. Everything it starts is stopped by pid.
#pragma once

#include <sys/types.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CXServer;

namespace tobri::test {

// A visible top-level window and its place on the screen.
struct TWindow {
  std::string id;
  int x = 0, y = 0, width = 0, height = 0;
};

// What a recording holds: its length, its level (RMS, 0..1) and the level of
// the band around the frequency that was asked about.
struct TSound {
  double seconds = 0;
  double rms = 0;
  double tone = 0;
  // The asked-for tone is there and makes up most of the sound.
  bool HasTone() const;
  bool Silent() const;
};

// Output and exit code of a program run to its end.
struct TCaptured {
  int code = -1;
  std::string out;
};
TCaptured Capture(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {});

class CDesktop {
 public:
  // Starts both servers under `scratch`; throws std::runtime_error when one
  // does not come up.
  explicit CDesktop(const std::filesystem::path& scratch);
  ~CDesktop();
  CDesktop(const CDesktop&) = delete;
  CDesktop& operator=(const CDesktop&) = delete;

  // What a program needs to show its windows here and play into the sink
  // (QT_QPA_PLATFORM is removed: an empty value unsets a variable).
  std::map<std::string, std::string> Env() const;
  const std::filesystem::path& RuntimeDir() const { return runtime_; }

  // A notification area (trayer) for programs that want a tray icon.
  void StartTray();
  // The sound server ends, as when a session's sound restarts, and a new
  // one takes its place.
  void RestartPulse();

  std::vector<TWindow> Windows(pid_t pid) const;
  // The first visible top-level window of `pid` that is width x height.
  bool WaitForWindow(pid_t pid, int width, int height, std::chrono::milliseconds limit, TWindow* found) const;
  bool WaitWindowGone(pid_t pid, int width, int height, std::chrono::milliseconds limit) const;
  // As a person does it: the pointer moves there and the button is pressed.
  void Click(const TWindow& window, int x, int y) const;
  // Presses at (x, y) of the window, moves the pointer by (dx, dy) and lets go.
  void Drag(const TWindow& window, int x, int y, int dx, int dy) const;
  void RightClick(const TWindow& window, int x, int y) const;
  // Without a window manager the keys go to the window under the pointer.
  void Focus(const TWindow& window) const;
  void Type(const std::string& text) const;
  void Key(const std::string& name) const;
  QImage Shot() const;

  // Records the sink for `length` and measures the band around `hz`.
  TSound Record(std::chrono::milliseconds length, double hz) const;
  // Records in short pieces until one holds tone `hz`; the last piece.
  TSound WaitForTone(double hz, std::chrono::milliseconds limit) const;
  TSound WaitForSilence(std::chrono::milliseconds limit) const;
  // Starts a recording into `raw` (32-bit float, mono, kRate); stop it by
  // pid (SIGTERM).
  pid_t StartRecording(const std::filesystem::path& raw) const;
  static TSound Measure(const std::filesystem::path& raw, double hz);
  static constexpr int kRate = 44100;

 private:
  void StartPulse();
  std::string Xdotool(const std::vector<std::string>& args) const;

  std::filesystem::path scratch_;
  std::filesystem::path runtime_;
  std::unique_ptr<CXServer> x_;
  pid_t pulse_ = -1;
  pid_t tray_ = -1;
  mutable int recordings_ = 0;
};

}  // namespace tobri::test
