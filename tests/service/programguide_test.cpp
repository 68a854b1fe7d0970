// The programme guide's whole cycle against a service host whose clock the
// test sets. What the demo station and the fake answer alike runs as a table
// over both; what only the fake does (answers without a Date header, one held
// back while the clock moves on) runs on the fake.
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "qtapp.h"

#include "eitherserver.h"
#include "globals.h"
#include "messageevent.h"
#include "messages.h"
#include "programguide.h"
#include "programmedata.h"
#include "serviceclient.h"
#include "servicetesting.h"
#include "tempdir.h"

namespace fs = std::filesystem;
using tobri::test::CStationProcess;

namespace {

// A service host, a download folder of the test's own and the guide's owner.
class CGuideTestBase : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureQtApp(); }

  void Serve(EServer kind) {
    g_strProgCode.clear();
    server_ = std::make_unique<CEitherServer>(kind);
  }
  void TearDown() override {
    guide_.reset();
    service_.reset();
    server_.reset();
  }

  void StartGuide() {
    config_ = server_->Config();
    service_ = std::make_unique<CServiceClient>(config_);
    guide_ = std::make_unique<CProgramGuide>(&owner_, service_.get(), config_);
    guide_->SetMessageBox([this](const QString& text) { shown_ << text; });
  }
  // One refresh of the guide, as its timer would run it.
  void Refresh() {
    owner_.Clear();
    guide_->OnTimer(CProgramGuide::kRefreshTimer);
  }
  QString Folder() const { return QString::fromStdString(tmp_.str()) + "/Tobri/mavel_dx/"; }
  static int Count(size_t from, const std::string& line) {
    std::vector<std::string> lines = LogTail(from);
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  // What a start writes to the log, for the programme `code`, until the
  // second picture.
  static std::vector<std::string> LogOfAStartUpToTheSecondPicture(const std::string& code) {
    return {"TRY to download the program table file.",
            "SUXES to download the program table file.",
            "TRY to get the current time.",
            "SUXES to get the current time.",
            "TRY to download the program info file: " + code + ".",
            "TRY to download the event file. (The result is ignored.)",
            "SUXES to download the program info file.",
            "TRY to download the program image-1 file.",
            "SUXES to download the program image-1 file."};
  }
  static int TableTries(size_t from) { return Count(from, "TRY to download the program table file."); }
  static int TableDownloads(size_t from) { return Count(from, "SUXES to download the program table file."); }

  CTempDir tmp_;
  CScopedEnv cacheEnv_{"XDG_CACHE_HOME", tmp_.str()};
  std::unique_ptr<CEitherServer> server_;
  TServiceConfig config_;
  CMessageRecorder<> owner_;
  std::unique_ptr<CServiceClient> service_;
  std::unique_ptr<CProgramGuide> guide_;
  QStringList shown_;
};

class GuideOnEitherServer : public CGuideTestBase, public ::testing::WithParamInterface<EServer> {
 protected:
  void SetUp() override { Serve(GetParam()); }
};

