// Every request of the program lets go of its connection when it ends short
// of success, against servers that misbehave on loopback: a header without
// end, a body that trickles, silence. A connection left open would go on
// being read (and held) long after its request was given up.
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <functional>

#include <gtest/gtest.h>

#include "downloader.h"
#include "misbehavingserver.h"
#include "qtapp.h"
#include "qtwait.h"
#include "tcpsockets.h"
#include "tempdir.h"
#include "webnavigator.h"
#include "wirel.h"

namespace {

using namespace std::chrono_literals;
using Server = CMisbehavingServer;

constexpr int kLimitMs = 1000;
// A request ends within its limit and this much more.
constexpr int kLateMs = 2000;
constexpr auto kCloseLimit = 5s;
// Fast enough that Qt's HTTP thread never got back to an abort; slow
// enough that the time limit comes long before the header cap.
constexpr int kFloodPace = 64 << 20;
constexpr int kSlowPace = 1 << 10;

enum EClient { kWirel, kDownloader, kNavigator };

struct TCase {
  const char* name;
  EClient client;
  Server::EKind kind;
  int headerPace;
};

void PrintTo(const TCase& c, std::ostream* os) { *os << c.name; }

// One request of `client` to `url` with the limit kLimitMs; whether it
// brought the whole page. The navigator has no limit of its own that short:
// the call that navigates stops it at the call's limit.
bool Request(EClient client, const std::string& url, const CTempDir& dir) {
  switch (client) {
    case kWirel: {
      CWirel wirel;
      wirel.SetTimeout(kLimitMs);
      std::string headers, body;
      return wirel.SendRequest(0, url.c_str(), "", headers, body) && !wirel.TimedOut();
    }
    case kDownloader: {
      CDownloader::TLimits limits;
      limits.totalMs = kLimitMs;
      const QString path = QString::fromStdString((dir / "page").string());
      const bool ok = CDownloader::Download(QString::fromStdString(url), path, limits);
      EXPECT_EQ(QFile::exists(path), ok);
      return ok;
    }
    case kNavigator: {
      CWebNavigator navigator([](const std::string&, const std::string&) {});
      navigator.Navigate(url);
      ProcessEventsUntil([] { return false; }, kLimitMs);
      navigator.Stop();
      return false;
    }
  }
  return false;
}

class ConnectionEnds : public ::testing::TestWithParam<TCase> {
 protected:
  static void SetUpTestSuite() { EnsureQtApp(); }
  CTempDir dir_;
};

TEST_P(ConnectionEnds, WithItsRequest) {
  const TCase& c = GetParam();
  Server::TPace pace;
  pace.headerBytesPerSecond = c.headerPace;
  Server server(c.kind, pace);
  QElapsedTimer t;
  t.start();
  EXPECT_FALSE(Request(c.client, server.Url("/page"), dir_));
  EXPECT_LT(t.elapsed(), kLimitMs + kLateMs);
  EXPECT_EQ(server.Accepted(), 1);
  EXPECT_TRUE(server.WaitUntilAllClosed(kCloseLimit)) << server.Open() << " connection still open";
  EXPECT_EQ(OwnTcpSockets(server.Port()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Servers, ConnectionEnds,
    ::testing::Values(TCase{"WirelEndlessHeader", kWirel, Server::kEndlessHeader, kFloodPace},
                      TCase{"WirelSlowEndlessHeader", kWirel, Server::kEndlessHeader, kSlowPace},
                      TCase{"WirelTricklingBody", kWirel, Server::kTricklingBody, 0},
                      TCase{"WirelSilent", kWirel, Server::kSilent, 0},
                      TCase{"DownloaderEndlessHeader", kDownloader, Server::kEndlessHeader, kFloodPace},
                      TCase{"DownloaderSlowEndlessHeader", kDownloader, Server::kEndlessHeader, kSlowPace},
                      TCase{"DownloaderTricklingBody", kDownloader, Server::kTricklingBody, 0},
                      TCase{"DownloaderSilent", kDownloader, Server::kSilent, 0},
                      TCase{"NavigatorEndlessHeader", kNavigator, Server::kEndlessHeader, kFloodPace},
                      TCase{"NavigatorSlowEndlessHeader", kNavigator, Server::kEndlessHeader, kSlowPace},
                      TCase{"NavigatorTricklingBody", kNavigator, Server::kTricklingBody, 0},
                      TCase{"NavigatorSilent", kNavigator, Server::kSilent, 0}),
    [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.name); });

class DownloadEnds : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureQtApp(); }
  QString Path(const char* name) const { return QString::fromStdString((dir_ / name).string()); }
  CTempDir dir_;
};

// The connection closed half-way through the length the header declared:
// the file is not whole, so there is none.
TEST_F(DownloadEnds, ShortBodyIsAFailure) {
  Server server(Server::kShortBody);
  EXPECT_FALSE(CDownloader::Download(QString::fromStdString(server.Url("/file")), Path("short")));
  EXPECT_FALSE(QFile::exists(Path("short")));
}

