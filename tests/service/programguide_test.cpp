// The programme guide's whole cycle against a loopback service host whose
// clock the test sets.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "qtapp.h"

#include "globals.h"
#include "localhttpserver.h"
#include "messageevent.h"
#include "messages.h"
#include "programguide.h"
#include "programmedata.h"
#include "serviceclient.h"
#include "servicetesting.h"
#include "tempdir.h"

namespace {

class ProgramGuideTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureQtApp(); }

  void SetUp() override {
    auto& s = http_.server();
    s.Get("/time_table.asp", [this](const httplib::Request&, httplib::Response& res) {
      ++tableRequests_;
      if (!withTable_) {
        res.status = 500;
        return;
      }
      res.set_content(
          "<table><BRODTIME>6:00</BRODTIME><PROGCD>P06</PROGCD>"
          "<BRODTIME>10:00</BRODTIME><PROGCD>P10</PROGCD>"
          "<BRODTIME>12:00</BRODTIME><PROGCD>P12</PROGCD></table>",
          "text/html");
    });
    s.Get(R"(/info/(P\d\d|0000517)\.txt)", [this](const httplib::Request& req, httplib::Response& res) {
      std::string code = req.matches[1];
      if (code == "P10") std::this_thread::sleep_for(std::chrono::milliseconds(slowP10Ms_));
      res.set_content("[TITLE]\r\n\xC7\xD1 " + code +
                          "\r\n[LINK_1]\r\nhttp://l/1\r\n[LINK_2]\r\nhttp://l/2\r\n"
                          "[IMG_1]\r\n" +
                          Url("/pic/" + code + "_1.bmp") + "\r\n[IMG_2]\r\n" + Url("/pic/none.bmp") +
                          "\r\n[VFM]\r\nY\r\n[AIR]\r\nL\r\n[SCROLL]\r\nscroll\r\n[SCROLL_LINK]\r\nhttp://s\r\n"
                          "[CONTENTS]\r\nabout\r\n[END]\r\n",
                      "text/plain");
    });
    s.Get("/info/event.txt", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content("[LINK]\r\nhttp://e\r\n[IMG]\r\n" + Url("/pic/event.bmp") +
                          "\r\n[TOBRI]\r\nhttp://c\r\n[TOBRI_TIME]\r\n1,3000,9000\r\n[END]\r\n",
                      "text/plain");
    });
    s.Get(R"(/pic/(P\d\d_1|event)\.bmp)",
          [](const httplib::Request&, httplib::Response& res) { res.set_content("BM-picture", "image/bmp"); });
    s.Get("/info/scroll.txt", [this](const httplib::Request&, httplib::Response& res) {
      if (timeDown_) {
        res.status = 200;
        return;  // no Date header written by us, but httplib adds none either
      }
      res.set_header("Date", later_ ? "Tue, 08 Dec 2026 03:30:00 GMT" : Date());  // 12:30 there
      res.set_content(
          "[SCR_ST]\r\n202612080000\r\n[SCR_ET]\r\n202612082359\r\n[SCR_TXT]\r\nNews\r\n"
          "[SCR_URL]\r\nhttp://n\r\n[END]\r\n",
          "text/plain");
    });
    port_ = http_.Start();
    config_.serviceHost = config_.signonHost = "127.0.0.1:" + std::to_string(port_);
    g_strProgCode.clear();
  }

  std::string Url(const std::string& path) const { return http_.Url(path); }
  std::string Date() {
    std::lock_guard<std::mutex> lock(dateLock_);
    return date_;
  }
  void SetDate(const std::string& date) {
    std::lock_guard<std::mutex> lock(dateLock_);
    date_ = date;
  }

  CTempDir tmp_;
  CScopedEnv cacheEnv_{"XDG_CACHE_HOME", tmp_.str()};
  CLocalHttpServer http_;
  int port_ = 0;
  TServiceConfig config_;
  bool withTable_ = true;
  bool timeDown_ = false;
  std::atomic<int> slowP10Ms_{0};
  std::atomic<bool> later_{false};
  std::atomic<int> tableRequests_{0};
  std::mutex dateLock_;
  std::string date_ = "Tue, 08 Dec 2026 01:30:00 GMT";  // 10:30 there
};