TEST_P(GuideOnEitherServer, WholeCycleFromTheTableToThePicturesAndTheScrollLine) {
  server_->SetClock("2026-12-08 06:30:00");
  size_t before = LogLength();
  StartGuide();
  ASSERT_TRUE(SpinUntil([&] { return owner_.Has(UM_PROGRAM_IMAGES); }));
  EXPECT_EQ(owner_.Numbers(), (std::vector<int>{UM_PROGRAM_INFO, UM_PROGRAM_IMAGES}));
  EXPECT_EQ(g_strProgCode, "0001201");
  EXPECT_EQ(guide_->Table().Rows().size(), 12u);

  CEitherServer& s = *server_;
  EXPECT_EQ(g_strProgTitle, s.DataValue("0001201.txt", "[TITLE]", "[LINK_1]"));
  EXPECT_EQ(QString::fromStdString(g_strProgLink1), s.DataValue("0001201.txt", "[LINK_1]", "[LINK_2]"));
  EXPECT_EQ(QString::fromStdString(g_strProgLink2), s.DataValue("0001201.txt", "[LINK_2]", "[IMG_1]"));
  EXPECT_EQ(g_strProgScroll, s.DataValue("0001201.txt", "[SCROLL]", "[SCROLL_LINK]"));
  EXPECT_TRUE(g_strProgScroll.contains(QString::fromUtf8("\r\n[이벤트]"))) << "a scroll line may start with [";
  EXPECT_EQ(g_strProgContents, s.DataValue("0001201.txt", "[CONTENTS]", "[END]"));
  EXPECT_EQ(g_bProgVideo, 1);
  EXPECT_EQ(g_bProgLive, 1);
  EXPECT_EQ(QString::fromStdString(g_strEventLink), s.DataValue("event.txt", "[LINK]", "[IMG]"));
  EXPECT_EQ(QString::fromStdString(g_strCharLink), s.DataValue("event.txt", "[TOBRI]", "[TOBRI_TIME]"));
  EXPECT_EQ(std::vector<int>(g_anCharTime, g_anCharTime + 3), (std::vector<int>{1, 5000, 20000}));

  for (const char* file : {"progtable", "0001201", "event", "0001201_1.bmp", "0001201_2.bmp", "event.bmp"})
    EXPECT_TRUE(QFile::exists(Folder() + file)) << file;
  for (const char* picture : {"0001201_1.bmp", "0001201_2.bmp", "event.bmp"})
    EXPECT_EQ(ReadFile((Folder() + picture).toStdString()), ReadFile(s.DataDir() / "img" / picture)) << picture;

  std::vector<std::string> expected = LogOfAStartUpToTheSecondPicture("0001201");
  expected.insert(expected.end(), {"TRY to download the program image-2 file.",
                                   "SUXES to download the program image-3 file. (The result is ignored.)",
                                   "SUXES to download the program image-2 file."});
  EXPECT_EQ(LogTail(before), expected);

  // The same programme on the next refresh: only the scroll line goes out.
  Refresh();
  EXPECT_EQ(owner_.Numbers(), std::vector<int>{UM_SET_SCROLL});
  std::string scroll = ReadFile(s.DataDir() / "info" / "scroll.txt");
  size_t at = scroll.find("[SCR_TXT]\n") + 10;
  const TRecordedMessage* scrollMessage = owner_.Last(UM_SET_SCROLL);
  ASSERT_NE(scrollMessage, nullptr);
  EXPECT_EQ(scrollMessage->wText, QString::fromStdString(scroll.substr(at, scroll.find('\n', at) - at)));
  EXPECT_EQ(scrollMessage->lText, QString::fromStdString("http://" + s.ServiceHost() + "/"));
  EXPECT_TRUE(shown_.isEmpty());
}

// A picture that is not there is asked for three times, the event's
// picture with it each time, and the cycle ends without it.
TEST_P(GuideOnEitherServer, MissingSecondPictureIsTriedThreeTimesAndLeftOut) {
  server_->SetClock("2026-12-08 06:30:00");
  server_->Edit([](const fs::path& data) {
    CStationProcess::SetDataValue(data, "info/0001201.txt", "[IMG_2]", "http://{service_host}/img/none.bmp");
  });
  size_t before = LogLength();
  StartGuide();
  ASSERT_TRUE(SpinUntil([&] { return owner_.Has(UM_PROGRAM_IMAGES); }));
  EXPECT_EQ(owner_.Numbers(), (std::vector<int>{UM_PROGRAM_INFO, UM_PROGRAM_IMAGES}));
  for (const char* file : {"progtable", "0001201", "event", "0001201_1.bmp", "event.bmp"})
    EXPECT_TRUE(QFile::exists(Folder() + file)) << file;
  EXPECT_FALSE(QFile::exists(Folder() + "0001201_2.bmp"));

  std::vector<std::string> expected = LogOfAStartUpToTheSecondPicture("0001201");
  for (int i = 0; i < CProgramGuide::kAttempts; ++i) {
    expected.push_back("TRY to download the program image-2 file.");
    expected.push_back("SUXES to download the program image-3 file. (The result is ignored.)");
    expected.push_back("FAIL to download the program image-2 file.");
  }
  EXPECT_EQ(LogTail(before), expected);
}

TEST_P(GuideOnEitherServer, NoTableAfterThreeAttempts) {
  server_->Fail("/time_table.asp");
  size_t before = LogLength();
  StartGuide();
  ASSERT_TRUE(SpinUntil([&] { return owner_.Has(UM_HIDE_LINKS); }));
  EXPECT_EQ(owner_.Numbers(), (std::vector<int>{UM_NO_PROGRAM, UM_HIDE_LINKS}));
  EXPECT_EQ(shown_, QStringList{"Sorry, getting the program information is failed."});
  EXPECT_EQ(Count(before, "FAIL to download the program table file."), 3);
}

