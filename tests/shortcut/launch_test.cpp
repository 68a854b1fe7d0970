// Runs the built Launch tool against start-up folders of the test's own.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "autostartentry.h"
#include "files.h"
#include "runprogram.h"
#include "tempdir.h"

namespace fs = std::filesystem;

namespace {

// XDG_CONFIG_DIRS lists the test's folder first, so SystemFolder() resolves to it, as
// FoldersFollowTheEnvironment shows. The same values go to both this process, for CAutostartEntry
// calls, and to the child run by Launch.
class LaunchTest : public ::testing::Test {
 protected:
  CTempDir root_;
  fs::path system_ = root_ / "etc-xdg";
  fs::path user_ = root_ / "home-config";
  CScopedEnv dirs_{"XDG_CONFIG_DIRS", system_.string() + ":/etc/xdg"};
  CScopedEnv home_{"XDG_CONFIG_HOME", user_.string()};

  fs::path SystemEntry() const { return system_ / "autostart" / "Tobri Launch.desktop"; }
  fs::path UserEntry() const { return user_ / "autostart" / "Tobri Launch.desktop"; }

  TProgramResult Launch(std::vector<std::string> args) {
    // Runs the built tool in the temporary root with a 10 s limit.
    return RunProgram(BuiltProgram("Launch"), args, root_.str(),
                      {{"XDG_CONFIG_DIRS", system_.string() + ":/etc/xdg"}, {"XDG_CONFIG_HOME", user_.string()}},
                      std::chrono::seconds(10));
  }
};

TEST_F(LaunchTest, CreatesTheAllUsersEntryForTheFolder) {
  TProgramResult r = Launch({"/opt/tobri"});
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(ReadFile(SystemEntry()), CAutostartEntry::Content("/opt/tobri"));
  // A plain folder gives a quoted program path followed by "/a", and Path names the folder.
  EXPECT_NE(ReadFile(SystemEntry()).find("Exec=\"/opt/tobri/Tobri\" /a\n"), std::string::npos);
  EXPECT_NE(ReadFile(SystemEntry()).find("Path=/opt/tobri\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(UserEntry()));
}

TEST_F(LaunchTest, TheWholeArgumentTextIsTheFolder) {
  // The three arguments are joined with single spaces into one folder, so a path containing spaces
  // need not be quoted.
  Launch({"/home/kim/My", "Radio", "Player"});
  EXPECT_NE(ReadFile(SystemEntry()).find("Exec=\"/home/kim/My Radio Player/Tobri\" /a\n"), std::string::npos);
  EXPECT_NE(ReadFile(SystemEntry()).find("Path=/home/kim/My Radio Player\n"), std::string::npos);
}

TEST_F(LaunchTest, AnExistingEntryIsLeftAlone) {
  Launch({"/first"});
  std::string first = ReadFile(SystemEntry());
  // The second run sees the entry and does not overwrite it with /second.
  Launch({"/second"});
  EXPECT_EQ(ReadFile(SystemEntry()), first);
  EXPECT_FALSE(fs::exists(UserEntry()));
}

TEST_F(LaunchTest, FallsBackToTheUserFolderWhenAllUsersIsNotWritable) {
  // A plain file where the all-users folder would be: nothing can go there.
  std::ofstream(system_) << "not a folder";
  Launch({"/opt/tobri"});
  EXPECT_EQ(ReadFile(UserEntry()), CAutostartEntry::Content("/opt/tobri"));
  Launch({"/elsewhere"});
  EXPECT_EQ(ReadFile(UserEntry()), CAutostartEntry::Content("/opt/tobri"));
}

class LaunchRemove : public LaunchTest, public ::testing::WithParamInterface<const char*> {};

// Both spellings of the remove switch delete both entries. Removing again must still exit
// normally.
TEST_P(LaunchRemove, RemovesFromBothFolders) {
  fs::create_directories(SystemEntry().parent_path());
  fs::create_directories(UserEntry().parent_path());
  std::ofstream(SystemEntry()) << "x";
  std::ofstream(UserEntry()) << "x";
  Launch({GetParam()});
  EXPECT_FALSE(fs::exists(SystemEntry()));
  EXPECT_FALSE(fs::exists(UserEntry()));
  TProgramResult again = Launch({GetParam()});
  EXPECT_TRUE(again.exited) << "removing a missing entry is no error";
}

INSTANTIATE_TEST_SUITE_P(Spellings, LaunchRemove, ::testing::Values("/d", "/D"));

// With no folder given, Launch creates neither configuration folder.
TEST_F(LaunchTest, NoArgumentTouchesNothing) {
  TProgramResult r = Launch({});
  ASSERT_TRUE(r.exited);
  EXPECT_FALSE(fs::exists(system_));
  EXPECT_FALSE(fs::exists(user_));
}

// The program `gio launch` runs, from GLib's own package (libglib2.0-bin).
constexpr char kGio[] = "/usr/bin/gio";

struct TFolderName {
  friend void PrintTo(const TFolderName& c, std::ostream* os) { *os << c.name; }
  const char* name;
  const char* folder;
};

class LaunchedByGio : public LaunchTest, public ::testing::WithParamInterface<TFolderName> {
 protected:
  fs::path record_ = root_ / "record";

  // A stand-in for the player in `folder` that writes its arguments and
  // its working folder, each ended by a NUL, into record_.
  void PlaceRecorder(const fs::path& folder) {
    fs::create_directories(folder);
    // Writes to a .tmp file first and then renames it. Recorded() waits only for the file to
    // exist, so it never reads half a record.
    std::ofstream(folder / "Tobri") << "#!/bin/sh\n"
                                    << "{ printf '%s\\0' \"$@\"; printf '%s\\0' \"$(pwd -P)\"; } > '"
                                    << record_.string() << ".tmp' && mv '" << record_.string() << ".tmp' '"
                                    << record_.string() << "'\n";
    fs::permissions(folder / "Tobri", fs::perms::owner_all);
  }

  // What the stand-in recorded, split at its NULs; empty when it did not
  // run within `limit` (gio returns once it has started it).
  std::vector<std::string> Recorded(std::chrono::seconds limit = std::chrono::seconds(10)) {
    // Polls every 50 ms until the record appears or the limit passes.
    for (auto deadline = std::chrono::steady_clock::now() + limit;
         !fs::exists(record_) && std::chrono::steady_clock::now() < deadline;)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<std::string> parts;
    std::istringstream in(ReadFile(record_));
    // The trailing NUL ends the last part, so "/a\0/dir\0" gives two parts, with no empty third
    // one.
    for (std::string part; std::getline(in, part, '\0');) parts.push_back(part);
    return parts;
  }
};

// The entry Launch writes for a folder of any name is one GLib's launcher
// takes, and it starts the player there with "/a" alone.
TEST_P(LaunchedByGio, StartsThePlayerInItsFolderWithSlashA) {
  const fs::path folder = root_ / GetParam().folder;
  PlaceRecorder(folder);
  ASSERT_TRUE(Launch({folder.string()}).exited);
  ASSERT_TRUE(fs::exists(SystemEntry())) << "no entry written";

  // gio parses the entry as any desktop launcher would, so quoting and % handling are tested as
  // read, not as written.
  TProgramResult gio = RunProgram(kGio, {"launch", SystemEntry().string()}, root_.str(), {}, std::chrono::seconds(10));
  ASSERT_TRUE(gio.exited);
  EXPECT_EQ(gio.code, 0) << ReadFile(SystemEntry());
  // canonical() matches the recorder's `pwd -P`, which resolves symbolic links.
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"/a", fs::canonical(folder).string()})) << ReadFile(SystemEntry());
}