TEST_F(ProgramGuideTest, WholeCycleFromTableToPictures) {
  CGuideOwner owner;
  CServiceClient service(config_);
  size_t before = LogLength();
  CProgramGuide guide(&owner, &service, config_);
  ASSERT_TRUE(SpinUntil([&] { return owner.Has(UM_PROGRAM_IMAGES); }));

  EXPECT_EQ(g_strProgCode, "P10");
  EXPECT_EQ(g_strProgTitle, QString::fromUtf8("한 P10"));
  EXPECT_EQ(g_strProgLink1, "http://l/1");
  EXPECT_EQ(g_bProgVideo, 1);
  EXPECT_EQ(g_strProgScroll, "scroll");
  EXPECT_EQ(g_strProgContents, "about");
  EXPECT_EQ(g_strEventLink, "http://e");
  EXPECT_EQ(g_strCharLink, "http://c");
  EXPECT_EQ(g_anCharTime[1], 3000);
  EXPECT_EQ(owner.got, (std::vector<int>{UM_PROGRAM_INFO, UM_PROGRAM_IMAGES}));

  QString folder = QString::fromStdString(tmp_.str()) + "/Tobri/mavel_dx/";
  for (const char* file : {"progtable", "P10", "event", "P10_1.bmp", "event.bmp"})
    EXPECT_TRUE(QFile::exists(folder + file)) << file;
  EXPECT_FALSE(QFile::exists(folder + "P10_2.bmp"));

  std::vector<std::string> expected = {"TRY to download the program table file.",
                                       "SUXES to download the program table file.",
                                       "TRY to get the current time.",
                                       "SUXES to get the current time.",
                                       "TRY to download the program info file: P10.",
                                       "TRY to download the event file. (The result is ignored.)",
                                       "SUXES to download the program info file.",
                                       "TRY to download the program image-1 file.",
                                       "SUXES to download the program image-1 file."};
  for (int i = 0; i < 3; ++i) {
    expected.push_back("TRY to download the program image-2 file.");
    expected.push_back("SUXES to download the program image-3 file. (The result is ignored.)");
    expected.push_back("FAIL to download the program image-2 file.");
  }
  EXPECT_EQ(LogTail(before), expected);

  // The next refresh finds the same programme and hands over the scroll line.
  owner.got.clear();
  guide.OnTimer(CProgramGuide::kRefreshTimer);
  EXPECT_EQ(owner.got, std::vector<int>{UM_SET_SCROLL});
  EXPECT_EQ(owner.scrollText, "News");
  EXPECT_EQ(owner.scrollLink, "http://n");
}

TEST_F(ProgramGuideTest, NoTableAfterThreeAttempts) {
  withTable_ = false;
  CGuideOwner owner;
  CServiceClient service(config_);
  QString shown;
  size_t before = LogLength();
  CProgramGuide guide(&owner, &service, config_);
  guide.SetMessageBox([&](const QString& text) { shown = text; });
  ASSERT_TRUE(SpinUntil([&] { return owner.Has(UM_HIDE_LINKS); }));
  EXPECT_EQ(owner.got, (std::vector<int>{UM_NO_PROGRAM, UM_HIDE_LINKS}));
  EXPECT_EQ(shown, "Sorry, getting the program information is failed.");
  std::vector<std::string> lines = LogTail(before);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "FAIL to download the program table file."), 3);
}

// The broadcaster's day changes at 05:00: the guide loads the new day's
// table once, and asks again at the retry pace for the rest of that minute
// rather than reloading as fast as the server answers.
TEST_F(ProgramGuideTest, TheDaysChangeReloadsTheTableOnce) {
  SetDate("Mon, 07 Dec 2026 20:00:10 GMT");  // 05:00:10 there
  CGuideOwner owner;
  CServiceClient service(config_);
  CProgramGuide guide(&owner, &service, config_);
  SpinUntil([] { return false; }, 3000);
  EXPECT_EQ(tableRequests_, 2) << "the start's table and the day's";

  SetDate("Mon, 07 Dec 2026 20:01:10 GMT");  // 05:01:10: a programme again
  guide.OnTimer(CProgramGuide::kRefreshTimer);
  ASSERT_TRUE(SpinUntil([&] { return owner.Has(UM_PROGRAM_INFO); }));
  EXPECT_EQ(g_strProgCode, CTimeTable::kBeforeFirst);
  EXPECT_EQ(tableRequests_, 2);
}

