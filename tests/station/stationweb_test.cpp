// The running station's web sites over loopback, with a real HTTP client.
#include "codepage.h"
#include "stationprocess.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <fstream>
#include <regex>
#include <sstream>

using station::CCodePage;
using tobri::test::CStationProcess;

namespace {

// The station starts frozen at this moment, so every response's Date header is predictable; kDate
// is the same instant in HTTP-date form.
const char* const kClock = "2026-12-08 05:59:07";
const char* const kDate = "Tue, 08 Dec 2026 05:59:07 GMT";

// One station for the suite, its clock standing at kClock.
class StationWeb : public ::testing::Test {
 protected:
  // Runs once before the suite's first test. One station serves all tests, so board posts and
  // click lines left by one test are still there for the next, and no test may count on a clean
  // state.
  static void SetUpTestSuite() {
    CStationProcess::TOptions o;
    o.args = {"--clock", kClock, "--freeze-clock"};
    station_ = new CStationProcess(o);
  }
  static void TearDownTestSuite() {
    delete station_;
    station_ = nullptr;
  }
  // A fresh client for each call; the station bound a free loopback port and reported it, so the
  // port is only known at run time.
  static httplib::Client Service() { return httplib::Client("127.0.0.1", station_->ServicePort()); }
  static httplib::Client SignOn() { return httplib::Client("127.0.0.1", station_->SignOnPort()); }
  // Bytes that are not valid CP949 become a marker text instead of throwing, so the assertion
  // fails with something readable.
  static std::string Utf8(const std::string& cp949) { return CCodePage::ToUtf8(cp949).value_or("<not CP949>"); }
  // Reads from the station's private copy of its data folder, the one it actually serves from.
  static std::string DataFile(const std::string& name) {
    std::ifstream in(station_->DataDir() / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  static CStationProcess* station_;
};
CStationProcess* StationWeb::station_ = nullptr;

struct TTimeTableRow {
  int hour;
  int minute;
  std::string code;
};

// Takes each BRODTIME/PROGCD pair in document order. In std::regex's default grammar '.' matches
// no line end, so both tags must be on one line; e.g. "<BRODTIME>25:30</BRODTIME>
// <PROGCD>0001205</PROGCD>" gives {25, 30, "0001205"}.
std::vector<TTimeTableRow> ParseTimeTable(const std::string& body) {
  std::vector<TTimeTableRow> rows;
  std::regex row(R"(<BRODTIME>(\d+):(\d+)</BRODTIME>.*?<PROGCD>([^<]+)</PROGCD>)");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), row); it != std::sregex_iterator(); ++it)
    rows.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), (*it)[3]});
  return rows;
}

// The response head exactly as it came over the wire (cpp-httplib's client
// hands header values over percent-decoded).
std::string RawHead(int port, const std::string& target) {
  // Speaks HTTP/1.0 and reads until recv returns 0, relying on the station to close the connection
  // after its response.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string all;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    const std::string req = "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    [[maybe_unused]] ssize_t sent = send(fd, req.data(), req.size(), MSG_NOSIGNAL);
    char buf[4096];
    ssize_t n = 0;
    while ((n = recv(fd, buf, sizeof buf, 0)) > 0) all.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  // Keeps the status line and headers, including the CRLF that ends the last header, and drops the
  // blank line and the body.
  return all.substr(0, all.find("\r\n\r\n") + 2);
}

// True for any '\n' without a '\r' before it, including one at the very start; e.g. "a\nb" is
// true, "a\r\nb" false.
bool HasBareLf(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) return true;
  return false;
}

