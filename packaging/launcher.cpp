// tobri: starts the installed player. The player works in its own folder
// (./Skins, ./Log, service.ini, Launch beside it); an installation keeps that
// folder apart from the commands, as <prefix>/TOBRI_PROGRAM_FOLDER beside
// this program's <prefix>/bin. This enters the folder and runs the player
// there with the arguments exactly as they came: no shell ever reads them.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

int main(int, char** argv) {
  std::error_code ec;
  // The real place, also when started through a link to this program.
  std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) {
    std::fprintf(stderr, "tobri: cannot tell where it is installed: %s\n", ec.message().c_str());
    return 127;
  }
  std::filesystem::path folder = self.parent_path().parent_path() / TOBRI_PROGRAM_FOLDER;
  std::string player = (folder / "Tobri").string();
  if (chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "tobri: cannot enter %s: %s\n", folder.c_str(), std::strerror(errno));
    return 127;
  }
  // The player sees itself as started in its folder, as the start-up entry
  // starts it.
  argv[0] = player.data();
  execv(player.c_str(), argv);
  std::fprintf(stderr, "tobri: cannot run %s: %s\n", player.c_str(), std::strerror(errno));
  return errno == ENOENT ? 127 : 126;
}
