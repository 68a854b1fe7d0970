#include "regstore.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Empty without a home folder: the store is then kept nowhere rather than
// in a folder other users share.
std::string ConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') {
    const passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  return home && *home == '/' ? std::string(home) + "/.config" : std::string();
}

std::string Folder() {
  std::string config = ConfigHome();
  return config.empty() ? config : config + "/Tobri";
}

bool EnsureFolder() {
  std::string config = ConfigHome();
  if (config.empty()) return false;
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

// Reads the whole file into `text`: 0, or the errno of what failed (EFBIG
// for a file larger than any settings file, EISDIR for anything that is not
// a plain file). Opening does not wait for a writer, should a pipe be there.
int ReadAll(const std::string& path, std::string* text) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  int error = fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EISDIR;
  char buf[8192];
  while (error == 0) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0 && errno != EINTR) error = errno;
    if (n <= 0) continue;
    if (text->size() + static_cast<size_t>(n) > static_cast<size_t>(CRegStore::kMaxFileSize))
      error = EFBIG;
    else
      text->append(buf, static_cast<size_t>(n));
  }
  close(fd);
  if (error) text->clear();
  return error;
}

// The temporary files of writers killed before their rename. Every
// temporary file is made and renamed under the lock, so whoever holds it
// owns every one there is; without this each killed writer would leave one
// behind for good.
void RemoveLeftTemporaries() {
  const std::string folder = Folder();
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name.starts_with("HKCU.reg") && name.find(".tmp.") != std::string_view::npos)
      unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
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

// What reading the store found besides its document.
struct TFound {
  std::string damage;  // why the file is not a settings file; empty when it is
  bool unread = false;  // its bytes could not be read at all
};

TFound ReadDocument(CRegDocument* doc) {
  TFound found;
  std::string text;
  int error = ReadAll(CRegStore::FilePath(), &text);
  found.unread = error != 0 && error != ENOENT;
  if (error == EFBIG)
    found.damage = "larger than a settings file";
  else if (found.unread)
    found.damage = std::strerror(error);
  else if (!doc->Parse(text))
    found.damage = "not a settings text";
  return found;
}

// Puts the file at `path` aside as `kept`, replacing an older one. A hard
// link first: the copy is then the very bytes, whatever their size, and the
// store stays in place for readers until the new file replaces it. What
// cannot be linked (a folder in the store's place) is moved aside itself.
bool PutAside(const std::string& path, const std::string& kept) {
  const std::string temp = kept + ".tmp." + std::to_string(getpid());
  unlink(temp.c_str());
  if (link(path.c_str(), temp.c_str()) == 0) {
    if (rename(temp.c_str(), kept.c_str()) == 0) return true;
    int error = errno;
    unlink(temp.c_str());
    errno = error;
    return false;
  }
  if (errno != EPERM) return false;
  unlink(kept.c_str());
  return rename(path.c_str(), kept.c_str()) == 0;
}

// A file that cannot be read is never replaced before it is kept beside it,
// and never without a word: settings lost silently are the worst outcome.
bool KeepDamaged(const std::string& why) {
  const std::string path = CRegStore::FilePath(), kept = path + ".damaged";
  if (PutAside(path, kept)) {
    // The copy holds the member's ID and password as the store does: it is
    // the user's alone, whatever mode the damaged file had.
    struct stat st {};
    if (lstat(kept.c_str(), &st) == 0) chmod(kept.c_str(), S_ISDIR(st.st_mode) ? 0700 : 0600);
    std::fprintf(stderr, "Prefex: settings file %s cannot be read (%s); it is kept as %s and replaced\n",
                 path.c_str(), why.c_str(), kept.c_str());
    return true;
  }
  std::fprintf(stderr, "Prefex: settings file %s cannot be read (%s) nor kept as %s (%s); nothing is written\n",
               path.c_str(), why.c_str(), kept.c_str(), std::strerror(errno));
  return false;
}

}  // namespace

std::string CRegStore::FilePath() {
  std::string folder = Folder();
  return folder.empty() ? folder : folder + "/HKCU.reg";
}

// Readers take no lock: the file is only ever replaced whole by rename.
bool CRegStore::Read(CRegDocument* doc) { return !ReadDocument(doc).unread; }

bool CRegStore::Update(const std::function<bool(CRegDocument&)>& change) {
  FileLock lock;
  if (!lock.Held()) return false;
  RemoveLeftTemporaries();
  CRegDocument doc;
  TFound found = ReadDocument(&doc);
  if (!change(doc)) return false;
  if (!found.damage.empty()) {
    if (!KeepDamaged(found.damage)) return false;
    doc.DropUnknownLines();
  }
  return ReplaceFile(FilePath(), doc.Serialize());
}
