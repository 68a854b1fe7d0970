/*
 * Builds a test desktop under one scratch folder: a display and a PulseAudio server whose only
 * sink is a null sink, then drives and observes both by running command-line tools as children.
 * Capture is the common path: it forks, sends the child's stdout and stderr into one pipe, applies
 * an environment map, reads to end of file and reaps the child. Env gives each helper (pactl,
 * xdotool, import, parec, trayer) the same display, runtime folder and bus, so they all reach
 * these servers. Sound is recorded raw with parec, then measured twice with sox: once whole and
 * once through a band-pass around the asked frequency. The recordings_ counter numbers screenshots
 * and recordings alike, so each file name within one desktop is new.
 */
#include "desktop.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "runprogram.h"
#include "xserver.h"

namespace tobri::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Quieter than this is nothing (about -120 dB); the player's quietest
// setting that still sounds, volume 1, is far above it once cubed.
constexpr double kSilence = 1e-6;
// Half the width of the band that is taken for one tone.
constexpr int kBand = 40;

// Sends SIGTERM, waits up to five seconds, and sets pid to -1, so a second call or an unstarted
// child does nothing.
void StopChild(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  WaitProgram(pid, std::chrono::seconds(5));
  pid = -1;
}

// A value of sox's "stat" report, such as "RMS     amplitude:".
double StatValue(const std::string& report, const std::string& name) {
  // Reads the number right after the label; a missing label or a non-finite value gives 0, so
  // empty output from a failed sox run reads as silence.
  size_t at = report.find(name);
  if (at == std::string::npos) return 0;
  double value = std::strtod(report.c_str() + at + name.size(), nullptr);
  return std::isfinite(value) ? value : 0;
}

}  // namespace

// The band must beat the floor and hold over 70% of the whole level: with rms 0.2, tone must
// exceed 0.14, so a 0.1 tone inside louder noise fails.
bool TSound::HasTone() const { return tone > kSilence && tone > 0.7 * rms; }
bool TSound::Silent() const { return rms < kSilence; }

TCaptured Capture(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the executed program, except the dup2 copies, which
  // lose the flag; a stray write end elsewhere would keep read from reaching end of file.
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    // An empty value unsets the variable, which is how Env removes QT_QPA_PLATFORM; everything not
    // named is inherited.
    for (const auto& [k, v] : env) v.empty() ? unsetenv(k.c_str()) : setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when exec fails; 127 is the shell's code for a command not found.
    _exit(127);
  }
  // The parent must drop its write end, or read below never sees end of file.
  close(fds[1]);
  TCaptured result;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) result.out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal reports -1, the same as TCaptured's default.
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

CDesktop::CDesktop(const fs::path& scratch) : scratch_(scratch), runtime_(scratch / "runtime") {
  fs::create_directories(runtime_);
  // Owner-only, as XDG runtime folders are meant to be; both servers and the session bus keep
  // their sockets here.
  chmod(runtime_.c_str(), 0700);
  // Room for the main window with the view window below it.
  x_ = std::make_unique<CXServer>("1280x1024x24");
  if (!x_->Running()) throw std::runtime_error("Xvfb did not start");
  StartPulse();
}

CDesktop::~CDesktop() {
  StopChild(tray_);
  StopChild(pulse_);
}

std::map<std::string, std::string> CDesktop::Env() const {
  return {{"DISPLAY", x_->Display()},
          {"XDG_RUNTIME_DIR", runtime_.string()},
          {"QT_QPA_PLATFORM", ""},
          // The desktop's own session bus, there only when a test starts one.
          {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (runtime_ / "bus").string()}};
}

