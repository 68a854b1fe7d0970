/*
 * Tests the skin layout helpers that read numbers, hex digits, keyed value lists and colours out
 * of a skin's text, and the loader that reads that text from disk. StringToInt and StringToInt64
 * are checked on the same fields, so their rules must agree except where 32 bits wrap.
 * GetKeyValues is driven through a table of texts whose expected arrays start at -1, which shows
 * which slots it wrote even when it fails. The load test changes the process's working folder and
 * restores it at the end.
 */
#include "skinlayout.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tempdir.h"

namespace {

struct TNumberCase {
  friend void PrintTo(const TNumberCase& c, std::ostream* os) { *os << "\"" << c.field << "\""; }
  const char* field;
  int expected;
};

class StringToIntCases : public ::testing::TestWithParam<TNumberCase> {};

TEST_P(StringToIntCases, EveryCharacterIsADecimalPlace) {
  // Starting from 12345 rather than 0 shows that the call overwrites the value even for fields
  // read as 0, such as the empty one.
  int value = 12345;
  EXPECT_TRUE(StringToInt(GetParam().field, &value));
  EXPECT_EQ(value, GetParam().expected);
  int64_t wide = 0;
  EXPECT_TRUE(StringToInt64(GetParam().field, &wide));
  EXPECT_EQ(wide, GetParam().expected);
}

// Every character counts as one decimal place, so trailing blanks multiply: "12 " is 1, 2, 0
// giving 120, and "1.5" gives 105, while leading blanks, CR and LF add nothing. A minus after a
// non-zero sum drops that sum, as "5-3" gives 3, while "--4" and "-0-2" come out negative.
INSTANTIATE_TEST_SUITE_P(Fields, StringToIntCases,
                         ::testing::Values(TNumberCase{"12", 12}, TNumberCase{"12 ", 120}, TNumberCase{" 12", 12},
                                           TNumberCase{"\r\n23", 23}, TNumberCase{"=7", 7}, TNumberCase{"-5", -5},
                                           TNumberCase{"1.5", 105}, TNumberCase{"2.01", 2001}, TNumberCase{"2.1", 201},
                                           TNumberCase{"", 0}, TNumberCase{"abc", 0}, TNumberCase{"5-3", 3},
                                           TNumberCase{"--4", -4}, TNumberCase{"-0-2", -2}, TNumberCase{"300", 300},
                                           TNumberCase{"0012", 12}, TNumberCase{"10 ", 100}));

TEST(StringToInt, SixtyFourBitsHoldWhatThirtyTwoCannot) {
  int64_t wide = 0;
  // The expected value is larger than a 32-bit int can hold, so only the 64-bit reader can return
  // it.
  StringToInt64("20261208055907", &wide);
  EXPECT_EQ(wide, 20261208055907LL);
  int narrow = 0;
  // One hundred thousand digits overflow any integer, yet the call still reports success.
  EXPECT_TRUE(StringToInt(std::string(100000, '9'), &narrow)) << "a huge field is read, not refused";
}

// The sum so far is digit x 10^(places after it): with 32 places after a
// "2" that wraps to zero in 32 bits though not in 64, so the "-" after it
// makes the 32-bit number negative and only restarts the 64-bit one.
TEST(StringToInt, MinusCountsTheSumSoFarAsItWraps) {
  // A "2", a "-", a "5" and thirty blanks; the blanks are the places that scale the "5".
  const std::string field = "2-5" + std::string(30, ' ');
  int narrow = 0;
  StringToInt(field, &narrow);
  EXPECT_EQ(narrow, -1073741824);
  int64_t wide = 0;
  StringToInt64(field, &wide);
  // Casting to unsigned lets the expected product wrap modulo 2^64 exactly as the reader's sum
  // does, so 5 x 10^30 is compared reduced to 64 bits.
  EXPECT_EQ(static_cast<uint64_t>(wide), 5 * 1000000000000000ULL * 1000000000000000ULL);
}

TEST(HexDigitValue, AcceptsExactlyOneHexDigit) {
  struct {
    const char* text;
    bool ok;
    int value;
  } cases[] = {{"0", true, 0},  {"9", true, 9}, {"a", true, 10},  {"F", true, 15}, {"f", true, 15},
               {"G", false, 0}, {"", false, 0}, {"1A", false, 0}, {" ", false, 0}, {"%", false, 0}};
  for (auto c : cases) {
    // 99 marks an untouched result; the value is compared only when the call succeeds.
    uint8_t v = 99;
    EXPECT_EQ(HexDigitValue(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

struct TKeyCase {
  friend void PrintTo(const TKeyCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  std::string text;
  const char* key;
  int count;
  bool found;
  std::vector<int> values;  // what the array holds afterwards (starting from all -1)
};

class KeyLookup : public ::testing::TestWithParam<TKeyCase> {};

TEST_P(KeyLookup, ReadsTheFirstOccurrence) {
  const TKeyCase& c = GetParam();
  // Each slot starts at -1, so any slot the call did not write stays visible.
  std::vector<int> values(c.count, -1);
  EXPECT_EQ(CSkinLayout::GetKeyValues(c.text, c.key, values.data(), c.count), c.found);
  EXPECT_EQ(values, c.values);
}

// In comma_searched_across_lines the first field runs from "5" to the next comma across "\r\n[B]",
// seven characters, giving 5 x 10^6 + 6 = 5000006. The two cases without a CR after the last value
// return false but keep the first value already written. In comments_ignored the key inside the
// ";" line is still found, and its second field "9 is here" has eight places after the 9, giving 9
// x 10^8.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyLookup,
    ::testing::Values(
        TKeyCase{"two_values", "[MAIN_PLAY]12,34\r\n", "[MAIN_PLAY]", 2, true, {12, 34}},
        TKeyCase{"values_on_next_line", "[MAIN_PLAY]\r\n23,45\r\n", "[MAIN_PLAY]", 2, true, {23, 45}},
        TKeyCase{"first_occurrence_wins", "[K]1,2\r\n[K]3,4\r\n", "[K]", 2, true, {1, 2}},
        TKeyCase{"prefix_key_not_found_in_longer", "[MINI_SCR_COL]1,2,3\r\n", "[MINI_SCR]", 4, false, {-1, -1, -1, -1}},
        TKeyCase{"longer_key_not_in_prefix", "[MINI_SCR]1,2,3,4\r\n", "[MINI_SCR_COL]", 3, false, {-1, -1, -1}},
        TKeyCase{"blank_after_comma", "[K]10, 20\r\n", "[K]", 2, true, {10, 20}},
        TKeyCase{"blank_before_comma", "[K]10 ,20\r\n", "[K]", 2, true, {100, 20}},
        TKeyCase{"empty_field", "[K]5,,7\r\n", "[K]", 3, true, {5, 0, 7}},
        TKeyCase{"colour_over_255_is_read", "[C]300,0,0\r\n", "[C]", 3, true, {300, 0, 0}},
        TKeyCase{"comma_searched_across_lines", "[A]5\r\n[B]6,7\r\n", "[A]", 2, true, {5000006, 7}},
        TKeyCase{"no_carriage_return_after", "[A]1,2", "[A]", 2, false, {1, -1}},
        TKeyCase{"line_feeds_only", "[A]1,2\n[B]3,4\n", "[A]", 2, false, {1, -1}},
        TKeyCase{"six_values", "[MAIN_TOBRI_G]1,2,3,4,12,150\r\n", "[MAIN_TOBRI_G]", 6, true, {1, 2, 3, 4, 12, 150}},
        TKeyCase{"case_sensitive", "[main_play]1,2\r\n", "[MAIN_PLAY]", 2, false, {-1, -1}},
        TKeyCase{"comments_ignored", "; [K]9,9 is here\r\n", "[K]", 2, true, {9, 900000000}},
        TKeyCase{"bare_cr", "[K]4,5\r", "[K]", 2, true, {4, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MakeColor, ComposesLowBytesAsAWindowsColour) {
  // Red sits in the low byte and blue in the third, each masked to its low eight bits: 300 keeps
  // 44, -1 becomes 255 and 256 becomes 0.
  EXPECT_EQ(CSkinLayout::MakeColor(1, 2, 3), 0x030201u);
  EXPECT_EQ(CSkinLayout::MakeColor(300, 0, 0), 44u);
  EXPECT_EQ(CSkinLayout::MakeColor(0, 0, 255), 0xFF0000u);
  EXPECT_EQ(CSkinLayout::MakeColor(-1, 256, 511), 0xFF00FFu);
}

TEST(MakeColor, TheKeyColourIsPureBlueOnScreen) {
  // ToQColor undoes MakeColor's byte order, so 0xFF0000 is blue, not red.
  QColor key = CSkinLayout::ToQColor(0xFF0000);
  EXPECT_EQ(key, QColor(0, 0, 255));
  EXPECT_EQ(CSkinLayout::ToQColor(CSkinLayout::MakeColor(10, 20, 30)), QColor(10, 20, 30));
}

TEST(SkinLayoutLoad, ReadsTheWholeFileOrLeavesTheTextAlone) {
  CTempDir dir;
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  std::filesystem::create_directories("Skins/Good");
  // The explicit length keeps the NUL and the bytes after it, which a C string would cut off.
  std::string bytes = std::string("[MAIN_PLAY]1,2\r\n\0binary\xff", 24);
  std::ofstream("Skins/Good/skininfo.ini", std::ios::binary) << bytes;

  std::string text = "previous";
  // A failed read must leave the earlier text exactly as it was.
  EXPECT_FALSE(CSkinLayout::Read("Missing", &text));
  EXPECT_EQ(text, "previous");
  EXPECT_TRUE(CSkinLayout::Read("Good", &text));
  EXPECT_EQ(text, bytes);
  // The file written under Skins/Good is found by the name "Good" alone, relative to the working
  // folder, which is put back here.
  std::filesystem::current_path(old);
}

}  // namespace
