#pragma once
// Finding processes a test caused but did not start itself: a browser
// started by the program under test is not the test's child, and starts
// helpers of its own.
#include <sys/types.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The command line of the process at `/proc/<pid>`; empty when it ended
// meanwhile (reading a process that is going away fails with ESRCH).
inline std::string CommandLine(const std::filesystem::path& process) {
  try {
    std::ifstream in(process / "cmdline", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return {};
  }
}

// The processes whose command line holds `mark` (a browser's own profile folder).
inline std::vector<pid_t> ProcessesWith(const std::string& mark) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (CommandLine(entry.path()).find(mark) != std::string::npos) found.push_back(std::stoi(name));
  }
  return found;
}
