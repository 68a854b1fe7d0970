/*
 * Checks CActivityLog against a hand-moved clock inside a temporary folder. The log file is named
 * from the clock's time when the log is built. Each Write prefixes its line with that moment's
 * time of day and ends it with CRLF, and returns 1 when the line landed and 0 when it did not.
 * Every test builds the log from folder_ (a Log subfolder of its own temporary folder) and clock_,
 * so file names and times follow TFakeClock's starting fields. The parameterised suites cover how
 * many old .log files survive a start, and which folder takes the log when the first one cannot.
 */
#include "activitylog.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "files.h"
#include "tempdir.h"

namespace fs = std::filesystem;

namespace {

// A clock the test moves by hand.
struct TFakeClock {
  std::tm now{};
  TFakeClock() {
    // tm_year counts from 1900 and tm_mon from zero, so the 11 here appears as 12 in the expected
    // file names.
    now.tm_year = 2026 - 1900;
    now.tm_mon = 11;
    now.tm_mday = 8;
    now.tm_hour = 5;
    now.tm_min = 9;
    now.tm_sec = 7;
  }
  CActivityLog::Clock Fn() {
    // Returns a copy of now on each call, so a test that changes clock_.now between Writes moves
    // the time the log sees. The lambda holds this, so the log must not outlive the clock.
    return [this] { return now; };
  }
};

size_t CountLogs(const fs::path& folder) {
  size_t n = 0;
  // Adds the comparison's bool, so only .log files are counted and notes.txt is not.
  for (const auto& e : fs::directory_iterator(folder)) n += e.path().extension() == ".log";
  return n;
}

class ActivityLogTest : public ::testing::Test {
 protected:
  CTempDir dir_;
  // Declared after dir_, so it is built from the folder that was made. The Log folder itself is
  // not created here; making it is left to the log.
  fs::path folder_ = dir_ / "Log";
  TFakeClock clock_;
};

TEST_F(ActivityLogTest, CreatesTheFolderAndANamedFileWithTimedLines) {
  CActivityLog log(folder_.string(), clock_.Fn());
  EXPECT_EQ(log.Path(), folder_.string() + "/2026-12-08-05-09-07.log");
  EXPECT_TRUE(fs::exists(log.Path()));
  EXPECT_EQ(ReadFile(log.Path()), "");

  EXPECT_EQ(log.Write("*** Start the TOBRI2 ***"), 1);
  clock_.now.tm_hour = 23;
  clock_.now.tm_min = 0;
  clock_.now.tm_sec = 59;
  // The percent signs and %s %d come out verbatim in the file, so the text is not used as a
  // format.
  EXPECT_EQ(log.Write("100% sure %s %d"), 1);
  EXPECT_EQ(ReadFile(log.Path()), "05:09:07 *** Start the TOBRI2 ***\r\n23:00:59 100% sure %s %d\r\n");
}

TEST_F(ActivityLogTest, PastMidnightKeepsTheStartFileAndRestartsTheClock) {
  CActivityLog log(folder_.string(), clock_.Fn());
  std::string first = log.Path();
  // Only the date moves forward: the file keeps its start-time name, and the line carries the time
  // of day alone.
  clock_.now.tm_mday = 9;
  clock_.now.tm_hour = 0;
  clock_.now.tm_min = 0;
  clock_.now.tm_sec = 1;
  log.Write("after midnight");
  EXPECT_EQ(log.Path(), first);
  EXPECT_EQ(ReadFile(first), "00:00:01 after midnight\r\n");
}

struct TCleanupCase {
  friend void PrintTo(const TCleanupCase& c, std::ostream* os) { *os << c.existing << " files"; }
  int existing;
  // Counts the new log too: 100 old files give 101, while 101 old ones are all deleted, leaving 1.
  size_t expectedAfter;
};

class ActivityLogCleanup : public ActivityLogTest, public ::testing::WithParamInterface<TCleanupCase> {};

TEST_P(ActivityLogCleanup, MoreThanAHundredFilesAreAllDeleted) {
  fs::create_directories(folder_);
  for (int i = 0; i < GetParam().existing; ++i) std::ofstream(folder_ / ("old-" + std::to_string(i) + ".log")) << "x";
  std::ofstream(folder_ / "notes.txt") << "kept";
  CActivityLog log(folder_.string(), clock_.Fn());
  EXPECT_EQ(CountLogs(folder_), GetParam().expectedAfter);
  EXPECT_TRUE(fs::exists(folder_ / "notes.txt"));
  EXPECT_TRUE(fs::exists(log.Path()));
}

INSTANTIATE_TEST_SUITE_P(Counts, ActivityLogCleanup,
                         ::testing::Values(TCleanupCase{0, 1}, TCleanupCase{99, 100}, TCleanupCase{100, 101},
                                           TCleanupCase{101, 1}, TCleanupCase{150, 1}));

// Starts within one second each get a file of their own, numbered after
// the first, and none empties another's.
TEST_F(ActivityLogTest, StartsInTheSameSecondEachGetTheirOwnFile) {
  const std::vector<std::string> names = {"2026-12-08-05-09-07.log", "2026-12-08-05-09-07-2.log",
                                          "2026-12-08-05-09-07-3.log"};
  // All three logs stay alive at once, so each later start finds the earlier files in place and
  // takes the next suffix, -2 and then -3.
  std::vector<std::unique_ptr<CActivityLog>> logs;
  for (size_t i = 0; i < names.size(); ++i) {
    logs.push_back(std::make_unique<CActivityLog>(folder_.string(), clock_.Fn()));
    EXPECT_EQ(logs.back()->Path(), (folder_ / names[i]).string());
    EXPECT_EQ(logs.back()->Write("run " + std::to_string(i)), 1);
  }
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(ReadFile(folder_ / names[i]), "05:09:07 run " + std::to_string(i) + "\r\n");
}

// A link planted under the next log's name is not written through.
TEST_F(ActivityLogTest, ALinkInTheWayIsPassedOver) {
  fs::create_directories(folder_);
  const fs::path elsewhere = dir_ / "elsewhere";
  std::ofstream(elsewhere) << "someone's file";
  // The link takes exactly the name the first log would use at this clock time.
  fs::create_symlink(elsewhere, folder_ / "2026-12-08-05-09-07.log");
  CActivityLog log(folder_.string(), clock_.Fn());
  EXPECT_EQ(log.Path(), (folder_ / "2026-12-08-05-09-07-2.log").string());
  EXPECT_EQ(log.Write("line"), 1);
  EXPECT_EQ(ReadFile(elsewhere), "someone's file");
}

TEST_F(ActivityLogTest, DeletedFileLosesTheRestOfTheRun) {
  CActivityLog log(folder_.string(), clock_.Fn());
  fs::remove(log.Path());
  EXPECT_EQ(log.Write("lost"), 0);
  EXPECT_FALSE(fs::exists(log.Path()));
}

TEST_F(ActivityLogTest, UncreatableFolderLosesLinesQuietlyThenRecovers) {
  // A plain file where the folder belongs stops the folder from being made. Removing it further
  // down lets the next Write make both the folder and the file.
  std::ofstream(folder_) << "a file where the folder belongs";
  CActivityLog log(folder_.string(), clock_.Fn());
  EXPECT_EQ(log.Write("lost"), 0);
  fs::remove(folder_);
  EXPECT_EQ(log.Write("found"), 1) << "the next line tries to open a new file again";
  EXPECT_EQ(ReadFile(log.Path()), "05:09:07 found\r\n");
}

// Where the lines go when the installation folder takes no log.
struct TFallbackCase {
  friend void PrintTo(const TFallbackCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  bool logIsAFile;        // a plain file where ./Log belongs
  mode_t fallbackMode;    // 0: the fallback folder does not exist yet
  const char* writtenIn;  // "folder", "fallback" or "" (nowhere)
};

class ActivityLogFallback : public ActivityLogTest, public ::testing::WithParamInterface<TFallbackCase> {};

TEST_P(ActivityLogFallback, TheUsersOwnFolderTakesTheLogWhenTheFirstCannot) {
  const TFallbackCase& c = GetParam();
  // Passed as the constructor's third argument; only the cases that need it create it beforehand.
  fs::path fallback = dir_ / "state" / "Tobri" / "Log";
  if (c.logIsAFile) std::ofstream(folder_) << "a file where the folder belongs";
  if (c.fallbackMode) {
    fs::create_directories(fallback);
    // chmod sets the exact mode, since the mode create_directories gives is narrowed by the umask.
    ASSERT_EQ(chmod(fallback.c_str(), c.fallbackMode), 0);
  }
  CActivityLog log(folder_.string(), clock_.Fn(), fallback.string());
  int written = log.Write("line");
  std::string where = c.writtenIn;
  EXPECT_EQ(written, where.empty() ? 0 : 1);
  if (where == "folder") {
    EXPECT_EQ(log.Path(), (folder_ / "2026-12-08-05-09-07.log").string());
  }
  if (where == "fallback") {
    EXPECT_EQ(log.Path(), (fallback / "2026-12-08-05-09-07.log").string());
    struct stat st {};
    ASSERT_EQ(stat(fallback.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the fallback holds this user's log alone";
  }
  if (!where.empty()) {
    EXPECT_EQ(ReadFile(log.Path()), "05:09:07 line\r\n");
  }
  // The fallback exists afterwards only when the case made it or the log went there.
  EXPECT_EQ(fs::exists(fallback), c.fallbackMode != 0 || where == "fallback") << "made only when needed";
}

// In the last two cases, a fallback writable by group or by others takes nothing and Write returns
// 0. The lambda names each case after its name field.
INSTANTIATE_TEST_SUITE_P(Cases, ActivityLogFallback,
                         ::testing::Values(TFallbackCase{"folder_can_be_made", false, 0, "folder"},
                                           TFallbackCase{"fallback_made_when_needed", true, 0, "fallback"},
                                           TFallbackCase{"own_fallback_exists", true, 0700, "fallback"},
                                           TFallbackCase{"fallback_others_may_write_into", true, 0777, ""},
                                           TFallbackCase{"fallback_group_may_write_into", true, 0770, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActivityLogTest, FilesAreClosedBetweenLines) {
  CActivityLog log(folder_.string(), clock_.Fn());
  log.Write("one");
  // Readable in full while the log is in use.
  EXPECT_EQ(ReadFile(log.Path()), "05:09:07 one\r\n");
  // Lists this process's open descriptors under /proc/self/fd and checks that none links to the
  // log's absolute path. The error_code covers entries that vanish while they are being listed.
  fs::path fdDir = "/proc/self/fd";
  for (const auto& e : fs::directory_iterator(fdDir)) {
    std::error_code ec;
    EXPECT_NE(fs::read_symlink(e.path(), ec).string(), fs::absolute(log.Path()).string());
  }
}

}  // namespace
