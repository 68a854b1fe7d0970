/*
 * Brings up an accessibility bus for a test desktop and takes it down again. The constructor reads
 * the desktop's session bus address and makes this process a child subreaper. It starts a session
 * dbus-daemon only when that address's socket is missing, forks the launcher into a process group
 * of its own, and polls until the launcher owns org.a11y.Bus and gives out an address. Stop, run
 * by the destructor and by a failing constructor, ends the launcher's group first, then the
 * session daemon, and then restores the earlier subreaper setting. Process states come from /proc,
 * both to tell running pids from ended ones and to find every member of the launcher's group.
 */
#include "accessibilitybus.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "desktop.h"
#include "runprogram.h"

namespace tobri::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr char kLauncher[] = "/usr/libexec/at-spi-bus-launcher";
constexpr char kDbusDaemon[] = "/usr/bin/dbus-daemon";
constexpr char kSessionPrefix[] = "unix:path=";
// These bound the start-up polls and each round of the stop, and set the pause between two polls.
constexpr auto kStartLimit = 10s;
constexpr auto kStopLimit = 5s;
constexpr auto kPoll = 20ms;

struct TProcessStat {
  char state = '?';
  pid_t group = -1;
};

// The state and the process group from /proc/<pid>/stat, whose second field
// (the command name in brackets) may hold spaces and brackets itself.
TProcessStat ReadStat(const fs::path& process) {
  std::ifstream in(process / "stat");
  std::string line;
  if (!std::getline(in, line)) return {};
  // The last ')' ends the command name, so spaces or ')' inside the name cannot shift the fields
  // after it; "12 (a) b) S 1 12" gives state 'S', parent 1 and group 12.
  size_t close = line.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream rest(line.substr(close + 1));
  TProcessStat stat;
  pid_t parent = 0;
  rest >> stat.state >> parent >> stat.group;
  // A missing file or a short line gives group -1, which callers take to mean no such process.
  return rest ? stat : TProcessStat{};
}

// A zombie ('Z') and a dead process ('X') still have /proc entries, but both count as ended.
bool Ended(char state) { return state == 'Z' || state == 'X'; }

}  // namespace

bool ProcessRunning(pid_t pid) {
  TProcessStat stat = ReadStat(fs::path("/proc") / std::to_string(pid));
  return stat.group >= 0 && !Ended(stat.state);
}

CAccessibilityBus::CAccessibilityBus(const CDesktop& desktop, const fs::path& scratch) {
  std::map<std::string, std::string> env = desktop.Env();
  const std::string& session = env.at("DBUS_SESSION_BUS_ADDRESS");
  // Only a unix:path= address names a file, and the start-up check below needs a file to watch.
  if (session.rfind(kSessionPrefix, 0) != 0) throw std::runtime_error("the desktop's session bus is not a socket");
  // sizeof counts the terminating zero, hence the -1: unix:path=/tmp/bus gives /tmp/bus.
  fs::path socket = session.substr(sizeof kSessionPrefix - 1);
  int subreaper = 0;
  // The old setting is kept for Stop. As subreaper this process takes in orphaned descendants, so
  // Reap can collect members of the launcher's group that are nobody's child.
  prctl(PR_GET_CHILD_SUBREAPER, &subreaper);
  wasSubreaper_ = subreaper != 0;
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  try {
    // An existing socket belongs to another daemon, so none is started and session_ stays -1.
    if (!fs::exists(socket)) StartSessionBus(session, socket, scratch / "session-bus.log");
    StartLauncher(env, scratch / "at-spi-bus.log");
    if (!WaitForAddress(env)) throw std::runtime_error("the accessibility bus did not start (see at-spi-bus.log)");
  } catch (...) {
    Stop();
    throw;
  }
}

CAccessibilityBus::~CAccessibilityBus() { Stop(); }

void CAccessibilityBus::Stop() {
  // The launcher's group is ended before the session daemon it was started on.
  StopLauncher();
  if (session_ > 0) {
    kill(session_, SIGTERM);
    WaitProgram(session_, kStopLimit);
    session_ = -1;
  }
  prctl(PR_SET_CHILD_SUBREAPER, wasSubreaper_ ? 1 : 0);
}

