// CHttpTransfer against real servers on loopback: how each request ends,
// that its connection ends with it, the caps, the cookies it keeps, how
// each way of framing a response is read off the wire, what it sends, and
// that its owner may let it go at any end.
#include <QUrl>
#include <memory>

#include <gtest/gtest.h>

#include "cannedserver.h"
#include "httptransfer.h"
#include "localhttpserver.h"
#include "misbehavingserver.h"
#include "qtapp.h"
#include "qtwait.h"
#include "tcpsockets.h"
#include "transferrun.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kCloseLimit = 5s;

struct TEndCase {
  const char* name;
  CMisbehavingServer::EKind kind;
  int totalMs;
  int stallMs;
  CHttpTransfer::EOutcome outcome;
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
  CMisbehavingServer::TPace pace;
  pace.trickleEvery = 3s;
  CMisbehavingServer server(c.kind, pace);
  CHttpTransfer::TOptions options;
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
        TEndCase{"EndlessHeaderPastTheCap", CMisbehavingServer::kEndlessHeader, 30000, 0, CHttpTransfer::kFailed,
                 false},
        TEndCase{"TricklingBodyAtItsLimit", CMisbehavingServer::kTricklingBody, 1000, 0, CHttpTransfer::kTimedOut,
                 true},
        TEndCase{"TricklingBodyStalls", CMisbehavingServer::kTricklingBody, 30000, 1000, CHttpTransfer::kStalled, true},
        TEndCase{"SilentAtItsLimit", CMisbehavingServer::kSilent, 1000, 0, CHttpTransfer::kTimedOut, false},
        TEndCase{"SilentStalls", CMisbehavingServer::kSilent, 30000, 1000, CHttpTransfer::kStalled, false},
        TEndCase{"ShortBodyFails", CMisbehavingServer::kShortBody, 30000, 0, CHttpTransfer::kFailed, true}),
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
    s.Get("/silent", [this](const httplib::Request&, httplib::Response&) { http_.WaitUntilReleased(kCloseLimit); });
    s.Get("/fields", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-One", "1");
      res.set_header("x-two", "  2  ");
      res.set_content("", "text/plain");
    });
    http_.Start();
  }

  CLocalHttpServer http_;
};

TEST_F(TransferTest, BodyIsCutAtItsCapAfterAWholeHeader) {
  CHttpTransfer::TOptions options;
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
  CHttpTransfer::TOptions options;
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
    current = std::make_unique<CHttpTransfer>(http_.Url("/fields"), CHttpTransfer::TOptions());
    current->Start(nullptr, [&] {
      ++loaded;
      if (loaded < 3)
        next();
      else
        current.reset();
    });
  };
  next();
  EXPECT_TRUE(ProcessEventsUntil([&] { return !current; }, kEndMs));
  EXPECT_EQ(loaded, 3);
}

