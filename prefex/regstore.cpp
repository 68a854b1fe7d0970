#include "regstore.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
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
class CFileLock {
 public:
  CFileLock() {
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
  ~CFileLock() {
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

// The folder part of a path, without its last "/".
std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// What a link holds, as it is written; empty when `path` is no link.
std::string ReadLink(const std::string& path) {
  char target[PATH_MAX];
  ssize_t n = readlink(path.c_str(), target, sizeof target);
  return n > 0 && n < static_cast<ssize_t>(sizeof target) ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// Links followed before the store's name is given up as a loop; the
// kernel's own limit.
constexpr int kMaxLinkHops = 40;

// The file whose bytes are the store. Dotfile managers keep HKCU.reg as a
// link into a folder of their own: a new file renamed onto the link's name
// would cut it off, so the store is replaced where the link leads, and the
// link stays. A relative link is read from the link's own folder, as the
// kernel reads it. A link that ends in anything but a file or nothing (a
// folder, a device such as /dev/null to keep nothing, a loop) leads to
// something that is not ours to move aside or replace: empty then.
std::string WrittenPath(const std::string& store) {
  std::string path = store;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? path : std::string();
    if (!S_ISLNK(st.st_mode)) return hop == 0 || S_ISREG(st.st_mode) ? path : std::string();
    const std::string target = ReadLink(path);
    if (target.empty()) return std::string();
    path = target.front() == '/' ? target : FolderOf(path) + "/" + target;
  }
  return std::string();
}

// Whether `name` is a temporary file made for the store named `base`: the
// new file (base.tmp.PID) or the damaged copy on its way (base.damaged.tmp.PID).
bool IsTemporaryOf(std::string_view name, std::string_view base) {
  if (!name.starts_with(base)) return false;
  name.remove_prefix(base.size());
  for (std::string_view middle : {".tmp.", ".damaged.tmp."}) {
    if (!name.starts_with(middle)) continue;
    std::string_view pid = name.substr(middle.size());
    return !pid.empty() && pid.find_first_not_of("0123456789") == std::string_view::npos;
  }
  return false;
}

// The temporary files of writers killed before their rename, beside the
// store file at `path`. Every temporary file is made and renamed under the
// lock, so whoever holds it owns every one there is; without this each
// killed writer would leave one behind for good.
void RemoveLeftTemporaries(const std::string& path) {
  const std::string base = path.substr(path.rfind('/') + 1);
  DIR* dir = opendir(FolderOf(path).c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir))
    if (IsTemporaryOf(entry->d_name, base)) unlinkat(dirfd(dir), entry->d_name, 0);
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
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

// What reading the store found besides its document.
struct TFound {
  std::string damage;   // why the file is not a settings file; empty when it is
  bool unread = false;  // its bytes could not be read at all
};

TFound ReadDocument(const std::string& path, CRegDocument* doc) {
  TFound found;
  std::string text;
  int error = ReadAll(path, &text);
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

// The copy holds the member's ID and password as the store does: it is the
// user's alone, whatever mode the damaged file had. Its mode is set without
// following a link: a link's target is a file of someone else's choosing,
// and a chmod through it would open up or close off that file instead.
void MakePrivate(const std::string& kept) {
  struct stat st {};
  if (lstat(kept.c_str(), &st) == 0)
    fchmodat(AT_FDCWD, kept.c_str(), S_ISDIR(st.st_mode) ? 0700 : 0600, AT_SYMLINK_NOFOLLOW);
}

// A file that cannot be read is never replaced before it is kept beside it,
// and never without a word: settings lost silently are the worst outcome.
bool KeepDamaged(const std::string& path, const std::string& why) {
  const std::string kept = path + ".damaged";
  if (PutAside(path, kept)) {
    MakePrivate(kept);
    std::fprintf(stderr, "Prefex: settings file %s cannot be read (%s); it is kept as %s and replaced\n", path.c_str(),
                 why.c_str(), kept.c_str());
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
bool CRegStore::Read(CRegDocument* doc) { return !ReadDocument(FilePath(), doc).unread; }

bool CRegStore::Update(const std::function<bool(CRegDocument&)>& change) {
  CFileLock lock;
  if (!lock.Held()) return false;
  const std::string store = FilePath(), path = WrittenPath(store);
  if (path.empty()) {
    std::fprintf(stderr, "Prefex: settings file %s is a link to something other than a file; nothing is written\n",
                 store.c_str());
    return false;
  }
  RemoveLeftTemporaries(store);
  if (path != store) RemoveLeftTemporaries(path);
  CRegDocument doc;
  TFound found = ReadDocument(path, &doc);
  if (!change(doc)) return false;
  if (!found.damage.empty()) {
    if (!KeepDamaged(path, found.damage)) return false;
    doc.DropUnknownLines();
  }
  return ReplaceFile(path, doc.Serialize());
}