struct TStallCase {
  const char* name;
  int trickleEveryMs;
  int trickleLength;
  int stallMs;
  bool whole;  // the download succeeds
  int minMs, maxMs;
};

void PrintTo(const TStallCase& c, std::ostream* os) { *os << c.name; }

class DownloadStall : public ::testing::TestWithParam<TStallCase> {
 protected:
  static void SetUpTestSuite() { EnsureQtApp(); }
  CTempDir dir_;
};

// Under a byte a second for the stall limit ends a download long before its
// total limit; a body that keeps coming, however slowly, is no stall.
TEST_P(DownloadStall, EndsOnlyWhenDataStops) {
  const TStallCase& c = GetParam();
  Server::TPace pace;
  pace.trickleEvery = std::chrono::milliseconds(c.trickleEveryMs);
  pace.trickleLength = c.trickleLength;
  Server server(Server::kTricklingBody, pace);
  CDownloader::TLimits limits;
  limits.stallMs = c.stallMs;
  limits.totalMs = 30000;
  const QString path = QString::fromStdString((dir_ / "trickled").string());
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(CDownloader::Download(QString::fromStdString(server.Url("/file")), path, limits), c.whole);
  EXPECT_GE(t.elapsed(), c.minMs);
  EXPECT_LT(t.elapsed(), c.maxMs);
  EXPECT_EQ(QFile::exists(path), c.whole);
  EXPECT_TRUE(server.WaitUntilAllClosed(kCloseLimit));
}

INSTANTIATE_TEST_SUITE_P(Trickles, DownloadStall,
                         ::testing::Values(
                             // A byte every 1.5 s: each byte would reset a no-progress timer.
                             TStallCase{"SlowerThanAByteASecond", 1500, 1 << 20, 2000, false, 2000, 10000},
                             // Twelve bytes at four a second: three seconds, past a 1 s stall limit.
                             TStallCase{"FourBytesASecond", 250, 12, 1000, true, 2500, 10000}),
                         [](const ::testing::TestParamInfo<TStallCase>& info) { return std::string(info.param.name); });

// CancelAll ends every request under way at once, the one waiting deepest
// inside another's wait included, as the end of the program and the log-in
// dialog do; each lets go of its connection.
struct TCancelCase {
  const char* name;
  std::function<void()> cancelAll;
  std::function<bool(const std::string& url, const CTempDir& dir)> request;
};

void PrintTo(const TCancelCase& c, std::ostream* os) { *os << c.name; }

class CancelAll : public ::testing::TestWithParam<TCancelCase> {
 protected:
  static void SetUpTestSuite() { EnsureQtApp(); }
  CTempDir outerDir_, innerDir_;
};

TEST_P(CancelAll, EndsNestedRequestsAndTheirConnections) {
  const TCancelCase& c = GetParam();
  Server outerServer(Server::kSilent), innerServer(Server::kSilent);
  bool innerOk = true, innerEnded = false;
  QTimer::singleShot(300, [&] {
    innerOk = c.request(innerServer.Url("/inner"), innerDir_);
    innerEnded = true;
  });
  QTimer::singleShot(600, [&] { c.cancelAll(); });
  QElapsedTimer t;
  t.start();
  EXPECT_FALSE(c.request(outerServer.Url("/outer"), outerDir_));
  EXPECT_LT(t.elapsed(), 3000);
  EXPECT_TRUE(innerEnded);
  EXPECT_FALSE(innerOk);
  for (Server* server : {&outerServer, &innerServer}) {
    EXPECT_EQ(server->Accepted(), 1);
    EXPECT_TRUE(server->WaitUntilAllClosed(kCloseLimit));
  }
}

INSTANTIATE_TEST_SUITE_P(Clients, CancelAll,
                         ::testing::Values(TCancelCase{"Wirel", &CWirel::CancelAll,
                                                       [](const std::string& url, const CTempDir&) {
  CWirel wirel;
  std::string headers, body;
  const int sent = wirel.SendRequest(0, url.c_str(), "", headers, body);
  EXPECT_TRUE(wirel.Cancelled());
  EXPECT_FALSE(wirel.TimedOut());
  return sent != 0;
                                                       }},
                                           TCancelCase{"Downloader", &CDownloader::CancelAll,
                                                       [](const std::string& url, const CTempDir& dir) {
  const QString path = QString::fromStdString((dir / "file").string());
  const bool ok = CDownloader::Download(QString::fromStdString(url), path);
  EXPECT_FALSE(QFile::exists(path));
  return ok;
                                                       }}),
    [](const ::testing::TestParamInfo<TCancelCase>& info) { return std::string(info.param.name); });

}  // namespace
