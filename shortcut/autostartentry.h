#pragma once
// The start-up entry that starts the player at log-on for scheduled play:
// an XDG autostart file "Tobri Launch.desktop" running "<dir>/Tobri /a" in
// the installation folder. It goes to the all-users folder (the first of
// $XDG_CONFIG_DIRS, default /etc/xdg, + "/autostart"); a user who may not
// write there gets it in $XDG_CONFIG_HOME/autostart instead, or scheduled
// start would silently never work for them.

#include <string>

class CAutostartEntry {
 public:
  static constexpr const char* kFileName = "Tobri Launch.desktop";

  static std::string SystemFolder();
  // Empty when the user has no home folder: then there is no user entry.
  static std::string UserFolder();

  // The entry's text for a player installed in `dir`.
  static std::string Content(const std::string& dir);

  // Writes the entry unless one exists already (in either folder): an
  // existing entry is neither checked nor replaced. True when one was written.
  static bool Create(const std::string& dir);
  // Removes the entry from both folders; a missing one is no error.
  static void Remove();

  // The whole tool: no argument does nothing, "/d" in any case removes,
  // anything else is the installation folder.
  static void RunCommandLine(const std::string& commandLine);
};