TEST_P(GuideOnEitherServer, ServerClockGoingBackDoesNotChangeTheProgrammeBack) {
  server_->SetClock("2026-12-08 08:30:00");
  StartGuide();
  ASSERT_TRUE(SpinUntil([&] { return owner_.Has(UM_PROGRAM_IMAGES); }));
  ASSERT_EQ(g_strProgCode, "0001202");
  server_->SetClock("2026-12-08 07:30:00");
  Refresh();
  EXPECT_EQ(g_strProgCode, "0001202");
  EXPECT_EQ(owner_.Numbers(), std::vector<int>{UM_SET_SCROLL});
}

TEST_P(GuideOnEitherServer, FiveOClockStartsANewBroadcastDay) {
  // 04:59 is minute 1739 of the day: the last programme, from 27:30.
  server_->SetClock("2026-12-09 04:59:30");
  StartGuide();
  ASSERT_TRUE(SpinUntil([&] { return owner_.Has(UM_PROGRAM_IMAGES); }));
  EXPECT_EQ(g_strProgCode, "0001212");

  // Every refresh in the minute 05:00 answers "order"; the first fetches
  // the new day's table, the others come at the retry pace.
  server_->SetClock("2026-12-09 05:00:10");
  size_t before = LogLength();
  Refresh();
  EXPECT_EQ(g_strProgCode, "order");
  EXPECT_TRUE(owner_.messages.empty());
  ASSERT_TRUE(SpinUntil([&] { return TableDownloads(before) >= 1; }));
  SpinUntil([] { return false; }, 2000);
  EXPECT_EQ(TableTries(before), 1);
  EXPECT_EQ(TableDownloads(before), 1);
  EXPECT_EQ(g_strProgCode, "order");
  EXPECT_FALSE(owner_.Has(UM_PROGRAM_INFO));

  // From 05:01 the new day runs from minute 301, before its first
  // programme; the guide comes back to it by itself, at the retry pace.
  server_->SetClock("2026-12-09 05:01:00");
  owner_.Clear();
  ASSERT_TRUE(SpinUntil([&] { return owner_.Has(UM_PROGRAM_INFO); }, 3 * CProgramGuide::kRetryMs));
  EXPECT_EQ(g_strProgCode, CTimeTable::kBeforeFirst);
  EXPECT_EQ(g_strProgTitle, server_->DataValue("0000517.txt", "[TITLE]", "[LINK_1]"));
  EXPECT_EQ(TableTries(before), 1) << "the new day's table came once";
  EXPECT_TRUE(shown_.isEmpty());
}

// Started inside the minute of the day's change, the guide loads the table
// it starts with and the new day's once, and asks again at the retry pace
// for the rest of that minute rather than reloading as fast as the server
// answers.
TEST_P(GuideOnEitherServer, StartedAtFiveTheDaysTableLoadsOnce) {
  server_->SetClock("2026-12-08 05:00:10");
  size_t before = LogLength();
  StartGuide();
  SpinUntil([] { return false; }, 3000);
  EXPECT_EQ(TableTries(before), 2) << "the start's table and the day's";
  EXPECT_EQ(g_strProgCode, "order");

  server_->SetClock("2026-12-08 05:01:10");  // a programme again
  Refresh();
  ASSERT_TRUE(SpinUntil([&] { return owner_.Has(UM_PROGRAM_INFO); }));
  EXPECT_EQ(g_strProgCode, CTimeTable::kBeforeFirst);
  EXPECT_EQ(TableTries(before), 2);
}

INSTANTIATE_TEST_SUITE_P(Servers, GuideOnEitherServer, ::testing::Values(EServer::kFake, EServer::kStation),
                         ServerName);

// The fake, its clock at 10:30 in the broadcaster's time (programme
// 0001203, from 10:00 to 12:00).
class ProgramGuideTest : public CGuideTestBase {
 protected:
  void SetUp() override {
    Serve(EServer::kFake);
    server_->SetClock("2026-12-08 10:30:00");
    config_ = server_->Config();
  }
  CFakeStation& Fake() { return server_->Fake(); }
};

// Without a table the guide says so in a box that waits beside the player:
// the player's windows go on answering, and a failure that comes again
// while the box is up shows in the same box.
TEST_F(ProgramGuideTest, TheFailureBoxHoldsNothingUpAndComesOnce) {
  Fake().Fail("/time_table.asp");
  CMessageRecorder<> owner;
  CServiceClient service(config_);
  CProgramGuide guide(&owner, &service, config_);
  ASSERT_TRUE(SpinUntil([&] { return owner.Has(UM_HIDE_LINKS); }));
  owner.Clear();
  PostMessage(&guide, UM_RELOAD_GUIDE);
  ASSERT_TRUE(SpinUntil([&] { return owner.Has(UM_HIDE_LINKS); }));
  std::vector<QMessageBox*> boxes;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) boxes.push_back(box);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]->text(), "Sorry, getting the program information is failed.");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "nothing waits for the box";
}

