/*
 * Two scope guards for tests: CTempDir makes a uniquely named folder through mkdtemp when built
 * and deletes it, contents and all, when destroyed. CScopedEnv sets an environment variable and,
 * on leaving the scope, puts back the earlier value or unsets it.
 */
#pragma once
// A fresh folder (0700) under the test's working folder, or under `base`,
// removed at the end.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class CTempDir {
 public:
  explicit CTempDir(const std::filesystem::path& base = std::filesystem::current_path()) {
    std::string pattern = (base / "tmp-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    // When mkdtemp fails, path_ stays empty; the destructor's calls take an error_code, so they
    // fail into it instead of throwing.
    path_ = made ? made : "";
  }
  ~CTempDir() {
    std::error_code ec;
    // Gives the owner full rights on the top folder first, so it can still be removed after a test
    // took them away.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  CTempDir(const CTempDir&) = delete;
  CTempDir& operator=(const CTempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Points an environment variable somewhere for one scope.
class CScopedEnv {
 public:
  CScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    setenv(name, value.c_str(), 1);
  }
  ~CScopedEnv() {
    if (had_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};
