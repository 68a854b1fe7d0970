// CHttpTransfer against real servers on loopback: how each request ends,
// that its connection ends with it, the caps, and the cookies it keeps.
#include <QElapsedTimer>
#include <memory>

#include <gtest/gtest.h>

#include "httptransfer.h"
#include "localhttpserver.h"
#include "misbehavingserver.h"
#include "qtapp.h"
#include "qtwait.h"
#include "tcpsockets.h"

namespace {

using namespace std::chrono_literals;

constexpr int kEndMs = 10000;
constexpr auto kCloseLimit = 5s;

// Runs a transfer to its end; the milliseconds it took, or -1 when it did
// not end within kEndMs.
struct TRun {
  std::string body;
  qint64 ms = -1;
};
TRun RunToEnd(CHttpTransfer& transfer) {
  TRun run;
  bool ended = false;
  QElapsedTimer t;
  t.start();
  auto keep = [&run](const char* data, size_t size) {
    run.body.append(data, size);
    return true;
  };
  if (!transfer.Start(keep, [&ended] { ended = true; })) return run;
  if (ProcessEventsUntil([&] { return ended; }, kEndMs)) run.ms = t.elapsed();
  return run;
}

struct TEndCase {
  const char* name;
  MisbehavingServer::Kind kind;
  int totalMs;
  int stallMs;
  CHttpTransfer::Outcome outcome;
  bool headers;  // whether a whole header section came first
};

void PrintTo(const TEndCase& c, std::ostream* os) { *os << c.name; }

class TransferEnds : public ::testing::TestWithParam<TEndCase> {
 protected:
  static void SetUpTestSuite() { EnsureQtApp(); }
};

// Each way a request can end short of success closes its connection.
TEST_P(TransferEnds, WithItsConnection) {
  const TEndCase& c = GetParam();
  MisbehavingServer::Pace pace;
  pace.trickleEvery = 3s;
  MisbehavingServer server(c.kind, pace);
  CHttpTransfer::Options options;
  options.totalMs = c.totalMs;
  options.stallMs = c.stallMs;
  CHttpTransfer transfer(server.Url("/x"), options);
  TRun run = RunToEnd(transfer);
  ASSERT_GE(run.ms, 0) << "the request did not end";
  EXPECT_EQ(transfer.Result(), c.outcome);
  EXPECT_EQ(transfer.HeadersComplete(), c.headers);
  EXPECT_EQ(server.Accepted(), 1);
  EXPECT_TRUE(server.WaitUntilAllClosed(kCloseLimit)) << server.Open() << " connections still open";
  EXPECT_EQ(OwnTcpSockets(server.Port()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, TransferEnds,
    ::testing::Values(
        // Floods past the header cap long before its limit.
        TEndCase{"EndlessHeaderPastTheCap", MisbehavingServer::kEndlessHeader, 30000, 0, CHttpTransfer::kFailed, false},
        TEndCase{"TricklingBodyAtItsLimit", MisbehavingServer::kTricklingBody, 1000, 0, CHttpTransfer::kTimedOut, true},
        TEndCase{"TricklingBodyStalls", MisbehavingServer::kTricklingBody, 30000, 1000, CHttpTransfer::kStalled, true},
        TEndCase{"SilentAtItsLimit", MisbehavingServer::kSilent, 1000, 0, CHttpTransfer::kTimedOut, false},
        TEndCase{"SilentStalls", MisbehavingServer::kSilent, 30000, 1000, CHttpTransfer::kStalled, false},
        TEndCase{"ShortBodyFails", MisbehavingServer::kShortBody, 30000, 0, CHttpTransfer::kFailed, true}),
    [](const ::testing::TestParamInfo<TEndCase>& info) { return std::string(info.param.name); });

class TransferTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureQtApp(); }
  void SetUp() override {
    auto& s = http_.server();
    s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(3000, 'b'), "application/octet-stream");
    });
    s.Get("/set", [](const httplib::Request& req, httplib::Response& res) {
      res.set_header("Set-Cookie", req.get_param_value("c") + "; path=/");
      res.set_content("set", "text/plain");
    });
    s.Get("/cookies", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("Cookie"), "text/plain");
    });
    s.Get("/fields", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-One", "1");
      res.set_header("x-two", "  2  ");
      res.set_content("", "text/plain");
    });
    http_.Start();
  }

  LocalHttpServer http_;
};