TEST_F(ProgramGuideTest, BeforeTheFirstProgrammeAndAfterATimeFailure) {
  Fake().SetClock("2026-12-08 05:30:00");
  CMessageRecorder<> owner;
  CServiceClient service(config_);
  CProgramGuide guide(&owner, &service, config_);
  ASSERT_TRUE(SpinUntil([&] { return owner.Has(UM_PROGRAM_IMAGES); }));
  EXPECT_EQ(g_strProgCode, CTimeTable::kBeforeFirst);

  Fake().DropDate(true);
  owner.Clear();
  guide.OnTimer(CProgramGuide::kRefreshTimer);
  EXPECT_EQ(g_strProgCode, CProgramGuide::kTimeFail);
  ASSERT_TRUE(SpinUntil([&] { return owner.Has(UM_HIDE_LINKS); }));
  EXPECT_TRUE(owner.Has(UM_NO_PROGRAM));

  // Once the time comes back the files of the same programme are fetched again.
  Fake().DropDate(false);
  owner.Clear();
  guide.OnTimer(CProgramGuide::kRefreshTimer);
  ASSERT_TRUE(SpinUntil([&] { return owner.Has(UM_PROGRAM_INFO); }));
}

TEST_F(ProgramGuideTest, ScheduledTimeStartsThePlayer) {
  CMessageRecorder<> owner;
  CServiceClient service(config_);
  CProgramGuide guide(&owner, &service, config_);
  ASSERT_TRUE(SpinUntil([&] { return owner.Has(UM_PROGRAM_IMAGES); }));
  g_bScheduleOn = 1;
  std::fill(std::begin(g_abSchedule), std::end(g_abSchedule), 0xFF);
  g_abSchedule[6] = 0x80 | 10;
  g_abSchedule[7] = 30;
  owner.Clear();
  guide.OnTimer(CProgramGuide::kRefreshTimer);
  EXPECT_TRUE(owner.Has(UM_SCHEDULED_START));
  g_bScheduleOn = 0;
  owner.Clear();
  guide.OnTimer(CProgramGuide::kRefreshTimer);
  EXPECT_FALSE(owner.Has(UM_SCHEDULED_START));
}

// While one programme's files download, the programme changes and the
// refresh timer and a reload come due: they wait until the download ends,
// so nothing downloads inside it and the newer programme is what stays.
TEST_F(ProgramGuideTest, TimersAndReloadWaitForTheRunningDownload) {
  Fake().HoldBack("/info/0001203.txt", std::chrono::milliseconds(800));
  const QString laterTitle = server_->DataValue("0001204.txt", "[TITLE]", "[LINK_1]");
  CMessageRecorder<> owner;
  CServiceClient service(config_);
  size_t before = LogLength();
  CProgramGuide guide(&owner, &service, config_);
  // Runs inside the wait of 0001203's information download, as the guide's
  // own timer and the main window's reload would.
  bool fired = false;
  QTimer inside;
  QObject::connect(&inside, &QTimer::timeout, [&] {
    std::vector<std::string> lines = LogTail(before);
    if (fired || lines.empty() || lines.back() != "TRY to download the program info file: 0001203.") return;
    fired = true;
    Fake().SetClock("2026-12-08 12:30:00");
    guide.OnTimer(CProgramGuide::kRefreshTimer);
    PostMessage(&guide, UM_RELOAD_GUIDE);
  });
  inside.start(20);
  ASSERT_TRUE(SpinUntil([&] {
    return g_strProgCode == "0001204" && owner.Has(UM_PROGRAM_IMAGES) && g_strProgTitle == laterTitle;
  })) << g_strProgCode
      << " " << g_strProgTitle.toStdString();
  EXPECT_TRUE(fired);

  std::vector<std::string> lines = LogTail(before);
  auto at = [&](const std::string& line, size_t from = 0) {
    return std::find(lines.begin() + static_cast<long>(from), lines.end(), line) - lines.begin();
  };
  size_t first = at("TRY to download the program info file: 0001203.");
  size_t firstDone = at("SUXES to download the program info file.", first);
  ASSERT_LT(firstDone, lines.size());
  EXPECT_EQ(firstDone, first + 2) << "only the event file's line in between: nothing ran inside the download";
  EXPECT_LT(at("TRY to download the program table file.", firstDone), lines.size()) << "the reload came after it";
  EXPECT_LT(at("TRY to download the program info file: 0001204.", firstDone), lines.size());
}

}  // namespace
