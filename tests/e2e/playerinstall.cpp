/*
 * Keeps a player installation folder for end-to-end tests, together with the players run from it.
 * Either constructor fixes the program to run and its working folder. Start records each pid in
 * started_, and Stop or Wait removes that pid before signalling or reaping it; a pid not in the
 * list is left alone. The log helpers read every .log file under the folder's Log directory, and
 * WaitForLog polls them.
 */
#include "playerinstall.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "files.h"
#include "runprogram.h"
#include "stationprocess.h"

namespace tobri::test {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Builds a fresh installation: it links the built programs and skins, writes service.ini with the
// given hosts, then runs tobri-register with the folder as its argument. create_symlink throws if
// one of the names already exists in dir.
CPlayerInstall::CPlayerInstall(const fs::path& dir, const std::string& serviceHost, const std::string& signOnHost)
    : dir_(dir), program_(dir / "Tobri"), workdir_(dir) {
  fs::create_directories(dir_);
  const fs::path bin = CStationProcess::BinDir();
  for (const char* name : {"Tobri", "Launch", "tobri-register", "Skins"}) fs::create_symlink(bin / name, dir_ / name);
  std::ofstream ini(dir_ / "service.ini");
  ini << "[service]\nservice_host=" << serviceHost << "\nsignon_host=" << signOnHost
      << "\ndomain=127.0.0.1\nstreaming_server=127.0.0.1\ncode_page=CP949\n";
  // As an installer does: the folder is recorded, for the start-up entry.
  RunProgram((dir_ / "tobri-register").string(), {dir_.string()}, dir_.string());
}

// Uses an existing installation as it is; the launcher is run from the test's current folder
// rather than from dir.
CPlayerInstall::CPlayerInstall(const fs::path& dir, const fs::path& launcher)
    : dir_(dir), program_(launcher), workdir_(fs::current_path()) {}

CPlayerInstall::~CPlayerInstall() {
  for (pid_t pid : started_) Stop(pid);
}

pid_t CPlayerInstall::Start(const std::map<std::string, std::string>& env, const std::vector<std::string>& args) {
  pid_t pid = StartProgram(program_.string(), args, workdir_.string(), env);
  started_.push_back(pid);
  return pid;
}

int CPlayerInstall::Stop(pid_t pid, std::chrono::milliseconds limit) {
  auto it = std::find(started_.begin(), started_.end(), pid);
  if (it == started_.end()) return -1;
  // The pid leaves started_ before it is signalled, so a later Stop or Wait of the same pid
  // returns at once. An unknown pid gets no signal and -1.
  started_.erase(it);
  kill(pid, SIGTERM);
  TProgramResult result = WaitProgram(pid, limit);
  return result.exited ? result.code : -1;
}

TProgramResult CPlayerInstall::Wait(pid_t pid, std::chrono::milliseconds limit) {
  auto it = std::find(started_.begin(), started_.end(), pid);
  if (it == started_.end()) return {};
  started_.erase(it);
  return WaitProgram(pid, limit);
}

bool CPlayerInstall::Running(pid_t pid) const {
  // A child that ended stays a zombie until it is waited for.
  siginfo_t info{};
  // WNOWAIT leaves the child waitable, so WaitProgram can still reap it later. si_pid stays 0
  // while the child has not ended, and a failing waitid reads as not running.
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

std::vector<fs::path> CPlayerInstall::LogFiles() const {
  std::vector<fs::path> files;
  std::error_code ec;
  // The error_code overload makes a missing Log folder give an empty list instead of throwing.
  for (const auto& entry : fs::directory_iterator(dir_ / "Log", ec))
    if (entry.path().extension() == ".log") files.push_back(entry.path());
  // Sorted by path, so Log() joins the files in name order.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> CPlayerInstall::Log() const {
  std::vector<std::string> messages;
  for (const fs::path& file : LogFiles()) {
    std::vector<std::string> more = LogMessages(file);
    messages.insert(messages.end(), more.begin(), more.end());
  }
  return messages;
}

int CPlayerInstall::CountLog(const std::string& message) const {
  std::vector<std::string> log = Log();
  return static_cast<int>(std::count(log.begin(), log.end(), message));
}

bool CPlayerInstall::WaitForLog(const std::string& message, std::chrono::milliseconds limit) const {
  // The log is read before the deadline is checked, so a zero limit still finds a message already
  // logged; otherwise it is reread every 100 ms.
  for (auto deadline = Clock::now() + limit;; std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
    if (CountLog(message) > 0) return true;
    if (Clock::now() > deadline) return false;
  }
}

fs::path CPlayerInstall::SkinDir(const std::string& skin) const { return dir_ / "Skins" / skin; }

}  // namespace tobri::test
