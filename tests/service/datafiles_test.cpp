/*
 * Checks, with hand-made inputs and known answers, the readers of the broadcaster's data:
 * bracket-tagged text files, the HTML time table with its broadcast-day clock, the Date header
 * moved nine hours ahead, the member cookie's hex-coded name, URL encoding, length caps on text
 * and the packed schedule record. CTagText::Value ends a value at the next line that begins with a
 * bracket. The file readers end each value at the tag that follows it instead, so bracket-led
 * lines inside scroll, contents and question texts survive. CodeAt takes minutes from
 * CBroadcastClock::BroadcastMinute, so the table tests work in that clock's minutes.
 */
#include <gtest/gtest.h>

#include "activitylog.h"
#include "codepage.h"
#include "membercookie.h"
#include "programmeinfo.h"
#include "schedulecheck.h"
#include "servertime.h"
#include "tagtext.h"
#include "textcaps.h"
#include "timetable.h"

namespace {

// The value starts after the CRLF that ends the tag's line and stops before the CRLF ahead of the
// next bracket-led line; a bracket inside a line, as in "Morning [Live]", does not end it.
TEST(TagText, ValueRunsToTheNextLineStartingWithABracket) {
  std::string t = "[TITLE]\r\nMorning [Live]\r\nsecond line\r\n[LINK_1]\r\nhttp://x/1\r\n[IMG]\r\n[END]\r\n";
  EXPECT_EQ(CTagText::Value(t, "[TITLE]"), "Morning [Live]\r\nsecond line");
  EXPECT_EQ(CTagText::Value(t, "[LINK_1]"), "http://x/1");
  EXPECT_EQ(CTagText::Value(t, "[IMG]"), "") << "an empty value";
  // With no later line starting with a bracket nothing closes the value, so it is empty; the same
  // holds for "[A]\r\nno end" and for a tag at the very end.
  EXPECT_EQ(CTagText::Value(t, "[END]"), "") << "no tag after it";
  EXPECT_EQ(CTagText::Value(t, "[MISSING]"), "");
  EXPECT_EQ(CTagText::Value("[A]\r\nno end", "[A]"), "");
  EXPECT_EQ(CTagText::Value("[A]", "[A]"), "");
}

TEST(ProgrammeInfo, ReadsEveryTagWithItsOwnEnd) {
  std::string t =
      "[TITLE]\r\nMorning Show\r\n[LINK_1]\r\nhttp://a/1\r\n[LINK_2]\r\nhttp://a/2\r\n"
      "[IMG_1]\r\nhttp://a/1.bmp\r\n[IMG_2]\r\nhttp://a/2.bmp\r\n[VFM]\r\ny\r\n[AIR]\r\nL\r\n"
      "[SCROLL]\r\nNews one\r\n[Breaking] two\r\n[SCROLL_LINK]\r\nhttp://a/news\r\n"
      "[CONTENTS]\r\nLine 1\r\n[Guest] Line 2\r\n\r\nLine 4\r\n[END]\r\n";
  TProgrammeInfo info;
  info.Parse(t);
  EXPECT_EQ(info.title, "Morning Show");
  EXPECT_EQ(info.link1, "http://a/1");
  EXPECT_EQ(info.link2, "http://a/2");
  EXPECT_EQ(info.image1Url, "http://a/1.bmp");
  EXPECT_EQ(info.image2Url, "http://a/2.bmp");
  // "y" under [VFM] and "L" under [AIR] each read as 1.
  EXPECT_EQ(info.video, 1);
  EXPECT_EQ(info.live, 1);
  // Unlike CTagText::Value, the scroll keeps its "[Breaking] two" line and the contents keep their
  // blank line, because each value runs to its own following tag.
  EXPECT_EQ(info.scroll, "News one\r\n[Breaking] two");
  EXPECT_EQ(info.scrollLink, "http://a/news");
  EXPECT_EQ(info.contents, "Line 1\r\n[Guest] Line 2\r\n\r\nLine 4");
}

TEST(ProgrammeInfo, BadFilesGiveEmptyValuesNotCrashes) {
  // An empty file, tags without line ends, a value with no end tag, zero bytes and LF-only line
  // ends.
  const std::string files[] = {"",
                               "[TITLE]",
                               "[VFM]",
                               "[VFM]\r\n",
                               "[SCROLL]\r\nno end",
                               std::string("\0\xff[TITLE]\r\n\0\r\n[", 16),
                               "[TITLE]\nLF only\n[END]\n"};
  for (const std::string& f : files) {
    TProgrammeInfo info;
    info.Parse(f);
    EXPECT_EQ(info.video, 0);
    EXPECT_TRUE(info.scroll.empty());
  }
  TProgrammeInfo zero;
  zero.Parse(std::string("\0\xff[TITLE]\r\n\0\r\n[", 16));
  // The title is the single zero byte on its line, closed by the next line starting with "["; a
  // zero byte is kept as data.
  EXPECT_EQ(zero.title, std::string(1, '\0'));
}

TEST(EventInfo, TimesOnlyWhenAllThreeRead) {
  TEventInfo e;
  e.Parse("[LINK]\r\nhttp://e\r\n[IMG]\r\n[TOBRI]\r\nhttp://c\r\n[TOBRI_TIME]\r\n1,5000,20000\r\n[END]\r\n");
  EXPECT_EQ(e.link, "http://e");
  // [IMG] followed directly by [TOBRI] gives an empty address.
  EXPECT_EQ(e.imageUrl, "");
  EXPECT_EQ(e.charLink, "http://c");
  ASSERT_TRUE(e.timesRead);
  EXPECT_EQ(e.charTime, (std::array<int, 3>{1, 5000, 20000}));

  TEventInfo broken;
  // Only two of the three comma-separated times are present, so timesRead stays false.
  broken.Parse("[TOBRI_TIME]\r\n1,5000");
  EXPECT_FALSE(broken.timesRead);
}

struct TTableCase {
  const char* name;
  int hour, minute;
  const char* code;
  friend void PrintTo(const TTableCase& c, std::ostream* os) { *os << c.name; }
};

class TimeTableChoice : public ::testing::TestWithParam<TTableCase> {};

TEST_P(TimeTableChoice, PicksTheProgrammeOnAir) {
  CTimeTable table;
  // Four entries: other markup or a CRLF between entries is passed over, and 24:00 and 26:00 are
  // the broadcast day's small hours.
  table.Parse(
      "<html><BRODTIME>6:00</BRODTIME><b>x</b><PROGCD>P06</PROGCD>\r\n"
      "<BRODTIME>9:30</BRODTIME><PROGCD>P09</PROGCD>"
      "<BRODTIME>24:00</BRODTIME><PROGCD>P24</PROGCD>"
      "<BRODTIME>26:00</BRODTIME><PROGCD>P26</PROGCD></html>");
  ASSERT_EQ(table.Rows().size(), 4u);
  EXPECT_EQ(table.CodeAt(CBroadcastClock::BroadcastMinute(GetParam().hour, GetParam().minute)), GetParam().code);
}

// 9:29 is minute 569, before 9:30's 570, so P06 is still on air. 0:00 becomes minute 1440, the
// same as 24:00, so it gives P24. 4:59 becomes 1739, after 26:00's 1560, so it gives P26. Before
// the first start at 6:00 the table gives back a fixed code, not an empty one.
INSTANTIATE_TEST_SUITE_P(Times, TimeTableChoice,
                         ::testing::Values(TTableCase{"before_first", 5, 30, "0000517"},
                                           TTableCase{"first_starts", 6, 0, "P06"}, TTableCase{"middle", 9, 29, "P06"},
                                           TTableCase{"second", 9, 30, "P09"}, TTableCase{"midnight", 0, 0, "P24"},
                                           TTableCase{"after_last", 4, 59, "P26"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TimeTable, EmptyAndBrokenTables) {
  CTimeTable table;
  table.Parse("");
  EXPECT_EQ(table.CodeAt(600), "");
  // The last entry lacks its closing </PROGCD> and is not read, so only A remains; minute 500 is
  // 8:20, after A's start.
  table.Parse("<BRODTIME>6:00</BRODTIME><PROGCD>A</PROGCD><BRODTIME>7:00</BRODTIME><PROGCD>B");
  ASSERT_EQ(table.Rows().size(), 1u);
  EXPECT_EQ(table.CodeAt(500), "A");
  std::string huge;
  for (int i = 0; i < 5000; ++i) huge += "<BRODTIME>6:00</BRODTIME><PROGCD>X</PROGCD>";
  // 5000 entries stop at the row cap.
  table.Parse(huge);
  EXPECT_EQ(table.Rows().size(), CTimeTable::kMaxRows);
}

// An entry without an h:m time or without a code is left out; the entries
// after it still count.
TEST(TimeTable, MalformedEntryIsSkippedAndReadingGoesOn) {
  // The bad entries are a time without a colon, a missing code, a time never closed before its
  // code, and an empty time.
  struct {
    const char* bad;
  } cases[] = {
      {"<BRODTIME>700</BRODTIME><PROGCD>BAD</PROGCD>"},
      {"<BRODTIME>7:00</BRODTIME>no code here"},
      {"<BRODTIME>7:00<PROGCD>BAD</PROGCD>"},
      {"<BRODTIME><PROGCD>BAD</PROGCD>"},
  };
  for (const auto& c : cases) {
    CTimeTable table;
    table.Parse(std::string("<BRODTIME>6:00</BRODTIME><PROGCD>A</PROGCD>") + c.bad +
                "<BRODTIME>8:00</BRODTIME><PROGCD>C</PROGCD>");
    ASSERT_EQ(table.Rows().size(), 2u) << c.bad;
    EXPECT_EQ(table.Rows()[0].code, "A");
    EXPECT_EQ(table.Rows()[1].code, "C") << c.bad;
    EXPECT_EQ(table.Rows()[1].hour, "8");
    // 7:30 is minute 450, between A's 360 and C's 480, so no bad entry took effect in between.
    EXPECT_EQ(table.CodeAt(7 * 60 + 30), "A") << c.bad;
  }
}

TEST(BroadcastClock, DayRunsFromFiveToTwentyEightFiftyNine) {
  // Hours 0 to 4 count as 24 to 28: 4:59 is 28 × 60 + 59 = 1739 and 0:00 is 1440, while 5:01 stays
  // 301.
  EXPECT_EQ(CBroadcastClock::BroadcastMinute(4, 59), 1739);
  EXPECT_EQ(CBroadcastClock::BroadcastMinute(5, 1), 301);
  EXPECT_EQ(CBroadcastClock::BroadcastMinute(0, 0), 1440);

  // Advance keeps the highest minute seen in the day and reports false when a new day begins.
  CBroadcastClock clock;
  int now = 0;
  ASSERT_TRUE(clock.Advance(10, 0, &now));
  EXPECT_EQ(now, 600);
  ASSERT_TRUE(clock.Advance(9, 0, &now));
  EXPECT_EQ(now, 600) << "a clock running backwards keeps the latest minute";
  ASSERT_TRUE(clock.Advance(4, 59, &now));
  EXPECT_EQ(now, 1739);
  // At 05:00 no minute is given, and the clock reports a new day on each call in that minute; from
  // 05:01 the minute starts over at 301, below the day's earlier 1739.
  EXPECT_FALSE(clock.Advance(5, 0, &now)) << "05:00 starts a new day";
  EXPECT_FALSE(clock.Advance(5, 0, &now)) << "every refresh in that minute";
  ASSERT_TRUE(clock.Advance(5, 1, &now));
  EXPECT_EQ(now, 301);
}

struct TDateCase {
  const char* header;
  int expected[9];  // sec, min, hour, mday, mon, years since 1900, wday, yday, dst
  friend void PrintTo(const TDateCase& c, std::ostream* os) { *os << c.header; }
};

class DateShift : public ::testing::TestWithParam<TDateCase> {};

TEST_P(DateShift, NineHoursAheadAcrossDayMonthAndYear) {
  TServerTime t;
  // The Date line sits between other headers, so it must be found by its name and not by its
  // position.
  std::string headers =
      std::string("HTTP/1.1 200 OK\r\nServer: x\r\n") + GetParam().header + "\r\nContent-Length: 0\r\n";
  ASSERT_TRUE(t.FromHeaders(headers));
  int out[9];
  t.ToArray(out);
  EXPECT_EQ(std::vector<int>(out, out + 9), std::vector<int>(GetParam().expected, GetParam().expected + 9));
}

// Each time is moved nine hours ahead: 05:59:07 GMT becomes 14:59:07, and 20:00 on the year's last
// day becomes 05:00, with month 0 and year 127. Leap years give a 29th of February in 2028 and
// skip it in 2027; lowercase day and month names are read too. In every case yday is 0 and the
// last field is 1.
INSTANTIATE_TEST_SUITE_P(
    Dates, DateShift,
    ::testing::Values(TDateCase{"Date: Tue, 08 Dec 2026 05:59:07 GMT", {7, 59, 14, 8, 11, 126, 2, 0, 1}},
                      TDateCase{"Date: Thu, 31 Dec 2026 20:00:00 GMT", {0, 0, 5, 1, 0, 127, 5, 0, 1}},
                      TDateCase{"Date: Mon, 07 Dec 2026 14:59:59 GMT", {59, 59, 23, 7, 11, 126, 1, 0, 1}},
                      TDateCase{"Date: Mon, 07 Dec 2026 15:00:00 GMT", {0, 0, 0, 8, 11, 126, 2, 0, 1}},
                      TDateCase{"Date: Sat, 30 Apr 2022 16:00:00 GMT", {0, 0, 1, 1, 4, 122, 0, 0, 1}},
                      TDateCase{"Date: Sun, 28 Feb 2027 23:00:00 GMT", {0, 0, 8, 1, 2, 127, 1, 0, 1}},
                      TDateCase{"Date: Mon, 28 Feb 2028 23:00:00 GMT", {0, 0, 8, 29, 1, 128, 2, 0, 1}},
                      TDateCase{"Date: Tue, 29 Feb 2000 23:00:00 GMT", {0, 0, 8, 1, 2, 100, 3, 0, 1}},
                      TDateCase{"Date: sat, 31 jan 2026 15:30:00 GMT", {0, 30, 0, 1, 1, 126, 0, 0, 1}}));

TEST(ServerTime, MissingOrShortHeaders) {
  TServerTime t;
  EXPECT_FALSE(t.FromHeaders("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"));
  // A Date line cut after the weekday still counts as read, with weekday 2 and the last field 1.
  EXPECT_TRUE(t.FromHeaders("Date: Tue"));  // read as far as it goes
  EXPECT_EQ(t.weekday, 2);
  EXPECT_EQ(t.daylight, 1);
}

TEST(MemberCookie, DecodesHexPairsUpToTheAmpersand) {
  struct {
    const char* headers;
    std::string bytes;
  } cases[] = {
      {"Set-Cookie: RmUserid=demo&USER%5FNAME=%B1%E8%B5%BF&USER%5FID=demo; path=/", "\xB1\xE8\xB5\xBF"},
      {"Set-Cookie: RmUserid=x&USER%5FNAME=%41%62&", "Ab"},
      {"Set-Cookie: RmUserid=x&USER%5FNAME=Kim&", ""},
      {"Set-Cookie: RmUserid=x&USER%5FNAME=%B1%E8", ""},
      {"Set-Cookie: RmUserid=x", ""},
      {"USER%5FNAME=%4-1zz%6&", "A"},  // an odd digit at the end is dropped
  };
  for (const auto& c : cases) EXPECT_EQ(CMemberCookie::NameBytes(c.headers), c.bytes) << c.headers;
  std::string many = "USER%5FNAME=%";
  for (int i = 0; i < 300; ++i) many += "41";
  // Three hundred pairs decode to 300 bytes, which are kept to kMaxNameBytes.
  EXPECT_EQ(CMemberCookie::NameBytes(many + "&").size(), CMemberCookie::kMaxNameBytes);
  EXPECT_EQ(CMemberCookie::Name("USER%5FNAME=%B1%E8%B5%BF&", CCodePage()), QString::fromUtf8("김동"));
}

// With 1 each byte becomes "%" and two uppercase hex digits, with 0 just the digits. The output is
// replaced and not appended to, and empty or null input leaves it empty.
TEST(UrlEncode, EveryByteBecomesHex) {
  std::string out = "old";
  CActivityLog::UrlEncode("abc", out, 1);
  EXPECT_EQ(out, "%61%62%63");
  CActivityLog::UrlEncode("a b", out, 0);
  EXPECT_EQ(out, "612062");
  CActivityLog::UrlEncode("\xB1\xE8", out, 1);
  EXPECT_EQ(out, "%B1%E8");
  CActivityLog::UrlEncode("", out, 1);
  EXPECT_EQ(out, "");
  CActivityLog::UrlEncode(nullptr, out, 1);
  EXPECT_EQ(out, "");
}

TEST(ScrollFile, ShownWithinItsInclusivePeriod) {
  TScrollFile s;
  s.Parse(
      "[SCR_ST]\r\n202612080900\r\n[SCR_ET]\r\n202612081000\r\n[SCR_TXT]\r\nHello\r\n[SCR_URL]\r\nhttp://"
      "s\r\n[END]\r\n");
  EXPECT_EQ(s.text, "Hello");
  EXPECT_EQ(s.link, "http://s");
  // Stamp writes the year as 1900 plus its first argument, the month plus one, then day, hour and
  // minute, two digits each. Shows is true from the start stamp to the end stamp, both included.
  EXPECT_FALSE(s.Shows(TScrollFile::Stamp(126, 11, 8, 8, 59)));
  EXPECT_TRUE(s.Shows(TScrollFile::Stamp(126, 11, 8, 9, 0)));
  EXPECT_TRUE(s.Shows(TScrollFile::Stamp(126, 11, 8, 10, 0)));
  EXPECT_FALSE(s.Shows(TScrollFile::Stamp(126, 11, 8, 10, 1)));
  EXPECT_EQ(TScrollFile::Stamp(126, 11, 8, 9, 5), 202612080905LL);
}

// What comes from the broadcaster is kept up to what its use needs: texts
// are cut there, never inside a two-byte character; an address that long is
// dropped whole, since a cut one would lead elsewhere.
TEST(TextCaps, HugeValuesAreCutByUseAndLongAddressesDropped) {
  // About a million bytes each: the three texts are cut to their own caps, addresses that long
  // become empty, and the short second link passes untouched.
  const std::string hugeText(1040000, 'a'), hugeAddress = "http://h/" + std::string(1040000, 'p');
  TProgrammeInfo info;
  info.Parse("[TITLE]\r\n" + hugeText + "\r\n[LINK_1]\r\n" + hugeAddress +
             "\r\n[LINK_2]\r\nhttp://h/2\r\n[SCROLL]\r\n" + hugeText + "\r\n[SCROLL_LINK]\r\n" + hugeAddress +
             "\r\n[CONTENTS]\r\n" + hugeText + "\r\n[END]\r\n");
  EXPECT_EQ(info.title, std::string(CTextCaps::kTitle, 'a'));
  EXPECT_EQ(info.scroll, std::string(CTextCaps::kScroll, 'a'));
  EXPECT_EQ(info.contents, std::string(CTextCaps::kContents, 'a'));
  EXPECT_EQ(info.link1, "");
  EXPECT_EQ(info.scrollLink, "");
  EXPECT_EQ(info.link2, "http://h/2");

  TScrollFile scroll;
  scroll.Parse("[SCR_TXT]\r\n" + hugeText + "\r\n[SCR_URL]\r\n" + hugeAddress + "\r\n[END]\r\n");
  EXPECT_EQ(scroll.text.size(), CTextCaps::kScroll);
  EXPECT_EQ(scroll.link, "");
}

TEST(TextCaps, CutKeepsTwoByteCharactersWhole) {
  struct {
    std::string text;
    size_t max;
    std::string kept;
  } const cases[] = {
      {"abc", 5, "abc"},
      {"abcdef", 3, "abc"},
      {"a\xB1\xE8\xB1\xE8", 4, "a\xB1\xE8"},  // the second character would need a fifth byte
      {"\xB1\xE8\xB1\xE8", 3, "\xB1\xE8"},
      {"ab\xB1", 3, "ab\xB1"},  // a lead byte at the very end stands alone
      {"\xB1\xE8", 1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CTextCaps::Cut(c.text, c.max), c.kept) << c.text << " " << c.max;
}

TEST(SetupInfo, VersionUrlAndQuestion) {
  TSetupInfo s;
  s.Parse("[VER]\r\n2.02\r\n[URL]\r\nhttp://h/setup.exe\r\n[MSG]\r\nNew!\r\n[Really]\r\n[END]\r\n");
  EXPECT_EQ(s.version, "2.02");
  EXPECT_EQ(s.installerUrl, "http://h/setup.exe");
  // The question keeps its "[Really]" line, and [MSG] followed directly by [END] gives an empty
  // question.
  EXPECT_EQ(s.question, "New!\r\n[Really]");
  s.Parse("[VER]\r\n2.02\r\n[URL]\r\nu\r\n[MSG]\r\n[END]\r\n");
  EXPECT_EQ(s.question, "");
}

TEST(ScheduleCheck, OnlyMarkedEntriesMatch) {
  uint8_t record[kScheduleBytes];
  std::fill(record, record + kScheduleBytes, 0xFF);
  // A record of all 0xFF bytes matches no time.
  EXPECT_FALSE(IsScheduledNow(record, 7, 30));
  // Setting 0x80 marks the entry and the low bits give the hour; the byte after it is the minute.
  record[4] = 0x80 | 7;
  record[5] = 30;
  EXPECT_TRUE(IsScheduledNow(record, 7, 30));
  EXPECT_FALSE(IsScheduledNow(record, 7, 31));
  record[4] = 7;  // not marked
  EXPECT_FALSE(IsScheduledNow(record, 7, 30));
  record[16] = 0x80;
  record[17] = 0;
  EXPECT_TRUE(IsScheduledNow(record, 0, 0)) << "midnight in the last entry";
  // A minute byte of 0xFF no longer matches minute 0.
  record[17] = 0xFF;
  EXPECT_FALSE(IsScheduledNow(record, 0, 0));
}

}  // namespace
