// The service client, the browser hand-off and a hostile time table against
// the running demo station: real HTTP, the station's own members, board,
// files and clock. (The programme guide and the update check run against
// the station and the fake alike, in their own tests.)
#include <QElapsedTimer>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include <gtest/gtest.h>
#include <httplib.h>

#include "qtapp.h"

#include "activitylog.h"
#include "browserhandoff.h"
#include "chromiumbrowser.h"
#include "files.h"
#include "globals.h"
#include "messageevent.h"
#include "messages.h"
#include "programguide.h"
#include "programmedata.h"
#include "serviceclient.h"
#include "stationtesting.h"
#include "tempdir.h"
#include "x11windowlist.h"
#include "xserver.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>

namespace fs = std::filesystem;
using tobri::test::CStationProcess;

namespace {

// One station for the program, written into ./service.ini before anything
// reads the program's configuration.
CStationProcess* g_station = nullptr;

// A global environment, so one demo station is running before any test and before anything reads
// the program's configuration. Its TearDown runs after every test, so the station outlives each
// test's own client.
class CDefaultStation : public ::testing::Environment {
 public:
  void SetUp() override {
    g_station = new CStationProcess();
    // Points both the service host and the sign-on host at this station, with the cookie domain on
    // loopback, so code that reads service.ini finds the same station that ConfigOf(*g_station)
    // describes.
    std::ofstream("service.ini") << "service_host=" << g_station->ServiceHost()
                                 << "\nsignon_host=" << g_station->SignOnHost() << "\ndomain=127.0.0.1\n";
  }
  void TearDown() override {
    // kQuickStop cuts short the wait the station would otherwise make for connections that the
    // program's network layer keeps open.
    g_station->Stop(kQuickStop);
    delete g_station;
    g_station = nullptr;
  }
};
::testing::Environment* const kDefaultStation = ::testing::AddGlobalTestEnvironment(new CDefaultStation);

// Each test gets a fresh client for the shared station. SetUp clears the log-in globals because
// LogIn writes them and the tests assert on their values afterwards.
class StationService : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureQtApp(); }
  void SetUp() override {
    g_bLoggedIn = 0;
    g_strUserId.clear();
    g_strUserName.clear();
  }
  // Built per test, after the global environment's SetUp, so g_station is already set here.
  CServiceClient service_{ConfigOf(*g_station)};
};

TEST_F(StationService, MemberLogInIsAcceptedWithTheNameDecoded) {
  size_t before = LogLength();
  EXPECT_EQ(service_.LogIn("demo", "demo1234", 5000), CServiceClient::kLoggedIn);
  EXPECT_EQ(g_bLoggedIn, 1);
  EXPECT_EQ(g_strUserId, "demo");
  EXPECT_EQ(g_strUserName, QString::fromUtf8("김토브리"));
  // LogTail(before) looks only at lines added since the count was taken. The earlier tests' log
  // lines therefore do not matter.
  EXPECT_EQ(LogTail(before), (std::vector<std::string>{"TRY to log-in.", "SUXES to log-in."}));
}

TEST_F(StationService, WrongCredentialsAreRefused) {
  // Wrong password, unknown member and both fields empty. Each must come back as a refusal, not as
  // a connection failure.
  const std::pair<const char*, const char*> cases[] = {{"demo", "wrong"}, {"nobody", "demo1234"}, {"", ""}};
  for (const auto& [id, password] : cases) {
    size_t before = LogLength();
    EXPECT_EQ(service_.LogIn(id, password, 5000), CServiceClient::kRefused) << id;
    EXPECT_EQ(g_bLoggedIn, 0) << id;
    EXPECT_TRUE(g_strUserName.isEmpty()) << id;
    EXPECT_EQ(LogTail(before), (std::vector<std::string>{"TRY to log-in.", "FAIL to log-in: INCORRECT."})) << id;
  }
}

