// Several processes on one store: concurrent writers lose nothing, and a
// writer killed at any moment leaves a whole file behind.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "files.h"
#include "prefex.h"
#include "regdocument.h"
#include "tempdir.h"

namespace {

class StoreProcesses : public ::testing::Test {
 protected:
  // Each test gets its own config home, so every process forked from it shares one store.
  CTempDir home_;
  CScopedEnv env_{"XDG_CONFIG_HOME", home_.str()};

  std::string StoreText() const { return ReadFile(home_.path() / "Tobri" / "HKCU.reg"); }

  // The child runs body and leaves with _exit, skipping the test framework's exit handlers; the
  // parent gets back the pid to wait on or kill.
  template <typename Body>
  static pid_t Spawn(Body body) {
    pid_t pid = fork();
    if (pid == 0) {
      body();
      _exit(0);
    }
    return pid;
  }
};

TEST_F(StoreProcesses, TwoWritersAtOnceKeepBothValues) {
  // After 150 rounds each, the last values written, 150 and 1150, must both be present, so neither
  // writer's saves may drop the other's latest value.
  constexpr uint32_t kRounds = 150;
  // init writes the defaults before the children start.
  CPrefex init;
  pid_t a = Spawn([] {
    CPrefex p;
    for (uint32_t i = 1; i <= kRounds; ++i) p.SetPosX(i);
  });
  pid_t b = Spawn([] {
    CPrefex p;
    for (uint32_t i = 1; i <= kRounds; ++i) p.SetPosY(1000 + i);
  });
  int status = 0;
  ASSERT_EQ(waitpid(a, &status, 0), a);
  EXPECT_TRUE(WIFEXITED(status));
  ASSERT_EQ(waitpid(b, &status, 0), b);
  EXPECT_TRUE(WIFEXITED(status));

  CPrefex p;
  uint32_t x = 0, y = 0;
  ASSERT_EQ(p.GetPosX(&x), 1);
  ASSERT_EQ(p.GetPosY(&y), 1);
  EXPECT_EQ(x, kRounds);
  EXPECT_EQ(y, 1000 + kRounds);
}

TEST_F(StoreProcesses, WriterKilledAtAnyMomentLeavesAWholeFile) {
  CPrefex init;
  init.SetSkin("Tobri2");
  // A fixed seed makes the kill delays, from 0 to 15 ms, the same on every run.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int> delay(0, 15000);
  for (int round = 0; round < 60; ++round) {
    pid_t writer = Spawn([] {
      CPrefex p;
      for (uint32_t i = 1;; ++i) {
        p.SetVolume(i % 100 + 1);
        p.SetSkin(i % 2 ? "Blue Sky" : "Tobri2");
      }
    });
    usleep(static_cast<useconds_t>(delay(random)));
    kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);

    CRegDocument doc;
    ASSERT_TRUE(doc.Parse(StoreText())) << "round " << round << ":\n" << StoreText();
    CPrefex p;
    uint32_t volume = 0;
    std::string skin;
    ASSERT_EQ(p.GetVolume(&volume), 1);
    // The writer stores i % 100 + 1, at most 100.
    EXPECT_LE(volume, 100u);
    ASSERT_EQ(p.GetSkin(&skin), 1);
    EXPECT_TRUE(skin == "Tobri2" || skin == "Blue Sky") << skin;
  }
}

// A writer killed between making its temporary file and renaming it leaves
// the file behind; the next writer clears it away.
TEST_F(StoreProcesses, TemporaryFileOfAKilledWriterGoesAtTheNextWrite) {
  CPrefex init;
  const auto folder = home_.path() / "Tobri";
  // Names shaped like a killed writer's leftover temporary files, each holding half a line; both
  // must be gone after a single write.
  for (const char* name : {"HKCU.reg.tmp.4242", "HKCU.reg.damaged.tmp.4243"}) {
    std::ofstream(folder / name) << "[HKEY_CURRENT_USER\\Control Panel\\Daltrex]\n\"Value0";
  }
  ASSERT_EQ(init.SetVolume(30), 1);
  EXPECT_FALSE(std::filesystem::exists(folder / "HKCU.reg.tmp.4242"));
  EXPECT_FALSE(std::filesystem::exists(folder / "HKCU.reg.damaged.tmp.4243"));
  EXPECT_TRUE(std::filesystem::exists(folder / "HKCU.reg"));
}

}  // namespace
