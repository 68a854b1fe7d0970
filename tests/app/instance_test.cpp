// Only one player runs per user: the claim of the instance socket, in this
// process and between real players started on a private X server.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "desktop.h"
#include "files.h"
#include "instancechannel.h"
#include "messagerecorder.h"
#include "messages.h"
#include "playerinstall.h"
#include "qtwait.h"
#include "tempdir.h"
#include "unixsocket.h"
#include "xserver.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Lines = std::vector<std::string>;

namespace {

constexpr char kStart[] = "*** Start the TOBRI2 ***";
constexpr char kAlready[] = "Show the already operating distance.";

// What one connection to `listener` (non-blocking) brings, up to its first
// line end; empty when nobody connects.
std::string ReadOneConnection(int listener) {
  pollfd wait{listener, POLLIN, 0};
  if (poll(&wait, 1, 5000) != 1) return {};
  int fd = accept(listener, nullptr, nullptr);
  if (fd < 0) return {};
  std::string text;
  char c;
  pollfd in{fd, POLLIN, 0};
  while (text.find('\n') == std::string::npos && poll(&in, 1, 5000) == 1 && read(fd, &c, 1) == 1) text += c;
  close(fd);
  return text;
}

class InstanceClaim : public ::testing::Test {
 protected:
  CTempDir runtime_;
  CScopedEnv runtimeEnv_{"XDG_RUNTIME_DIR", runtime_.str()};
  std::string path_ = CInstanceChannel::SocketPath();
  int argc_ = 1;
  char arg0_[16] = "instance_test";
  char* argv_[2] = {arg0_, nullptr};
  QCoreApplication app_{argc_, argv_};

