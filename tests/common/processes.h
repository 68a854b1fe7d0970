#pragma once
// Finding processes a test caused but did not start itself: a browser
// started by the program under test is not the test's child, and starts
// helpers of its own.
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The processes whose command line holds `mark` (a browser's own profile folder).
inline std::vector<pid_t> ProcessesWith(const std::string& mark) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (cmdline.find(mark) != std::string::npos) found.push_back(std::stoi(name));
  }
  return found;
}
