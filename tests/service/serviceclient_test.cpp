// The service client against a loopback server that plays the sign-on
// host, the service host and the board.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "qtapp.h"

#include "globals.h"
#include "localhttpserver.h"
#include "programend.h"
#include "serviceclient.h"

namespace {

// Gives the last n log messages, one per line, after dropping the first nine characters and the
// final one of each log line. With n at or above the line count, every line is returned.
std::string LastLogLines(int n) {
  std::ifstream in(g_log.Path(), std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line.substr(9, line.size() - 10));
  std::string out;
  for (size_t i = lines.size() > size_t(n) ? lines.size() - n : 0; i < lines.size(); ++i) out += lines[i] + "\n";
  return out;
}

class ServiceClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureQtApp(); }

  // One loopback server answers for the sign-on host, the service host and the board, so both host
  // settings point at its port.
  void SetUp() override {
    auto& s = http_.server();
    // "demo" with "demo1234" gets a cookie carrying an encoded name and a redirect to returnurl.
    // "nameless" gets a cookie with only a user id and a plain page. Any other sign-on is
    // redirected into the /fail chain.
    s.Get("/subloginproc.asp", [this](const httplib::Request& req, httplib::Response& res) {
      ++signOnRequests_;
      lastQuery_ = req.get_param_value("userid") + "|" + req.get_param_value("passwd") + "|" +
                   req.get_param_value("returnurl") + "|" + req.get_param_value("eradio");
      if (req.get_param_value("userid") == "demo" && req.get_param_value("passwd") == "demo1234") {
        res.set_header("Set-Cookie", "RmUserid=demo&USER%5FNAME=%B1%E8%B5%BF&LV=1; path=/");
        res.set_redirect(req.get_param_value("returnurl"));
      } else if (req.get_param_value("userid") == "nameless") {
        res.set_header("Set-Cookie", "RmUserid=nameless; path=/");
        res.set_content("ok", "text/html");
      } else {
        res.set_redirect("/fail/1");
      }
    });
    // /fail/1 to /fail/3 each redirect to the next, and /fail/4 answers a page. No step of this
    // chain sets a cookie.
    s.Get(R"(/fail/(\d))", [](const httplib::Request& req, httplib::Response& res) {
      int n = std::stoi(req.matches[1]);
      if (n < 4)
        res.set_redirect("/fail/" + std::to_string(n + 1));
      else
        res.set_content("<html>wrong password</html>", "text/html");
    });
    s.Get("/empty.asp", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/html"); });
    // silentTime_ holds the answer until released or for up to ten seconds, and slowTime_ delays
    // it 700 ms. Every answer carries the same Date header and scroll body.
    s.Get("/info/scroll.txt", [this](const httplib::Request&, httplib::Response& res) {
      if (silentTime_) http_.WaitUntilReleased(std::chrono::seconds(10));
      if (slowTime_) std::this_thread::sleep_for(std::chrono::milliseconds(700));
      res.set_header("Date", "Thu, 31 Dec 2026 20:00:00 GMT");
      res.set_content("[SCR_ST]\r\n202612310000\r\n[END]\r\n", "text/plain");
    });
    // The board keeps the raw body for the test to inspect and answers postAnswer_, which is "0"
    // unless a case sets it.
    s.Post("/tobri_board/pcRadio_act.asp", [this](const httplib::Request& req, httplib::Response& res) {
      lastPost_ = req.body;
      res.set_content(postAnswer_, "text/html");
    });
    port_ = http_.Start();
    config_.serviceHost = config_.signonHost = "127.0.0.1:" + std::to_string(port_);
    // Cleared so that a name from an earlier test cannot make the nameless sign-on look decoded.
    g_strUserName.clear();
  }

  CLocalHttpServer http_;
  int port_ = 0;
  TServiceConfig config_;
  std::atomic<int> signOnRequests_{0};
  std::string lastQuery_, lastPost_;
  std::string postAnswer_ = "0";
  // Set by a test before its request, to choose how the time handler delays its answer.
  bool silentTime_ = false;
  bool slowTime_ = false;
};

TEST_F(ServiceClientTest, KnownMemberLogsInWithDecodedName) {
  CServiceClient client(config_);
  EXPECT_EQ(client.LogIn("demo", "demo1234", 5000), CServiceClient::kLoggedIn);
  EXPECT_EQ(g_bLoggedIn, 1);
  EXPECT_EQ(g_strUserId, "demo");
  EXPECT_EQ(g_strUserName, QString::fromUtf8("김동"));
  // The client sends the service host's /empty.asp as returnurl and "Y" as eradio.
  EXPECT_EQ(lastQuery_, "demo|demo1234|http://" + config_.serviceHost + "/empty.asp|Y");
  EXPECT_EQ(LastLogLines(2), "TRY to log-in.\nSUXES to log-in.\n");
}

