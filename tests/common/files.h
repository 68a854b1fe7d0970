#pragma once
// Small file readers shared by the tests.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The whole file as bytes; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The messages of an activity log file: each "hh:mm:ss message\r\n" line
// without its time and line end.
inline std::vector<std::string> LogMessages(const std::filesystem::path& path) {
  std::istringstream in(ReadFile(path));
  std::vector<std::string> messages;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    messages.push_back(line.size() > 9 ? line.substr(9) : std::string());
  }
  return messages;
}
