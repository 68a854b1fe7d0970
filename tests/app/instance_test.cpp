// Only one player runs per user: the claim of the instance socket, in this
// process and between real players started on a private X server.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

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
  TempDir runtime_;
  ScopedEnv runtimeEnv_{"XDG_RUNTIME_DIR", runtime_.str()};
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
    MessageRecorder window;
    CInstanceChannel channel(&window);
    ASSERT_TRUE(channel.Listen());
    EXPECT_TRUE(ProcessEventsUntil([&] { return !window.received.empty(); }, 5000));
    ASSERT_TRUE(CInstanceChannel::NotifyRunning(UM_SHOW_AGAIN));
    EXPECT_TRUE(ProcessEventsUntil([&] { return window.received.size() == 2; }, 5000));
    EXPECT_EQ(window.received, (std::vector<int>{UM_SHOW_AGAIN, UM_SHOW_AGAIN}));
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
  MessageRecorder window;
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
    MessageRecorder window;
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

// Real players in one installation folder on a private X server; no
// station answers, so a player that runs waits in its log-in dialog.
class InstanceOnADesktop : public ::testing::Test {
 protected:
  static constexpr char kNobody[] = "127.0.0.1:1";

  TempDir root_;
  fs::path runtime_ = root_ / "run";
  XServer x_;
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
  // Two starts within one second share one log file (it is named after
  // the second); apart, the one that ended has a file of its own.
  std::vector<fs::path> files = install_->LogFiles();
  if (files.size() == 2) {
    Lines first = LogMessages(files[0]), second = LogMessages(files[1]);
    EXPECT_TRUE(first == (Lines{kStart, kAlready}) || second == (Lines{kStart, kAlready}));
  }

  // A later second, so that the next start's log file is its own.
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
