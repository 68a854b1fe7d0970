// The station's command-line options for tests and demos: faults on given
// paths, the clock, start-up and stop, and many clients at once.
#include "asfpacket.h"
#include "bytes.h"
#include "loopback.h"
#include "stationclock.h"
#include "stationprocess.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <thread>

using tobri::test::CStationProcess;
using Clock = std::chrono::steady_clock;

namespace {

// What a raw socket exchange got: every byte read, and whether reading ended because the server
// closed or recv failed rather than by time-out.
struct TRawReply {
  std::string bytes;
  bool closedByServer = false;
};

// Sends `request` and reads for up to `wait` or until the server closes.
TRawReply RawExchange(int port, const std::string& request, std::chrono::milliseconds wait) {
  TRawReply reply;
  const int fd = ConnectLoopback(port);
  // A failed connect gives an empty reply with closedByServer false, the same as a server that
  // accepted and stayed silent.
  if (fd < 0) return reply;
  [[maybe_unused]] ssize_t sent = send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  const auto deadline = Clock::now() + wait;
  for (;;) {
    // Poll is given only the time left, so the exchange does not run much past `wait`. A poll
    // time-out or error just loops back to this check.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[65536];
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    // Zero from recv is an orderly close; an error is counted as a close too.
    if (n <= 0) {
      reply.closedByServer = true;
      break;
    }
    reply.bytes.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return reply;
}

// HTTP/1.1 with a Host header. The server may keep the connection open after answering, in which
// case RawExchange waits out its time.
std::string Get(const std::string& path) { return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"; }

size_t ContentLength(const std::string& reply) {
  const size_t at = reply.find("Content-Length: ");
  // 16 is the length of "Content-Length: ". A reply without that header reads as 0.
  return at == std::string::npos ? 0 : std::stoul(reply.substr(at + 16));
}

// A data chunk of a stream: when it came in and the ASF send time it carries.
struct TArrival {
  Clock::time_point at;
  uint32_t sequence = 0;
  uint32_t sendTimeMs = 0;
};

// Plays `path` for `wait` and notes each data chunk as its last byte comes in.
std::vector<TArrival> ListenToStream(int port, const std::string& path, std::chrono::milliseconds wait) {
  std::vector<TArrival> arrivals;
  const int fd = ConnectLoopback(port);
  if (fd < 0) return arrivals;
  const std::string request = "GET " + path + " HTTP/1.0\r\nPragma: xPlayStrm=1\r\n\r\n";
  [[maybe_unused]] ssize_t sent = send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string pending;
  bool headDone = false;
  for (const auto deadline = Clock::now() + wait; Clock::now() < deadline;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    char buf[65536];
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    // One timestamp per recv: every chunk completed by this read gets the same arrival time.
    const Clock::time_point now = Clock::now();
    pending.append(buf, static_cast<size_t>(n));
    if (!headDone) {
      const size_t end = pending.find("\r\n\r\n");
      if (end == std::string::npos) continue;
      // Drops the HTTP head; the framed chunks start after the blank line.
      pending.erase(0, end + 4);
      headDone = true;
    }
    // Whole chunks: type, length of the rest, then sequence and the rest.
    while (pending.size() >= 4) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(pending.data());
      // Bytes 2-3 give the length of everything after the first four bytes, so a whole chunk is 4
      // + rest bytes.
      const size_t rest = station::ReadLe(bytes + 2, 2);
      if (pending.size() < 4 + rest) break;
      // Only chunks of type 0x4424 are noted. Others, such as the header chunk, are still consumed
      // below.
      if (station::ReadLe(bytes, 2) == 0x4424) {
        // The packet starts 12 bytes in and is rest - 8 bytes long. A packet that fails to parse
        // is noted with send time 0.
        auto packet = station::CAsfPacket::Parse(bytes + 12, rest - 8);
        arrivals.push_back(
            {now, static_cast<uint32_t>(station::ReadLe(bytes + 4, 4)), packet ? packet->SendTime() : 0});
      }
      pending.erase(0, 4 + rest);
    }
  }
  close(fd);
  return arrivals;
}

// How far apart the earliest and the latest packet came, each measured
// against its own send time: for packets sent on time this is the noise of
// the machine, for held-back ones the spread of the holds.
long ArrivalSpreadMs(const std::vector<TArrival>& live) {
  // `live` must not be empty. Example: a packet arriving 520 ms after the first but sent 500 ms
  // after it is 20 ms late. The result is the largest lateness minus the smallest.
  std::vector<long> lateness;
  for (const TArrival& a : live)
    lateness.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(a.at - live.front().at).count() -
                       static_cast<long>(a.sendTimeMs - live.front().sendTimeMs));
  const auto [least, most] = std::minmax_element(lateness.begin(), lateness.end());
  return *most - *least;
}

// Options with default ports and data, with only the command-line arguments set.
CStationProcess::TOptions WithArgs(std::vector<std::string> args) {
  CStationProcess::TOptions o;
  o.args = std::move(args);
  return o;
}

}  // namespace

