// The engine where no sound server answers and libVLC falls back to ALSA:
// ALSA's library would print its failures to standard error for every
// block libVLC decodes.
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "qtapp.h"
#include "qtwait.h"
#include "stationprocess.h"
#include "tempdir.h"
#include "vlcengine.h"

namespace {

// Standard error goes to a file for one scope.
class CStderrToFile {
 public:
  explicit CStderrToFile(const std::string& path) : saved_(dup(STDERR_FILENO)) {
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(file, STDERR_FILENO);
    close(file);
  }
  ~CStderrToFile() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

// How many lines of the file at `path` begin with `start`.
int CountLines(const std::string& path, const std::string& start) {
  std::ifstream in(path);
  int count = 0;
  for (std::string line; std::getline(in, line);) count += line.rfind(start, 0) == 0;
  return count;
}

TEST(AlsaMessages, WithoutASoundServerThePlayingEngineWritesNoAlsaLines) {
  EnsureQtApp();
  tobri::test::CStationProcess station;
  CTempDir dir;
  // A sound server address where nobody listens: libVLC's PulseAudio
  // output fails and its ALSA output is taken instead.
  CScopedEnv pulse("PULSE_SERVER", "unix:" + (dir / "no-server").string());
  const std::string errors = (dir / "stderr.txt").string();
  constexpr int kAttempts = 10;
  int attempts = 0;
  {
    CStderrToFile redirect(errors);
    CVlcEngine engine({"--vout=dummy"});
    engine.Open("mms://" + station.StreamHost() + "/L-FM_300k");
    // libVLC tries its sound output again with every decoded block.
    ProcessEventsUntil([&] { return engine.OutputErrors() >= kAttempts; }, 15000);
    attempts = engine.OutputErrors();
  }
  if (attempts < kAttempts) GTEST_SKIP() << "the sound output did not fail here (a sound card answers)";
  EXPECT_EQ(CountLines(errors, "ALSA lib "), 0);
}

}  // namespace
