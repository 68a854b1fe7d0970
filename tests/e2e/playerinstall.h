// An installation folder of the player for end-to-end runs: the built
// programs and skins linked in from the build's bin folder and a service.ini
// that names the station's hosts, or an installation made elsewhere (a
// package unpacked). The player is started there, as its own folder, on a
// given desktop; its log files are read from ./Log.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "runprogram.h"

namespace tobri::test {

class CPlayerInstall {
 public:
  // `serviceHost` and `signOnHost` are "127.0.0.1:<port>"; the streams are
  // always asked for on 127.0.0.1:8080, as the player's addresses say.
  CPlayerInstall(const std::filesystem::path& dir, const std::string& serviceHost, const std::string& signOnHost);
  // The installation in `dir` as it is, nothing linked, written or
  // recorded; the player is started by `launcher`, from the test's folder.
  CPlayerInstall(const std::filesystem::path& dir, const std::filesystem::path& launcher);
  ~CPlayerInstall();
  CPlayerInstall(const CPlayerInstall&) = delete;
  CPlayerInstall& operator=(const CPlayerInstall&) = delete;

  const std::filesystem::path& Dir() const { return dir_; }

  // Starts Tobri in the folder with `env` (the desktop's) and returns its
  // pid; the object stops every player it started when it goes away.
  pid_t Start(const std::map<std::string, std::string>& env, const std::vector<std::string>& args = {});
  // Ends a started player as the system does at log-out (SIGTERM); its exit
  // code, or -1 when it had to be killed.
  int Stop(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(10));
  bool Running(pid_t pid) const;
  // Waits for a started player to end by itself (killed after `limit`).
  TProgramResult Wait(pid_t pid, std::chrono::milliseconds limit);

  // The messages of every log file, oldest file first.
  std::vector<std::string> Log() const;
  std::vector<std::filesystem::path> LogFiles() const;
  int CountLog(const std::string& message) const;
  bool WaitForLog(const std::string& message, std::chrono::milliseconds limit) const;

  // The skin folder, to compare a screenshot with its bitmaps.
  std::filesystem::path SkinDir(const std::string& skin = "Tobri2") const;

 private:
  std::filesystem::path dir_;
  std::filesystem::path program_;
  std::filesystem::path workdir_;
  std::vector<pid_t> started_;
};

}  // namespace tobri::test
