// Runs the built player in prepared installation folders and reads the log
// and the settings it leaves behind.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "displaycheck.h"
#include "files.h"
#include "hostileskins.h"
#include "instancechannel.h"
#include "messagerecorder.h"
#include "messages.h"
#include "prefex.h"
#include "runprogram.h"
#include "tempdir.h"
#include "unixsocket.h"
#include "xserver.h"

namespace fs = std::filesystem;

namespace {

constexpr char kStart[] = "*** Start the TOBRI2 ***";
constexpr char kNoSkin[] = "FAIL to get a appropreate skin name.";
constexpr char kNoSkinInfo[] = "FAIL to get skin info.";
constexpr char kDiscarded[] = "Discarded since schedule option is released.";
constexpr char kAlready[] = "Show the already operating distance.";
// Without a desktop the start ends right after the skin is read: the
// windows that come next are tested elsewhere.
constexpr char kNoDisplay[] = "FAIL to open the display.";

class StartupTest : public ::testing::Test {
 protected:
  CTempDir root_;
  fs::path install_ = root_ / "install";
  fs::path config_ = root_ / "config";
  fs::path runtime_ = root_ / "run";
  fs::path state_ = root_ / "state";
  CScopedEnv configEnv_{"XDG_CONFIG_HOME", config_.string()};
  CScopedEnv runtimeEnv_{"XDG_RUNTIME_DIR", runtime_.string()};

  void SetUp() override {
    fs::create_directories(install_);
    fs::create_directories(runtime_);
  }

  void AddSkin(const std::string& name, bool withInfo = true) {
    fs::create_directories(install_ / "Skins" / name);
    if (withInfo) std::ofstream(install_ / "Skins" / name / "skininfo.ini") << "[MAIN_PLAY]12,34\r\n";
  }

  // Without any display, unless `env` names one (an empty value removes a
  // variable).
  std::map<std::string, std::string> Env(const std::map<std::string, std::string>& env = {}) {
    std::map<std::string, std::string> all{{"XDG_CONFIG_HOME", config_.string()},
                                           {"XDG_RUNTIME_DIR", runtime_.string()},
                                           {"XDG_STATE_HOME", state_.string()},
                                           {"QT_QPA_PLATFORM", ""},
                                           {"DISPLAY", ""},
                                           {"WAYLAND_DISPLAY", ""}};
    for (const auto& [name, value] : env) all[name] = value;
    return all;
  }

  TProgramResult Start(std::vector<std::string> args = {}) {
    return RunProgram(BuiltProgram("Tobri"), args, install_.string(), Env());
  }

