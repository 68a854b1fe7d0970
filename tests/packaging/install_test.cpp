// `cmake --install` into a prefix of the test's own, checked as a user's
// desktop meets it: the layout, the icons (the program's own, drawn by the
// resource generator), the desktop entry and metainfo through Debian's
// validators, the `tobri` command, and the installed player and Launch
// working from there.
#include <sys/stat.h>

#include <QImage>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "desktop.h"
#include "files.h"
#include "layout.h"
#include "prefex.h"
#include "qtapp.h"
#include "resources.h"
#include "runprogram.h"

namespace tobri::test {
namespace {

namespace fs = std::filesystem;

const fs::path kPrefix = fs::current_path() / "prefix";
const fs::path kFolder = kPrefix / "lib/tobri";

// The value of `key` in a desktop entry's text; empty when missing.
std::string EntryValue(const std::string& text, const std::string& key) {
  std::string all = "\n" + text, start = "\n" + key + "=";
  size_t at = all.find(start);
  if (at == std::string::npos) return {};
  at += start.size();
  return all.substr(at, all.find('\n', at) - at);
}

class InstallTree : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fs::remove_all(kPrefix);
    TCaptured install = Capture({TOBRI_CMAKE, "--install", TOBRI_BUILD_DIR, "--prefix", kPrefix.string()});
    ASSERT_EQ(install.code, 0) << install.out;
  }
};

TEST_F(InstallTree, HoldsTheCommandThePlayersFolderAndTheDesktopFiles) { ExpectLayout(kPrefix); }

// Nothing of the installing user's is touched: no recorded folder.
TEST_F(InstallTree, InstallingWritesIntoNoSettingsStore) {
  std::string recorded;
  EXPECT_EQ(CPrefex().GetInstalledDir(&recorded), 0) << recorded;
}

TEST_F(InstallTree, ThemeIconsAreTheProgramsOwnIcon) {
  EnsureQtApp();
  QIcon own = CResources::Icon(IDI_TOBRI);
  for (int size : {16, 32, 48, 64}) {
    QImage installed(QString::fromStdString(ThemeIcon(kPrefix, size).string()));
    QImage drawn = own.pixmap(size, size).toImage();
    EXPECT_EQ(installed.convertToFormat(QImage::Format_ARGB32), drawn.convertToFormat(QImage::Format_ARGB32)) << size;
  }
  // Every size has the rounded corners of the icon and its body.
  for (int size : kThemeIconSizes) {
    QImage icon(QString::fromStdString(ThemeIcon(kPrefix, size).string()));
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << size;
    EXPECT_EQ(qAlpha(icon.pixel(size / 2, size / 2)), 255) << size;
  }
}

struct TValidatorCase {
  friend void PrintTo(const TValidatorCase& c, std::ostream* os) { *os << c.file; }
  const char* file;
  std::vector<std::string> validator;
};

class Validator : public InstallTree, public ::testing::WithParamInterface<TValidatorCase> {};

