#pragma once
// What a running process holds, from /proc: resident memory, open file
// descriptors and threads.
#include <sys/types.h>

struct TProcessFigures {
  double rssMiB = 0;
  int openFiles = 0;
  int threads = 0;
};

// All zero when the process is gone.
TProcessFigures ProcessFigures(pid_t pid);
