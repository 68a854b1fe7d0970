// CHttpTransfer's redirects and cookies against a real server on loopback:
// where a Location leads, how many hops are followed and with which method,
// and which cookies a request sends back.
#include <QUrl>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "httptransfer.h"
#include "localhttpserver.h"
#include "qtapp.h"
#include "tcpsockets.h"
#include "transferrun.h"

namespace {

// Fixture giving each test its own local server. SetUp registers every route before Start, so all
// handlers are in place before the first request can arrive.
class Follow : public ::testing::Test {
 protected:
  // Runs once for the whole suite, before its first test, not before each test.
  static void SetUpTestSuite() { EnsureQtApp(); }
  void SetUp() override {
    auto& s = http_.server();
    // /hop/N leads to /hop/N-1 by a relative Location; /hop/0 is the end.
    s.Get(R"(/hop/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      // Only /hop, /loop and /to count requests; the echo, /c and /setthen pages never touch
      // requests_. Tests that read it therefore count only the redirecting pages.
      ++requests_;
      // The route's pattern lets only digits through. Worked example: /hop/3 answers Location "2",
      // which resolves against /hop/3 to /hop/2, then /hop/1, then /hop/0. That is three redirects
      // and four requests.
      const int left = std::stoi(req.matches[1]);
      if (left == 0) return res.set_content("arrived", "text/plain");
      res.status = 302;
      // The Location has no leading slash, so it resolves within the /hop/ folder and not from the
      // root.
      res.set_header("Location", std::to_string(left - 1));
      res.set_content("moved", "text/plain");
    });
    // Every request to /loop is sent back to /loop, so a follower can only stop at its own
    // redirect cap. No body is set here.
    s.Get("/loop", [this](const httplib::Request&, httplib::Response& res) {
      ++requests_;
      res.status = 302;
      res.set_header("Location", "/loop");
    });
    // /to?status=S&location=L answers S with Location L.
    auto redirect = [this](const httplib::Request& req, httplib::Response& res) {
      ++requests_;
      // The status comes straight from the query, so one handler serves 300, 301, 302, 303, 307
      // and 308.
      res.status = std::stoi(req.get_param_value("status"));
      // Without a location parameter no Location header is sent at all. With "location=" the
      // header is sent with an empty value. The two cases are tested separately.
      if (req.has_param("location")) res.set_header("Location", req.get_param_value("location"));
      res.set_content("redirect body", "text/plain");
    };
    // The same handler is registered for POST, so a POST can be redirected and the next hop's
    // method can be checked.
    s.Get("/to", redirect);
    s.Post("/to", redirect);
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
      // The answer is method, path and body, space-separated. req.path carries no query, so a GET
      // answers with a trailing space, for example "GET /echo/x ".
      res.set_content(req.method + " " + req.path + " " + req.body, "text/plain");
    };
    s.Get(R"(/echo/.*)", echo);
    s.Post(R"(/echo/.*)", echo);
    // /c/...?set=C sets the cookie C; every /c/ page answers with the
    // cookies it was sent.
    s.Get(R"(/c/.*)", [](const httplib::Request& req, httplib::Response& res) {
      // get_param_value returns the decoded value. The client must therefore percent-encode a
      // cookie line (see Encoded) so that its ';', '=' and spaces survive the query.
      if (req.has_param("set")) res.set_header("Set-Cookie", req.get_param_value("set"));
      // The body is the Cookie header the request carried. An empty body means no cookie was sent.
      res.set_content(req.get_header_value("Cookie"), "text/plain");
    });
    // /setthen?set=C&location=L sets C on its way to L.
    s.Get("/setthen", [](const httplib::Request& req, httplib::Response& res) {
      res.status = 302;
      // This sets the cookie and redirects in the same answer, so a follower must store the cookie
      // before it sends the next hop.
      res.set_header("Set-Cookie", req.get_param_value("set"));
      res.set_header("Location", req.get_param_value("location"));
    });
    // The port returned by Start is kept for Url and for the OwnTcpSockets checks.
    port_ = http_.Start();
  }

  // Passing "localhost" reaches the same server under another host name, which is what the
  // host-only cookie cases need.
  std::string Url(const std::string& path, const std::string& host = "127.0.0.1") const {
    return "http://" + host + ":" + std::to_string(port_) + path;
  }
  static std::string Encoded(const std::string& text) {
    // Every character except the unreserved ones is escaped. For example, "r=1; Path=/" becomes
    // "r%3D1%3B%20Path%3D%2F".
    return QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString();
  }

  CLocalHttpServer http_;
  int port_ = 0;
  // Atomic because httplib runs handlers on its own threads while the test reads the counter from
  // the main thread.
  std::atomic<int> requests_{0};
};

// One redirect scenario. outcome, status and body are what the transfer reports for the last
// answer it read.
struct TFollowCase {
  const char* name;
  std::string path;  // on the local server
  bool post;
  CHttpTransfer::EOutcome outcome;
  int status;
  std::string body;
};

// Makes gtest print only the case's name for this parameter.
void PrintTo(const TFollowCase& c, std::ostream* os) { *os << c.name; }