INSTANTIATE_TEST_SUITE_P(
    Folders, LaunchedByGio,
    ::testing::Values(TFolderName{"percent", "50% off"}, TFolderName{"two_percents", "100%%"},
                      TFolderName{"field_codes", "%u %F %k"}, TFolderName{"spaces", "My Radio Player"},
                      TFolderName{"double_quotes", "say \"hi\""}, TFolderName{"single_quote", "it's"},
                      TFolderName{"dollar_and_backquotes", "cost $HOME `id`"},
                      TFolderName{"backslashes", "back\\slash\\"}, TFolderName{"korean", "김토브리 라디오"},
                      TFolderName{"percent_and_equals", "-5% a=b"},
                      TFolderName{"all_at_once", "all: 5% \"q\" $v \\b `c` 김"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AutostartEntry, ExecAndPathAreEscaped) {
  struct {
    const char* dir;
    const char* exec;
    const char* path;
  } cases[] = {
      {"/plain", "Exec=\"/plain/Tobri\" /a", "Path=/plain"},
      {"/with \"quote\"", "Exec=\"/with \\\\\"quote\\\\\"/Tobri\" /a", "Path=/with \"quote\""},
      {"/cost$100`x`", "Exec=\"/cost\\\\$100\\\\`x\\\\`/Tobri\" /a", "Path=/cost$100`x`"},
      {"/back\\slash", "Exec=\"/back\\\\\\\\slash/Tobri\" /a", "Path=/back\\\\slash"},
      {"/50%", "Exec=/usr/bin/env \"--chdir=/50%%\" ./Tobri /a", "Path=/50%"},
      {"/new\nline", "Exec=\"/new\\nline/Tobri\" /a", "Path=/new\\nline"},
  };
  for (auto c : cases) {
    std::string text = CAutostartEntry::Content(c.dir);
    EXPECT_NE(text.find(std::string(c.exec) + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string(c.path) + "\n"), std::string::npos) << text;
    // Eight line breaks show that no folder added a line of its own.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8) << "one value per line";
  }
}

TEST(AutostartEntry, FoldersFollowTheEnvironment) {
  CScopedEnv dirs("XDG_CONFIG_DIRS", "/a/b:/c");
  CScopedEnv home("XDG_CONFIG_HOME", "/h/cfg");
  EXPECT_EQ(CAutostartEntry::SystemFolder(), "/a/b/autostart");
  EXPECT_EQ(CAutostartEntry::UserFolder(), "/h/cfg/autostart");
  // An empty XDG_CONFIG_DIRS falls back to /etc/xdg. An empty XDG_CONFIG_HOME falls back to
  // $HOME/.config.
  CScopedEnv empty("XDG_CONFIG_DIRS", "");
  EXPECT_EQ(CAutostartEntry::SystemFolder(), "/etc/xdg/autostart");
  CScopedEnv noConfig("XDG_CONFIG_HOME", "");
  CScopedEnv homeDir("HOME", "/u");
  EXPECT_EQ(CAutostartEntry::UserFolder(), "/u/.config/autostart");
}

}  // namespace
