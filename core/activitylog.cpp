#include "activitylog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "privatefolder.h"

namespace fs = std::filesystem;

namespace {

std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm;
}

std::vector<fs::path> LogFiles(const std::string& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.extension() == ".log") files.push_back(p);
  }
  return files;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// "/2026-12-08-05-09-07": the moment a log was made, the start of its name.
std::string NameStem(const std::tm& t) {
  char stem[32];
  std::snprintf(stem, sizeof stem, "/%.4d-%.2d-%.2d-%.2d-%.2d-%.2d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return stem;
}

// Creates the log named `stem` + ".log", never opening one that exists.
// Two starts within one second share the time in their names: the later one
// takes the next free "-2", "-3"... rather than emptying the earlier one's
// file. After the clean-up the folder holds at most kMaxFiles logs, so one
// of the first kMaxFiles + 1 names is free. Empty when none could be made.
std::string CreateFresh(const std::string& stem) {
  for (int n = 1; n <= CActivityLog::kMaxFiles + 1; ++n) {
    std::string path = stem + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".log";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      return path;
    }
    if (errno != EEXIST) break;
  }
  return std::string();
}

std::string StateLogFolder() {
  std::string root = CPrivateFolder::StateRoot();
  return root.empty() ? root : root + "/Log";
}

}  // namespace

CActivityLog::CActivityLog() : CActivityLog("./Log", LocalNow, StateLogFolder()) {}

CActivityLog::CActivityLog(std::string folder, Clock clock, std::string fallback)
    : folder_(std::move(folder)), fallback_(std::move(fallback)), clock_(std::move(clock)) {
  OpenNewFile();
}

int CActivityLog::OpenNewFile() {
  hasFile_ = CreateIn(folder_) || (CPrivateFolder::Usable(fallback_, true) && CreateIn(fallback_));
  return hasFile_ ? 1 : 0;
}

bool CActivityLog::CreateIn(const std::string& folder) {
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0 && mkdir(folder.c_str(), 0777) != 0) return false;

  std::vector<fs::path> files = LogFiles(folder);
  if (files.size() > kMaxFiles) {
    std::error_code ec;
    for (const fs::path& p : files) fs::remove(p, ec);
  }

  path_ = CreateFresh(folder + NameStem(clock_()));
  return !path_.empty();
}

int CActivityLog::Write(const char* message) {
  std::tm t = clock_();
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%.2d:%.2d:%.2d ", t.tm_hour, t.tm_min, t.tm_sec);
  std::string line = std::string(stamp) + (message ? message : "") + "\r\n";
  if (message && std::strncmp(message, "TRY to ", 7) == 0) lastStep_ = message;

  if (!hasFile_ && !OpenNewFile()) return 0;
  // Without O_CREAT: a log file deleted while the player runs stays gone.
  int fd = open(path_.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  bool ok = WriteAll(fd, line);
  close(fd);
  return ok ? 1 : 0;
}

void CActivityLog::UrlEncode(const char* source, std::string& target, int withPercent) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  target.clear();
  for (const char* p = source; p && *p; ++p) {
    unsigned char byte = static_cast<unsigned char>(*p);
    if (withPercent) target += '%';
    target += kHex[byte >> 4];
    target += kHex[byte & 15];
  }
}
