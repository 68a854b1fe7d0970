// Every reader of text that comes from outside, fed with random mixtures of
// its own format's pieces and garbage: none may crash, hang or hand back
// more than it was given.
#include <random>

#include <gtest/gtest.h>

#include "membercookie.h"
#include "programmeinfo.h"
#include "servertime.h"
#include "skinlayout.h"
#include "tagtext.h"
#include "timetable.h"

namespace {

using namespace std::string_view_literals;

// The pieces the readers look for: tags, line ends, separators, numbers too large for any integer,
// time table and cookie markers, a Date header, a two-byte character and a zero byte. The sv
// literal keeps that zero byte as one character, where a plain literal would convert to an empty
// view. Mixing them gives random texts that get past the first checks of each parser.
const std::string_view kPieces[] = {"[TITLE]",
                                    "[SCROLL]",
                                    "[SCROLL_LINK]",
                                    "[CONTENTS]",
                                    "[END]",
                                    "[VFM]",
                                    "[AIR]",
                                    "[LINK]",
                                    "[IMG]",
                                    "[TOBRI]",
                                    "[TOBRI_TIME]",
                                    "[SCR_ST]",
                                    "[SCR_ET]",
                                    "[SCR_TXT]",
                                    "[MAIN_PLAY]",
                                    "[K]",
                                    "[",
                                    "]",
                                    "\r\n",
                                    "\r",
                                    "\n",
                                    ",",
                                    "-",
                                    ":",
                                    "&",
                                    "%",
                                    "12",
                                    "0",
                                    "999999999999999999999",
                                    "<BRODTIME>",
                                    "</BRODTIME>",
                                    "<PROGCD>",
                                    "</PROGCD>",
                                    "USER%5FNAME=",
                                    "Date:",
                                    " Tue, 08 Dec 2026 05:59:07 GMT",
                                    "Set-Cookie: RmUserid=",
                                    "\xB1\xE8",
                                    "\0"sv,
                                    "Y",
                                    "L"};

// Builds random texts from a fixed seed, so a test sees the same sequence on every run and a
// failing text can be produced again.
class CGarbage {
 public:
  explicit CGarbage(unsigned seed) : random_(seed) {}
  std::string Next() {
    std::string text;
    // Between 0 and 120 parts, both ends included; zero parts gives the empty text, which every
    // reader must also survive.
    int parts = std::uniform_int_distribution<int>(0, 120)(random_);
    for (int i = 0; i < parts; ++i) {
      // On average one part in four is a single byte of any value 0 to 255, and the rest are whole
      // pieces, each piece equally likely.
      if (std::uniform_int_distribution<int>(0, 3)(random_) == 0) {
        text.push_back(static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random_)));
      } else {
        // The distribution's upper bound is inclusive, hence the size minus one.
        size_t piece = std::uniform_int_distribution<size_t>(0, std::size(kPieces) - 1)(random_);
        text.append(kPieces[piece]);
      }
    }
    return text;
  }

 private:
  std::mt19937 random_;
};

constexpr int kRounds = 3000;

TEST(BadInput, LayoutKeysAndNumbers) {
  CGarbage garbage(1);
  for (int i = 0; i < kRounds; ++i) {
    std::string text = garbage.Next();
    // Filled with 7 beforehand, so a write made when the key was not found would show.
    int values[6] = {7, 7, 7, 7, 7, 7};
    bool found = CSkinLayout::GetKeyValues(text, "[K]", values, 6);
    // Only when the key is absent is the outcome known: nothing found and the first value left at
    // 7.
    if (text.find("[K]") == std::string::npos) {
      EXPECT_FALSE(found);
      EXPECT_EQ(values[0], 7);
    }
    int number;
    int64_t wide;
    // The test expects both conversions to report true for every text, overlong numbers and
    // garbage included.
    EXPECT_TRUE(StringToInt(text, &number));
    EXPECT_TRUE(StringToInt64(text, &wide));
  }
}

TEST(BadInput, TagFilesGiveBackOnlyWhatTheyHold) {
  CGarbage garbage(2);
  for (int i = 0; i < kRounds; ++i) {
    std::string text = garbage.Next();
    TProgrammeInfo info;
    info.Parse(text);
    // Each value must appear somewhere in its own text, so a value read past the end or built from
    // nothing fails; an empty value is found at position 0 and always passes.
    for (const std::string* value : {&info.title, &info.scroll, &info.contents, &info.link1})
      EXPECT_NE(text.find(*value), std::string::npos);
    // These readers are only run; getting through them without a crash or hang is the check.
    TEventInfo event;
    event.Parse(text);
    TScrollFile scroll;
    scroll.Parse(text);
    TSetupInfo setup;
    setup.Parse(text);
    // A lone "[" is treated as a tag here, and the value it yields can be no longer than the whole
    // text.
    EXPECT_LE(CTagText::Value(text, "[").size(), text.size());
  }
}

TEST(BadInput, TimeTablesCookiesAndDates) {
  CGarbage garbage(3);
  for (int i = 0; i < kRounds; ++i) {
    std::string text = garbage.Next();
    CTimeTable table;
    table.Parse(text);
    // The cap holds however many entries the garbage repeats.
    EXPECT_LE(table.Rows().size(), CTimeTable::kMaxRows);
    // i % 2000 asks for minutes 0 to 1999, many of them outside the 301 to 1739 that
    // BroadcastMinute gives for a real time of day.
    table.CodeAt(i % 2000);
    EXPECT_LE(CMemberCookie::NameBytes(text).size(), CMemberCookie::kMaxNameBytes);
    TServerTime time;
    // The fields are only checked when a Date header was read; month 0 to 11 and weekday 0 to 6,
    // as in struct tm.
    if (time.FromHeaders(text)) {
      EXPECT_GE(time.month, 0);
      EXPECT_LE(time.month, 11);
      EXPECT_GE(time.weekday, 0);
      EXPECT_LE(time.weekday, 6);
    }
  }
}

}  // namespace