// The value after "[TAG]\r\n" up to "\r\n" + `until`, as the player cuts it.
std::string Value(const std::string& text, const std::string& tag, const std::string& until = "[") {
  // Example: in "[VFM]\r\nY\r\n[AIR]" the value of [VFM] is "Y". If `until` never follows, the
  // value runs to the end of the text; a missing tag yields a marker naming it.
  const size_t at = text.find(tag + "\r\n");
  if (at == std::string::npos) return "<missing " + tag + ">";
  const size_t from = at + tag.size() + 2;
  const size_t end = text.find("\r\n" + until, from);
  return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

std::string PathOf(const std::string& url) {
  std::smatch m;
  return std::regex_match(url, m, std::regex(R"(http://([^/]+)(/.*))")) ? std::string(m[2]) : "";
}

}  // namespace

TEST_F(StationWeb, EveryResponseCarriesTheStationDate) {
  auto web = Service();
  auto signOn = SignOn();
  // Covers both ports and a page that does not exist: even the 404 answer must carry the frozen
  // Date.
  const std::pair<httplib::Client*, const char*> cases[] = {{&web, "/"},
                                                            {&web, "/time_table.asp"},
                                                            {&web, "/info/scroll.txt"},
                                                            {&web, "/empty.asp"},
                                                            {&web, "/no/such/page"},
                                                            {&signOn, "/subloginproc.asp?userid=x&passwd=y"},
                                                            {&signOn, "/commonMember/id_find.jsp"}};
  for (const auto& [client, path] : cases) {
    auto res = client->Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->get_header_value("Date"), kDate) << path;
  }
  EXPECT_EQ(web.Get("/no/such/page")->status, 404);
}

TEST_F(StationWeb, TimeTableCoversTheBroadcastDayInOrder) {
  auto res = Service().Get("/time_table.asp");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  EXPECT_NE(res->get_header_value("Content-Type").find("euc-kr"), std::string::npos);
  const auto rows = ParseTimeTable(res->body);
  ASSERT_GE(rows.size(), 8u);
  // Times are compared as minutes of the day: 25:10 is 1510, so a programme after midnight still
  // sorts after 23:50 (1430). Strictly greater also means no two rows share a start.
  int previous = 0;
  bool afterMidnight = false;
  for (const auto& r : rows) {
    const int minute = r.hour * 60 + r.minute;
    EXPECT_GE(r.hour, 5);
    EXPECT_LE(r.hour, 28);
    EXPECT_LT(r.minute, 60);
    EXPECT_GT(minute, previous) << r.code;
    previous = minute;
    afterMidnight |= r.hour >= 24;
  }
  EXPECT_TRUE(afterMidnight) << "hours after midnight are written 24 to 28";
}