TEST(StationFaults, SlowPathAcceptsAndNeverAnswers) {
  // --slow may be repeated, one path each, and it also applies to a stream path.
  CStationProcess station(WithArgs({"--slow", "/info/scroll.txt", "--slow", "/L-FM_300k"}));
  httplib::Client web("127.0.0.1", station.ServicePort());
  // The read time-out ends the wait. The elapsed-time check shows the client waited it out rather
  // than getting an early error.
  web.set_read_timeout(std::chrono::milliseconds(1500));
  const auto t0 = Clock::now();
  auto slow = web.Get("/info/scroll.txt");
  EXPECT_FALSE(slow) << "no answer";
  EXPECT_EQ(slow.error(), httplib::Error::Read);
  EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(1400));
  // Other paths answer meanwhile, also while a slow request is held.
  std::thread holder([&] { RawExchange(station.ServicePort(), Get("/info/scroll.txt"), std::chrono::seconds(3)); });
  httplib::Client other("127.0.0.1", station.ServicePort());
  auto ok = other.Get("/info/event.txt");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  // The stream connection is accepted but nothing comes.
  auto stream = RawExchange(station.StreamPort(), "GET /L-FM_300k HTTP/1.0\r\nPragma: xPlayStrm=1\r\n\r\n",
                            std::chrono::milliseconds(1200));
  EXPECT_TRUE(stream.bytes.empty());
  // Empty and not closed: the stream connection was accepted and held silent for the whole 1.2 s.
  EXPECT_FALSE(stream.closedByServer);
  // Held requests do not keep the station from stopping.
  const auto stopAt = Clock::now();
  // Stop returns the station's exit status. It runs while `holder` may still be waiting on its
  // held request.
  EXPECT_EQ(station.Stop(), 0);
  EXPECT_LT(Clock::now() - stopAt, std::chrono::seconds(3));
  holder.join();
}

TEST(StationFaults, FailPathAnswersWithServerError) {
  // A trailing * matches every path under /img/.
  CStationProcess station(WithArgs({"--fail", "/time_table.asp", "--fail", "/img/*", "--fail", "/L-VFM_300k"}));
  httplib::Client web("127.0.0.1", station.ServicePort());
  const std::pair<const char*, int> cases[] = {{"/time_table.asp", 500},
                                               {"/img/event.bmp", 500},
                                               {"/img/0001201_1.bmp", 500},
                                               {"/info/event.txt", 200},
                                               {"/", 200}};
  for (const auto& [path, status] : cases) {
    auto res = web.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, status) << path;
    // Even a forced 500 carries the Date header.
    EXPECT_TRUE(res->has_header("Date")) << path;
  }
  auto stream = RawExchange(station.StreamPort(), "GET /L-VFM_300k HTTP/1.0\r\nPragma: xPlayStrm=1\r\n\r\n",
                            std::chrono::seconds(2));
  // The stream port answers a failing path with an HTTP/1.0 500 status line and then closes.
  EXPECT_EQ(stream.bytes.rfind("HTTP/1.0 500", 0), 0u) << stream.bytes.substr(0, 40);
  EXPECT_TRUE(stream.closedByServer);
}