// Cancel ends the request at once and closes its connection; no Finished
// comes after it.
TEST_F(TransferTest, CancelClosesTheConnectionAtOnce) {
  CMisbehavingServer server(CMisbehavingServer::kSilent);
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

// What a server sends, piece after piece, and how the transfer reads it:
// the end of a framed body is found without the connection's end, and the
// connection is closed by the transfer whatever came.
struct TWireCase {
  const char* name;
  std::vector<std::string> pieces;
  bool hangUp;
  CHttpTransfer::EOutcome outcome;
  int status;  // 0: no whole header section
  std::string body;
};

void PrintTo(const TWireCase& c, std::ostream* os) { *os << c.name; }

class TransferReads : public ::testing::TestWithParam<TWireCase> {
 protected:
  static void SetUpTestSuite() { EnsureQtApp(); }
};

TEST_P(TransferReads, WhatTheServerSends) {
  const TWireCase& c = GetParam();
  CCannedServer server(CCannedServer::TAnswer{c.pieces, c.hangUp});
  CHttpTransfer transfer(server.Url("/x"), {});
  TRun run = RunToEnd(transfer);
  ASSERT_GE(run.ms, 0) << "the request did not end";
  EXPECT_EQ(run.finished, 1);
  EXPECT_EQ(transfer.Result(), c.outcome);
  EXPECT_EQ(transfer.HeadersComplete(), c.status != 0);
  if (c.status) {
    EXPECT_EQ(transfer.Status(), c.status);
  }
  EXPECT_EQ(run.body, c.body);
  EXPECT_EQ(server.Accepted(), 1);
  EXPECT_TRUE(server.WaitUntilAllClosed(kCloseLimit)) << server.Open() << " connections still open";
  EXPECT_EQ(OwnTcpSockets(server.Port()), 0);
}

const std::string kChunkedHeader = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

INSTANTIATE_TEST_SUITE_P(
    Framings, TransferReads,
    ::testing::Values(
        TWireCase{"ChunkedOnAConnectionKeptOpen",
                  {kChunkedHeader, "5\r\nhel", "lo\r\n6;ext=\"1\"\r\n world\r\n", "0\r\nX-Trailer: t\r\n\r\n"},
                  false,
                  CHttpTransfer::kDone,
                  200,
                  "hello world"},
        TWireCase{"MalformedChunkSize",
                  {kChunkedHeader, "5\r\nhello\r\nzz\r\n"},
                  false,
                  CHttpTransfer::kFailed,
                  200,
                  "hello"},
        TWireCase{"ChunkedCutShortByTheServer", {kChunkedHeader, "5\r\nhel"}, true, CHttpTransfer::kFailed, 200, "hel"},
        TWireCase{"SizedOnAConnectionKeptOpen",
                  {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n", "hel", "lo"},
                  false,
                  CHttpTransfer::kDone,
                  200,
                  "hello"},
        TWireCase{"ShorterThanItsLength",
                  {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n", "hello"},
                  true,
                  CHttpTransfer::kFailed,
                  200,
                  "hello"},
        TWireCase{"ReadToTheEnd", {"HTTP/1.0 200 OK\r\n\r\n", "hel", "lo"}, true, CHttpTransfer::kDone, 200, "hello"},
        TWireCase{"InterimResponsesFirst",
                  {"HTTP/1.1 100 Continue\r\n\r\n", "HTTP/1.1 102 Processing\r\n\r\n",
                   "HTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok"},
                  false,
                  CHttpTransfer::kDone,
                  201,
                  "ok"},
        TWireCase{"NoContentOnAConnectionKeptOpen",
                  {"HTTP/1.1 204 No Content\r\n\r\n"},
                  false,
                  CHttpTransfer::kDone,
                  204,
                  ""},
        TWireCase{"NotHttp", {"SSH-2.0-OpenSSH_9.2\r\n"}, false, CHttpTransfer::kFailed, 0, ""},
        TWireCase{"HangUpBeforeAnAnswer", {}, true, CHttpTransfer::kFailed, 0, ""},
        TWireCase{"HeaderCutShort", {"HTTP/1.1 200 OK\r\nContent-Le"}, true, CHttpTransfer::kFailed, 0, ""}),
    [](const ::testing::TestParamInfo<TWireCase>& info) { return std::string(info.param.name); });

// The request itself: HTTP/1.1 with its host, the agent and "Connection:
// close"; a form goes as one, at once.
struct TRequestCase {
  const char* name;
  std::string path;  // as the address gives it
  bool post;
  std::vector<std::string> lines;  // lines the request must hold
  std::string body;
};

void PrintTo(const TRequestCase& c, std::ostream* os) { *os << c.name; }

class TransferSends : public ::testing::TestWithParam<TRequestCase> {
 protected:
  static void SetUpTestSuite() { EnsureQtApp(); }
};

TEST_P(TransferSends, ARequestServersTakeForABrowsers) {
  const TRequestCase& c = GetParam();
  CCannedServer server(CCannedServer::TAnswer{{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}, false});
  CHttpTransfer::TOptions options;
  options.post = c.post;
  options.body = c.body;
  CHttpTransfer transfer(server.Url(c.path), options);
  ASSERT_GE(RunToEnd(transfer).ms, 0);
  EXPECT_EQ(transfer.Result(), CHttpTransfer::kDone);
  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& request = requests[0];
  const size_t headerEnd = request.find("\r\n\r\n");
  const std::string header = request.substr(0, headerEnd + 2);
  std::vector<std::string> lines = c.lines;
  lines.push_back("Host: 127.0.0.1:" + std::to_string(server.Port()));
  for (const std::string& line : lines)
    EXPECT_NE(header.find(line + "\r\n"), std::string::npos) << line << "\n" << header;
  for (const char* absent : {"Expect:", "Cookie:", "Proxy", "Accept-Encoding:", "Keep-Alive"})
    EXPECT_EQ(header.find(absent), std::string::npos) << absent;
  EXPECT_EQ(request.substr(headerEnd + 4), c.body);
}

const std::vector<std::string> kEveryRequest = {"User-Agent: Mozilla/5.0", "Accept: */*", "Connection: close"};

std::vector<std::string> With(std::vector<std::string> lines) {
  lines.insert(lines.end(), kEveryRequest.begin(), kEveryRequest.end());
  return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Requests, TransferSends,
    ::testing::Values(TRequestCase{"Get", "/info/scroll.txt", false, With({"GET /info/scroll.txt HTTP/1.1"}), ""},
                      TRequestCase{"QueryAsGiven", "/sub.asp?id=a%20b&returnurl=http://h/e.asp&x=Y", false,
                                   With({"GET /sub.asp?id=a%20b&returnurl=http://h/e.asp&x=Y HTTP/1.1"}), ""},
                      TRequestCase{"SpaceEncoded", "/a b", false, With({"GET /a%20b HTTP/1.1"}), ""},
                      TRequestCase{"NoPath", "", false, With({"GET / HTTP/1.1"}), ""},
                      TRequestCase{"FragmentNotSent", "/page#part", false, With({"GET /page HTTP/1.1"}), ""},
                      TRequestCase{"PostForm", "/tobri_board/pcRadio_act.asp", true,
                                   With({"POST /tobri_board/pcRadio_act.asp HTTP/1.1",
                                         "Content-Type: application/x-www-form-urlencoded", "Content-Length: 15"}),
                                   "a=1&b=%EA%B9%80"},
                      TRequestCase{"PostEmptyForm", "/post", true, With({"POST /post HTTP/1.1", "Content-Length: 0"}),
                                   ""}),
    [](const ::testing::TestParamInfo<TRequestCase>& info) { return std::string(info.param.name); });

// A request never ends inside Start, even when its connection fails at
// once: the owner hears of it from the event loop, after Start returned. A
// closed loopback port refuses from the event loop; the system refuses TCP
// to the broadcast address inside the connect itself, before any packet.
TEST_F(TransferTest, FailedConnectionEndsFromTheEventLoop) {
  int port = 0;
  {
    CCannedServer gone(CCannedServer::TAnswer{});
    port = gone.Port();
  }
  for (const std::string& url :
       {"http://127.0.0.1:" + std::to_string(port) + "/", std::string("http://255.255.255.255/")}) {
    CHttpTransfer transfer(url, {});
    bool finished = false;
    ASSERT_TRUE(transfer.Start(nullptr, [&finished] { finished = true; })) << url;
    EXPECT_FALSE(finished) << url;
    EXPECT_EQ(transfer.Result(), CHttpTransfer::kRunning) << url;
    ASSERT_TRUE(ProcessEventsUntil([&] { return finished; }, kEndMs)) << url;
    EXPECT_EQ(transfer.Result(), CHttpTransfer::kFailed) << url;
    EXPECT_FALSE(transfer.HeadersComplete()) << url;
  }
}

// However a request ends, its owner may delete it inside Finished; it is
// told once, and nothing of the transfer is touched afterwards.
struct TDeleteCase {
  const char* name;
  const char* path;  // of the local server; null: a server that sends a short body
  int totalMs;
  long long maxBody;
  bool sinkRefuses;
  CHttpTransfer::EOutcome outcome;
};

void PrintTo(const TDeleteCase& c, std::ostream* os) { *os << c.name; }

class DeletedInFinished : public TransferTest, public ::testing::WithParamInterface<TDeleteCase> {};

TEST_P(DeletedInFinished, AfterAnyEnd) {
  const TDeleteCase& c = GetParam();
  std::unique_ptr<CMisbehavingServer> shortBody;
  std::string url;
  if (c.path) {
    url = http_.Url(c.path);
  } else {
    shortBody = std::make_unique<CMisbehavingServer>(CMisbehavingServer::kShortBody);
    url = shortBody->Url("/");
  }
  CHttpTransfer::TOptions options;
  options.totalMs = c.totalMs;
  options.maxBody = c.maxBody;
  auto* transfer = new CHttpTransfer(url, options);
  int finished = 0;
  CHttpTransfer::EOutcome outcome = CHttpTransfer::kRunning;
  auto sink = [&c](const char*, size_t) { return !c.sinkRefuses; };
  ASSERT_TRUE(transfer->Start(sink, [&] {
    ++finished;
    outcome = transfer->Result();
    delete transfer;
  }));
  ASSERT_TRUE(ProcessEventsUntil([&] { return finished > 0; }, kEndMs));
  // Whatever the transfer left to the event loop runs now.
  ProcessEventsUntil([] { return false; }, 300);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(outcome, c.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, DeletedInFinished,
    ::testing::Values(TDeleteCase{"Done", "/fields", 0, 1 << 20, false, CHttpTransfer::kDone},
                      TDeleteCase{"TooBig", "/big", 0, 10, false, CHttpTransfer::kTooBig},
                      TDeleteCase{"SinkRefuses", "/big", 0, 1 << 20, true, CHttpTransfer::kFailed},
                      TDeleteCase{"TimedOut", "/silent", 300, 1 << 20, false, CHttpTransfer::kTimedOut},
                      TDeleteCase{"ShortBody", nullptr, 0, 1 << 20, false, CHttpTransfer::kFailed}),
    [](const ::testing::TestParamInfo<TDeleteCase>& info) { return std::string(info.param.name); });

// Deleting a running transfer is a Cancel: its connection closes at once.
TEST_F(TransferTest, DeletingARunningTransferClosesItsConnection) {
  CMisbehavingServer server(CMisbehavingServer::kTricklingBody);
  bool finished = false;
  auto transfer = std::make_unique<CHttpTransfer>(server.Url("/x"), CHttpTransfer::TOptions());
  ASSERT_TRUE(transfer->Start(nullptr, [&] { finished = true; }));
  ASSERT_TRUE(ProcessEventsUntil([&] { return transfer->HeadersComplete(); }, kEndMs));
  transfer.reset();
  EXPECT_EQ(OwnTcpSockets(server.Port()), 0);
  EXPECT_TRUE(server.WaitUntilAllClosed(kCloseLimit));
  ProcessEventsUntil([] { return false; }, 200);
  EXPECT_FALSE(finished);
}

}  // namespace