TEST_F(StationWeb, EveryProgrammeHasItsInformationFileAndPictures) {
  auto web = Service();
  auto rows = ParseTimeTable(web.Get("/time_table.asp")->body);
  rows.push_back({5, 0, "0000517"});  // the code before the first programme
  // Counted over all programmes: the day needs at least one title with Korean text and at least
  // one with three Latin letters in a row.
  int korean = 0, english = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    auto res = web.Get("/info/" + row.code + ".txt");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    const std::string& text = res->body;
    EXPECT_FALSE(HasBareLf(text));
    EXPECT_TRUE(CCodePage::ToUtf8(text)) << "served in CP949";
    // Each tag is searched from where the previous one was found, so a tag out of the player's
    // order is not found and the test stops.
    size_t at = 0;
    for (const char* tag : {"[TITLE]", "[LINK_1]", "[LINK_2]", "[IMG_1]", "[IMG_2]", "[VFM]", "[AIR]", "[SCROLL]",
                            "[SCROLL_LINK]", "[CONTENTS]", "[END]"}) {
      const size_t found = text.find(std::string(tag) + "\r\n", at);
      ASSERT_NE(found, std::string::npos) << tag << " in order";
      at = found;
    }
    const std::string title = Utf8(Value(text, "[TITLE]"));
    EXPECT_FALSE(title.empty());
    korean += std::regex_search(title, std::regex("[\xEA-\xED]"));  // Hangul syllables in UTF-8
    english += std::regex_search(title, std::regex("[A-Za-z]{3}"));
    // Cut at [SCROLL_LINK] rather than the default "[", because a scroll line may itself start
    // with '['.
    const std::string scroll = Value(text, "[SCROLL]", "[SCROLL_LINK]");
    EXPECT_NE(scroll.find("\r\n["), std::string::npos) << "a scroll line starts with [";
    const std::string contents = Value(text, "[CONTENTS]", "[END]");
    // Two line breaks mean at least three lines of contents.
    EXPECT_GE(std::count(contents.begin(), contents.end(), '\n'), 2);
    EXPECT_EQ(Value(text, "[VFM]").size(), 1u);
    EXPECT_EQ(Value(text, "[AIR]").size(), 1u);
    for (const char* img : {"[IMG_1]", "[IMG_2]"}) {
      const std::string url = Value(text, img);
      // rfind(prefix, 0) == 0 is a starts-with test: the picture must be on this station's service
      // host.
      EXPECT_EQ(url.rfind("http://" + station_->ServiceHost() + "/", 0), 0u) << url;
      auto pic = web.Get(PathOf(url));
      ASSERT_TRUE(pic);
      EXPECT_EQ(pic->status, 200) << url;
      // "BM" opens every BMP file, so the body is a bitmap and not an error page.
      EXPECT_EQ(pic->body.substr(0, 2), "BM") << url;
      EXPECT_EQ(pic->get_header_value("Content-Type"), "image/bmp");
    }
    auto board = web.Get(PathOf(Value(text, "[LINK_2]")));
    ASSERT_TRUE(board);
    EXPECT_EQ(board->status, 200);
  }
  EXPECT_GT(korean, 0);
  EXPECT_GT(english, 0);
  EXPECT_EQ(web.Get("/info/9999999.txt")->status, 404);
}

TEST_F(StationWeb, EventScrollAndVersionFiles) {
  auto web = Service();
  auto event = web.Get("/info/event.txt");
  ASSERT_TRUE(event && event->status == 200);
  EXPECT_FALSE(HasBareLf(event->body));
  // Exactly three comma-separated numbers, e.g. "10,30,5".
  EXPECT_TRUE(std::regex_match(Value(event->body, "[TOBRI_TIME]"), std::regex(R"(\d+,\d+,\d+)")));
  auto banner = web.Get(PathOf(Value(event->body, "[IMG]")));
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->body.substr(0, 2), "BM");
  for (const char* tag : {"[LINK]", "[TOBRI]"}) EXPECT_EQ(Value(event->body, tag).rfind("http://", 0), 0u) << tag;

  auto scroll = web.Get("/info/scroll.txt");
  ASSERT_TRUE(scroll && scroll->status == 200);
  const std::string start = Value(scroll->body, "[SCR_ST]"), end = Value(scroll->body, "[SCR_ET]");
  ASSERT_TRUE(std::regex_match(start, std::regex(R"(\d{12})")));
  ASSERT_TRUE(std::regex_match(end, std::regex(R"(\d{12})")));
  // Twelve-digit stamps compare as strings in time order. The station shows kClock nine hours
  // later, 05:59 becoming 14:59, and the period must include that moment.
  EXPECT_LE(start, "202612081459") << "the period covers the station's time (broadcaster's 14:59)";
  EXPECT_GE(end, "202612081459");
  EXPECT_FALSE(Utf8(Value(scroll->body, "[SCR_TXT]")).empty());

  auto setup = web.Get("/info/setup_info.txt");
  ASSERT_TRUE(setup && setup->status == 200);
  EXPECT_EQ(Value(setup->body, "[VER]"), "2.01") << "the player's own version: no update";
  // No line between [MSG] and [END] means an empty message.
  EXPECT_NE(setup->body.find("[MSG]\r\n[END]"), std::string::npos);
  auto installer = web.Get(PathOf(Value(setup->body, "[URL]")));
  ASSERT_TRUE(installer);
  EXPECT_EQ(installer->status, 200);
  EXPECT_FALSE(installer->body.empty());
}

