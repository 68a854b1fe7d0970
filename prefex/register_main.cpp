// tobri-register <folder>: records the installation folder in the user's
// store, as an installer does, so the player can find Launch beside itself.
// The player records the folder it runs in by itself when none is recorded;
// this sets another one.
#include <cstdio>

#include "prefex.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] != '/') {
    std::fprintf(stderr, "usage: tobri-register /absolute/installation/folder\n");
    return 2;
  }
  if (CPrefex().SetInstalledDir(argv[1])) return 0;
  std::fprintf(stderr, "tobri-register: cannot write the settings store\n");
  return 1;
}