// Without a table the guide says so in a box that waits beside the player:
// the player's windows go on answering, and a failure that comes again
// while the box is up shows in the same box.
TEST_F(ProgramGuideTest, TheFailureBoxHoldsNothingUpAndComesOnce) {
  withTable_ = false;
  CGuideOwner owner;
  CServiceClient service(config_);
  CProgramGuide guide(&owner, &service, config_);
  ASSERT_TRUE(SpinUntil([&] { return owner.Has(UM_HIDE_LINKS); }));
  owner.got.clear();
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
  SetDate("Mon, 07 Dec 2026 20:30:00 GMT");  // 05:30 there
  CGuideOwner owner;
  CServiceClient service(config_);
  CProgramGuide guide(&owner, &service, config_);
  ASSERT_TRUE(SpinUntil([&] { return owner.Has(UM_PROGRAM_IMAGES); }));
  EXPECT_EQ(g_strProgCode, CTimeTable::kBeforeFirst);

  timeDown_ = true;
  owner.got.clear();
  guide.OnTimer(CProgramGuide::kRefreshTimer);
  EXPECT_EQ(g_strProgCode, CProgramGuide::kTimeFail);
  ASSERT_TRUE(SpinUntil([&] { return owner.Has(UM_HIDE_LINKS); }));
  EXPECT_TRUE(owner.Has(UM_NO_PROGRAM));

  // Once the time comes back the files of the same programme are fetched again.
  timeDown_ = false;
  owner.got.clear();
  guide.OnTimer(CProgramGuide::kRefreshTimer);
  ASSERT_TRUE(SpinUntil([&] { return owner.Has(UM_PROGRAM_INFO); }));
}

TEST_F(ProgramGuideTest, ScheduledTimeStartsThePlayer) {
  CGuideOwner owner;
  CServiceClient service(config_);
  CProgramGuide guide(&owner, &service, config_);
  ASSERT_TRUE(SpinUntil([&] { return owner.Has(UM_PROGRAM_IMAGES); }));
  g_bScheduleOn = 1;
  std::fill(std::begin(g_abSchedule), std::end(g_abSchedule), 0xFF);
  g_abSchedule[6] = 0x80 | 10;
  g_abSchedule[7] = 30;
  owner.got.clear();
  guide.OnTimer(CProgramGuide::kRefreshTimer);
  EXPECT_TRUE(owner.Has(UM_SCHEDULED_START));
  g_bScheduleOn = 0;
  owner.got.clear();
  guide.OnTimer(CProgramGuide::kRefreshTimer);
  EXPECT_FALSE(owner.Has(UM_SCHEDULED_START));
}

// While one programme's files download, the programme changes and the
// refresh timer and a reload come due: they wait until the download ends,
// so nothing downloads inside it and the newer programme is what stays.
TEST_F(ProgramGuideTest, TimersAndReloadWaitForTheRunningDownload) {
  slowP10Ms_ = 800;
  CGuideOwner owner;
  CServiceClient service(config_);
  size_t before = LogLength();
  CProgramGuide guide(&owner, &service, config_);
  // Runs inside the wait of P10's information download, as the guide's
  // own timer and the main window's reload would.
  bool fired = false;
  QTimer inside;
  QObject::connect(&inside, &QTimer::timeout, [&] {
    std::vector<std::string> lines = LogTail(before);
    if (fired || lines.empty() || lines.back() != "TRY to download the program info file: P10.") return;
    fired = true;
    later_ = true;
    guide.OnTimer(CProgramGuide::kRefreshTimer);
    PostMessage(&guide, UM_RELOAD_GUIDE);
  });
  inside.start(20);
  ASSERT_TRUE(SpinUntil([&] {
    return g_strProgCode == "P12" && owner.Has(UM_PROGRAM_IMAGES) && g_strProgTitle == QString::fromUtf8("한 P12");
  })) << g_strProgCode
      << " " << g_strProgTitle.toStdString();
  EXPECT_TRUE(fired);

  std::vector<std::string> lines = LogTail(before);
  auto at = [&](const std::string& line, size_t from = 0) {
    return std::find(lines.begin() + static_cast<long>(from), lines.end(), line) - lines.begin();
  };
  size_t p10 = at("TRY to download the program info file: P10.");
  size_t p10Done = at("SUXES to download the program info file.", p10);
  ASSERT_LT(p10Done, lines.size());
  EXPECT_EQ(p10Done, p10 + 2) << "only the event file's line in between: nothing ran inside the download";
  EXPECT_LT(at("TRY to download the program table file.", p10Done), lines.size()) << "the reload came after it";
  EXPECT_LT(at("TRY to download the program info file: P12.", p10Done), lines.size());
}

}  // namespace