TEST(StationFaults, CloseEarlyCutsTheBody) {
  CStationProcess station(WithArgs({"--close-early", "/info/0001201.txt", "--close-early", "/L-FM_300k"}));
  // HTTP/1.1 lets the server keep the connection, so closedByServer shows the station itself cut
  // it.
  auto cut = RawExchange(station.ServicePort(), Get("/info/0001201.txt"), std::chrono::seconds(3));
  ASSERT_TRUE(cut.closedByServer);
  const size_t headerEnd = cut.bytes.find("\r\n\r\n");
  ASSERT_NE(headerEnd, std::string::npos);
  const size_t announced = ContentLength(cut.bytes);
  const size_t got = cut.bytes.size() - headerEnd - 4;
  // The file must be big enough to cut: over 100 bytes announced, with some but not all of the
  // body sent.
  EXPECT_GT(announced, 100u);
  EXPECT_LT(got, announced);
  EXPECT_GT(got, 0u);

  // A path not listed gets its whole body. HTTP/1.0 lets the server close after it, so the read
  // ends before 3 s.
  auto whole = RawExchange(station.ServicePort(), "GET /info/0001202.txt HTTP/1.0\r\n\r\n", std::chrono::seconds(3));
  EXPECT_EQ(whole.bytes.size() - whole.bytes.find("\r\n\r\n") - 4, ContentLength(whole.bytes));

  // A stream path: header and the first burst, then the connection ends
  // long before a listener would have heard it all.
  std::this_thread::sleep_for(std::chrono::seconds(2));  // let a burst build up
  // Timed from the request: the cut must come within 1 s although RawExchange would wait 5 s.
  const auto t0 = Clock::now();
  auto stream = RawExchange(station.StreamPort(), "GET /L-FM_300k HTTP/1.0\r\nPragma: xPlayStrm=1\r\n\r\n",
                            std::chrono::seconds(5));
  EXPECT_TRUE(stream.closedByServer);
  EXPECT_LT(Clock::now() - t0, std::chrono::seconds(1));
  EXPECT_NE(stream.bytes.find("application/x-mms-framed"), std::string::npos);
  // A data chunk on the wire is 3212 bytes, 12 of framing and 3200 of packet. So this asks for
  // more than three chunks' worth of header and data.
  EXPECT_GT(stream.bytes.size(), 3 * 3212u) << "header and a few data chunks";
}

TEST(StationJitterOption, HoldsLivePacketsBackIrregularlyUpToTheMaximum) {
  struct TCase {
    std::vector<std::string> args;
    long leastSpreadMs, mostSpreadMs;
  };
  // Without jitter, the spread is machine noise of at most 60 ms. With --jitter 300, packets are
  // held up to 300 ms, so the spread must exceed the plain noise and stay within 300 ms plus 40 ms
  // of noise.
  const TCase cases[] = {
      {{}, 0, 60},
      {{"--jitter", "300"}, 60, 340},
  };
  for (const TCase& c : cases) {
    // A new station for each case, so the option only affects its own run.
    CStationProcess station(WithArgs(c.args));
    std::vector<TArrival> arrivals = ListenToStream(station.StreamPort(), "/L-FM_300k", std::chrono::seconds(9));
    ASSERT_GT(arrivals.size(), 20u);
    for (size_t i = 1; i < arrivals.size(); ++i)
      ASSERT_EQ(arrivals[i].sequence, arrivals[i - 1].sequence + 1) << "in order, none lost";
    // The packets that went on air while we listened, past the first
    // burst of recent ones.
    const Clock::time_point live = arrivals.front().at + std::chrono::milliseconds(1500);
    std::vector<TArrival> onAir;
    std::copy_if(arrivals.begin(), arrivals.end(), std::back_inserter(onAir),
                 [&](const TArrival& a) { return a.at >= live; });
    ASSERT_GT(onAir.size(), 10u);
    const long spread = ArrivalSpreadMs(onAir);
    EXPECT_GE(spread, c.leastSpreadMs) << (c.args.empty() ? "plain" : "jitter");
    EXPECT_LE(spread, c.mostSpreadMs) << (c.args.empty() ? "plain" : "jitter");
  }
}

