// The accessibility bus (AT-SPI) of a test desktop, as a desktop session
// with a screen reader has it: at-spi-bus-launcher on the desktop's session
// bus (started first when no test started one), its own dbus-daemon and the
// registry that daemon starts on demand. Programs started with ProgramEnv()
// register there; CAtspiClient reads and drives them.
//
// The launcher runs in a process group of its own, and the test process
// takes in the orphans of its descendants while the bus is up (the registry
// is started through a forking helper and so is nobody's child), so the end
// of the bus ends and reaps every process of that group by its pids.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tobri::test {

class CDesktop;

// The process is there and has not ended (a zombie has).
bool ProcessRunning(pid_t pid);

class CAccessibilityBus {
 public:
  // Starts the bus for programs on `desktop`; its messages go to
  // `scratch`/at-spi-bus.log. Throws std::runtime_error when it does not
  // come up.
  CAccessibilityBus(const CDesktop& desktop, const std::filesystem::path& scratch);
  ~CAccessibilityBus();
  CAccessibilityBus(const CAccessibilityBus&) = delete;
  CAccessibilityBus& operator=(const CAccessibilityBus&) = delete;

  // What a Qt program needs to join the bus although no desktop setting
  // asks for assistive technology.
  static std::map<std::string, std::string> ProgramEnv();
  // The address the launcher gives out for the accessibility bus.
  const std::string& Address() const { return address_; }
  // The processes of the launcher's group still running (zombies are
  // ended): the launcher, its dbus-daemon and the registry once started.
  std::vector<pid_t> Processes() const;

 private:
  void StartSessionBus(const std::string& address, const std::filesystem::path& socket,
                       const std::filesystem::path& log);
  void StartLauncher(const std::map<std::string, std::string>& env, const std::filesystem::path& log);
  // The pid of the program that holds the name org.a11y.Bus; -1 for none.
  static pid_t BusNameOwner(const std::map<std::string, std::string>& env);
  bool WaitForAddress(const std::map<std::string, std::string>& env);
  void StopLauncher();
  void Stop();
  void Reap() const;

  pid_t session_ = -1;
  pid_t launcher_ = -1;
  std::string address_;
  bool wasSubreaper_ = false;
};

}  // namespace tobri::test
