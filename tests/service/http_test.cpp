// Wirel and the downloader against a real HTTP server on loopback.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include "qtapp.h"

#include "downloader.h"
#include "localhttpserver.h"
#include "tempdir.h"
#include "wirel.h"

namespace {

// Each test gets its own loopback server and a fresh temporary folder, so nothing a test downloads
// or the server holds carries over to the next test.
class HttpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureQtApp(); }

  // Every route is added before Start, so the first request already finds it; `port_` keeps the
  // port Start returns.
  void SetUp() override {
    auto& s = http_.server();
    s.Get("/plain", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "RmUserid=demo; path=/");
      // A second Set-Cookie with percent escapes and '&' shows that repeated headers reach the
      // caller each on its own line, byte for byte.
      res.set_header("Set-Cookie", "USER%5FNAME=%41&x=1; path=/");
      res.set_content("hello", "text/plain");
    });
    s.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("/plain");
      // The body "moved" differs from /plain's "hello", so a redirect that was followed can be
      // told from one that was not.
      res.set_content("moved", "text/html");
    });
    s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      // Content-Type and body are joined by '|' so one string shows both what was declared and
      // what was sent.
      res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
    });
    s.Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
      // Holds the answer until the server is released or 10 s pass, well beyond the 600 ms and 500
      // ms limits the clients below set.
      http_.WaitUntilReleased(std::chrono::seconds(10));
      res.set_content("late", "text/plain");
    });
    s.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
      // 9 << 20 is 9,437,184 bytes, which the download test below expects to be over the
      // downloader's size limit.
      res.set_content(std::string(9 << 20, 'x'), "application/octet-stream");
    });
    s.Get("/picture.bmp", [](const httplib::Request&, httplib::Response& res) {
      // The length 5 is needed: without it the string would stop at the NUL after "BM".
      res.set_content(std::string("BM\0\1\2", 5), "image/bmp");
    });
    port_ = http_.Start();
  }

  CLocalHttpServer http_;
  int port_ = 0;
  CTempDir dir_;
};

TEST_F(HttpTest, GetHandsBackEveryHeaderLineAndTheBody) {
  std::string headers, body;
  // The first argument 0 makes a GET (1 a POST, below); the result is 1 whenever any HTTP answer
  // came back, and `headers` starts with the status line.
  ASSERT_EQ(CWirel().SendRequest(0, http_.Url("/plain").c_str(), "", headers, body), 1);
  EXPECT_EQ(body, "hello");
  EXPECT_EQ(headers.rfind("HTTP/1.1 200 ", 0), 0u) << headers;
  EXPECT_NE(headers.find("\r\nSet-Cookie: RmUserid=demo; path=/\r\n"), std::string::npos) << headers;
  EXPECT_NE(headers.find("\r\nSet-Cookie: USER%5FNAME=%41&x=1; path=/\r\n"), std::string::npos) << headers;
}

TEST_F(HttpTest, RedirectsAreNotFollowed) {
  std::string headers, body;
  ASSERT_EQ(CWirel().SendRequest(0, http_.Url("/redirect").c_str(), "", headers, body), 1);
  EXPECT_EQ(headers.rfind("HTTP/1.1 302", 0), 0u) << headers;
  EXPECT_NE(headers.find("Location: /plain\r\n"), std::string::npos) << headers;
}

TEST_F(HttpTest, PostSendsTheFormBody) {
  std::string headers, body;
  ASSERT_EQ(CWirel().SendRequest(1, http_.Url("/echo").c_str(), "progcd=%41&contents=%B1", headers, body), 1);
  EXPECT_EQ(body, "application/x-www-form-urlencoded|progcd=%41&contents=%B1");
}

TEST_F(HttpTest, MissingPageIsStillAResponse) {
  std::string headers, body;
  // A 404 is still an answer, so the result is 1.
  EXPECT_EQ(CWirel().SendRequest(0, http_.Url("/nothing").c_str(), "", headers, body), 1);
  EXPECT_EQ(headers.rfind("HTTP/1.1 404", 0), 0u);
}

TEST_F(HttpTest, RefusedConnectionIsNoResponse) {
  std::string headers = "old", body = "old";
  // Nothing listens on port 1; both strings start as "old" to show they are emptied even when no
  // answer comes.
  EXPECT_EQ(CWirel().SendRequest(0, "http://127.0.0.1:1/x", "", headers, body), 0);
  EXPECT_EQ(headers, "");
  EXPECT_EQ(body, "");
}

TEST_F(HttpTest, SilentServerEndsByTheTimeLimitWhileEventsGoOn) {
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(20);
  CWirel wirel;
  wirel.SetTimeout(600);
  std::string headers, body;
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(wirel.SendRequest(0, http_.Url("/silent").c_str(), "", headers, body), 0);
  // The lower bound of 550 leaves 50 ms of timer slack under the 600 ms limit.
  EXPECT_GE(t.elapsed(), 550);
  EXPECT_LT(t.elapsed(), 5000);
  // With a 20 ms ticker, ten ticks need at least 200 ms of events handled during the wait.
  EXPECT_GE(ticks, 10) << "timers kept running during the wait";
}

TEST_F(HttpTest, DownloadWritesTheFileOnlyOnSuccess) {
  QString path = QString::fromStdString((dir_ / "pic.bmp").string());
  ASSERT_TRUE(CDownloader::Download(QString::fromStdString(http_.Url("/picture.bmp")), path));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("BM\0\1\2", 5));

  struct {
    const char* path;
    const char* why;
  } failures[] = {{"/nothing", "404"}, {"/huge", "over the size limit"}};
  // The target is checked after each failure: neither a 404 nor an oversized body may leave a file
  // behind.
  for (auto c : failures) {
    QString target = QString::fromStdString((dir_ / "fail").string());
    EXPECT_FALSE(CDownloader::Download(QString::fromStdString(http_.Url(c.path)), target)) << c.why;
    EXPECT_FALSE(QFile::exists(target)) << c.why;
  }
  EXPECT_FALSE(CDownloader::Download("http://127.0.0.1:1/x", path + "2"));
  EXPECT_FALSE(CDownloader::Download("not a url", path + "3"));
  // A target in a folder that does not exist fails even though the download itself succeeds.
  EXPECT_FALSE(CDownloader::Download(QString::fromStdString(http_.Url("/plain")), "/nonexistent/dir/file"));
}

TEST_F(HttpTest, DownloadFollowsRedirects) {
  QString path = QString::fromStdString((dir_ / "page").string());
  ASSERT_TRUE(CDownloader::Download(QString::fromStdString(http_.Url("/redirect")), path));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "hello");
}

TEST_F(HttpTest, SilentDownloadEndsByItsLimit) {
  CDownloader::TLimits limits;
  // Only the overall limit is set; the rest stay at the TLimits defaults.
  limits.totalMs = 500;
  QElapsedTimer t;
  t.start();
  QString path = QString::fromStdString((dir_ / "silent").string());
  EXPECT_FALSE(CDownloader::Download(QString::fromStdString(http_.Url("/silent")), path, limits));
  EXPECT_LT(t.elapsed(), 5000);
  EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