TEST_F(ServiceClientTest, CookieWithoutNameStillLogsIn) {
  CServiceClient client(config_);
  EXPECT_EQ(client.LogIn("nameless", "x", 5000), CServiceClient::kLoggedIn);
  EXPECT_TRUE(g_strUserName.isEmpty());
}

TEST_F(ServiceClientTest, ChainWithoutTheCookieIsRefusedAtTheFourthAnswer) {
  CServiceClient client(config_);
  // The password's &, +, = and % arrive unchanged, so the client must encode them in the query.
  EXPECT_EQ(client.LogIn("demo", "p&w+d=1 %", 5000), CServiceClient::kRefused);
  EXPECT_EQ(lastQuery_, "demo|p&w+d=1 %|http://" + config_.serviceHost + "/empty.asp|Y");
  EXPECT_EQ(LastLogLines(2), "TRY to log-in.\nFAIL to log-in: INCORRECT.\n");
}

TEST_F(ServiceClientTest, StationDownIsNotConnected) {
  TServiceConfig down = config_;
  // Both hosts point at loopback port 1, so sign-on and the time request alike fail to connect.
  down.signonHost = down.serviceHost = "127.0.0.1:1";
  CServiceClient client(down);
  EXPECT_EQ(client.LogIn("demo", "demo1234", 5000), CServiceClient::kNoConnection);
  EXPECT_EQ(LastLogLines(1), "FAIL to log-in: NOTCONNECTED.\n");
  int time[9];
  std::string scroll = "old";
  EXPECT_EQ(client.GetServerTime(time, &scroll, 2000), 0);
  // A failed time request empties the caller's scroll text instead of leaving the old value.
  EXPECT_EQ(scroll, "");
  EXPECT_EQ(LastLogLines(1), "FAIL to get the current time: NOTCONNECTED.\n");
}

TEST_F(ServiceClientTest, ServerTimeIsTheDateHeaderNineHoursAhead) {
  CServiceClient client(config_);
  int time[9] = {};
  std::string scroll;
  ASSERT_EQ(client.GetServerTime(time, &scroll, 2000), 1);
  // The Date header's 20:00 GMT on 31 Dec 2026, plus nine hours, is 05:00 on 1 Jan 2027. In struct
  // tm order that reads: seconds 0, minutes 0, hour 5, day 1, month 0, year 127, weekday 5,
  // yearday 0, then 1.
  EXPECT_EQ(std::vector<int>(time, time + 9), (std::vector<int>{0, 0, 5, 1, 0, 127, 5, 0, 1}));
  EXPECT_EQ(scroll, "[SCR_ST]\r\n202612310000\r\n[END]\r\n");
  EXPECT_EQ(LastLogLines(2), "TRY to get the current time.\nSUXES to get the current time.\n");
}

TEST_F(ServiceClientTest, SilentServerTimesOutWhileTheThreadStaysResponsive) {
  silentTime_ = true;
  CServiceClient client(config_);
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(20);
  int time[9];
  std::string scroll = "old";
  QElapsedTimer t;
  t.start();
  // The answer is held past the 800 ms limit, so the call must return near the limit. At 20 ms a
  // tick, 15 ticks show the event loop kept running during the wait.
  EXPECT_EQ(client.GetServerTime(time, &scroll, 800), 0);
  EXPECT_GE(t.elapsed(), 750);
  EXPECT_LT(t.elapsed(), 3000);
  EXPECT_GE(ticks, 15);
  EXPECT_EQ(scroll, "");
  EXPECT_EQ(LastLogLines(1), "FAIL to get the current time: TIMEOVER.\n");
}

// A message sent while the guide's time request waits for its answer runs at
// once on a state of its own: it is sent and answered within its own limit,
// and the time request, answered later, keeps its own answer.
TEST_F(ServiceClientTest, RequestWithinAnotherRunsAtOnceOnItsOwnState) {
  // The time answer takes 700 ms, and the post fires 200 ms in, from a timer that runs inside the
  // time request's wait.
  slowTime_ = true;
  CServiceClient client(config_);
  g_strUserId = "demo";
  int post = 99;
  qint64 postTook = -1;
  QTimer::singleShot(200, [&] {
    EXPECT_TRUE(CServiceClient::Busy()) << "the time request is still waiting";
    QElapsedTimer p;
    p.start();
    post = client.PostMessageText("P06", "hi", 2000);
    postTook = p.elapsed();
  });
  int time[9] = {};
  std::string scroll;
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(client.GetServerTime(time, &scroll, 3000), 1);
  EXPECT_LT(t.elapsed(), 2500) << "the nested post does not hold the time request up to its limit";
  EXPECT_EQ(time[2], 5) << "the time request's own answer";
  EXPECT_EQ(scroll, "[SCR_ST]\r\n202612310000\r\n[END]\r\n");
  EXPECT_EQ(post, 0) << "the post got the board's answer";
  EXPECT_LT(postTook, 2000);
  // "hi" appears with each byte percent-encoded, the same form the PostAnswers cases expect for
  // every field.
  EXPECT_NE(lastPost_.find("contents=%68%69"), std::string::npos) << "the post was sent";
  EXPECT_FALSE(CServiceClient::Busy());
}

