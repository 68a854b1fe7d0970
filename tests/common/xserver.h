#pragma once
// A private X server (Xvfb) for tests that need real windows: it picks a
// free display number, waits until the server answers and stops it by pid.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "runprogram.h"

// An X server on display :n leaves its socket and its lock file in /tmp.
inline bool DisplayInUse(int n) {
  return std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
         std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock");
}

class CXServer {
 public:
  // `screen`: width x height x depth of the one screen.
  explicit CXServer(const std::string& screen = "1024x768x24") {
    for (int n = 140 + getpid() % 300; n < 1000 && pid_ < 0; n += 7) {
      if (DisplayInUse(n)) continue;
      display_ = ":" + std::to_string(n);
      // -noreset: by default the server starts over when its last client
      // leaves, and a program started right after another one ended would
      // find no display to open.
      pid_ = StartProgram("/usr/bin/Xvfb", {display_, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, ".");
      if (WaitReady()) return;
      Stop();
    }
  }
  ~CXServer() { Stop(); }

  bool Running() const { return pid_ > 0; }
  const std::string& Display() const { return display_; }

 private:
  // Tests that run at once may pick the same number: only the server that
  // took the lock file (it writes its pid there) keeps it, the other ends.
  bool HoldsTheLock() const {
    std::ifstream lock("/tmp/.X" + display_.substr(1) + "-lock");
    pid_t holder = 0;
    return (lock >> holder) && holder == pid_;
  }
  bool WaitReady() {
    std::string socket = "/tmp/.X11-unix/X" + display_.substr(1);
    for (int i = 0; i < 200; ++i) {
      if (std::filesystem::exists(socket) && HoldsTheLock()) return true;
      int status;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  pid_t pid_ = -1;
  std::string display_;
};