TEST_F(TransferTest, BodyIsCutAtItsCapAfterAWholeHeader) {
  CHttpTransfer::Options options;
  options.maxBody = 1000;
  CHttpTransfer transfer(http_.Url("/big"), options);
  TRun run = RunToEnd(transfer);
  ASSERT_GE(run.ms, 0);
  EXPECT_EQ(transfer.Result(), CHttpTransfer::kTooBig);
  EXPECT_EQ(run.body, std::string(1000, 'b'));
  EXPECT_TRUE(transfer.HeadersComplete());
  EXPECT_EQ(transfer.Status(), 200);
}

TEST_F(TransferTest, FieldsAreFoundInAnyCaseAndTrimmed) {
  CHttpTransfer transfer(http_.Url("/fields"), {});
  ASSERT_GE(RunToEnd(transfer).ms, 0);
  EXPECT_EQ(transfer.Result(), CHttpTransfer::kDone);
  EXPECT_EQ(transfer.Reason(), "OK");
  EXPECT_EQ(transfer.HeaderValue("x-one"), "1");
  EXPECT_EQ(transfer.HeaderValue("X-Two"), "2");
  EXPECT_EQ(transfer.HeaderValue("X-Three"), "");
}

// A jar carries a session's cookies from one request to the next; one that
// its server removes is gone from the jar as well.
TEST_F(TransferTest, CookiesGoFromOneRequestToTheNext) {
  CHttpTransfer::CookieJar jar;
  CHttpTransfer::Options options;
  options.cookies = &jar;
  auto fetch = [&](const std::string& path) {
    CHttpTransfer transfer(http_.Url(path), options);
    return RunToEnd(transfer).body;
  };
  fetch("/set?c=a%3D1");
  fetch("/set?c=b%3D2");
  EXPECT_EQ(jar.size(), 2u);
  std::string sent = fetch("/cookies");
  EXPECT_NE(sent.find("a=1"), std::string::npos) << sent;
  EXPECT_NE(sent.find("b=2"), std::string::npos) << sent;
  fetch("/set?c=a%3D%3B%20Max-Age%3D0");
  EXPECT_EQ(jar.size(), 1u);
  EXPECT_EQ(fetch("/cookies"), "b=2");
  // Without a jar nothing is kept or sent.
  options.cookies = nullptr;
  EXPECT_EQ(fetch("/cookies"), "");
}

// The owner may delete the transfer from inside its Finished, and start the
// next one there, as the headless navigator does hop after hop.
TEST_F(TransferTest, FinishedMayDeleteItsTransferAndStartAnother) {
  std::unique_ptr<CHttpTransfer> current;
  int loaded = 0;
  std::function<void()> next = [&] {
    current = std::make_unique<CHttpTransfer>(http_.Url("/fields"), CHttpTransfer::Options());
    current->Start(nullptr, [&] {
      ++loaded;
      if (loaded < 3) next();
      else current.reset();
    });
  };
  next();
  EXPECT_TRUE(ProcessEventsUntil([&] { return !current; }, kEndMs));
  EXPECT_EQ(loaded, 3);
}

// Cancel ends the request at once and closes its connection; no Finished
// comes after it.
TEST_F(TransferTest, CancelClosesTheConnectionAtOnce) {
  MisbehavingServer server(MisbehavingServer::kSilent);
  bool finished = false;
  CHttpTransfer transfer(server.Url("/x"), {});
  ASSERT_TRUE(transfer.Start(nullptr, [&] { finished = true; }));
  ASSERT_TRUE(ProcessEventsUntil([&] { return server.Accepted() == 1 && OwnTcpSockets(server.Port()) == 1; }, kEndMs));
  transfer.Cancel();
  EXPECT_EQ(transfer.Result(), CHttpTransfer::kCancelled);
  EXPECT_EQ(OwnTcpSockets(server.Port()), 0);
  EXPECT_TRUE(server.WaitUntilAllClosed(kCloseLimit));
  ProcessEventsUntil([] { return false; }, 200);
  EXPECT_FALSE(finished);
}

TEST_F(TransferTest, OnlyWebAddressesStart) {
  for (const char* url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "gopher://127.0.0.1/", "no address"}) {
    CHttpTransfer transfer(url, {});
    EXPECT_FALSE(transfer.Start(nullptr, [] {})) << url;
    EXPECT_EQ(transfer.Result(), CHttpTransfer::kFailed) << url;
  }
}

}  // namespace
