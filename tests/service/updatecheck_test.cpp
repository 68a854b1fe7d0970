// The update check against a loopback service host, answering its
// question box as a user would.
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "qtapp.h"

#include "activitylog.h"
#include "globals.h"
#include "localhttpserver.h"
#include "serviceconfig.h"
#include "tempdir.h"

namespace fs = std::filesystem;

namespace {

class UpdateCheckTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureQtApp(); }

  void SetUp() override {
    http_.server().Get("/info/setup_info.txt", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content("[VER]\r\n" + version_ + "\r\n[URL]\r\n" + http_.Url("/setup.exe") + "\r\n[MSG]\r\n" + question_ +
                          "[END]\r\n",
                      "text/plain");
    });
    http_.server().Get("/setup.exe", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(installer_, "application/octet-stream");
    });
    config_.serviceHost = "127.0.0.1:" + std::to_string(http_.Start());
  }

  // Answers the next message box with `button` and remembers its text;
  // `meanwhile` runs while the box is up, before the answer.
  void AnswerBox(QMessageBox::StandardButton button, std::function<void()> meanwhile = {}) {
    QTimer::singleShot(50, [this, button, meanwhile] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return AnswerBox(button, meanwhile);
      asked_.push_back(box->text());
      if (meanwhile) meanwhile();
      box->button(button)->click();
    });
  }

  std::vector<std::string> LogSince(size_t from) {
    std::ifstream in(g_log.Path(), std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line.substr(9, line.size() - 10));
    return std::vector<std::string>(lines.begin() + std::min(from, lines.size()), lines.end());
  }

  CTempDir tmp_;
  CScopedEnv cacheEnv_{"XDG_CACHE_HOME", tmp_.str()};
  fs::path marker_ = tmp_ / "installer-ran";
  CLocalHttpServer http_;
  TServiceConfig config_;
  std::string version_ = "2.02";
  std::string question_ = "\xBB\xF5 version!\r\n";
  std::string installer_ = "#!/bin/sh\ntouch '" + marker_.string() + "'\n";
  std::vector<QString> asked_;
  QString SetupPath() const { return QString::fromStdString((tmp_ / "Tobri" / "mavel_dx" / "setup.exe").string()); }
};

TEST_F(UpdateCheckTest, NewerVersionDeclinedKeepsTheInstaller) {
  size_t before = LogSince(0).size();
  AnswerBox(QMessageBox::No);
  EXPECT_EQ(CActivityLog::CheckForUpdate(nullptr, config_), 0);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0], QString::fromUtf8("새 version!"));
  EXPECT_TRUE(QFile::exists(SetupPath()));
  EXPECT_FALSE(fs::exists(marker_));
  EXPECT_EQ(LogSince(before), (std::vector<std::string>{
                                  "TRY to download the version info file.", "SUXES to download the version info file.",
                                  "TRY to download the setup file.", "SUXES to download the setup file."}));
}

TEST_F(UpdateCheckTest, AcceptedInstallerIsStarted) {
  question_ = "";
  AnswerBox(QMessageBox::Yes);
  EXPECT_EQ(CActivityLog::CheckForUpdate(nullptr, config_), 1);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0], "The new version is released. Are you sure to upgrade this program?");
  for (int i = 0; i < 250 && !fs::exists(marker_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(fs::exists(marker_));
}

TEST_F(UpdateCheckTest, InstallerThatCannotStartIsReported) {
  installer_ = "not a program";
  AnswerBox(QMessageBox::Yes);
  AnswerBox(QMessageBox::Ok);
  EXPECT_EQ(CActivityLog::CheckForUpdate(nullptr, config_), 0);
  ASSERT_EQ(asked_.size(), 2u);
  EXPECT_EQ(asked_[1], "Sorry, failed to upgrade this program.\r\nPlease visit the Morvane home page.");
}

// The installer that runs is the file that was downloaded: one swapped while
// the question waits for the user is refused as an installer that cannot
// start, and never runs.
TEST_F(UpdateCheckTest, InstallerSwappedBeforeTheAnswerIsNotStarted) {
  fs::path swappedMarker = tmp_ / "swapped-ran";
  AnswerBox(QMessageBox::Yes, [&] {
    std::ofstream(SetupPath().toStdString(), std::ios::trunc)
        << "#!/bin/sh\ntouch '" << swappedMarker.string() << "'\n";
  });
  AnswerBox(QMessageBox::Ok);
  EXPECT_EQ(CActivityLog::CheckForUpdate(nullptr, config_), 0);
  ASSERT_EQ(asked_.size(), 2u);
  EXPECT_EQ(asked_[1], "Sorry, failed to upgrade this program.\r\nPlease visit the Morvane home page.");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(swappedMarker));
  EXPECT_FALSE(fs::exists(marker_));
}

// A download folder someone else can change gets nothing, so the update
// check downloads nothing.
TEST_F(UpdateCheckTest, FolderOfSomeoneElseGetsNoInstaller) {
  fs::path folder = tmp_ / "Tobri" / "mavel_dx";
  fs::create_directories(folder);
  ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0) << "the tests run as root";
  size_t before = LogSince(0).size();
  EXPECT_EQ(CActivityLog::CheckForUpdate(nullptr, config_), 0);
  EXPECT_TRUE(asked_.empty());
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_EQ(LogSince(before), (std::vector<std::string>{"TRY to download the version info file.",
                                                        "FAIL to download the version info file."}));
}

TEST_F(UpdateCheckTest, SameOrDifferentlyWrittenVersionIsNotOffered) {
  for (const char* version : {"2.01", "2.1", "1.99", ""}) {
    version_ = version;
    size_t before = LogSince(0).size();
    EXPECT_EQ(CActivityLog::CheckForUpdate(nullptr, config_), 0) << version;
    EXPECT_EQ(LogSince(before).size(), 2u) << version << ": no installer download";
  }
  EXPECT_TRUE(asked_.empty());
}

TEST_F(UpdateCheckTest, UnreachableServiceIsQuiet) {
  TServiceConfig down = config_;
  down.serviceHost = "127.0.0.1:1";
  size_t before = LogSince(0).size();
  EXPECT_EQ(CActivityLog::CheckForUpdate(nullptr, down), 0);
  EXPECT_EQ(LogSince(before), (std::vector<std::string>{"TRY to download the version info file.",
                                                        "FAIL to download the version info file."}));
}

}  // namespace