std::map<std::string, std::string> CAccessibilityBus::ProgramEnv() {
  // Qt's bridge otherwise joins only when the desktop's settings say that a
  // screen reader runs.
  return {{"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}, {"QT_ACCESSIBILITY", "1"}};
}

void CAccessibilityBus::StartSessionBus(const std::string& address, const fs::path& socket, const fs::path& log) {
  // With --nofork the daemon stays the direct child whose pid Stop signals, and it listens at
  // exactly the desktop's address.
  session_ = StartProgram(kDbusDaemon, {"--session", "--nofork", "--nopidfile", "--address=" + address}, ".", {},
                          log.string());
  for (auto deadline = Clock::now() + kStartLimit; Clock::now() < deadline; std::this_thread::sleep_for(kPoll))
    if (fs::exists(socket)) return;
  throw std::runtime_error("the session bus did not start");
}

void CAccessibilityBus::StartLauncher(const std::map<std::string, std::string>& env, const fs::path& log) {
  launcher_ = fork();
  if (launcher_ == 0) {
    // A group of its own: the bus daemon and the registry join it, and
    // the end sends one signal to all of them.
    setpgid(0, 0);
    // O_CLOEXEC closes this descriptor at exec; the dup2 copies on stdout and stderr stay open for
    // the launcher.
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) dup2(fd, STDOUT_FILENO), dup2(fd, STDERR_FILENO);
    // An empty value removes the variable instead of setting it to an empty string.
    for (const auto& [k, v] : env) v.empty() ? unsetenv(k.c_str()) : setenv(k.c_str(), v.c_str(), 1);
    execl(kLauncher, kLauncher, "--launch-immediately", static_cast<char*>(nullptr));
    // 127 marks a failed exec; _exit runs none of the parent's atexit handlers or stream flushes
    // in the child.
    _exit(127);
  }
  if (launcher_ < 0) throw std::runtime_error("fork failed");
  // Either side may run first; the group must exist before any signal.
  setpgid(launcher_, launcher_);
}

pid_t CAccessibilityBus::BusNameOwner(const std::map<std::string, std::string>& env) {
  // A question to the bus itself: asking org.a11y.Bus anything before our
  // launcher holds the name would have the session bus start a launcher of
  // its own, outside our group, and the two race for the name.
  TCaptured reply =
      Capture({"dbus-send", "--session", "--print-reply=literal", "--reply-timeout=1000", "--dest=org.freedesktop.DBus",
               "/org/freedesktop/DBus", "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:org.a11y.Bus"},
              env);
  size_t at = reply.out.find("uint32");
  if (reply.code != 0 || at == std::string::npos) return -1;
  // The literal reply reads "uint32 <pid>"; sizeof "uint32" is 7, one past the word, so the parse
  // starts after the space.
  return static_cast<pid_t>(std::strtol(reply.out.c_str() + at + sizeof "uint32", nullptr, 10));
}

bool CAccessibilityBus::WaitForAddress(const std::map<std::string, std::string>& env) {
  for (auto deadline = Clock::now() + kStartLimit; Clock::now() < deadline; std::this_thread::sleep_for(kPoll)) {
    // A launcher that already exited is reaped here, and launcher_ is reset so that Stop skips its
    // group.
    if (waitpid(launcher_, nullptr, WNOHANG) == launcher_) {
      launcher_ = -1;
      return false;
    }
    pid_t owner = BusNameOwner(env);
    if (owner < 0) continue;
    // Only the launcher forked here is in the group that Stop ends, so any other owner of the name
    // is an error.
    if (owner != launcher_) throw std::runtime_error("another program holds the accessibility bus's name");
    TCaptured reply = Capture({"dbus-send", "--session", "--print-reply=literal", "--reply-timeout=1000",
                               "--dest=org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress"},
                              env);
    size_t at = reply.out.find("unix:");
    if (reply.code != 0 || at == std::string::npos) continue;
    // The address runs from "unix:" to the next space or newline; with neither, npos minus at
    // exceeds the rest and substr takes the reply to its end.
    address_ = reply.out.substr(at, reply.out.find_first_of(" \n", at) - at);
    return true;
  }
  return false;
}

std::vector<pid_t> CAccessibilityBus::Processes() const {
  std::vector<pid_t> found;
  if (launcher_ <= 0) return found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    std::string name = entry.path().filename().string();
    // Only all-digit entries in /proc are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    TProcessStat stat = ReadStat(entry.path());
    // Zombies are left out, so the stop loops end once every member has exited, whether reaped yet
    // or not.
    if (stat.group == launcher_ && !Ended(stat.state)) found.push_back(std::stoi(name));
  }
  return found;
}

void CAccessibilityBus::Reap() const {
  // A negative pid waits for any child in that group, adopted orphans included; WNOHANG returns at
  // once when none has exited.
  while (waitpid(-launcher_, nullptr, WNOHANG) > 0) {
  }
}

void CAccessibilityBus::StopLauncher() {
  if (launcher_ <= 0) return;
  // The negative pid signals every process of the group.
  kill(-launcher_, SIGTERM);
  auto deadline = Clock::now() + kStopLimit;
  for (; Clock::now() < deadline && !Processes().empty(); std::this_thread::sleep_for(kPoll)) Reap();
  if (!Processes().empty()) {
    // Members still alive after the grace time are killed, with another 5 s to go.
    kill(-launcher_, SIGKILL);
    for (deadline = Clock::now() + kStopLimit; Clock::now() < deadline && !Processes().empty();
         std::this_thread::sleep_for(kPoll))
      Reap();
  }
  // A last round collects zombies that were left from the final poll.
  Reap();
  launcher_ = -1;
}

}  // namespace tobri::test