// The first case posts a complete message. Each later case blanks one field, which is the
// programme code, the user id, the user name or the text, and expects the station's answer 2, 3, 4
// or 5. The transport succeeds every time, so each case logs SUXES even when the answer is not 0.
TEST_F(StationService, PostIsAnsweredWithEachCode) {
  ASSERT_EQ(service_.LogIn("demo", "demo1234", 5000), CServiceClient::kLoggedIn);
  // Copied before the loop, because the cases overwrite g_strUserName.
  const QString name = g_strUserName;
  const std::string text = "\xBE\xC8\xB3\xE7 hello & 100%";  // "안녕" in the broadcaster's code page
  const struct {
    const char* code;
    const char* userId;
    QString userName;
    std::string text;
    int answer;
  } cases[] = {{"0001201", "demo", name, text, 0},
               {"", "demo", name, text, 2},
               {"0001201", "", name, text, 3},
               {"0001201", "demo", "", text, 4},
               {"0001201", "demo", name, "", 5}};
  for (const auto& c : cases) {
    // The post takes its writer from these globals, so each case sets them instead of passing
    // them.
    g_strUserId = c.userId;
    g_strUserName = c.userName;
    size_t before = LogLength();
    EXPECT_EQ(service_.PostMessageText(c.code, c.text.c_str(), 3000), c.answer) << c.answer;
    EXPECT_EQ(LogTail(before), (std::vector<std::string>{"TRY to send the message.", "SUXES to send the message."}))
        << c.answer;
  }
  // Only the accepted post is on the board, as it was sent.
  httplib::Client web("127.0.0.1", g_station->ServicePort());
  auto board = web.Get("/tobri_board/pcRadio_list.asp?progcd=0001201");
  ASSERT_TRUE(board);
  // The "&" in the text comes back escaped as "&amp;", so the bytes are stored as sent and shown
  // as HTML.
  EXPECT_NE(board->body.find("\xBE\xC8\xB3\xE7 hello &amp; 100%"), std::string::npos);
  EXPECT_NE(board->body.find("\xB1\xE8\xC5\xE4\xBA\xEA\xB8\xAE"), std::string::npos) << "the writer, 김토브리";
  // A count of one shows that the four refused cases left nothing on the board.
  EXPECT_NE(board->body.find("(posts: 1)"), std::string::npos);
}

// A second station that is stopped at once, so nothing listens at its address. The log-in, the
// time and the post each return their no-connection value: kNoConnection, 0 and -1.
TEST_F(StationService, StationDownIsNotConnected) {
  CStationProcess gone;
  gone.Stop();
  CServiceClient service(ConfigOf(gone));
  size_t before = LogLength();
  EXPECT_EQ(service.LogIn("demo", "demo1234", 3000), CServiceClient::kNoConnection);
  int time[9];
  // Seeded with "old" to show that a failed time request clears the scroll text instead of leaving
  // stale contents.
  std::string scroll = "old";
  EXPECT_EQ(service.GetServerTime(time, &scroll, 2000), 0);
  EXPECT_TRUE(scroll.empty());
  EXPECT_EQ(service.PostMessageText("0001201", "hi", 3000), -1);
  EXPECT_EQ(LogTail(before),
            (std::vector<std::string>{"TRY to log-in.", "FAIL to log-in: NOTCONNECTED.", "TRY to get the current time.",
                                      "FAIL to get the current time: NOTCONNECTED.", "TRY to send the message.",
                                      "FAIL to send the message: NOTCONNECTED."}));
}

TEST_F(StationService, ServerTimeIsTheBroadcastersWithTheScrollFile) {
  CStationProcess::TOptions o;
  // The clock is frozen, so the nine values below are fixed. They are compared as a whole.
  o.args = {"--clock", "2026-12-31 20:00:00", "--freeze-clock"};  // GMT: 05:00 on New Year's Day there
  CStationProcess newYear(o);
  CServiceClient service(ConfigOf(newYear));
  int time[9] = {};
  std::string scroll;
  ASSERT_EQ(service.GetServerTime(time, &scroll, 2000), 1);
  EXPECT_EQ(std::vector<int>(time, time + 9), (std::vector<int>{0, 0, 5, 1, 0, 127, 5, 0, 1}));
  httplib::Client web("127.0.0.1", newYear.ServicePort());
  auto served = web.Get("/info/scroll.txt");
  ASSERT_TRUE(served);
  // The scroll text handed back is the station's scroll file byte for byte.
  EXPECT_EQ(scroll, served->body);
  EXPECT_NE(scroll.find("[SCR_TXT]\r\n"), std::string::npos);
  newYear.Stop(kQuickStop);
}