// Hints are allowed (the four categories put the player in two menus, as
// wanted); errors and warnings are not.
TEST_P(Validator, AcceptsTheInstalledFile) {
  std::vector<std::string> argv = GetParam().validator;
  argv.push_back((kPrefix / GetParam().file).string());
  TCaptured run = Capture(argv);
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_EQ(run.out.find("error"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("warning"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Files, Validator,
                         ::testing::Values(TValidatorCase{"share/applications/tobri.desktop",
                                                          {"desktop-file-validate"}},
                                           TValidatorCase{"share/metainfo/com.morvane.tobri.metainfo.xml",
                                                          {"appstreamcli", "validate", "--no-net", "--pedantic"}}));

// What the entry and the metainfo name is what was installed.
TEST_F(InstallTree, DesktopEntryAndMetainfoNameTheInstalledFiles) {
  std::string entry = ReadFile(kPrefix / "share/applications/tobri.desktop");
  EXPECT_EQ(EntryValue(entry, "Exec"), "tobri");
  EXPECT_EQ(EntryValue(entry, "Icon"), "tobri");
  EXPECT_EQ(EntryValue(entry, "Categories"), "AudioVideo;Audio;Player;Network;");
  EXPECT_FALSE(EntryValue(entry, "Name").empty());
  EXPECT_FALSE(EntryValue(entry, "Comment").empty());
  EXPECT_FALSE(EntryValue(entry, "Comment[ko]").empty());
  std::string metainfo = ReadFile(kPrefix / "share/metainfo/com.morvane.tobri.metainfo.xml");
  EXPECT_NE(metainfo.find("<id>com.morvane.tobri</id>"), std::string::npos);
  EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">tobri.desktop</launchable>"), std::string::npos);
  EXPECT_NE(metainfo.find("<binary>tobri</binary>"), std::string::npos);
}

// The libraries are found in the installation, wherever it is, and never
// in the build: the only search path is relative to the program.
TEST_F(InstallTree, ProgramsFindTheInstalledLibraries) {
  for (const char* program : {"Tobri", "tobri-register"}) {
    TCaptured dynamic = Capture({"readelf", "--dynamic", (kFolder / program).string()});
    EXPECT_NE(dynamic.out.find("Library runpath: [$ORIGIN/lib]\n"), std::string::npos) << dynamic.out;
    TCaptured ldd = Capture({"ldd", (kFolder / program).string()}, {{"LD_LIBRARY_PATH", ""}});
    ASSERT_EQ(ldd.code, 0) << ldd.out;
    EXPECT_EQ(ldd.out.find("not found"), std::string::npos) << ldd.out;
    EXPECT_NE(ldd.out.find("libPrefex.so => " + kFolder.string() + "/lib/libPrefex.so"), std::string::npos) << ldd.out;
  }
}

// The installed player, started by the command from elsewhere, runs in its
// folder (its skin is found, its log is there), records that folder as the
// first start does, and Launch makes a start-up entry that runs it.
TEST_F(InstallTree, InstalledPlayerRecordsItsFolderAndTheStartUpEntryRunsIt) {
  const std::map<std::string, std::string> noDisplay{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
  fs::remove_all(kFolder / "Log");
  TProgramResult run = RunProgram((kPrefix / "bin/tobri").string(), {}, fs::current_path().string(), noDisplay);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.code, 1) << "the start goes up to the display";
  ASSERT_TRUE(fs::is_directory(kFolder / "Log"));
  std::vector<std::string> lines;
  for (const fs::path& log : fs::directory_iterator(kFolder / "Log")) lines = LogMessages(log);
  EXPECT_EQ(lines, (std::vector<std::string>{"*** Start the TOBRI2 ***", "FAIL to open the display."}));
  std::string recorded;
  ASSERT_EQ(CPrefex().GetInstalledDir(&recorded), 1);
  EXPECT_EQ(recorded, fs::canonical(kFolder).string());

  ASSERT_EQ(RunProgram((kFolder / "Launch").string(), {recorded}, fs::current_path().string()).code, 0);
  fs::path entryFile = fs::path(std::getenv("XDG_CONFIG_DIRS")) / "autostart" / "Tobri Launch.desktop";
  std::string entry = ReadFile(entryFile);
  EXPECT_EQ(EntryValue(entry, "Exec"), "\"" + recorded + "/Tobri\" /a");
  EXPECT_EQ(EntryValue(entry, "Path"), recorded);
  // As the session starts it: in Path, with /a. Scheduled play is off, so
  // the player ends at once and says why.
  fs::remove_all(kFolder / "Log");
  run = RunProgram(recorded + "/Tobri", {"/a"}, EntryValue(entry, "Path"), noDisplay);
  ASSERT_TRUE(run.exited);
  for (const fs::path& log : fs::directory_iterator(kFolder / "Log")) lines = LogMessages(log);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"*** Start the TOBRI2 ***", "Discarded since schedule option is released."}));
  fs::remove(entryFile);
}

// The command runs whatever lib/tobri/Tobri is beside it, from that folder,
// with the arguments untouched; a recording script stands in for the player.
struct TLauncherCase {
  friend void PrintTo(const TLauncherCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  bool throughALink;
  std::vector<std::string> args;
};

class Launcher : public InstallTree, public ::testing::WithParamInterface<TLauncherCase> {};

TEST_P(Launcher, RunsThePlayerInItsFolderWithTheArgumentsAsTheyCame) {
  const TLauncherCase& c = GetParam();
  fs::path prefix = fs::current_path() / ("launcher-" + std::string(c.name));
  fs::remove_all(prefix);
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "lib/tobri");
  fs::copy_file(kPrefix / "bin/tobri", prefix / "bin/tobri");
  fs::path recorder = prefix / "lib/tobri/Tobri";
  std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\0' \"$(pwd -P)\" \"$0\" \"$@\"\n";
  fs::permissions(recorder, fs::perms::owner_all);
  fs::path command = prefix / "bin/tobri";
  if (c.throughALink) {
    command = prefix / "elsewhere/tobri";
    fs::create_directories(command.parent_path());
    fs::create_symlink(prefix / "bin/tobri", command);
  }
  std::vector<std::string> argv{command.string()};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  TCaptured run = Capture(argv);
  ASSERT_EQ(run.code, 0) << run.out;
  std::string expected = fs::canonical(prefix / "lib/tobri").string() + '\0' + recorder.string() + '\0';
  for (const std::string& arg : c.args) expected += arg + '\0';
  EXPECT_EQ(run.out, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Launcher,
                         ::testing::Values(TLauncherCase{"none", false, {}}, TLauncherCase{"scheduled", false, {"/a"}},
                                           TLauncherCase{"through_a_link", true, {"/a"}},
                                           TLauncherCase{"shell_characters",
                                                         false,
                                                         {"two words", "", "$HOME", "*", "`id`", "a\"b'c",
                                                          "line\nbreak", "x;rm -rf y", "%U"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstallTree, LauncherWithoutThePlayerSaysSo) {
  fs::path prefix = fs::current_path() / "launcher-alone";
  fs::remove_all(prefix);
  fs::create_directories(prefix / "bin");
  fs::copy_file(kPrefix / "bin/tobri", prefix / "bin/tobri");
  TCaptured run = Capture({(prefix / "bin/tobri").string()});
  EXPECT_EQ(run.code, 127);
  EXPECT_NE(run.out.find("tobri: cannot enter " + (prefix / "lib/tobri").string()), std::string::npos) << run.out;
}

}  // namespace
}  // namespace tobri::test