class Redirects : public Follow, public ::testing::WithParamInterface<TFollowCase> {};

TEST_P(Redirects, AreFollowedAsABrowserFollowsThem) {
  const TFollowCase& c = GetParam();
  CHttpTransfer::TOptions options;
  options.followRedirects = true;
  options.post = c.post;
  // The body is always filled in, but it goes on the wire only for the POST cases. That lets a 307
  // or 308 hop show that the form was resent.
  options.body = "form=1";
  CHttpTransfer transfer(Url(c.path), options);
  TRun run = RunToEnd(transfer);
  // A negative ms from RunToEnd means the request did not end in time, so nothing after it could
  // be trusted.
  ASSERT_GE(run.ms, 0);
  EXPECT_EQ(transfer.Result(), c.outcome);
  EXPECT_EQ(transfer.Status(), c.status);
  // The body of a redirect that is followed is never handed on.
  EXPECT_EQ(run.body, c.body);
  // The whole chain, however many hops it took, must leave no socket open to the server's port.
  EXPECT_EQ(OwnTcpSockets(port_), 0);
}

// OneTooMany needs one redirect beyond kMaxRedirects, so the transfer fails holding the last 302.
// UpAFolder's decoded Location "../echo/a/b?q=1" resolves from /to to /echo/a/b, and the echo
// shows the path without its query. A 300 answer, a missing Location and an empty Location all
// leave the redirect as the answer. Redirects to file, to ftp or to a host-less address fail
// instead.
INSTANTIATE_TEST_SUITE_P(
    Hops, Redirects,
    ::testing::Values(TFollowCase{"RelativeLocations", "/hop/3", false, CHttpTransfer::kDone, 200, "arrived"},
                      TFollowCase{"AsManyAsAllowed", "/hop/" + std::to_string(CHttpTransfer::kMaxRedirects), false,
                                  CHttpTransfer::kDone, 200, "arrived"},
                      TFollowCase{"OneTooMany", "/hop/" + std::to_string(CHttpTransfer::kMaxRedirects + 1), false,
                                  CHttpTransfer::kFailed, 302, ""},
                      TFollowCase{"Loop", "/loop", false, CHttpTransfer::kFailed, 302, ""},
                      TFollowCase{"UpAFolder", "/to?status=301&location=..%2Fecho%2Fa%2Fb%3Fq%3D1", false,
                                  CHttpTransfer::kDone, 200, "GET /echo/a/b "},
                      TFollowCase{"SeeOtherTurnsAPostIntoAGet", "/to?status=303&location=/echo/x", true,
                                  CHttpTransfer::kDone, 200, "GET /echo/x "},
                      TFollowCase{"FoundTurnsAPostIntoAGet", "/to?status=302&location=/echo/x", true,
                                  CHttpTransfer::kDone, 200, "GET /echo/x "},
                      TFollowCase{"TemporaryKeepsThePost", "/to?status=307&location=/echo/x", true,
                                  CHttpTransfer::kDone, 200, "POST /echo/x form=1"},
                      TFollowCase{"PermanentKeepsThePost", "/to?status=308&location=/echo/x", true,
                                  CHttpTransfer::kDone, 200, "POST /echo/x form=1"},
                      TFollowCase{"WithoutALocationTheAnswerStands", "/to?status=302", false, CHttpTransfer::kDone, 302,
                                  "redirect body"},
                      TFollowCase{"EmptyLocationTheAnswerStands", "/to?status=302&location=", false,
                                  CHttpTransfer::kDone, 302, "redirect body"},
                      TFollowCase{"MultipleChoicesNotFollowed", "/to?status=300&location=/echo/x", false,
                                  CHttpTransfer::kDone, 300, "redirect body"},
                      TFollowCase{"ToAFileRefused", "/to?status=302&location=file:///etc/passwd", false,
                                  CHttpTransfer::kFailed, 302, ""},
                      TFollowCase{"ToFtpRefused", "/to?status=302&location=ftp://127.0.0.1/x", false,
                                  CHttpTransfer::kFailed, 302, ""},
                      TFollowCase{"ToNoHostRefused", "/to?status=302&location=http:///x", false, CHttpTransfer::kFailed,
                                  302, ""}),
    [](const ::testing::TestParamInfo<TFollowCase>& info) { return std::string(info.param.name); });

// Each hop is a request of its own: the server sees one for each, and the
// whole chain leaves no connection behind.
TEST_F(Follow, EveryHopHasItsOwnConnectionAndTheCapCountsThem) {
  CHttpTransfer::TOptions options;
  options.followRedirects = true;
  CHttpTransfer loop(Url("/loop"), options);
  ASSERT_GE(RunToEnd(loop).ms, 0);
  EXPECT_EQ(loop.Result(), CHttpTransfer::kFailed);
  // With a cap of N the server sees N+1 requests: the first one plus N followed hops. The next
  // redirect is refused without another request.
  EXPECT_EQ(requests_, CHttpTransfer::kMaxRedirects + 1);
  EXPECT_EQ(OwnTcpSockets(port_), 0);
}