// -n skips the default configuration, so only the two loaded modules exist; --exit-idle-time=-1
// keeps the server up while nothing plays.
void CDesktop::StartPulse() {
  // Anonymous clients: the player and the recorder need no shared cookie.
  pulse_ = StartProgram("/usr/bin/pulseaudio",
                        {"--daemonize=no", "--exit-idle-time=-1", "-n", "--load=module-null-sink sink_name=rec",
                         "--load=module-native-protocol-unix auth-anonymous=1",
                         "--log-target=file:" + (scratch_ / "pulseaudio.log").string()},
                        scratch_.string(),
                        {{"XDG_RUNTIME_DIR", runtime_.string()}, {"XDG_CONFIG_HOME", (scratch_ / "pulse").string()}});
  // Polls every 50 ms for up to 10 s; pactl succeeding means the socket in the runtime folder
  // takes clients.
  for (auto deadline = Clock::now() + 10s; Clock::now() < deadline; std::this_thread::sleep_for(50ms))
    if (Capture({"pactl", "info"}, Env()).code == 0) return;
  // Stopped here because a throw out of the constructor runs no destructor.
  StopChild(pulse_);
  throw std::runtime_error("PulseAudio did not start (see pulseaudio.log)");
}

void CDesktop::RestartPulse() {
  StopChild(pulse_);
  StartPulse();
}

void CDesktop::StartTray() {
  tray_ = StartProgram("/usr/bin/trayer",
                       {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "64", "--heighttype",
                        "pixel", "--height", "24", "--SetDockType", "false"},
                       scratch_.string(), Env());
  // Ready once trayer owns a visible top-level window.
  for (auto deadline = Clock::now() + 5s; Clock::now() < deadline; std::this_thread::sleep_for(50ms))
    if (!Windows(tray_).empty()) return;
  throw std::runtime_error("trayer did not show its notification area");
}

std::string CDesktop::Xdotool(const std::vector<std::string>& args) const {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return Capture(argv, Env()).out;
}

std::vector<TWindow> CDesktop::Windows(pid_t pid) const {
  std::vector<TWindow> windows;
  // --maxdepth 1 limits the search to the root's children, the top-level windows; ids come back
  // one per line.
  std::istringstream ids(Xdotool({"search", "--onlyvisible", "--maxdepth", "1", "--pid", std::to_string(pid)}));
  std::string id;
  while (ids >> id) {
    // Skips words that are not all digits, such as an error message on the shared output.
    if (id.find_first_not_of("0123456789") != std::string::npos) continue;
    // "--shell" prints WINDOW=, X=, Y=, WIDTH=, HEIGHT= lines.
    std::istringstream shell(Xdotool({"getwindowgeometry", "--shell", id}));
    TWindow w{id};
    std::string line;
    while (std::getline(shell, line)) {
      size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      std::string key = line.substr(0, eq);
      // atoi gives 0 for an unreadable value, matching TWindow's defaults.
      int value = std::atoi(line.c_str() + eq + 1);
      if (key == "X") w.x = value;
      if (key == "Y") w.y = value;
      if (key == "WIDTH") w.width = value;
      if (key == "HEIGHT") w.height = value;
    }
    windows.push_back(w);
  }
  return windows;
}

bool CDesktop::WaitForWindow(pid_t pid, int width, int height, std::chrono::milliseconds limit, TWindow* found) const {
  // The deadline is checked only after a full look, so a limit of 0ms still makes exactly one
  // check; WaitWindowGone depends on that.
  for (auto deadline = Clock::now() + limit;; std::this_thread::sleep_for(100ms)) {
    for (const TWindow& w : Windows(pid)) {
      if (w.width != width || w.height != height) continue;
      if (found) *found = w;
      return true;
    }
    if (Clock::now() > deadline) return false;
  }
}

bool CDesktop::WaitWindowGone(pid_t pid, int width, int height, std::chrono::milliseconds limit) const {
  for (auto deadline = Clock::now() + limit; Clock::now() < deadline; std::this_thread::sleep_for(100ms))
    if (!WaitForWindow(pid, width, height, 0ms, nullptr)) return true;
  return false;
}

void CDesktop::Click(const TWindow& window, int x, int y) const {
  Xdotool({"mousemove", "--window", window.id, std::to_string(x), std::to_string(y), "click", "1"});
}

void CDesktop::Drag(const TWindow& window, int x, int y, int dx, int dy) const {
  Xdotool({"mousemove", "--window", window.id, std::to_string(x), std::to_string(y), "mousedown", "1"});
  // "--" lets negative offsets pass as numbers, not options; --sync waits for the pointer to
  // arrive before the release.
  Xdotool({"mousemove_relative", "--sync", "--", std::to_string(dx), std::to_string(dy)});
  Xdotool({"mouseup", "1"});
}

