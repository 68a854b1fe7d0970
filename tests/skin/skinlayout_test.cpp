#include "skinlayout.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "globals.h"
#include "tempdir.h"

namespace {

struct NumberCase {
  friend void PrintTo(const NumberCase& c, std::ostream* os) { *os << "\"" << c.field << "\""; }
  const char* field;
  int expected;
};

class StringToIntCases : public ::testing::TestWithParam<NumberCase> {};

TEST_P(StringToIntCases, EveryCharacterIsADecimalPlace) {
  int value = 12345;
  EXPECT_TRUE(StringToInt(GetParam().field, &value));
  EXPECT_EQ(value, GetParam().expected);
  int64_t wide = 0;
  EXPECT_TRUE(StringToInt64(GetParam().field, &wide));
  EXPECT_EQ(wide, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Fields, StringToIntCases,
                         ::testing::Values(NumberCase{"12", 12}, NumberCase{"12 ", 120}, NumberCase{" 12", 12},
                                           NumberCase{"\r\n23", 23}, NumberCase{"=7", 7}, NumberCase{"-5", -5},
                                           NumberCase{"1.5", 105}, NumberCase{"2.01", 2001}, NumberCase{"2.1", 201},
                                           NumberCase{"", 0}, NumberCase{"abc", 0}, NumberCase{"5-3", 3},
                                           NumberCase{"--4", -4}, NumberCase{"-0-2", -2}, NumberCase{"300", 300},
                                           NumberCase{"0012", 12}, NumberCase{"10 ", 100}));

TEST(StringToInt, SixtyFourBitsHoldWhatThirtyTwoCannot) {
  int64_t wide = 0;
  StringToInt64("20261208055907", &wide);
  EXPECT_EQ(wide, 20261208055907LL);
  int narrow = 0;
  EXPECT_TRUE(StringToInt(std::string(100000, '9'), &narrow)) << "a huge field is read, not refused";
}

// The sum so far is digit x 10^(places after it): with 32 places after a
// "2" that wraps to zero in 32 bits though not in 64, so the "-" after it
// makes the 32-bit number negative and only restarts the 64-bit one.
TEST(StringToInt, MinusCountsTheSumSoFarAsItWraps) {
  const std::string field = "2-5" + std::string(30, ' ');
  int narrow = 0;
  StringToInt(field, &narrow);
  EXPECT_EQ(narrow, -1073741824);
  int64_t wide = 0;
  StringToInt64(field, &wide);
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
    uint8_t v = 99;
    EXPECT_EQ(HexDigitValue(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

struct KeyCase {
  friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  std::string text;
  const char* key;
  int count;
  bool found;
  std::vector<int> values;  // what the array holds afterwards (starting from all -1)
};

class KeyLookup : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyLookup, ReadsTheFirstOccurrence) {
  const KeyCase& c = GetParam();
  std::vector<int> values(c.count, -1);
  EXPECT_EQ(CSkinLayout::GetKeyValues(c.text, c.key, values.data(), c.count), c.found);
  EXPECT_EQ(values, c.values);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyLookup,
    ::testing::Values(
        KeyCase{"two_values", "[MAIN_PLAY]12,34\r\n", "[MAIN_PLAY]", 2, true, {12, 34}},
        KeyCase{"values_on_next_line", "[MAIN_PLAY]\r\n23,45\r\n", "[MAIN_PLAY]", 2, true, {23, 45}},
        KeyCase{"first_occurrence_wins", "[K]1,2\r\n[K]3,4\r\n", "[K]", 2, true, {1, 2}},
        KeyCase{"prefix_key_not_found_in_longer", "[MINI_SCR_COL]1,2,3\r\n", "[MINI_SCR]", 4, false, {-1, -1, -1, -1}},
        KeyCase{"longer_key_not_in_prefix", "[MINI_SCR]1,2,3,4\r\n", "[MINI_SCR_COL]", 3, false, {-1, -1, -1}},
        KeyCase{"blank_after_comma", "[K]10, 20\r\n", "[K]", 2, true, {10, 20}},
        KeyCase{"blank_before_comma", "[K]10 ,20\r\n", "[K]", 2, true, {100, 20}},
        KeyCase{"empty_field", "[K]5,,7\r\n", "[K]", 3, true, {5, 0, 7}},
        KeyCase{"colour_over_255_is_read", "[C]300,0,0\r\n", "[C]", 3, true, {300, 0, 0}},
        KeyCase{"comma_searched_across_lines", "[A]5\r\n[B]6,7\r\n", "[A]", 2, true, {5000006, 7}},
        KeyCase{"no_carriage_return_after", "[A]1,2", "[A]", 2, false, {1, -1}},
        KeyCase{"line_feeds_only", "[A]1,2\n[B]3,4\n", "[A]", 2, false, {1, -1}},
        KeyCase{"six_values", "[MAIN_TOBRI_G]1,2,3,4,12,150\r\n", "[MAIN_TOBRI_G]", 6, true, {1, 2, 3, 4, 12, 150}},
        KeyCase{"case_sensitive", "[main_play]1,2\r\n", "[MAIN_PLAY]", 2, false, {-1, -1}},
        KeyCase{"comments_ignored", "; [K]9,9 is here\r\n", "[K]", 2, true, {9, 900000000}},
        KeyCase{"bare_cr", "[K]4,5\r", "[K]", 2, true, {4, 5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MakeColor, ComposesLowBytesAsAWindowsColour) {
  EXPECT_EQ(CSkinLayout::MakeColor(1, 2, 3), 0x030201u);
  EXPECT_EQ(CSkinLayout::MakeColor(300, 0, 0), 44u);
  EXPECT_EQ(CSkinLayout::MakeColor(0, 0, 255), 0xFF0000u);
  EXPECT_EQ(CSkinLayout::MakeColor(-1, 256, 511), 0xFF00FFu);
}

TEST(MakeColor, TheKeyColourIsPureBlueOnScreen) {
  QColor key = CSkinLayout::ToQColor(0xFF0000);
  EXPECT_EQ(key, QColor(0, 0, 255));
  EXPECT_EQ(CSkinLayout::ToQColor(CSkinLayout::MakeColor(10, 20, 30)), QColor(10, 20, 30));
}

TEST(SkinLayoutLoad, ReadsTheWholeFileOrLeavesTheTextAlone) {
  TempDir dir;
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  std::filesystem::create_directories("Skins/Good");
  std::string bytes = std::string("[MAIN_PLAY]1,2\r\n\0binary\xff", 24);
  std::ofstream("Skins/Good/skininfo.ini", std::ios::binary) << bytes;

  g_strSkinInfo = "previous";
  EXPECT_FALSE(CSkinLayout::Load("Missing"));
  EXPECT_EQ(g_strSkinInfo, "previous");
  EXPECT_TRUE(CSkinLayout::Load("Good"));
  EXPECT_EQ(g_strSkinInfo, bytes);
  std::filesystem::current_path(old);
}

}  // namespace