  void SetUp() override { ASSERT_EQ(path_, (runtime_ / "tobri-instance").string()); }
};

TEST_F(InstanceClaim, LeftoverSocketIsReplacedAndStartsWaitForTheWindow) {
  int gone = CUnixSocket::Listen(path_);
  ASSERT_GE(gone, 0);
  close(gone);  // the file stays, nobody listens
  ASSERT_FALSE(CInstanceChannel::NotifyRunning(UM_SHOW_AGAIN));

  ASSERT_EQ(CInstanceChannel::Claim(UM_SHOW_AGAIN), CInstanceChannel::kClaimed);
  const auto privateFile = fs::perms::owner_read | fs::perms::owner_write;
  EXPECT_EQ(fs::status(path_).permissions(), privateFile);
  EXPECT_EQ(fs::status(runtime_ / "tobri-instance.lock").permissions(), privateFile);
  // No window answers yet: a second start is queued, not refused.
  ASSERT_TRUE(CInstanceChannel::NotifyRunning(UM_SHOW_AGAIN));
  {
    CMessageRecorder<> window;
    CInstanceChannel channel(&window);
    ASSERT_TRUE(channel.Listen());
    EXPECT_TRUE(ProcessEventsUntil([&] { return !window.messages.empty(); }, 5000));
    ASSERT_TRUE(CInstanceChannel::NotifyRunning(UM_SHOW_AGAIN));
    EXPECT_TRUE(ProcessEventsUntil([&] { return window.messages.size() == 2; }, 5000));
    EXPECT_EQ(window.Numbers(), (std::vector<int>{UM_SHOW_AGAIN, UM_SHOW_AGAIN}));
  }
  // The channel gave the socket up, and its file with it.
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_FALSE(CInstanceChannel::NotifyRunning(UM_SHOW_AGAIN));
}

TEST_F(InstanceClaim, LiveListenerIsNeverTakenOver) {
  int live = CUnixSocket::Listen(path_);
  ASSERT_GE(live, 0);

  EXPECT_EQ(CInstanceChannel::Claim(UM_SHOW_AGAIN), CInstanceChannel::kRunningElsewhere);
  EXPECT_EQ(ReadOneConnection(live), "1035 0 0\n");
  CMessageRecorder<> window;
  CInstanceChannel channel(&window);
  EXPECT_FALSE(channel.Listen());
  // It only looked: a connection without a line.
  EXPECT_EQ(ReadOneConnection(live), "");
  // Had the file been replaced, this would reach the replacement.
  ASSERT_TRUE(CInstanceChannel::NotifyRunning(UM_SHOW_AGAIN));
  EXPECT_EQ(ReadOneConnection(live), "1035 0 0\n");
  close(live);
}

TEST_F(InstanceClaim, FileThatBecameAnothersStaysWhenTheChannelEnds) {
  int other = -1;
  {
    CMessageRecorder<> window;
    CInstanceChannel channel(&window);
    ASSERT_TRUE(channel.Listen());
    // Someone removed our file and another player listens there now.
    ASSERT_EQ(unlink(path_.c_str()), 0);
    other = CUnixSocket::Listen(path_);
    ASSERT_GE(other, 0);
  }
  EXPECT_TRUE(fs::exists(path_));
  ASSERT_TRUE(CInstanceChannel::NotifyRunning(UM_SHOW_AGAIN));
  EXPECT_EQ(ReadOneConnection(other), "1035 0 0\n");
  close(other);
}

// Another local user, for files that are not ours.
constexpr uid_t kNobody = 65534;

// Each entry of `folder` by name with its inode and owner: what a claim
// that keeps its hands off leaves exactly as it was.
std::map<std::string, std::pair<ino_t, uid_t>> Entries(const fs::path& folder) {
  std::map<std::string, std::pair<ino_t, uid_t>> entries;
  for (const auto& entry : fs::directory_iterator(folder)) {
    struct stat st {};
    if (lstat(entry.path().c_str(), &st) == 0) entries[entry.path().filename()] = {st.st_ino, st.st_uid};
  }
  return entries;
}

// Takes the claimed socket over into a channel, shows that a second start
// reaches it, and gives it up again.
void AnswerOnce() {
  CMessageRecorder<> window;
  CInstanceChannel channel(&window);
  ASSERT_TRUE(channel.Listen());
  ASSERT_TRUE(CInstanceChannel::NotifyRunning(UM_SHOW_AGAIN));
  EXPECT_TRUE(ProcessEventsUntil([&] { return window.messages.size() == 1; }, 5000));
}

struct TFolderCase {
  friend void PrintTo(const TFolderCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  // Makes what $XDG_RUNTIME_DIR names under `scratch`; returns its value.
  std::function<std::string(const fs::path& scratch)> make;
};

class InstanceFolder : public InstanceClaim, public ::testing::WithParamInterface<TFolderCase> {
 protected:
  CTempDir scratch_, cache_;
  CScopedEnv cacheEnv_{"XDG_CACHE_HOME", cache_.str()};
  void SetUp() override {}
};

// Without a runtime folder of the user's own the socket goes into a 0700
// folder in the user's cache, never into one someone else owns or can
// write into, and never into the shared /tmp.
TEST_P(InstanceFolder, SocketGoesToAPrivateFolderOfTheUsersOwn) {
  std::string runtime = GetParam().make(scratch_.path());
  CScopedEnv env("XDG_RUNTIME_DIR", runtime);
  const fs::path own = cache_ / "Tobri" / "run";
  ASSERT_EQ(CInstanceChannel::SocketPath(), (own / "tobri-instance").string());

  ASSERT_EQ(CInstanceChannel::Claim(UM_SHOW_AGAIN), CInstanceChannel::kClaimed);
  struct stat folder {
  }, socket{};
  ASSERT_EQ(lstat(own.c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 07777, 0700u);
  EXPECT_EQ(folder.st_uid, getuid());
  ASSERT_EQ(lstat((own / "tobri-instance").c_str(), &socket), 0);
  EXPECT_TRUE(S_ISSOCK(socket.st_mode));
  EXPECT_EQ(socket.st_uid, getuid());
  for (const auto& entry : fs::recursive_directory_iterator(scratch_.path()))
    EXPECT_TRUE(entry.is_directory() || entry.is_symlink()) << "left in the refused folder: " << entry.path();
  AnswerOnce();
}

INSTANTIATE_TEST_SUITE_P(Runtime, InstanceFolder,
                         ::testing::Values(TFolderCase{"unset", [](const fs::path&) { return std::string(); }},
                                           TFolderCase{"missing",
                                                       [](const fs::path& s) { return (s / "gone").string(); }},
                                           TFolderCase{"owned_by_another_user",
                                                       [](const fs::path& s) {
  fs::create_directory(s / "run");
  fs::permissions(s / "run", fs::perms::owner_all, fs::perm_options::replace);
  EXPECT_EQ(chown((s / "run").c_str(), kNobody, kNobody), 0);
  return (s / "run").string();
                                                       }},
                                           TFolderCase{"writable_by_all",
                                                       [](const fs::path& s) {
  fs::create_directory(s / "run");
  fs::permissions(s / "run", fs::perms::all, fs::perm_options::replace);
  return (s / "run").string();
                                                       }},
                         TFolderCase{"a_link_to_a_folder_of_ours",
                                     [](const fs::path& s) {
  fs::create_directory(s / "real");
  fs::permissions(s / "real", fs::perms::owner_all, fs::perm_options::replace);
  fs::create_directory_symlink(s / "real", s / "run");
  return (s / "run").string();
                                     }}),
    [](const auto& info) { return std::string(info.param.name); });

struct TPlantCase {
  friend void PrintTo(const TPlantCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  // Puts something at the socket's or the lock's place in `folder`;
  // returns a listener it made, or -1.
  std::function<int(const fs::path& folder)> plant;
  CInstanceChannel::EClaim claim;
};

class InstancePlanted : public InstanceClaim, public ::testing::WithParamInterface<TPlantCase> {};

// A socket file, lock file or link that is not this user's is neither
// connected to, told anything, removed nor replaced; the player goes on
// without the channel. A leftover socket of the user's own is replaced.
TEST_P(InstancePlanted, OnlyTheUsersOwnSocketIsUsed) {
  const TPlantCase& c = GetParam();
  int listener = c.plant(runtime_.path());
  auto before = Entries(runtime_.path());

  EXPECT_EQ(CInstanceChannel::Claim(UM_SHOW_AGAIN), c.claim);
  if (listener >= 0) {
    pollfd pending{listener, POLLIN, 0};
    EXPECT_EQ(poll(&pending, 1, 0), 0) << "the listener was connected to";
  }
  if (c.claim == CInstanceChannel::kNoChannel) {
    auto after = Entries(runtime_.path());
    // The one thing a claim may add: its own lock file.
    if (!before.count("tobri-instance.lock") && after.count("tobri-instance.lock")) {
      EXPECT_EQ(after["tobri-instance.lock"].second, getuid());
      after.erase("tobri-instance.lock");
    }
    EXPECT_EQ(after, before);
    EXPECT_FALSE(CInstanceChannel::NotifyRunning(UM_SHOW_AGAIN));
    if (listener >= 0) {
      pollfd pending{listener, POLLIN, 0};
      EXPECT_EQ(poll(&pending, 1, 0), 0) << "a second start told the listener";
    }
  } else {
    AnswerOnce();
  }
  if (listener >= 0) close(listener);
}

int OthersSocket(const fs::path& path, bool live) {
  int fd = CUnixSocket::Listen(path);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
  if (live) return fd;
  close(fd);
  return -1;
}

INSTANTIATE_TEST_SUITE_P(
    Runtime, InstancePlanted,
    ::testing::Values(TPlantCase{"another_users_live_socket",
                                 [](const fs::path& f) { return OthersSocket(f / "tobri-instance", true); },
                                 CInstanceChannel::kNoChannel},
                      TPlantCase{"another_users_stale_socket",
                                 [](const fs::path& f) { return OthersSocket(f / "tobri-instance", false); },
                                 CInstanceChannel::kNoChannel},
                      TPlantCase{"a_link_to_a_live_socket",
                                 [](const fs::path& f) {
  int fd = CUnixSocket::Listen(f / "elsewhere");
  fs::create_symlink(f / "elsewhere", f / "tobri-instance");
  return fd;
                                 },
                                 CInstanceChannel::kNoChannel},
                      TPlantCase{"a_plain_file",
                                 [](const fs::path& f) {
  std::ofstream(f / "tobri-instance") << "not a socket";
  return -1;
                                 },
                                 CInstanceChannel::kNoChannel},
    TPlantCase{"another_users_lock_file",
               [](const fs::path& f) {
  std::ofstream(f / "tobri-instance.lock") << "";
  EXPECT_EQ(chown((f / "tobri-instance.lock").c_str(), kNobody, kNobody), 0);
  return -1;
               },
               CInstanceChannel::kNoChannel},
    TPlantCase{"a_link_as_lock_file",
               [](const fs::path& f) {
  fs::create_symlink(f / "made-through-the-link", f / "tobri-instance.lock");
  return -1;
               },
               CInstanceChannel::kNoChannel},
    TPlantCase{"our_own_stale_socket",
               [](const fs::path& f) {
  close(CUnixSocket::Listen(f / "tobri-instance"));
  return -1;
               },
               CInstanceChannel::kClaimed}),
    [](const auto& info) { return std::string(info.param.name); });

// Whether the far end closed the connection `fd`: it reads as ended.
bool ClosedByPlayer(int fd) {
  pollfd in{fd, POLLIN, 0};
  char c;
  return poll(&in, 1, 0) == 1 && recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

// A running player's channel and the connections a test makes to it.
class InstanceConnections : public InstanceClaim {
 protected:
  CMessageRecorder<> window_;
  CInstanceChannel channel_{&window_};
  std::vector<int> clients_;

  void SetUp() override {
    InstanceClaim::SetUp();
    ASSERT_TRUE(channel_.Listen());
  }
  void TearDown() override {
    for (int fd : clients_) close(fd);
  }

  // A connection that sends `sends` and stays open.
  void Connect(const std::string& sends = {}) {
    int fd = CUnixSocket::Connect(path_, 2);
    ASSERT_GE(fd, 0);
    clients_.push_back(fd);
    EXPECT_EQ(send(fd, sends.data(), sends.size(), MSG_NOSIGNAL), ssize_t(sends.size()));
  }
  size_t CountClosed() const {
    return static_cast<size_t>(std::count_if(clients_.begin(), clients_.end(), ClosedByPlayer));
  }
};

class InstanceFlood : public InstanceConnections, public ::testing::WithParamInterface<int> {};

// However many connections sit idle, the player holds the newest
// kMaxHeld of them and closes the rest, and a second start still reaches
// it: the oldest connection makes room for it.
TEST_P(InstanceFlood, HoldsTheNewestFewAndASecondStartStillGetsThrough) {
  const size_t count = static_cast<size_t>(GetParam());
  const size_t held = std::min(count, static_cast<size_t>(CInstanceChannel::kMaxHeld));
  for (size_t i = 0; i < count; ++i) Connect();
  EXPECT_TRUE(ProcessEventsUntil([&] { return CountClosed() == count - held; }, 3000))
      << CountClosed() << " of " << count << " closed";
  QCoreApplication::processEvents();
  for (size_t i = 0; i < count; ++i)
    EXPECT_EQ(ClosedByPlayer(clients_[i]), i < count - held) << "connection " << i << " of " << count;

  ASSERT_TRUE(CInstanceChannel::NotifyRunning(UM_SHOW_AGAIN));
  EXPECT_TRUE(ProcessEventsUntil([&] { return window_.messages.size() == 1; }, 5000));
  EXPECT_EQ(window_.Numbers(), std::vector<int>{UM_SHOW_AGAIN});
}

INSTANTIATE_TEST_SUITE_P(Connections, InstanceFlood,
                         ::testing::Values(1, CInstanceChannel::kMaxHeld, CInstanceChannel::kMaxHeld + 1, 500));

// A second start that sent its line just before a burst of connections
// pushed it out is still heard.
TEST_F(InstanceConnections, ALineSentBeforeABurstStillCounts) {
  Connect("1035 0 0\n");
  for (int i = 0; i < CInstanceChannel::kMaxHeld; ++i) Connect();
  EXPECT_TRUE(ProcessEventsUntil([&] { return CountClosed() == 1; }, 3000));
  EXPECT_TRUE(ClosedByPlayer(clients_.front()));
  EXPECT_TRUE(ProcessEventsUntil([&] { return !window_.messages.empty(); }, 3000));
  EXPECT_EQ(window_.Numbers(), std::vector<int>{UM_SHOW_AGAIN});
}

// A connection that says nothing more, whether nothing at all or half a
// line, is closed once it has been quiet for kIdleSeconds.
TEST_F(InstanceConnections, QuietConnectionsAreClosedAfterTheIdleTime) {
  for (const char* sends : {"", "1035 0"}) Connect(sends);
  const int idleMs = CInstanceChannel::kIdleSeconds * 1000;
  ProcessEventsUntil([] { return false; }, idleMs - 1000);
  EXPECT_EQ(CountClosed(), 0u) << "closed before it was idle for the whole time";
  EXPECT_TRUE(ProcessEventsUntil([&] { return CountClosed() == clients_.size(); }, 3000));
  EXPECT_TRUE(window_.messages.empty());
}

// Real players in one installation folder on a private X server; no
// station answers, so a player that runs waits in its log-in dialog.
class InstanceOnADesktop : public ::testing::Test {
 protected:
  static constexpr char kNobody[] = "127.0.0.1:1";

  CTempDir root_;
  fs::path runtime_ = root_ / "run";
  CXServer x_;
  std::unique_ptr<tobri::test::CPlayerInstall> install_;

  void SetUp() override {
    ASSERT_TRUE(x_.Running());
    fs::create_directories(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all);
    install_ = std::make_unique<tobri::test::CPlayerInstall>(root_ / "install", kNobody, kNobody);
  }
  void TearDown() override { install_.reset(); }

  std::map<std::string, std::string> Env() const {
    return {{"DISPLAY", x_.Display()},
            {"XDG_RUNTIME_DIR", runtime_.string()},
            {"XDG_CONFIG_HOME", (root_ / "config").string()},
            {"QT_QPA_PLATFORM", ""},
            {"WAYLAND_DISPLAY", ""}};
  }

  bool ShowsAWindow(pid_t pid, std::chrono::milliseconds limit) const {
    for (auto deadline = Clock::now() + limit; Clock::now() < deadline; std::this_thread::sleep_for(100ms)) {
      tobri::test::TCaptured found = tobri::test::Capture(
          {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}, {{"DISPLAY", x_.Display()}});
      if (found.code == 0 && !found.out.empty()) return true;
    }
    return false;
  }

  // Which of `pids` ended first by itself; -1 when none did in time.
  pid_t FirstToEnd(std::vector<pid_t> pids, std::chrono::milliseconds limit) const {
    for (auto deadline = Clock::now() + limit; Clock::now() < deadline; std::this_thread::sleep_for(20ms))
      for (pid_t pid : pids)
        if (!install_->Running(pid)) return pid;
    return -1;
  }
};

TEST_F(InstanceOnADesktop, OfTwoStartsAtOnceOneRunsAndALaterStartEndsToo) {
  pid_t a = install_->Start(Env());
  pid_t b = install_->Start(Env());
  pid_t ended = FirstToEnd({a, b}, 20s);
  ASSERT_NE(ended, -1) << "both copies run";
  pid_t running = ended == a ? b : a;
  // Stop only collects the exit code of a program that already ended.
  EXPECT_EQ(install_->Stop(ended), 0);
  EXPECT_TRUE(ShowsAWindow(running, 15s)) << "no log-in dialog";
  EXPECT_TRUE(install_->Running(running));
  EXPECT_EQ(install_->CountLog(kAlready), 1);
  // Each start has a log file of its own, even two within one second.
  std::vector<fs::path> files = install_->LogFiles();
  ASSERT_EQ(files.size(), 2u);
  Lines first = LogMessages(files[0]), second = LogMessages(files[1]);
  EXPECT_TRUE(first == (Lines{kStart, kAlready}) || second == (Lines{kStart, kAlready}));

  // A later second, so that the next start's log file sorts last by name
  // ("...-07-2.log" sorts before "...-07.log").
  std::this_thread::sleep_for(1100ms);
  pid_t later = install_->Start(Env());
  ASSERT_EQ(FirstToEnd({later}, 20s), later);
  EXPECT_EQ(install_->Stop(later), 0);
  EXPECT_EQ(LogMessages(install_->LogFiles().back()), (Lines{kStart, kAlready}));
  EXPECT_TRUE(install_->Running(running));

  // The player that ran gives its socket up when it ends.
  EXPECT_EQ(install_->Stop(running), 0);
  EXPECT_FALSE(fs::exists(runtime_ / "tobri-instance"));
}

}  // namespace
