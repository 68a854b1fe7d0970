#pragma once
// Debian's Chromium as the user's browser ($BROWSER) for one test. Its
// profile lives in a folder of the test's own, and its scratch files
// (TMPDIR: Chromium leaves a folder there when it is ended) in a fresh
// 0700 folder removed with it, so nothing of a run stays in /tmp. That one
// is under /tmp all the same: Chromium's lock socket goes into it, and a
// socket's path may not be longer than 107 bytes. The program under test
// starts the browser, so it is found, and ended, by its profile.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "processes.h"
#include "tempdir.h"

class CChromiumBrowser {
 public:
  static bool Installed() { return std::filesystem::exists(kPath); }

  std::vector<pid_t> Processes() const { return ProcessesWith(profile_); }

  // SIGTERM to each of its processes, then up to 5 s for them to end.
  void Stop() const {
    for (pid_t pid : Processes()) kill(pid, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline && !Processes().empty())
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }

 private:
  static constexpr const char* kPath = "/usr/bin/chromium";

  CTempDir dir_;
  CTempDir scratchDir_{"/tmp"};
  std::string profile_ = (dir_ / "profile").string();
  CScopedEnv scratch_{"TMPDIR", scratchDir_.str()};
  // As root Chromium runs only without its sandbox.
  CScopedEnv browser_{"BROWSER", std::string(kPath) + " --no-sandbox --user-data-dir=" + profile_ +
                                     " --no-first-run --no-default-browser-check --disable-gpu"
                                     " --password-store=basic --disable-features=Translate %s"};
};
