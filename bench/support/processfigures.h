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

// Waits, a minute at a time, until the process's resident memory rose by
// less than a quarter MiB over a minute, or 15 minutes passed; returns the
// minutes waited. libVLC's read cache fills to its size over the first
// minutes of a stream (about 8 at the FM channel's rate): figures meant to
// show growth start from there.
double WaitForSteadyMemory(pid_t pid);