TEST_F(StationWeb, HomeAndEmptyPages) {
  auto web = Service();
  auto home = web.Get("/");
  ASSERT_TRUE(home && home->status == 200);
  EXPECT_NE(home->body.find("<title>"), std::string::npos);
  auto empty = web.Get("/empty.asp");
  ASSERT_TRUE(empty && empty->status == 200);
  EXPECT_NE(empty->body.find("<html>"), std::string::npos);
  EXPECT_EQ(empty->body.find("<title"), std::string::npos) << "the return page has no title";
}

TEST_F(StationWeb, BoardAnswersWithItsCodes) {
  struct TCase {
    const char* body;
    const char* code;
  } cases[] = {
      {"progcd=%30%30%30%31%32%30%31&userid=%64%65%6D%6F&writer=%B1%E8&contents=%BE%C8%B3%E7", "0"},
      {"userid=%64&writer=%B1%E8&contents=%41", "2"},
      {"progcd=&userid=%64&writer=%B1%E8&contents=%41", "2"},
      {"progcd=%31&writer=%B1%E8&contents=%41", "3"},
      {"progcd=%31&userid=%64&contents=%41", "4"},
      {"progcd=%31&userid=%64&writer=%B1%E8", "5"},
      {"progcd=%31&userid=%64&writer=%B1%E8&contents=", "5"},
      {"", "2"},
  };
  // The cases map answers as follows: 0 stores the post, 2 is a missing or empty progcd, 3 a
  // missing userid, 4 a missing writer, 5 missing or empty contents. The empty body answering 2
  // shows progcd is judged first.
  auto web = Service();
  for (const auto& c : cases) {
    auto res = web.Post("/tobri_board/pcRadio_act.asp", c.body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(res) << c.body;
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, c.code) << c.body << ": exactly the code, no line end";
  }
}

// The player's character posts the member ID plainly in hexadecimal
// ("ni") and Cipra-encoded ("ei"); the page greets the member the two agree
// on, and the station writes one line per click.
TEST_F(StationWeb, EventPageTakesTheCharactersClick) {
  // A src holding a line feed and a double quote is logged as \x0A and \x22, so each click stays
  // on one line. When ni and ei disagree, the page shows "?" and the log keeps both raw values.
  struct TCase {
    const char* body;
    const char* line;
    const char* shown;  // on the page, in UTF-8
  } cases[] = {
      {"src=%61%70%70&ni=64656D6F&ei=%43%33%41%31%38%43%39%31", "tobri-station click: src=\"app\" member=\"demo\"",
       "demo"},
      // The same form as a browser encodes it.
      {"src=app&ni=64656D6F&ei=C3A18C91", "tobri-station click: src=\"app\" member=\"demo\"", "demo"},
      {"src=%61%70%70&ni=&ei=", "tobri-station click: src=\"app\" member=\"\"", "손님"},
      {"src=app&ni=64656D6F&ei=C3A18C90", "tobri-station click: src=\"app\" no member: ni=\"64656D6F\" ei=\"C3A18C90\"",
       "?"},
      {"src=a%0Ab%22&ni=x&ei=", "tobri-station click: src=\"a\\x0Ab\\x22\" no member: ni=\"x\" ei=\"\"", "?"},
  };
  // Each POST must log exactly its own click line. WaitForLine drops lines it passes over, so an
  // extra line from one case would be read by the next.
  auto web = Service();
  for (const auto& c : cases) {
    auto res = web.Post("/tobri.asp", c.body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(res) << c.body;
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(Utf8(res->body).find("<p class=\"member\">" + std::string(c.shown) + "</p>"), std::string::npos)
        << Utf8(res->body);
    EXPECT_EQ(station_->WaitForLine("tobri-station click:", std::chrono::seconds(5)), c.line) << c.body;
  }
  auto page = web.Get("/tobri.asp");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200) << "the page itself is still there to be read";
}

