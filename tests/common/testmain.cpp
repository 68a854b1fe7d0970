// The main of every test program. Each test program runs in a scratch folder
// of its own; the settings store, the start-up entries and the instance
// socket, the downloads, the fallback log and the session bus are pointed
// into it, so no test ever touches the user's.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  char cwd[4096];
  std::string here = getcwd(cwd, sizeof cwd) ? cwd : ".";
  struct {
    const char* name;
    std::string value;
  } env[] = {{"XDG_CONFIG_HOME", here + "/config"},
             {"XDG_CONFIG_DIRS", here + "/xdg"},
             {"XDG_RUNTIME_DIR", here + "/run"},
             {"XDG_CACHE_HOME", here + "/cache"},
             {"XDG_STATE_HOME", here + "/state"},
             // No session bus unless a test starts one at this address.
             {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + here + "/run/bus"},
             {"TOBRI_BIN_DIR", TOBRI_BIN_DIR},
             {"TOBRI_SOURCE_DIR", TOBRI_SOURCE_DIR}};
  for (const auto& e : env) setenv(e.name, e.value.c_str(), 1);
  mkdir((here + "/run").c_str(), 0700);
  // Widget tests draw off screen unless a test asks for a real display.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
