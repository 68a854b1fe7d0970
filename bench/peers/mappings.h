// Where a process's memory is, by mapping, from /proc/PID/smaps: each
// library or file by its name, fonts together, the heap, anonymous memory
// and shared memory with the X server each as one.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

namespace bench {

struct TMapped {
  double rssMiB = 0, pssMiB = 0;
};
using TMappings = std::map<std::string, TMapped>;

TMappings Mappings(pid_t pid);

// One table of `subject` beside `floor`, the largest differences first, the
// rest summed in one row.
void PrintMappings(const std::string& subjectName, const TMappings& subject, const std::string& floorName,
                   const TMappings& floor, size_t rows);

}  // namespace bench
