// store-kill-bench [ROUNDS] [FOLDER]: two processes write the settings store
// at once, each killed (SIGKILL) at a random moment of its writes, ROUNDS
// times (1000 by default). After every round the store must read whole and
// hold, for each writer, at least the last value whose write had returned.
// Prints the counts; exits 1 when a file was unreadable or a value lost.
//
// FOLDER (default: a new folder under the current one) holds the store; it
// is the user's own (0700) and is removed at the end.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "prefex.h"
#include "regdocument.h"
#include "regstore.h"

namespace {

// A writer: sets its value to first, first + 1, ... and reports each value
// on `report` once its write has returned.
pid_t StartWriter(bool posX, uint32_t first, int* report) {
  int fds[2];
  if (pipe(fds) != 0) std::exit(2);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    CPrefex prefex;
    for (uint32_t value = first;; ++value) {
      if (!(posX ? prefex.SetPosX(value) : prefex.SetPosY(value))) _exit(3);
      if (write(fds[1], &value, sizeof value) != sizeof value) _exit(4);
    }
  }
  close(fds[1]);
  *report = fds[0];
  return pid;
}

// The last value reported, or 0 when none was.
uint32_t LastReported(int fd) {
  uint32_t value = 0, last = 0;
  while (read(fd, &value, sizeof value) == sizeof value) last = value;
  close(fd);
  return last;
}

void SleepMicroseconds(long us) {
  timespec ts{us / 1000000, (us % 1000000) * 1000};
  nanosleep(&ts, nullptr);
}

void Kill(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

int CountFiles(const std::string& folder, const std::string& containing) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().find(containing) != std::string::npos) ++count;
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 1000;
  std::string home = argc > 2 ? argv[2] : "";
  bool madeHome = home.empty();
  if (madeHome) {
    char pattern[] = "store-kill-bench.XXXXXX";
    if (!mkdtemp(pattern)) return 2;
    home = std::filesystem::absolute(pattern).string();
  }
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  const std::string folder = home + "/Tobri";
  { CPrefex init; }

  std::mt19937 random(std::random_device{}());
  // Kills land anywhere within a few writes (one write, with its fsync,
  // takes about a millisecond or more).
  std::uniform_int_distribution<long> moment(0, 20000);
  int unreadable = 0, lost = 0;
  long acknowledged = 0;
  uint32_t lastX = 0, lastY = 0;
  for (int round = 0; round < rounds; ++round) {
    int reportX, reportY;
    const uint32_t first = static_cast<uint32_t>(round) * 1000000 + 1;
    pid_t x = StartWriter(true, first, &reportX);
    pid_t y = StartWriter(false, first, &reportY);
    SleepMicroseconds(moment(random));
    Kill(x);
    SleepMicroseconds(moment(random) / 4);
    Kill(y);
    uint32_t ackX = LastReported(reportX), ackY = LastReported(reportY);
    acknowledged += (ackX ? ackX - first + 1 : 0) + (ackY ? ackY - first + 1 : 0);
    if (ackX) lastX = ackX;
    if (ackY) lastY = ackY;

    std::ifstream in(folder + "/HKCU.reg", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CRegDocument doc;
    if (!in || !doc.Parse(text)) {
      ++unreadable;
      std::fprintf(stderr, "round %d: the store does not read whole\n", round);
    }
    CPrefex reader;
    uint32_t storedX = 0, storedY = 0;
    bool xKept = lastX == 0 || (reader.GetPosX(&storedX) && storedX >= lastX);
    bool yKept = lastY == 0 || (reader.GetPosY(&storedY) && storedY >= lastY);
    if (!xKept || !yKept) {
      ++lost;
      std::fprintf(stderr, "round %d: stored %u/%u, returned %u/%u\n", round, storedX, storedY, lastX, lastY);
    }
  }

  const int temporary = CountFiles(folder, ".tmp.");
  const int damaged = CountFiles(folder, ".damaged");
  std::printf("rounds                      %d\n", rounds);
  std::printf("writers killed (SIGKILL)    %d\n", 2 * rounds);
  std::printf("writes returned             %ld\n", acknowledged);
  std::printf("unreadable files            %d\n", unreadable);
  std::printf("lost values                 %d\n", lost);
  std::printf("damaged copies kept         %d\n", damaged);
  std::printf("temporary files left        %d\n", temporary);
  if (madeHome) std::filesystem::remove_all(home);
  return unreadable || lost || damaged ? 1 : 0;
}
