#pragma once
// Helpers of the service tests: a stand-in for the guide's owner that keeps
// the messages it is sent, the activity log's newest lines, and waiting
// while the program's events go on.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files.h"
#include "globals.h"
#include "messagerecorder.h"
#include "messages.h"

// The log's messages from line `from` on.
inline std::vector<std::string> LogTail(size_t from) {
  std::vector<std::string> lines = LogMessages(g_log.Path());
  return std::vector<std::string>(lines.begin() + static_cast<long>(std::min(from, lines.size())), lines.end());
}
inline size_t LogLength() { return LogMessages(g_log.Path()).size(); }

inline std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Handles the program's events until `done` or the limit.
template <typename Done>
bool SpinUntil(Done done, int limitMs = 10000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}