// The program is told to end while a request waits for a server that never
// answers: the wait ends at once, not at its limit, and no request starts
// until the end is over.
TEST_F(ServiceClientTest, EndOfTheProgramEndsAWaitAtOnce) {
  silentTime_ = true;
  CServiceClient client(config_);
  // The end is requested 300 ms into a wait whose limit is 8 seconds.
  QTimer::singleShot(300, [] { CProgramEnd::Request(); });
  int time[9];
  std::string scroll = "old";
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(client.GetServerTime(time, &scroll, 8000), 0);
  EXPECT_LT(t.elapsed(), 2000);
  EXPECT_EQ(scroll, "");
  EXPECT_EQ(LastLogLines(2), "TRY to get the current time.\nFAIL to get the current time: TIMEOVER.\n");

  t.restart();
  // While the end is pending, a new request returns -1 at once and never reaches the board. Only
  // CProgramEnd::Clear lets requests wait again.
  EXPECT_EQ(client.PostMessageText("P06", "late", 3000), -1);
  EXPECT_LT(t.elapsed(), 500) << "nothing new waits once the end was asked for";
  EXPECT_TRUE(lastPost_.empty());
  CProgramEnd::Clear();
  silentTime_ = false;
  EXPECT_EQ(client.GetServerTime(time, &scroll, 2000), 1) << "waits work again after the end was cleared";
}

// The service window deleted by something that ran inside its own wait: the
// request returns at once and touches nothing of it.
TEST_F(ServiceClientTest, DeletedDuringItsOwnWaitReturnsWithoutTouchingIt) {
  silentTime_ = true;
  // Created with new so the timer can delete it inside its own GetServerTime. After that call, the
  // test uses nothing of the object.
  auto* client = new CServiceClient(config_);
  QTimer::singleShot(200, [&] { delete client; });
  int time[9];
  std::string scroll = "old";
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(client->GetServerTime(time, &scroll, 5000), 0);
  EXPECT_LT(t.elapsed(), 2000);
  EXPECT_EQ(scroll, "");
}

// A board answer, and the code PostMessageText must return for it.
struct TPostCase {
  const char* answer;
  int result;
  friend void PrintTo(const TPostCase& c, std::ostream* os) { *os << "answer " << c.answer; }
};

class PostAnswers : public ServiceClientTest, public ::testing::WithParamInterface<TPostCase> {};

TEST_P(PostAnswers, OnlyAnExactCodeIsRecognised) {
  postAnswer_ = GetParam().answer;
  CServiceClient client(config_);
  g_strUserId = "demo";
  g_strUserName = QString::fromUtf8("김동");
  QElapsedTimer t;
  t.start();
  // The expected body percent-encodes every byte of each field, including the raw bytes C7 D1 and
  // the space as %20. The writer field carries the same bytes as the sign-on cookie's name.
  EXPECT_EQ(client.PostMessageText("P06", "\xC7\xD1 hi", 600), GetParam().result);
  EXPECT_EQ(lastPost_, "progcd=%50%30%36&userid=%64%65%6D%6F&writer=%B1%E8%B5%BF&contents=%C7%D1%20%68%69");
  if (GetParam().result == -1) {
    // Only running into the 600 ms limit yields -1, so at least 550 ms must pass.
    EXPECT_GE(t.elapsed(), 550) << "an unknown answer runs into the time limit";
    EXPECT_EQ(LastLogLines(1), "FAIL to send the message: TIMEOVER.\n");
  } else {
    EXPECT_EQ(LastLogLines(1), "SUXES to send the message.\n");
  }
}

// Exactly "0" and "2" to "5" come back as their numbers. "1", an answer with a trailing CR LF, and
// an empty answer all give -1.
INSTANTIATE_TEST_SUITE_P(Codes, PostAnswers,
                         ::testing::Values(TPostCase{"0", 0}, TPostCase{"2", 2}, TPostCase{"3", 3}, TPostCase{"4", 4},
                                           TPostCase{"5", 5}, TPostCase{"1", -1}, TPostCase{"0\r\n", -1},
                                           TPostCase{"", -1}));

}  // namespace