TEST_F(StationWeb, BoardPageListsPostsNewestFirst) {
  auto web = Service();
  // A code of its own keeps other tests' posts off this board.
  const std::string code = "0001205";
  // The first text holds markup, which the list must show escaped and never as a raw <b> tag.
  const std::string first = CCodePage::FromUtf8("첫 번째 글 <b>").value();
  const std::string second = CCodePage::FromUtf8("두 번째 글").value();
  for (const std::string& text : {first, second}) {
    const std::string body = "progcd=" + CCodePage::PercentEncodeAll(code) + "&userid=%64%65%6D%6F&writer=" +
                             CCodePage::PercentEncodeAll(CCodePage::FromUtf8("김토브리").value()) +
                             "&contents=" + CCodePage::PercentEncodeAll(text);
    // Sent as text/plain rather than a form type; the station is still expected to read the fields
    // and answer 0 for a stored post.
    ASSERT_EQ(web.Post("/tobri_board/pcRadio_act.asp", body, "text/plain")->body, "0");
  }
  auto page = web.Get("/tobri_board/pcRadio_list.asp?progcd=" + code);
  ASSERT_TRUE(page && page->status == 200);
  const std::string html = page->body;
  // Both posts are looked for as CP949 bytes; the newer one must come first.
  const size_t a = html.find(CCodePage::FromUtf8("두 번째 글").value());
  const size_t b = html.find(CCodePage::FromUtf8("첫 번째 글 &lt;b&gt;").value());
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos) << "stored as CP949, escaped";
  EXPECT_LT(a, b) << "newest first";
  // Posts are stamped in the broadcaster's time, nine hours ahead of kClock.
  EXPECT_NE(html.find("2026-12-08 14:59"), std::string::npos) << "posted at the broadcaster's time";
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  // Another programme's board is its own.
  auto other = web.Get("/tobri_board/pcRadio_list.asp?progcd=0001206");
  EXPECT_EQ(other->body.find(CCodePage::FromUtf8("두 번째 글").value()), std::string::npos);
  // A programme code holding path characters answers 404.
  EXPECT_EQ(web.Get("/tobri_board/pcRadio_list.asp?progcd=../x")->status, 404);
}

TEST_F(StationWeb, KnownMemberIsRedirectedWithTheMemberCookie) {
  auto signOn = SignOn();
  // The return address is on the service port, so following it leaves the sign-on site.
  const std::string back = "http://" + station_->ServiceHost() + "/empty.asp";
  // Every byte of ID and password percent-encoded, as the player sends them.
  auto res = signOn.Get("/subloginproc.asp?userid=%64%65%6D%6F&passwd=%64%65%6D%6F%31%32%33%34&returnurl=" + back +
                        "&eradio=Y");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 302);
  EXPECT_EQ(res->get_header_value("Location"), back);
  // A second sign-in, read raw, because the cookie's exact %XX bytes are under test.
  const std::string head =
      RawHead(station_->SignOnPort(),
              "/subloginproc.asp?userid=%64%65%6D%6F&passwd=%64%65%6D%6F%31%32%33%34&returnurl=" + back + "&eradio=Y");
  EXPECT_EQ(head.rfind("HTTP/1.1 302", 0), 0u) << head;
  const size_t cookieAt = head.find("\r\nSet-Cookie: RmUserid=");
  ASSERT_NE(cookieAt, std::string::npos) << head;
  // Runs from "RmUserid=" to the end of its header line, attributes included.
  const std::string cookie = head.substr(cookieAt + 2, head.find("\r\n", cookieAt + 2) - cookieAt - 2);
  // The display name of members.txt, in CP949, every byte as %XX, then "&".
  std::smatch m;
  const std::string members = DataFile("members.txt");
  // The member line follows a line break: ID, password, then the display name up to the end of the
  // line.
  ASSERT_TRUE(std::regex_search(members, m, std::regex(R"(\ndemo\s+demo1234\s+([^\n]+))")));
  const std::string name = CCodePage::FromUtf8(m[1]).value();
  EXPECT_NE(cookie.find("USER%5FNAME=" + CCodePage::PercentEncodeAll(name) + "&"), std::string::npos) << cookie;
  EXPECT_TRUE(std::regex_search(std::string(m[1]), std::regex("[\xEA-\xED]"))) << "a Korean name";

  auto back2 = Service().Get(PathOf(res->get_header_value("Location")));
  EXPECT_EQ(back2->status, 200);
}

