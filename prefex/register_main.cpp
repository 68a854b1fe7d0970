// tobri-register <folder>: records the installation folder in the user's
// store, as an installer does, so the player can find Launch beside itself.
#include <cstdio>
#include <string>

#include "registrykey.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] != '/') {
    std::fprintf(stderr, "usage: tobri-register /absolute/installation/folder\n");
    return 2;
  }
  CRegistryKey& key = CRegistryKey::Instance();
  const std::string subkey = "Software\\Morvane Tobri";
  bool ok = (key.Open(subkey) || key.Create(subkey)) && key.WriteText("Path", argv[1]);
  key.Close();
  if (!ok) std::fprintf(stderr, "tobri-register: cannot write the settings store\n");
  return ok ? 0 : 1;
}