  // Ends a player that waits in its log-in dialog, as a session ending does.
  TProgramResult TerminateAtLogIn(pid_t pid) {
    // The update check's two lines come once the log-in dialog runs.
    for (int i = 0; i < 500 && LogLineCount() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    kill(pid, SIGTERM);
    return WaitProgram(pid, std::chrono::seconds(10));
  }

  // The messages of the newest log file in `folder`.
  std::vector<std::string> LogLines(const fs::path& folder) {
    fs::path newest;
    for (const auto& e : fs::directory_iterator(folder))
      if (newest.empty() || e.path().filename() > newest.filename()) newest = e.path();
    return LogMessages(newest);
  }
  std::vector<std::string> LogLines() { return LogLines(install_ / "Log"); }

  size_t LogLineCount() {
    if (!fs::exists(install_ / "Log")) return 0;
    return LogLines().size();
  }

  std::string StoredSkin() {
    CPrefex prefex;
    std::string skin;
    prefex.GetSkin(&skin);
    return skin;
  }
};

using Lines = std::vector<std::string>;

TEST_F(StartupTest, EmptyFolderEndsWithoutASkin) {
  TProgramResult r = Start();
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(LogLines(), (Lines{kStart, kNoSkin}));
}

TEST_F(StartupTest, EmptySkinsFolderEndsWithoutASkin) {
  fs::create_directories(install_ / "Skins");
  std::ofstream(install_ / "Skins" / "README") << "not a skin";
  Start();
  EXPECT_EQ(LogLines(), (Lines{kStart, kNoSkin}));
}

TEST_F(StartupTest, SkinFolderWithoutLayoutFileEnds) {
  AddSkin("Tobri2", false);
  Start();
  EXPECT_EQ(LogLines(), (Lines{kStart, kNoSkinInfo}));
}

TEST_F(StartupTest, OnlyFolderIsTakenAndStored) {
  AddSkin("Ocean");
  Start();
  EXPECT_EQ(LogLines(), (Lines{kStart, kNoDisplay}));
  EXPECT_EQ(StoredSkin(), "Ocean");
}

TEST_F(StartupTest, MissingStoredSkinFallsBackToTobri2WithoutStoring) {
  AddSkin("Ocean", false);
  AddSkin("Tobri2");
  ASSERT_EQ(CPrefex().SetSkin("Deleted"), 1);
  Start();
  EXPECT_EQ(LogLines(), (Lines{kStart, kNoDisplay}));
  EXPECT_EQ(StoredSkin(), "Deleted");
}

TEST_F(StartupTest, StoredSkinIsUsed) {
  AddSkin("Tobri2", false);
  AddSkin("Ocean");
  ASSERT_EQ(CPrefex().SetSkin("Ocean"), 1);
  Start();
  EXPECT_EQ(LogLines(), (Lines{kStart, kNoDisplay}));
}

// A stored skin that cannot be put in force as a whole gives way to Tobri2
// with one line, instead of ending every start; a stored name the player
// cannot keep is passed over with its own line. One that is usable stays.
class StoredHostileSkin : public StartupTest, public ::testing::WithParamInterface<tobri::test::THostileSkin> {};

TEST_P(StoredHostileSkin, GivesWayToTobri2UnlessItIsUsable) {
  const fs::path shipped = fs::path(std::getenv("TOBRI_BIN_DIR")) / "Skins" / "Tobri2";
  fs::create_directories(install_ / "Skins");
  fs::create_directory_symlink(shipped, install_ / "Skins" / "Tobri2");
  std::string folder = GetParam().make(install_ / "Skins", shipped);
  if (CPrefex().SetSkin(folder) != 1) {
    // Too long to be stored: never started with.
    EXPECT_EQ(GetParam().outcome, tobri::test::EOutcome::kLeftOut);
    return;
  }
  Start();
  Lines expected = {kStart, kNoDisplay};
  if (GetParam().outcome == tobri::test::EOutcome::kRefused)
    expected.insert(expected.begin() + 1, "FAIL to apply the skin \"" + folder + "\".");
  if (GetParam().outcome == tobri::test::EOutcome::kLeftOut)
    expected.insert(expected.begin() + 1,
                    "Skin folder \"%B1%E8%C4%A1%BD%BA%C5%B2\" left out: its name cannot be "
                    "shown or stored.");
  EXPECT_EQ(LogLines(), expected);
}

INSTANTIATE_TEST_SUITE_P(Skins, StoredHostileSkin, ::testing::ValuesIn(tobri::test::HostileSkins()),
                         [](const auto& info) { return std::string(info.param.name); });

// A package writes into nobody's store: the first start records its own
// folder for the start-up entry; a folder recorded before is kept.
TEST_F(StartupTest, TheFirstStartRecordsItsFolderUnlessOneIsRecorded) {
  AddSkin("Tobri2");
  std::string recorded;
  ASSERT_EQ(CPrefex().GetInstalledDir(&recorded), 0);
  Start();
  ASSERT_EQ(CPrefex().GetInstalledDir(&recorded), 1);
  EXPECT_EQ(recorded, fs::canonical(install_).string());

  ASSERT_EQ(CPrefex().SetInstalledDir("/opt/tobri"), 1);
  Start();
  ASSERT_EQ(CPrefex().GetInstalledDir(&recorded), 1);
  EXPECT_EQ(recorded, "/opt/tobri");
}

// An installation folder the user may not write into (here a file stands
// where ./Log belongs: not even root can make that folder) sends the log to
// the user's state folder; with that one unusable as well the player starts
// all the same, without a log. Exit code 1 says that it went all the way
// to the display.
TEST_F(StartupTest, ALogThatCannotBeWrittenInTheFolderGoesToTheUsersOwn) {
  AddSkin("Tobri2");
  std::ofstream(install_ / "Log") << "not a folder";
  TProgramResult r = Start();
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(LogLines(state_ / "Tobri" / "Log"), (Lines{kStart, kNoDisplay}));

  fs::remove_all(state_);
  std::ofstream(state_) << "not a folder either";
  r = Start();
  ASSERT_TRUE(r.exited) << "ended by a signal";
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(ReadFile(install_ / "Log"), "not a folder");
}

struct TFirstCase {
  friend void PrintTo(const TFirstCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  const char* stored;
  bool markerRemains;
  const char* skinWithInfo;  // the only skin that can be loaded
};

class FirstMarker : public StartupTest, public ::testing::WithParamInterface<TFirstCase> {};

TEST_P(FirstMarker, FirstStartAfterInstall) {
  const TFirstCase& c = GetParam();
  for (const char* skin : {"Tobri", "Tobri2", "Ocean"}) AddSkin(skin, std::string(skin) == c.skinWithInfo);
  ASSERT_EQ(CPrefex().SetSkin(c.stored), 1);
  std::ofstream(install_ / "First") << "";
  Start();
  EXPECT_EQ(fs::exists(install_ / "First"), c.markerRemains);
  EXPECT_EQ(LogLines(), (Lines{kStart, kNoDisplay}));
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstMarker,
                         ::testing::Values(TFirstCase{"old_default_upper", "TOBRI", false, "Tobri2"},
                                           TFirstCase{"old_default_mixed", "tObRi", false, "Tobri2"},
                                           TFirstCase{"other_skin", "Ocean", false, "Ocean"},
                                           TFirstCase{"fresh_install", "", true, "Tobri2"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TCommandCase {
  friend void PrintTo(const TCommandCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  std::vector<std::string> args;
  int scheduleOption;  // -1: never stored
  bool discarded;
};

class CommandLine : public StartupTest, public ::testing::WithParamInterface<TCommandCase> {};

TEST_P(CommandLine, ScheduledStartNeedsTheScheduleOption) {
  const TCommandCase& c = GetParam();
  AddSkin("Tobri2");
  if (c.scheduleOption >= 0) {
    ASSERT_EQ(CPrefex().SetOptionSchedule(c.scheduleOption), 1);
  }
  Start(c.args);
  Lines expected = c.discarded ? Lines{kStart, kDiscarded} : Lines{kStart, kNoDisplay};
  EXPECT_EQ(LogLines(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine,
                         ::testing::Values(TCommandCase{"a_option_off", {"/a"}, 0, true},
                                           TCommandCase{"a_option_never_set", {"/a"}, -1, true},
                                           TCommandCase{"a_option_on", {"/a"}, 1, false},
                                           TCommandCase{"capital_A_is_ordinary", {"/A"}, 0, false},
                                           TCommandCase{"trailing_blank_is_ordinary", {"/a "}, 0, false},
                                           TCommandCase{"two_words_is_ordinary", {"/a", "x"}, 0, false},
                                           TCommandCase{"no_argument", {}, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, SecondStartWakesTheRunningPlayer) {
  int argc = 1;
  char arg0[] = "startup_test";
  char* argv[] = {arg0, nullptr};
  QCoreApplication app(argc, argv);
  AddSkin("Tobri2");
  CMessageRecorder<> holder;
  CInstanceChannel channel(&holder);
  ASSERT_TRUE(channel.Listen());

  TProgramResult r = Start();
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(LogLines(), (Lines{kStart, kAlready}));

  QElapsedTimer waited;
  waited.start();
  while (holder.messages.empty() && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_EQ(holder.Numbers(), std::vector<int>{UM_SHOW_AGAIN});
}

TEST_F(StartupTest, TerminationEndsTheRunningPlayerWithItsLogLines) {
  AddSkin("Tobri2");
  // No station answers: the log-in dialog waits for the user.
  pid_t pid = StartProgram(BuiltProgram("Tobri"), {}, install_.string(), Env({{"QT_QPA_PLATFORM", "offscreen"}}));
  TProgramResult r = TerminateAtLogIn(pid);
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.code, 0);
  Lines lines = LogLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), kStart);
  EXPECT_EQ(lines.back(), "FAIL to log-in.");
}

TEST_F(StartupTest, LeftoverSocketOfAGonePlayerIsIgnored) {
  AddSkin("Tobri2");
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string path = CInstanceChannel::SocketPath();
  ASSERT_EQ(path, (runtime_ / "tobri-instance").string());
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  close(fd);  // the file stays, nobody listens
  Start();
  EXPECT_EQ(LogLines(), (Lines{kStart, kNoDisplay}));
}

// A start that cannot have the channel runs on without it, with one line
// in its log; a listener that is not this user's is never told anything.
TEST_F(StartupTest, WithoutAnInstanceSocketThePlayerRunsOn) {
  AddSkin("Tobri2");
  // Too long a path for a socket address.
  fs::path deep = runtime_ / std::string(120, 'r');
  fs::create_directories(deep);
  fs::path theirs = root_ / "theirs";
  fs::create_directories(theirs);
  int listener = CUnixSocket::Listen(theirs / "tobri-instance");
  ASSERT_GE(listener, 0);
  ASSERT_EQ(chown((theirs / "tobri-instance").c_str(), 65534, 65534), 0);
  for (const fs::path& runtime : {deep, theirs}) {
    TProgramResult r =
        RunProgram(BuiltProgram("Tobri"), {}, install_.string(), Env({{"XDG_RUNTIME_DIR", runtime.string()}}));
    ASSERT_TRUE(r.exited) << runtime;
    EXPECT_EQ(LogLines(), (Lines{kStart, "FAIL to open the instance socket. (The result is ignored.)", kNoDisplay}))
        << runtime;
    for (const fs::path& log : fs::directory_iterator(install_ / "Log")) fs::remove(log);
  }
  pollfd pending{listener, POLLIN, 0};
  EXPECT_EQ(poll(&pending, 1, 0), 0) << "the other user's listener was connected to";
  close(listener);
}

void SendRaw(const std::string& bytes) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", CInstanceChannel::SocketPath().c_str());
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

TEST_F(StartupTest, GarbageOnTheSocketIsIgnored) {
  int argc = 1;
  char arg0[] = "startup_test";
  char* argv[] = {arg0, nullptr};
  QCoreApplication app(argc, argv);
  CMessageRecorder<> holder;
  CInstanceChannel channel(&holder);
  ASSERT_TRUE(channel.Listen());
  EXPECT_TRUE(CInstanceChannel::NotifyRunning(UM_APPLY_SKIN));
  SendRaw(std::string("\xff\xfe\0garbage\n", 11));
  SendRaw(std::string(5000, 'x'));
  SendRaw("1035");  // no line end: not a message
  ASSERT_TRUE(CInstanceChannel::NotifyRunning(UM_SHOW_AGAIN));
  QElapsedTimer waited;
  waited.start();
  while (holder.messages.empty() && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
  EXPECT_EQ(holder.Numbers(), std::vector<int>{UM_SHOW_AGAIN});
}

// The display is tried before the toolkit starts.

// A display number no X server of this machine serves.
std::string UnservedDisplay() {
  int n = 87;
  while (DisplayInUse(n)) ++n;
  return ":" + std::to_string(n);
}

struct TNoDisplayCase {
  friend void PrintTo(const TNoDisplayCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  // NAME=value words for env(1), which can also set a variable to empty;
  // "<unserved>" stands for a display nobody serves.
  std::vector<std::string> env;
};

class NoDisplay : public StartupTest, public ::testing::WithParamInterface<TNoDisplayCase> {};

TEST_P(NoDisplay, EndsWithALogLineAndAnErrorCode) {
  AddSkin("Tobri2");
  std::vector<std::string> args;
  for (std::string word : GetParam().env) {
    size_t at = word.find("<unserved>");
    if (at != std::string::npos) word.replace(at, 10, UnservedDisplay());
    args.push_back(word);
  }
  args.push_back(BuiltProgram("Tobri"));
  TProgramResult r = RunProgram("/usr/bin/env", args, install_.string(), Env());
  ASSERT_TRUE(r.exited) << "ended by a signal";
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(LogLines(), (Lines{kStart, kNoDisplay}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoDisplay,
    ::testing::Values(TNoDisplayCase{"display_unset", {}}, TNoDisplayCase{"display_empty", {"DISPLAY="}},
                      TNoDisplayCase{"nobody_serves_the_display", {"DISPLAY=<unserved>"}},
                      TNoDisplayCase{"no_wayland_socket", {"WAYLAND_DISPLAY=wayland-none"}},
                      TNoDisplayCase{"xcb_named_nobody_serves", {"QT_QPA_PLATFORM=xcb", "DISPLAY=<unserved>"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A code page the system cannot convert would blank every service text: the
// start says so once and goes on with the broadcaster's own.
TEST_F(StartupTest, UnknownCodePageIsNamedInTheLogAndReplaced) {
  AddSkin("Tobri2");
  std::ofstream(install_ / "service.ini") << "code_page=NO-SUCH-PAGE\n";
  TProgramResult r = Start();
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(LogLines(), (Lines{kStart, "FAIL to use the code page NO-SUCH-PAGE. (CP949 is used.)", kNoDisplay}));
}

TEST_F(StartupTest, RealDisplayLetsTheStartThroughToTheLogIn) {
  CXServer x;
  ASSERT_TRUE(x.Running());
  AddSkin("Tobri2");
  pid_t pid = StartProgram(BuiltProgram("Tobri"), {}, install_.string(), Env({{"DISPLAY", x.Display()}}));
  TProgramResult r = TerminateAtLogIn(pid);
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.code, 0);
  Lines lines = LogLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kNoDisplay), 0);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.back(), "FAIL to log-in.");
}

// Which platform the check lets Qt use, in this process.
class DisplayChoice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { x_ = new CXServer; }
  static void TearDownTestSuite() {
    delete x_;
    x_ = nullptr;
  }
  static CXServer* x_;

  CTempDir runtime_;
  CScopedEnv runtimeEnv_{"XDG_RUNTIME_DIR", runtime_.str()};
};
CXServer* DisplayChoice::x_ = nullptr;

TEST_F(DisplayChoice, TriesTheDisplaysAndNamesTheOneThatWorks) {
  ASSERT_TRUE(x_->Running());
  // A compositor of our own: it only has to take the connection.
  const std::string wayland = (runtime_ / "wayland-live").string();
  int compositor = CUnixSocket::Listen(wayland);
  ASSERT_GE(compositor, 0);
  const std::string stale = (runtime_ / "wayland-stale").string();
  int gone = CUnixSocket::Listen(stale);
  ASSERT_GE(gone, 0);
  close(gone);  // the file stays, nobody listens
  const std::string live = x_->Display(), dead = UnservedDisplay();
  // A client that stays, as a desktop's window manager does: an X server
  // whose last client leaves starts over and refuses connections meanwhile.
  CDisplayCheck stays;
  {
    CScopedEnv display("DISPLAY", live);
    ASSERT_TRUE(stays.X11Opens());
  }

  struct {
    const char* name;
    std::string display, waylandDisplay, platform;
    bool usable;
    const char* platformAfter;
  } cases[] = {
      {"x11_only", live, "", "", true, "xcb"},
      {"wayland_only", "", "wayland-live", "", true, "wayland"},
      {"wayland_by_full_path", dead, wayland, "", true, "wayland"},
      {"both_left_to_qt", live, "wayland-live", "", true, ""},
      {"neither", dead, "wayland-stale", "", false, ""},
      {"named_offscreen_needs_nothing", "", "", "offscreen", true, "offscreen"},
      {"named_xcb_without_server", dead, "wayland-live", "xcb", false, "xcb"},
      {"named_list_falls_back", live, "wayland-stale", "wayland;xcb", true, "wayland;xcb"},
      {"named_wayland_without_compositor", live, "wayland-stale", "wayland", false, "wayland"},
  };
  for (const auto& c : cases) {
    CScopedEnv display("DISPLAY", c.display);
    CScopedEnv platform("QT_QPA_PLATFORM", c.platform);
    // An empty WAYLAND_DISPLAY means the default name, "wayland-0": none here.
    CScopedEnv waylandDisplay("WAYLAND_DISPLAY", c.waylandDisplay);
    EXPECT_EQ(CDisplayCheck().Choose(), c.usable) << c.name;
    EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), c.platformAfter) << c.name;
  }
  close(compositor);
}

}  // namespace