TEST_F(StationWeb, RefusedSignOnWalksToTheFailurePageWithoutTheCookie) {
  const char* const cases[] = {
      "userid=%6E%6F%62%6F%64%79&passwd=%78",        // unknown member
      "userid=%64%65%6D%6F&passwd=%77%72%6F%6E%67",  // wrong password
      "userid=&passwd=",                             // nothing typed
  };
  for (const char* query : cases) {
    SCOPED_TRACE(query);
    auto signOn = SignOn();
    std::string path = std::string("/subloginproc.asp?") + query + "&returnurl=http://" + station_->ServiceHost() +
                       "/empty.asp&eradio=Y";
    // Redirects are followed by hand, at most ten responses, so each hop's Set-Cookie headers can
    // be checked. Every hop is asked of the sign-on port, whatever host its Location names. Four
    // responses mean at least three redirects before the failure page.
    int responses = 0;
    int lastStatus = 0;
    std::string lastBody;
    while (responses < 10) {
      auto res = signOn.Get(path);
      ASSERT_TRUE(res);
      ++responses;
      for (size_t i = 0; i < res->get_header_value_count("Set-Cookie"); ++i)
        EXPECT_EQ(res->get_header_value("Set-Cookie", i).find("RmUserid="), std::string::npos);
      lastStatus = res->status;
      lastBody = res->body;
      if (res->status != 302) break;
      path = PathOf(res->get_header_value("Location"));
      ASSERT_FALSE(path.empty());
    }
    EXPECT_GE(responses, 4);
    EXPECT_EQ(lastStatus, 200);
    EXPECT_NE(lastBody.find("login failed"), std::string::npos);
  }
}

TEST_F(StationWeb, MemberPagesTellWhetherTheVisitorIsSignedIn) {
  auto signOn = SignOn();
  // A plain, unencoded ID and password sign in too; the returnurl is never followed, because only
  // the head is read.
  const std::string head =
      RawHead(station_->SignOnPort(), "/subloginproc.asp?userid=demo&passwd=demo1234&returnurl=http://x/&eradio=Y");
  const size_t at = head.find("Set-Cookie: ");
  ASSERT_NE(at, std::string::npos);
  // Only name=value, the part before the first ';' of the header.
  const std::string cookie = head.substr(at + 12, head.find(';', at) - at - 12);
  ASSERT_EQ(cookie.rfind("RmUserid=", 0), 0u);
  for (const char* path : {"/commonMember/id_find.jsp", "/sso/ssoRegCheck.asp?siteType=Morvane",
                           "/Schedule/Schedule_List.asp?category=004"}) {
    SCOPED_TRACE(path);
    auto anonymous = signOn.Get(path);
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->status, 200);
    EXPECT_NE(anonymous->body.find("not signed in"), std::string::npos);
    // The member cookie must be found behind an unrelated one.
    auto member = signOn.Get(path, {{"Cookie", "other=1; " + cookie}});
    ASSERT_TRUE(member);
    EXPECT_NE(member->body.find("signed in as demo"), std::string::npos);
    // A cookie naming an unknown ID counts as not signed in.
    auto forged = signOn.Get(path, {{"Cookie", "RmUserid=USER%5FID=nobody&USER%5FNAME=%41&"}});
    EXPECT_NE(forged->body.find("not signed in"), std::string::npos);
  }
  // The schedule list echoes the requested category even without a cookie.
  EXPECT_NE(signOn.Get("/Schedule/Schedule_List.asp?category=004")->body.find("004"), std::string::npos);
}
