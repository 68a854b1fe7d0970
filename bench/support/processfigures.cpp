#include "processfigures.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

TProcessFigures ProcessFigures(pid_t pid) {
  TProcessFigures figures;
  const fs::path proc = fs::path("/proc") / std::to_string(pid);
  std::ifstream status(proc / "status");
  for (std::string line; std::getline(status, line);) {
    // "VmRSS:     12345 kB", "Threads:        9"
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string key = line.substr(0, colon);
    const double value = std::atof(line.c_str() + colon + 1);
    if (key == "VmRSS") figures.rssMiB = value / 1024.0;
    if (key == "Threads") figures.threads = static_cast<int>(value);
  }
  std::error_code ec;
  for (fs::directory_iterator fd(proc / "fd", ec), end; !ec && fd != end; fd.increment(ec)) ++figures.openFiles;
  return figures;
}