void CDesktop::RightClick(const TWindow& window, int x, int y) const {
  Xdotool({"mousemove", "--window", window.id, std::to_string(x), std::to_string(y), "click", "3"});
}

void CDesktop::Focus(const TWindow& window) const {
  // The pointer is put inside the window at (3, 3) before focusing.
  Xdotool({"mousemove", "--window", window.id, "3", "3"});
  Xdotool({"windowfocus", "--sync", window.id});
}

void CDesktop::Type(const std::string& text) const { Xdotool({"type", "--delay", "30", text}); }

void CDesktop::Key(const std::string& name) const { Xdotool({"key", name}); }

QImage CDesktop::Shot() const {
  // Each picture stays in the scratch folder to be looked at.
  fs::path file = scratch_ / ("shot-" + std::to_string(++recordings_) + ".png");
  // Grabs the whole root window; a failed grab leaves no file, and loading it gives a null QImage.
  Capture({"import", "-window", "root", file.string()}, Env());
  return QImage(QString::fromStdString(file.string()));
}

pid_t CDesktop::StartRecording(const fs::path& raw) const {
  // rec.monitor hears everything played into the rec sink; float32, mono, kRate must match what
  // Measure tells sox.
  return StartProgram("/usr/bin/parec",
                      {"-d", "rec.monitor", "--raw", "--format=float32le", "--rate=" + std::to_string(kRate),
                       "--channels=1", "--latency-msec=20", raw.string()},
                      scratch_.string(), Env());
}

TSound CDesktop::Record(std::chrono::milliseconds length, double hz) const {
  fs::path raw = scratch_ / ("sound-" + std::to_string(++recordings_) + ".raw");
  pid_t recorder = StartRecording(raw);
  std::this_thread::sleep_for(length);
  // The recording ends here, before the file is measured and then removed.
  StopChild(recorder);
  TSound sound = Measure(raw, hz);
  fs::remove(raw);
  return sound;
}

TSound CDesktop::Measure(const fs::path& raw, double hz) {
  TSound sound;
  std::error_code ec;
  // A missing file sets ec; that and an empty file both return all fields 0.
  if (fs::file_size(raw, ec) == 0 || ec) return sound;  // nothing came at all: silence
  auto stat = [&](const std::vector<std::string>& effects) {
    std::vector<std::string> argv{"sox", "-t", "raw", "-r", std::to_string(kRate), "-e", "floating-point",
                                  "-b",  "32", "-c",  "1",  raw.string(),          "-n"};
    argv.insert(argv.end(), effects.begin(), effects.end());
    argv.push_back("stat");
    return Capture(argv).out;
  };
  // The band is hz ± kBand: for 440 Hz, sox keeps 400-480.
  int low = static_cast<int>(hz) - kBand, high = static_cast<int>(hz) + kBand;
  // sinc -t 20 band-passes with 20 Hz transitions, so the band's RMS shows how much of the sound
  // lies near hz.
  std::string whole = stat({}), band = stat({"sinc", "-t", "20", std::to_string(low) + "-" + std::to_string(high)});
  sound.seconds = StatValue(whole, "Length (seconds):");
  sound.rms = StatValue(whole, "RMS     amplitude:");
  sound.tone = StatValue(band, "RMS     amplitude:");
  return sound;
}

TSound CDesktop::WaitForTone(double hz, std::chrono::milliseconds limit) const {
  TSound sound;
  for (auto deadline = Clock::now() + limit; Clock::now() < deadline;)
    if ((sound = Record(700ms, hz)).HasTone()) break;
  return sound;
}

TSound CDesktop::WaitForSilence(std::chrono::milliseconds limit) const {
  TSound sound;
  for (auto deadline = Clock::now() + limit; Clock::now() < deadline;)
    if ((sound = Record(700ms, 440)).Silent()) break;
  return sound;
}

}  // namespace tobri::test