// Where a page's immediate refresh leads: the value after "url=" up to the
// quote, with "&amp;" read back as "&".
std::string RefreshTarget(const std::string& html) {
  size_t at = html.find("url=");
  if (at == std::string::npos) return {};
  std::string url = html.substr(at + 4, html.find('"', at) - at - 4);
  // Each "&amp;" shrinks to "&", so the loop ends once none is left.
  for (size_t amp; (amp = url.find("&amp;")) != std::string::npos;) url.replace(amp, 5, "&");
  return url;
}

// A top-level window on the test's own X server, as a browser shows a page.
class CXWindow {
 public:
  // Opens its own connection, using DISPLAY. If that fails, no window is made: Made() reports
  // false and the destructor does nothing.
  explicit CXWindow(const std::string& title) : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 40, 30, 0, 0, 0);
    // The title is what a window list matches on. Here it carries the return page's address.
    XStoreName(display_, window_, title.c_str());
    XMapWindow(display_, window_);
    // The sync makes the window exist on the server before the constructor returns, so a search
    // started right after can find it.
    XSync(display_, False);
  }
  ~CXWindow() {
    if (!display_) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  bool Made() const { return display_ != nullptr; }

 private:
  Display* display_;
  Window window_ = 0;
};

TEST(StationHandOff, SignOnFirstThenTheWantedPageOnceTheReturnPageShows) {
  EnsureQtApp();
  CXServer x;
  ASSERT_TRUE(x.Running());
  CScopedEnv display("DISPLAY", x.Display());
  CTempDir dir;
  fs::path script = dir / "browser.sh", opened = dir / "opened.txt";
  // Each start of the "browser" appends one line with its arguments to opened.txt. The test reads
  // that file to see what was opened, and in what order.
  std::ofstream(script) << "#!/bin/sh\necho \"$@\" >> '" << opened.string() << "'\n";
  // Without the execute bit, the hand-off could not start the script.
  fs::permissions(script, fs::perms::owner_all);
  CScopedEnv browser("BROWSER", script.string());

  // The "browser" reads the page it was given, follows its refresh to the
  // sign-on at the station and shows where it was sent.
  const std::string signOn = "http://" + g_station->SignOnHost();
  std::string forwardedTo;
  std::optional<httplib::Response> answer;
  std::unique_ptr<CXWindow> page;
  QTimer browserWork;
  QObject::connect(&browserWork, &QTimer::timeout, [&] {
    std::vector<std::string> lines = ReadLines(opened);
    if (page || lines.empty() || lines[0].rfind("file://", 0) != 0) return;
    forwardedTo = RefreshTarget(ReadFile(lines[0].substr(7)));
    if (forwardedTo.rfind(signOn, 0) != 0) return;
    httplib::Client web("127.0.0.1", g_station->SignOnPort());
    // The answer kept is the sign-on's redirect itself; its status is checked as 302 below.
    if (auto got = web.Get(forwardedTo.substr(signOn.size()))) answer = *got;
    if (answer) page = std::make_unique<CXWindow>(answer->get_header_value("Location"));
  });
  browserWork.start(20);

  QElapsedTimer elapsed;
  elapsed.start();
  // No wanted page is given. The timer above must run during this call for the page to exist
  // afterwards. Returning before kSignOnWaitMs shows that the wait ended because the return-page
  // window appeared, not because time ran out.
  CActivityLog::OpenSiteLoggedIn(nullptr, "", "demo", "demo1234");
  EXPECT_LT(elapsed.elapsed(), CBrowserHandOff::kSignOnWaitMs) << "the return page was seen";
  ASSERT_TRUE(page && page->Made());
  // The second start of the browser, for the wanted page, comes after the sign-on.
  ASSERT_TRUE(SpinUntil([&] { return ReadLines(opened).size() >= 2; }, 5000));

  const std::string service = "http://" + g_station->ServiceHost();
  // Every byte of the id and the password is percent-encoded, not only the unsafe ones. The return
  // page is empty.asp on the service host.
  EXPECT_EQ(forwardedTo, signOn +
                             "/subloginproc.asp?userid=%64%65%6D%6F&passwd=%64%65%6D%6F%31%32%33%34"
                             "&returnurl=" +
                             service + "/empty.asp&eradio=Y");
  // With no wanted page given, the service host itself is opened.
  EXPECT_EQ(ReadLines(opened).at(1), service);
  EXPECT_EQ(answer->status, 302);
  EXPECT_EQ(answer->get_header_value("Location"), service + "/empty.asp");
  EXPECT_EQ(answer->get_header_value("Set-Cookie").rfind("RmUserid=", 0), 0u) << "the member is signed on";
}

}  // namespace