TEST(StationClockOption, OffsetAndRunningClockDriveTheDateHeader) {
  using station::CStationClock;
  CStationProcess ahead(WithArgs({"--clock-offset", "3600"}));
  httplib::Client a("127.0.0.1", ahead.ServicePort());
  auto res = a.Get("/info/scroll.txt");
  ASSERT_TRUE(res);
  // The header has whole seconds, and the second may tick between the request and this line. So
  // both the current second and the one before are accepted.
  const std::string expected1 = CStationClock::HttpDate(std::chrono::system_clock::now() + std::chrono::hours(1));
  const std::string expected2 =
      CStationClock::HttpDate(std::chrono::system_clock::now() + std::chrono::hours(1) - std::chrono::seconds(1));
  const std::string date = res->get_header_value("Date");
  EXPECT_TRUE(date == expected1 || date == expected2) << date;

  CStationProcess running(WithArgs({"--clock", "2026-12-31 14:59:59"}));
  httplib::Client r("127.0.0.1", running.ServicePort());
  const std::string first = r.Get("/")->get_header_value("Date");
  // The running clock starts at the given time, but a request just after start may already see the
  // next second.
  EXPECT_TRUE(first == "Thu, 31 Dec 2026 14:59:59 GMT" || first == "Thu, 31 Dec 2026 15:00:00 GMT") << first;
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  // After 1.1 s the clock must have left its starting second.
  EXPECT_NE(r.Get("/")->get_header_value("Date"), "Thu, 31 Dec 2026 14:59:59 GMT") << "the clock runs";
}

TEST(StationOptions, SetupVersionCanOfferAnUpdate) {
  CStationProcess station(WithArgs({"--setup-version", "2.02"}));
  httplib::Client web("127.0.0.1", station.ServicePort());
  auto res = web.Get("/info/setup_info.txt");
  ASSERT_TRUE(res);
  // The first 15 bytes: the version tag and its value with CRLF line ends, then the start of the
  // next tag.
  EXPECT_EQ(res->body.substr(0, 15), "[VER]\r\n2.02\r\n[U");
}

TEST(StationOptions, RefusesBadCommandLinesAndBusyPorts) {
  // Each is refused at start-up: an unknown option, an unparsable clock, a port above 65535,
  // --slow without its path, and a jitter that is negative, not a number or too large.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--bogus", "1"},
                                                                                    {"--clock", "tomorrow"},
                                                                                    {"--service-port", "70000"},
                                                                                    {"--slow"},
                                                                                    {"--jitter", "-5"},
                                                                                    {"--jitter", "soon"},
                                                                                    {"--jitter", "20000"}}) {
    // args[0] names the failing case in the message.
    EXPECT_THROW(CStationProcess station(WithArgs(args)), std::runtime_error) << args[0];
  }
  CStationProcess first;
  CStationProcess::TOptions o;
  o.servicePort = first.ServicePort();
  // The service port of a running station is busy, so a second station on it must fail to start.
  EXPECT_THROW(CStationProcess second(o), std::runtime_error);
  CStationProcess::TOptions noData;
  // prepareData changes the data directory before start; without programmes.txt the station must
  // not start.
  noData.prepareData = [](const std::filesystem::path& dir) { std::filesystem::remove(dir / "programmes.txt"); };
  EXPECT_THROW(CStationProcess broken(noData), std::runtime_error);
}

