#include "regdocument.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
  std::vector<uint8_t> out;
  for (int b : list) out.push_back(static_cast<uint8_t>(b));
  return out;
}

TEST(RegDocument, RoundTripsEveryValueType) {
  CRegDocument doc;
  doc.Set("Control Panel\\Daltrex", "Value00", {CRegDocument::kRegBinary, Bytes({0xd5, 0x12, 0x00})});
  doc.Set("Control Panel\\Daltrex", "Value03", {CRegDocument::kRegDword, Bytes({0x14, 0, 0, 0x80})});
  doc.Set("Software\\Morvane Tobri", "Path", {CRegDocument::kRegSz, Bytes({'/', 'a', '"', '\\', ' ', 0})});
  doc.Set("Software\\Morvane Tobri", "Odd", {7, Bytes({1, 2})});
  doc.Set("Software\\Morvane Tobri", "Line", {CRegDocument::kRegSz, Bytes({'a', '\n', 'b', 0})});
  doc.Set("Software\\Morvane Tobri", "Empty", {CRegDocument::kRegBinary, {}});

  CRegDocument back;
  ASSERT_TRUE(back.Parse(doc.Serialize())) << doc.Serialize();
  for (auto [key, name] : {std::pair{"Control Panel\\Daltrex", "Value00"}, {"Control Panel\\Daltrex", "Value03"},
                           {"Software\\Morvane Tobri", "Path"}, {"Software\\Morvane Tobri", "Odd"},
                           {"Software\\Morvane Tobri", "Line"}, {"Software\\Morvane Tobri", "Empty"}}) {
    const RegValue* want = doc.Find(key, name);
    const RegValue* got = back.Find(key, name);
    ASSERT_NE(got, nullptr) << name;
    EXPECT_EQ(got->type, want->type) << name;
    EXPECT_EQ(got->data, want->data) << name;
  }
}

TEST(RegDocument, WritesTheRegistryExportForm) {
  CRegDocument doc;
  doc.Set("Control Panel\\Daltrex", "Value03", {CRegDocument::kRegDword, Bytes({0x14, 0, 0, 0})});
  doc.Set("Control Panel\\Daltrex", "Value00", {CRegDocument::kRegBinary, Bytes({0xab, 0x00})});
  EXPECT_EQ(doc.Serialize(),
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CURRENT_USER\\Control Panel\\Daltrex]\n"
            "\"Value00\"=hex:ab,00\n"
            "\"Value03\"=dword:00000014\n");
}

TEST(RegDocument, NamesCompareWithoutCase) {
  CRegDocument doc;
  ASSERT_TRUE(doc.Parse("[control panel\\DALTREX]\n\"value03\"=dword:00000001\n"));
  EXPECT_TRUE(doc.HasKey("Control Panel\\Daltrex"));
  ASSERT_NE(doc.Find("Control Panel\\Daltrex", "Value03"), nullptr);
}

TEST(RegDocument, ReadsContinuedHexLinesAndCarriageReturns) {
  CRegDocument doc;
  ASSERT_TRUE(doc.Parse("Windows Registry Editor Version 5.00\r\n\r\n[K]\r\n\"B\"=hex:01,02,\\\r\n  03,04\r\n"));
  const RegValue* v = doc.Find("K", "B");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->data, Bytes({1, 2, 3, 4}));
}

struct BadCase {
  friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  std::string text;
  const char* survivor;  // a value that must still be read, or nullptr
};

class RegDocumentBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(RegDocumentBadInput, KeepsWhatItUnderstandsAndWritesCleanText) {
  const BadCase& c = GetParam();
  CRegDocument doc;
  EXPECT_FALSE(doc.Parse(c.text));
  if (c.survivor) {
    EXPECT_NE(doc.Find("K", c.survivor), nullptr);
  }
  CRegDocument again;
  EXPECT_TRUE(again.Parse(doc.Serialize())) << doc.Serialize();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegDocumentBadInput,
    ::testing::Values(
        BadCase{"truncated_dword", "[K]\n\"A\"=dword:0001\n\"B\"=dword:00000002\n", "B"},
        BadCase{"truncated_mid_line", "[K]\n\"B\"=dword:00000002\n\"A\"=hex:01,0", "B"},
        BadCase{"bad_hex", "[K]\n\"A\"=hex:zz\n\"B\"=hex:01\n", "B"},
        BadCase{"value_before_key", "\"A\"=dword:00000001\n[K]\n\"B\"=hex:\n", "B"},
        BadCase{"unterminated_quote", "[K]\n\"A=\"x\n\"B\"=\"ok\"\n", "B"},
        BadCase{"bad_escape", "[K]\n\"A\"=\"x\\q\"\n\"B\"=\"ok\"\n", "B"},
        BadCase{"binary_garbage", "\x00\xff\x13[K\n\xfe\"\x01=\n[K]\n\"B\"=hex:02\n"s, "B"},
        BadCase{"nul_in_text", "[K]\n\"B\"=hex:02\n\"A\"=\"a\0b\"\n"s, "B"},
        BadCase{"huge_hex_type", "[K]\n\"A\"=hex(123456789abc):00\n\"B\"=hex:00\n", "B"},
        BadCase{"hand_typed_decimal", "[K]\n\"A\"=dword:20\n\"B\"=dword:00000020\n", "B"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
