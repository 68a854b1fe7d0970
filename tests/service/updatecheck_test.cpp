// The update check against a service host, answering its question box as a
// user would: what the demo station and the fake answer alike runs as a
// table over both.
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "qtapp.h"

#include "activitylog.h"
#include "eitherserver.h"
#include "globals.h"
#include "serviceconfig.h"
#include "tempdir.h"

namespace fs = std::filesystem;

namespace {

class CUpdateTestBase : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureQtApp(); }

  // A newer version whose installer only leaves a mark.
  void Serve(EServer kind) {
    server_ = std::make_unique<CEitherServer>(kind);
    SetVersion("2.02");
    SetInstaller("#!/bin/sh\ntouch '" + marker_.string() + "'\n");
    config_ = server_->Config();
  }
  void SetVersion(const std::string& version) {
    server_->Edit([=](const fs::path& data) {
      tobri::test::CStationProcess::SetDataValue(data, "info/setup_info.txt", "[VER]", version);
    });
  }
  // The question the version information asks (UTF-8, as the data holds it).
  void SetQuestion(const std::string& question) {
    server_->Edit([=](const fs::path& data) {
      std::string text = ReadFile(data / "info" / "setup_info.txt");
      text.replace(text.find("[MSG]\n") + 6, text.find("[END]\n") - text.find("[MSG]\n") - 6, question + "\n");
      std::ofstream(data / "info" / "setup_info.txt", std::ios::binary | std::ios::trunc) << text;
    });
  }
  void SetInstaller(const std::string& bytes) {
    server_->Edit([=](const fs::path& data) {
      std::ofstream(data / "download" / "setup.exe", std::ios::binary | std::ios::trunc) << bytes;
    });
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
  // Where no box is expected: one that comes all the same is answered No,
  // and kept, so the test ends and says so.
  void DeclineAnyBox() {
    QObject::connect(&guard_, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        asked_.push_back(box->text());
        box->button(QMessageBox::No)->click();
      }
    });
    guard_.start(50);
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
  std::unique_ptr<CEitherServer> server_;
  TServiceConfig config_;
  std::vector<QString> asked_;
  QTimer guard_;
  QString SetupPath() const { return QString::fromStdString((tmp_ / "Tobri" / "mavel_dx" / "setup.exe").string()); }
};

class UpdateOnEitherServer : public CUpdateTestBase, public ::testing::WithParamInterface<EServer> {
 protected:
  void SetUp() override { Serve(GetParam()); }
};

TEST_P(UpdateOnEitherServer, NewerVersionDeclinedKeepsTheInstallerUnstarted) {
  SetQuestion("새 version!");
  size_t before = LogSince(0).size();
  AnswerBox(QMessageBox::No);
  EXPECT_EQ(CActivityLog::CheckForUpdate(nullptr, config_), 0);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0], QString::fromUtf8("새 version!"));
  EXPECT_EQ(ReadFile(SetupPath().toStdString()), ReadFile(server_->DataDir() / "download" / "setup.exe"));
  EXPECT_FALSE(fs::exists(marker_));
  EXPECT_EQ(LogSince(before), (std::vector<std::string>{
                                  "TRY to download the version info file.", "SUXES to download the version info file.",
                                  "TRY to download the setup file.", "SUXES to download the setup file."}));
}

TEST_P(UpdateOnEitherServer, AcceptedInstallerIsStarted) {
  AnswerBox(QMessageBox::Yes);
  EXPECT_EQ(CActivityLog::CheckForUpdate(nullptr, config_), 1);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0], "The new version is released. Are you sure to upgrade this program?");
  for (int i = 0; i < 250 && !fs::exists(marker_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(fs::exists(marker_));
}

TEST_P(UpdateOnEitherServer, InstallerThatCannotStartIsReported) {
  SetInstaller("not a program");
  AnswerBox(QMessageBox::Yes);
  AnswerBox(QMessageBox::Ok);
  EXPECT_EQ(CActivityLog::CheckForUpdate(nullptr, config_), 0);
  ASSERT_EQ(asked_.size(), 2u);
  EXPECT_EQ(asked_[1], "Sorry, failed to upgrade this program.\r\nPlease visit the Morvane home page.");
}

// The player's own version (what the station offers unless told otherwise),
// or another that is not newer, or one written differently, is not offered:
// nothing is asked and nothing downloaded.
TEST_P(UpdateOnEitherServer, SameOrDifferentlyWrittenVersionIsNotOffered) {
  DeclineAnyBox();
  for (const char* version : {"{setup_version}", "2.01", "2.1", "1.99", ""}) {
    SetVersion(version);
    size_t before = LogSince(0).size();
    EXPECT_EQ(CActivityLog::CheckForUpdate(nullptr, config_), 0) << version;
    EXPECT_EQ(LogSince(before), (std::vector<std::string>{"TRY to download the version info file.",
                                                          "SUXES to download the version info file."}))
        << version << ": no installer download";
    EXPECT_FALSE(fs::exists(SetupPath().toStdString())) << version;
  }
  EXPECT_TRUE(asked_.empty());
}

INSTANTIATE_TEST_SUITE_P(Servers, UpdateOnEitherServer, ::testing::Values(EServer::kFake, EServer::kStation),
                         ServerName);

class UpdateCheckTest : public CUpdateTestBase {
 protected:
  void SetUp() override { Serve(EServer::kFake); }
};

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

TEST_F(UpdateCheckTest, UnreachableServiceIsQuiet) {
  TServiceConfig down = config_;
  down.serviceHost = "127.0.0.1:1";
  size_t before = LogSince(0).size();
  EXPECT_EQ(CActivityLog::CheckForUpdate(nullptr, down), 0);
  EXPECT_EQ(LogSince(before), (std::vector<std::string>{"TRY to download the version info file.",
                                                        "FAIL to download the version info file."}));
}

}  // namespace
