/*
 * Works out this user's folders from the XDG variables, falling back to the home folder, and
 * checks that a folder is fit for private files. Runtime takes XDG_RUNTIME_DIR only as it already
 * stands; otherwise it makes and checks a run folder under the cache root.
 */
#include "privatefolder.h"

#include <errno.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

constexpr mode_t kPrivateMode = 0700;
constexpr mode_t kParentMode = 0755;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  // An unset, empty or relative value gives an empty string, which callers treat as absent.
  return value && *value == '/' ? value : std::string();
}

std::string Home() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir && *entry->pw_dir == '/' ? entry->pw_dir : std::string();
}

bool MakeParents(const std::string& path) {
  // Starts after the leading slash and makes each prefix that ends at a slash: for /a/b/c it makes
  // /a and /a/b, leaving /a/b/c to the caller.
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), kParentMode) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// $`variable`, else the home folder + `underHome`, + "/Tobri".
std::string UserRoot(const char* variable, const char* underHome) {
  std::string root = Env(variable);
  if (root.empty()) {
    std::string home = Home();
    if (home.empty()) return {};
    root = home + underHome;
  }
  return root + "/Tobri";
}

}  // namespace

bool CPrivateFolder::Usable(const std::string& path, bool create) {
  if (path.empty() || path.front() != '/') return false;
  // The mkdir result is ignored; the lstat below decides, so an existing folder passes just as a
  // new one does.
  if (create && MakeParents(path)) mkdir(path.c_str(), kPrivateMode);
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return st.st_uid == getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string CPrivateFolder::CacheRoot() { return UserRoot("XDG_CACHE_HOME", "/.cache"); }

std::string CPrivateFolder::StateRoot() { return UserRoot("XDG_STATE_HOME", "/.local/state"); }

std::string CPrivateFolder::Runtime() {
  std::string runtime = Env("XDG_RUNTIME_DIR");
  if (Usable(runtime, false)) return runtime;
  std::string own = CacheRoot();
  if (own.empty()) return {};
  own += "/run";
  return Usable(own, true) ? own : std::string();
}
