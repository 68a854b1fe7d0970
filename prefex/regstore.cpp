#include "regstore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

std::string ConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : "/tmp";
  }
  return std::string(home) + "/.config";
}

std::string Folder() { return ConfigHome() + "/Tobri"; }

bool EnsureFolder() {
  std::string config = ConfigHome();
  mkdir(config.c_str(), 0700);
  std::string folder = Folder();
  if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return true;
  return false;
}

// An advisory lock on a file beside the store; the store itself is replaced
// by rename, so its own inode cannot carry the lock.
class FileLock {
 public:
  FileLock() {
    if (!EnsureFolder()) return;
    std::string path = Folder() + "/HKCU.reg.lock";
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    int rc;
    do rc = flock(fd_, LOCK_EX);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~FileLock() {
    if (fd_ >= 0) close(fd_);
  }
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

bool ReadAll(const std::string& path, std::string* text, bool* missing) {
  *missing = false;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *missing = errno == ENOENT;
    return *missing;
  }
  struct stat st {};
  bool ok = fstat(fd, &st) == 0;
  if (ok && st.st_size <= CRegStore::kMaxFileSize) {
    char buf[8192];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) {
      text->append(buf, static_cast<size_t>(n));
      if (text->size() > static_cast<size_t>(CRegStore::kMaxFileSize)) break;
    }
    ok = n >= 0;
  }
  if (text->size() > static_cast<size_t>(CRegStore::kMaxFileSize)) text->clear();
  close(fd);
  return ok;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ReplaceFile(const std::string& path, const std::string& text) {
  std::string temp = path + ".tmp." + std::to_string(getpid());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  int dir = open(Folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

bool ReadLocked(CRegDocument* doc) {
  std::string text;
  bool missing = false;
  if (!ReadAll(CRegStore::FilePath(), &text, &missing)) return false;
  doc->Parse(text);
  return true;
}

}  // namespace

std::string CRegStore::FilePath() { return Folder() + "/HKCU.reg"; }

// Readers take no lock: the file is only ever replaced whole by rename.
bool CRegStore::Read(CRegDocument* doc) { return ReadLocked(doc); }

bool CRegStore::Update(const std::function<bool(CRegDocument&)>& change) {
  FileLock lock;
  if (!lock.Held()) return false;
  CRegDocument doc;
  if (!ReadLocked(&doc) || !change(doc)) return false;
  return ReplaceFile(FilePath(), doc.Serialize());
}
