// Launch: puts the player's start-up entry in place ("Launch <folder>") or
// takes it away ("Launch /d"). It shows and reports nothing.
#include <string>

#include "autostartentry.h"

int main(int argc, char** argv) {
  // The whole argument text is one value: a folder may hold spaces.
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  CAutostartEntry::RunCommandLine(commandLine);
  return 0;
}
