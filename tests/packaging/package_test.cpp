// The Debian package as lintian and dpkg see it: no lintian errors, the
// dependencies the programs need at run time, and the installation's layout
// under /usr.
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "builtpackage.h"
#include "desktop.h"
#include "layout.h"
#include "tempdir.h"

namespace tobri::test {
namespace {

namespace fs = std::filesystem;

std::string Field(const std::string& name) {
  TCaptured field = Capture({"dpkg-deb", "--field", BuiltPackage().string(), name});
  EXPECT_EQ(field.code, 0) << field.out;
  return field.out.substr(0, field.out.find_last_not_of('\n') + 1);
}

TEST(Package, LintianReportsNoErrors) {
  fs::path deb = BuiltPackage();
  ASSERT_FALSE(deb.empty());
  // Lintian leaves a cache file in its TMPDIR behind.
  CTempDir scratch;
  CScopedEnv tmp("TMPDIR", scratch.str());
  TCaptured lint = Capture({"lintian", "--fail-on", "error", deb.string()});
  EXPECT_EQ(lint.code, 0) << lint.out;
  std::istringstream lines(lint.out);
  for (std::string line; std::getline(lines, line);) EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
  std::cout << "lintian:\n" << lint.out;
}

TEST(Package, NamesItselfAndWhatItNeeds) {
  EXPECT_EQ(Field("Package"), "tobri");
  EXPECT_EQ(Field("Version"), "2.01");
  EXPECT_EQ(Field("Section"), "sound");
  // From dpkg-shlibdeps (the linked libraries) and by name (libVLC's
  // modules, loaded at run time); never our own libraries.
  std::string depends = Field("Depends");
  for (const char* needed : {"libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6network6",
                             "libvlc5", "libx11-6", "vlc-plugin-base", "vlc-plugin-video-output"})
    EXPECT_NE(depends.find(needed), std::string::npos) << needed << " in " << depends;
  for (const char* own : {"prefex", "wirel"}) EXPECT_EQ(depends.find(own), std::string::npos) << depends;
}

TEST(Package, UnpacksToTheInstallationUnderUsr) {
  fs::path root = fs::current_path() / "root";
  ASSERT_NO_FATAL_FAILURE(Unpack(root));
  ExpectLayout(root / "usr");
}

}  // namespace
}  // namespace tobri::test
