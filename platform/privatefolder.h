#pragma once
// Folders that belong to this user alone. What the player keeps for a while
// (downloads it will run or read back, a page that carries the member's
// password, the socket a second start talks to) goes only into a folder that
// is this user's own directory and that nobody else can write into; a
// folder someone else made or can change is never used. Nothing goes into
// the shared temporary folder.

#include <string>

class CPrivateFolder {
 public:
  // True when `path` is a directory (not a link) owned by this user that
  // neither group nor others can write into. With `create`, a missing
  // folder is made first (mode 0700; missing parents too, as the user's
  // own folders with the default mode).
  static bool Usable(const std::string& path, bool create);

  // $XDG_CACHE_HOME/Tobri, by default ~/.cache/Tobri; empty without a home.
  static std::string CacheRoot();
  // $XDG_STATE_HOME/Tobri, by default ~/.local/state/Tobri; empty without a home.
  static std::string StateRoot();
  // $XDG_RUNTIME_DIR when it is usable; otherwise CacheRoot() + "/run",
  // made 0700. Empty when neither can be had.
  static std::string Runtime();
};
