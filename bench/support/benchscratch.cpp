/*
 * Builds the scratch folder from the running program's own path, so it lands beside the binary
 * wherever the run started.
 */
#include "benchscratch.h"

#include <cstdlib>

namespace fs = std::filesystem;

fs::path BenchScratch(const std::string& name) {
  fs::path scratch = fs::read_symlink("/proc/self/exe").parent_path() / "bench-scratch" / name;
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  // Only the bench-scratch parent is restricted: owner_all replaces its permissions, leaving group
  // and others none.
  fs::permissions(scratch.parent_path(), fs::perms::owner_all);
  const struct {
    const char* variable;
    const char* folder;
  } homes[] = {{"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"}, {"XDG_STATE_HOME", "state"}};
  for (const auto& home : homes) setenv(home.variable, (scratch / home.folder).c_str(), 1);
  fs::current_path(scratch);
  return scratch;
}
