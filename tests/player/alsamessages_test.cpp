// The engine where no sound server answers and libVLC falls back to ALSA:
// ALSA's library would print its failures to standard error for every
// block libVLC decodes.
#include <dlfcn.h>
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

bool AlsaLoaded() {
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (alsa) dlclose(alsa);
  return alsa != nullptr;
}

// How many lines of the file at `path` hold `text` (at their start only,
// with `atStart`).
int CountLines(const std::string& path, const std::string& text, bool atStart) {
  std::ifstream in(path);
  int count = 0;
  for (std::string line; std::getline(in, line);) {
    size_t at = line.find(text);
    count += atStart ? at == 0 : at != std::string::npos;
  }
  return count;
}

TEST(AlsaMessages, WithoutASoundServerThePlayingEngineWritesNoAlsaLines) {
  EnsureQtApp();
  tobri::test::CStationProcess station;
  TempDir dir;
  // A sound server address where nobody listens: libVLC's PulseAudio
  // output fails and its ALSA output is taken instead.
  ScopedEnv pulse("PULSE_SERVER", "unix:" + (dir / "no-server").string());
  const std::string errors = (dir / "stderr.txt").string();
  const std::string failed = "failed to create audio output";
  bool alsa = false;
  {
    CStderrToFile redirect(errors);
    // libVLC's own errors on, to see it try its sound output again and again.
    CVlcEngine engine({"--vout=dummy", "--no-quiet", "--verbose=0"});
    engine.Open("mms://" + station.StreamHost() + "/L-FM_300k");
    ProcessEventsUntil([&] { return CountLines(errors, failed, false) >= 10; }, 15000);
    alsa = AlsaLoaded();
  }
  if (!alsa || CountLines(errors, failed, false) < 10)
    GTEST_SKIP() << "libVLC did not fall back to an ALSA output that fails here";
  EXPECT_EQ(CountLines(errors, "ALSA lib ", true), 0);
}

}  // namespace