// Without followRedirects a redirect is the answer.
TEST_F(Follow, NotFollowedUnlessAsked) {
  // Default options, so followRedirects is off.
  CHttpTransfer transfer(Url("/hop/2"), {});
  TRun run = RunToEnd(transfer);
  ASSERT_GE(run.ms, 0);
  EXPECT_EQ(transfer.Result(), CHttpTransfer::kDone);
  EXPECT_EQ(transfer.Status(), 302);
  // The Location comes back exactly as sent, relative and unresolved.
  EXPECT_EQ(transfer.HeaderValue("Location"), "1");
  EXPECT_EQ(run.body, "moved");
  // One request proves that no hop was taken.
  EXPECT_EQ(requests_, 1);
}

// A cookie goes back where its rules let it, on the same jar's later
// requests.
struct TCookieCase {
  const char* name;
  // setHost and setPath are where the cookie is set; askHost and askPath are where it is later
  // asked for.
  std::string setHost, setPath, cookie;
  std::string askHost, askPath;
  // The Cookie header the later request is expected to carry; "" means none.
  std::string sent;
};

void PrintTo(const TCookieCase& c, std::ostream* os) { *os << c.name; }

class CookiesOnTheWire : public Follow, public ::testing::WithParamInterface<TCookieCase> {};

TEST_P(CookiesOnTheWire, GoBackWhereTheirRulesLetThem) {
  const TCookieCase& c = GetParam();
  // Both transfers see the same jar through options.cookies, so the jar must outlive them.
  CHttpTransfer::CookieJar jar;
  CHttpTransfer::TOptions options;
  options.cookies = &jar;
  CHttpTransfer set(Url(c.setPath + "?set=" + Encoded(c.cookie), c.setHost), options);
  ASSERT_GE(RunToEnd(set).ms, 0);
  // A hard stop here, so that a failed setting request cannot pass for a cookie that was simply
  // withheld.
  ASSERT_EQ(set.Result(), CHttpTransfer::kDone);
  CHttpTransfer ask(Url(c.askPath, c.askHost), options);
  TRun run = RunToEnd(ask);
  ASSERT_GE(run.ms, 0);
  EXPECT_EQ(run.body, c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CookiesOnTheWire,
    ::testing::Values(
        TCookieCase{"PathToItsFolder", "127.0.0.1", "/c/a/set", "p=1; Path=/c/a", "127.0.0.1", "/c/a/b", "p=1"},
        TCookieCase{"PathNotToLookAlikes", "127.0.0.1", "/c/a/set", "p=1; Path=/c/a", "127.0.0.1", "/c/ab", ""},
        TCookieCase{"DefaultPathIsTheFolder", "127.0.0.1", "/c/dir/page", "d=1", "127.0.0.1", "/c/dir/x", "d=1"},
        TCookieCase{"DefaultPathNotElsewhere", "127.0.0.1", "/c/dir/page", "d=1", "127.0.0.1", "/c/x", ""},
        TCookieCase{"HostOnlyToItsHost", "127.0.0.1", "/c/set", "h=1; Path=/", "127.0.0.1", "/c/x", "h=1"},
        TCookieCase{"HostOnlyNotToAnotherName", "127.0.0.1", "/c/set", "h=1; Path=/", "localhost", "/c/x", ""},
        TCookieCase{"NamedHost", "localhost", "/c/set", "l=1; Path=/; Domain=localhost", "localhost", "/c/x", "l=1"},
        TCookieCase{"ForeignDomainNotKept", "127.0.0.1", "/c/set", "f=1; Path=/; Domain=example.com", "127.0.0.1",
                    "/c/x", ""},
        TCookieCase{"SecureNotKeptFromHttp", "127.0.0.1", "/c/set", "s=1; Path=/; Secure", "127.0.0.1", "/c/x", ""},
        TCookieCase{"ExpiredNotKept", "127.0.0.1", "/c/set", "e=1; Path=/; Expires=Thu, 01 Jan 1970 00:00:00 GMT",
                    "127.0.0.1", "/c/x", ""}),
    [](const ::testing::TestParamInfo<TCookieCase>& info) { return std::string(info.param.name); });

// A cookie a redirect sets goes with the very next hop.
TEST_F(Follow, CookieOfARedirectGoesWithTheNextHop) {
  CHttpTransfer::CookieJar jar;
  CHttpTransfer::TOptions options;
  options.cookies = &jar;
  options.followRedirects = true;
  // Both the cookie line and the next hop are percent-encoded, so the /setthen handler receives
  // them whole.
  CHttpTransfer transfer(Url("/setthen?set=" + Encoded("r=1; Path=/") + "&location=" + Encoded("/c/next")), options);
  TRun run = RunToEnd(transfer);
  ASSERT_GE(run.ms, 0);
  EXPECT_EQ(transfer.Result(), CHttpTransfer::kDone);
  // The /c/next page echoes the Cookie header, so "r=1" shows the cookie set by the redirect was
  // sent on the very next hop.
  EXPECT_EQ(run.body, "r=1");
  // Only the cookie set by the redirect ends up in the jar.
  EXPECT_EQ(jar.size(), 1u);
}

}  // namespace