namespace {

// Debian's Chromium on the test's own X server, as the user's browser.
class RealBrowser : public ::testing::Test {
 protected:
  // Skips when Chromium is absent. Each test gets its own X server, and DISPLAY points at it
  // before the browser object is made.
  void SetUp() override {
    if (!CChromiumBrowser::Installed()) GTEST_SKIP() << "chromium is not installed";
    EnsureQtApp();
    ASSERT_TRUE(x_.Running());
    display_ = std::make_unique<CScopedEnv>("DISPLAY", x_.Display());
    browser_ = std::make_unique<CChromiumBrowser>();
  }
  void TearDown() override {
    // Stops the browser even when an ASSERT ended the test early.
    if (browser_) browser_->Stop();
  }

  // Members are destroyed in reverse order: the browser first, then DISPLAY is restored, then the
  // X server goes. So the browser never outlives its display.
  CXServer x_;
  std::unique_ptr<CScopedEnv> display_;
  std::unique_ptr<CChromiumBrowser> browser_;
};

TEST_F(RealBrowser, ArrivesSignedIn) {
  CChromiumBrowser& browser = *browser_;
  const std::string wanted = "http://" + g_station->SignOnHost() + "/Schedule/Schedule_List.asp?category=004";

  QElapsedTimer elapsed;
  elapsed.start();
  CActivityLog::OpenSiteLoggedIn(nullptr, wanted.c_str(), "demo", "demo1234");
  qint64 waited = elapsed.elapsed();
  // Waits up to 30 s for a window title showing the member signed in.
  bool signedIn = SpinUntil([] { return CX11WindowList::AnyTitleContains("signed in as demo"); }, 30000);
  std::vector<pid_t> browsers = browser.Processes();
  for (pid_t pid : browsers) {
    // /proc's cmdline separates arguments with NULs. Searching the whole bytes still finds the
    // password, its percent-encoded start or its hex start in any argument.
    std::string cmdline = ReadFile(fs::path("/proc") / std::to_string(pid) / "cmdline");
    for (const char* form : {"demo1234", "%64%65%6D%6F%31", "64656D6F31"})
      EXPECT_EQ(cmdline.find(form), std::string::npos) << form;
  }
  browser.Stop();

  EXPECT_FALSE(browsers.empty());
  EXPECT_LT(waited, CBrowserHandOff::kSignOnWaitMs) << "the browser's window with the return page was found";
  EXPECT_TRUE(signedIn) << "the wanted page shows the member signed in";
  std::vector<std::string> left;
  // No file named tobri-page-* may remain in XDG_RUNTIME_DIR once the hand-off is done.
  for (const auto& entry : fs::directory_iterator(std::getenv("XDG_RUNTIME_DIR")))
    if (entry.path().filename().string().rfind("tobri-page-", 0) == 0) left.push_back(entry.path());
  EXPECT_TRUE(left.empty()) << "the private page is gone";
}

}  // namespace