TEST(StationLifecycle, StartsFastServesManyAtOnceAndStopsCleanly) {
  CStationProcess station;
  // The start-up time measured by the helper must stay under one second.
  EXPECT_LT(station.StartUpTime(), std::chrono::milliseconds(1000));
  std::atomic<int> good{0};
  std::vector<std::thread> clients;
  const std::vector<std::string> paths = {"/time_table.asp", "/info/0001201.txt", "/img/event.bmp", "/"};
  for (int t = 0; t < 8; ++t)
    clients.emplace_back([&, t] {
      httplib::Client web("127.0.0.1", station.ServicePort());
      for (int i = 0; i < 25; ++i) {
        // (t + i) % 4 rotates each thread over all four paths, each from a different starting
        // point.
        auto res = web.Get(paths[static_cast<size_t>(t + i) % paths.size()]);
        // Eight threads of 25 requests each, so all 200 must answer 200.
        good += res && res->status == 200;
      }
    });
  // Listeners on the stream port meanwhile.
  std::thread listener([&] {
    auto r = RawExchange(station.StreamPort(), "GET /L-FM_300k HTTP/1.0\r\nPragma: xPlayStrm=1\r\n\r\n",
                         std::chrono::milliseconds(1500));
    EXPECT_NE(r.bytes.find("HTTP/1.0 200 OK"), std::string::npos);
  });
  for (auto& c : clients) c.join();
  listener.join();
  EXPECT_EQ(good, 200);
  const auto t0 = Clock::now();
  EXPECT_EQ(station.Stop(), 0) << "clean exit on SIGTERM";
  EXPECT_LT(Clock::now() - t0, std::chrono::seconds(2));
}

TEST(StationLifecycle, StreamGoesOffAirAndBackWhileTheWebSitesStayUp) {
  // A port given by number, as the player's 8080 is.
  CStationProcess::TOptions fixed;
  // A stream port chosen by number rather than the default, so the test can check that port after
  // the stream goes off air.
  fixed.streamPort = FreeLoopbackPort();
  CStationProcess station(fixed);
  const std::string play = "GET /L-FM_300k HTTP/1.0\r\nPragma: xPlayStrm=1\r\n\r\n";
  httplib::Client web("127.0.0.1", station.ServicePort());
  for (int round = 0; round < 2; ++round) {
    TRawReply dropped;
    std::thread listener([&] { dropped = RawExchange(station.StreamPort(), play, std::chrono::seconds(20)); });
    // Gives the listener time to connect and receive before the stream goes off air.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(station.SetStreamOnAir(false));
    listener.join();
    // The dropped listener had a 200 reply and was then closed by the station, long before its 20
    // s ran out.
    EXPECT_EQ(dropped.bytes.rfind("HTTP/1.0 200 OK", 0), 0u) << round;
    EXPECT_TRUE(dropped.closedByServer) << "a listener is dropped, round " << round;

    const TRawReply refused = RawExchange(station.StreamPort(), play, std::chrono::milliseconds(500));
    // RawExchange gives an empty reply that was not closed when ConnectLoopback fails.
    EXPECT_TRUE(refused.bytes.empty() && !refused.closedByServer) << "the port no longer listens";
    auto res = web.Get("/time_table.asp");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // While off air the station still holds the stream port, so another station on the same port
    // cannot start.
    EXPECT_THROW(CStationProcess other(fixed), std::runtime_error) << "the port stays taken";

    ASSERT_TRUE(station.SetStreamOnAir(true));
    const TRawReply back = RawExchange(station.StreamPort(), play, std::chrono::milliseconds(1500));
    EXPECT_EQ(back.bytes.rfind("HTTP/1.0 200 OK", 0), 0u) << round;
    // On air again, a new listener gets the header and data chunks within 1.5 s.
    EXPECT_GT(back.bytes.size(), 3 * 3212u) << "header and data chunks again";
  }
}