namespace {

// Every file below `root`, as paths relative to it.
std::set<std::string> FilesBelow(const fs::path& root) {
  std::set<std::string> files;
  // Directories are left out, so a folder the guide creates does not count. Only files are
  // compared.
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), root).string());
  return files;
}

struct THostileCode {
  const char* name;
  std::string code;
  // Control bytes appear as "?", and an over-long code is cut, as the cases below show.
  std::string logged;  // how the refusal names it
  friend void PrintTo(const THostileCode& c, std::ostream* os) { *os << c.name; }
};

class HostileTimeTable : public ::testing::TestWithParam<THostileCode> {};

// The time table comes over plain HTTP: a programme code that could leave
// the download folder, or carry a line of its own into the log, is refused
// as a programme without files, and nothing outside the folder is touched.
TEST_P(HostileTimeTable, CodeIsRefusedAndNothingOutsideTheFolderIsTouched) {
  EnsureQtApp();
  CTempDir cache;
  CScopedEnv cacheEnv("XDG_CACHE_HOME", cache.str());
  // One victim file sits next to the download folder and one inside it. A code that climbs out, or
  // one that lands inside, would each change a victim.
  fs::create_directories(cache / "Tobri" / "mavel_dx");
  std::ofstream((cache / "Tobri" / "victim").string()) << "keep";
  std::ofstream((cache / "Tobri" / "mavel_dx" / "victim").string()) << "keep";
  const std::string code = GetParam().code;
  CStationProcess::TOptions o;
  // At 06:30, between the 06:00 and 08:00 entries, the hostile code is the current programme.
  o.args = {"--clock", "2026-12-08 06:30:00 KST", "--freeze-clock"};
  o.prepareData = [&](const fs::path& data) {
    // Binary, and the whole std::string is written. The NUL and the backslash reach the station as
    // the test wrote them.
    std::ofstream(data / "programmes.txt", std::ios::binary) << "06:00  " << code << "\n08:00  0001202\n";
  };
  CStationProcess station(o);
  std::set<std::string> before = FilesBelow(cache.path());

  size_t logFrom = LogLength();
  CMessageRecorder<> owner;
  CServiceClient service(ConfigOf(station));
  // The guide starts on construction. The owner records the messages it posts, which SpinUntil
  // waits on.
  CProgramGuide guide(&owner, &service, ConfigOf(station));
  ASSERT_TRUE(SpinUntil([&] { return owner.Has(UM_NO_PROGRAM); }));
  EXPECT_FALSE(owner.Has(UM_PROGRAM_INFO));
  // The code is still kept as read. Only its use as a file name is refused.
  EXPECT_EQ(g_strProgCode, code);
  std::vector<std::string> log = LogTail(logFrom);
  EXPECT_NE(
      std::find(log.begin(), log.end(), "FAIL to take the program code as a file name: " + GetParam().logged + "."),
      log.end());

  std::set<std::string> after = FilesBelow(cache.path());
  // The time table's file is the one new file allowed.
  before.insert("Tobri/mavel_dx/progtable");
  EXPECT_EQ(after, before) << "only the time table came in";
  EXPECT_EQ(ReadFile(cache / "Tobri" / "victim"), "keep");
  EXPECT_EQ(ReadFile(cache / "Tobri" / "mavel_dx" / "victim"), "keep");
  station.Stop(kQuickStop);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, HostileTimeTable,
    ::testing::Values(THostileCode{"parent", "../victim", "../victim"}, THostileCode{"absolute", "/etc/x", "/etc/x"},
                      THostileCode{"backslash", "a\\b", "a\\b"}, THostileCode{"nul", std::string("a\0b", 3), "a?b"},
                      THostileCode{"control", "a\x1b[2Jb", "a?[2Jb"}, THostileCode{"dot_dot", "..", ".."},
                      // (the dot only keeps the station from asking for its file)
                      THostileCode{"three_hundred_bytes", std::string(299, 'x') + ".", std::string(64, 'x')}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
