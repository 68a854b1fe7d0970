/*
 * Checks CRegDocument, which parses registry-export text into keys and typed values and writes it
 * back out. Values are set and found by key path and value name, and Serialize followed by Parse
 * must give back the same types and bytes. Text read without changes must be written back byte for
 * byte. Parse reports whether the text was whole: a settings text keeps its odd lines in place,
 * while damaged text still yields whatever could be read.
 */
#include "regdocument.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace std::string_literals;

// Narrows each int to a byte, so tests can write byte lists as plain literals.
std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
  std::vector<uint8_t> out;
  for (int b : list) out.push_back(static_cast<uint8_t>(b));
  return out;
}

// Covers a quote, a backslash, a newline and 0x7f inside strings, an empty binary value and the
// unknown type 7; each must come back with the same type and bytes.
TEST(RegDocument, RoundTripsEveryValueType) {
  CRegDocument doc;
  doc.Set("Control Panel\\Daltrex", "Value00", {CRegDocument::kRegBinary, Bytes({0xd5, 0x12, 0x00})});
  doc.Set("Control Panel\\Daltrex", "Value03", {CRegDocument::kRegDword, Bytes({0x14, 0, 0, 0x80})});
  doc.Set("Software\\Morvane Tobri", "Path", {CRegDocument::kRegSz, Bytes({'/', 'a', '"', '\\', ' ', 0})});
  doc.Set("Software\\Morvane Tobri", "Odd", {7, Bytes({1, 2})});
  doc.Set("Software\\Morvane Tobri", "Line", {CRegDocument::kRegSz, Bytes({'a', '\n', 'b', 0})});
  doc.Set("Software\\Morvane Tobri", "Empty", {CRegDocument::kRegBinary, {}});
  doc.Set("Software\\Morvane Tobri", "Del", {CRegDocument::kRegSz, Bytes({'a', 0x7f, 0})});

  CRegDocument back;
  ASSERT_TRUE(back.Parse(doc.Serialize())) << doc.Serialize();
  for (auto [key, name] : {std::pair{"Control Panel\\Daltrex", "Value00"},
                           {"Control Panel\\Daltrex", "Value03"},
                           {"Software\\Morvane Tobri", "Path"},
                           {"Software\\Morvane Tobri", "Odd"},
                           {"Software\\Morvane Tobri", "Line"},
                           {"Software\\Morvane Tobri", "Empty"},
                           {"Software\\Morvane Tobri", "Del"}}) {
    const TRegValue* want = doc.Find(key, name);
    const TRegValue* got = back.Find(key, name);
    ASSERT_NE(got, nullptr) << name;
    EXPECT_EQ(got->type, want->type) << name;
    EXPECT_EQ(got->data, want->data) << name;
  }
}

// The DWORD bytes 14 00 00 00 are little-endian and print as 00000014; binary prints as lower-case
// hex pairs joined by commas, and each key path gains the HKEY_CURRENT_USER prefix.
TEST(RegDocument, WritesTheRegistryExportForm) {
  CRegDocument doc;
  doc.Set("Control Panel\\Daltrex", "Value00", {CRegDocument::kRegBinary, Bytes({0xab, 0x00})});
  doc.Set("Control Panel\\Daltrex", "Value03", {CRegDocument::kRegDword, Bytes({0x14, 0, 0, 0})});
  EXPECT_EQ(doc.Serialize(),
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_CURRENT_USER\\Control Panel\\Daltrex]\n"
            "\"Value00\"=hex:ab,00\n"
            "\"Value03\"=dword:00000014\n");
}

TEST(RegDocument, NamesCompareWithoutCase) {
  CRegDocument doc;
  // Both the key path and the value name match whatever their letter case.
  ASSERT_TRUE(doc.Parse("[control panel\\DALTREX]\n\"value03\"=dword:00000001\n"));
  EXPECT_TRUE(doc.HasKey("Control Panel\\Daltrex"));
  ASSERT_NE(doc.Find("Control Panel\\Daltrex", "Value03"), nullptr);
}

TEST(RegDocument, ReadsContinuedHexLinesAndCarriageReturns) {
  CRegDocument doc;
  // A trailing backslash continues a hex list onto the next line, whose leading spaces are
  // skipped; CRLF line endings are accepted too.
  ASSERT_TRUE(doc.Parse("Windows Registry Editor Version 5.00\r\n\r\n[K]\r\n\"B\"=hex:01,02,\\\r\n  03,04\r\n"));
  const TRegValue* v = doc.Find("K", "B");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->data, Bytes({1, 2, 3, 4}));
}

TEST(RegDocument, HandEditsStayInTheirPlaceAcrossChanges) {
  const std::string hand =
      "Windows Registry Editor Version 5.00\r\n"
      "; my settings, edited by hand\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Control Panel\\Daltrex]\r\n"
      "\"Value03\"=dword:00000014\r\n"
      "\"Value04\"=dword:1\r\n"
      "  ; the skin I like\r\n"
      "\"Value00\"=hex:d5,\\\r\n"
      "  00\r\n"
      "junk words\r\n"
      "; about the next key\r\n"
      "[HKEY_CURRENT_USER\\Software\\Someone Else]\r\n"
      "\"Theirs\"=hex(b):01,02\r\n"
      "@=\"default value\"\r\n"
      "[HKEY_CURRENT_USER\\Broken\r\n"
      "\"Orphan\"=dword:00000001\r\n";
  CRegDocument doc;
  ASSERT_TRUE(doc.Parse(hand));
  // Comments, junk, indentation, CRLF endings and a broken header all come back byte for byte when
  // nothing was changed.
  EXPECT_EQ(doc.Serialize(), hand) << "read and written unchanged";

  // The changes are an existing value, a new value in an existing key named in other case, and a
  // key that is not yet present.
  doc.Set("Control Panel\\Daltrex", "Value03", {CRegDocument::kRegDword, Bytes({0x1e, 0, 0, 0})});
  doc.Set("control panel\\daltrex", "Value07", {CRegDocument::kRegDword, Bytes({1, 0, 0, 0})});
  doc.Set("Software\\Morvane Tobri", "Path", {CRegDocument::kRegSz, Bytes({'/', 'x', 0})});
  // The changed Value03 line is rewritten with a plain newline. Value07 goes after the key's last
  // line but before the comment above the next key, and the new key is appended after a blank
  // line.
  EXPECT_EQ(doc.Serialize(),
            "Windows Registry Editor Version 5.00\r\n"
            "; my settings, edited by hand\r\n"
            "\r\n"
            "[HKEY_CURRENT_USER\\Control Panel\\Daltrex]\r\n"
            "\"Value03\"=dword:0000001e\n"
            "\"Value04\"=dword:1\r\n"
            "  ; the skin I like\r\n"
            "\"Value00\"=hex:d5,\\\r\n"
            "  00\r\n"
            "junk words\r\n"
            "\"Value07\"=dword:00000001\n"
            "; about the next key\r\n"
            "[HKEY_CURRENT_USER\\Software\\Someone Else]\r\n"
            "\"Theirs\"=hex(b):01,02\r\n"
            "@=\"default value\"\r\n"
            "[HKEY_CURRENT_USER\\Broken\r\n"
            "\"Orphan\"=dword:00000001\r\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Morvane Tobri]\n"
            "\"Path\"=\"/x\"\n");
  // The value after a header that is none belongs to no key.
  EXPECT_EQ(doc.Find("Software\\Someone Else", "Orphan"), nullptr);
}

struct TBadCase {
  friend void PrintTo(const TBadCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  std::string text;
  // Parse is expected to return settingsText: true for a whole text with odd lines, false for
  // damage.
  bool settingsText;  // a text with odd lines, or damage: binary, cut short
};

class RegDocumentBadInput : public ::testing::TestWithParam<TBadCase> {};

// Every case holds the good value "B" in key K. A settings text keeps its
// odd lines as they are; a damaged one is written back with what could be
// read of it.
TEST_P(RegDocumentBadInput, KeepsOddLinesAndReadsPastDamage) {
  const TBadCase& c = GetParam();
  CRegDocument doc;
  // Whatever Parse returns, the good value B must have been read.
  EXPECT_EQ(doc.Parse(c.text), c.settingsText);
  EXPECT_NE(doc.Find("K", "B"), nullptr);
  if (c.settingsText) {
    doc.Set("K", "New", {CRegDocument::kRegDword, Bytes({1, 0, 0, 0})});
    std::string written = doc.Serialize();
    size_t at = 0;
    // Each original line must be found in the output after the previous one, so no line may be
    // lost or reordered.
    for (std::string_view rest = c.text; !rest.empty();) {
      std::string_view line = rest.substr(0, rest.find('\n'));
      at = written.find(line, at);
      ASSERT_NE(at, std::string::npos) << "lost or moved: " << line << "\n" << written;
      at += line.size();
      // min() handles a last line without a newline, where find gives npos and the line is the
      // whole of the rest.
      rest.remove_prefix(std::min(rest.size(), line.size() + 1));
    }
  } else {
    // A damaged text is written back only with what could be read.
    doc.DropUnknownLines();
  }
  CRegDocument again;
  // Either way, the written text must parse as whole and still hold B.
  EXPECT_TRUE(again.Parse(doc.Serialize())) << doc.Serialize();
  EXPECT_NE(again.Find("K", "B"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegDocumentBadInput,
    ::testing::Values(TBadCase{"short_dword", "[K]\n\"A\"=dword:0001\n\"B\"=dword:00000002\n", true},
                      TBadCase{"bad_hex", "[K]\n\"A\"=hex:zz\n\"B\"=hex:01\n", true},
                      TBadCase{"value_before_key", "\"A\"=dword:00000001\n[K]\n\"B\"=hex:\n", true},
                      TBadCase{"unterminated_quote", "[K]\n\"A=\"x\n\"B\"=\"ok\"\n", true},
                      TBadCase{"bad_escape", "[K]\n\"A\"=\"x\\q\"\n\"B\"=\"ok\"\n", true},
                      TBadCase{"huge_hex_type", "[K]\n\"A\"=hex(123456789abc):00\n\"B\"=hex:00\n", true},
                      TBadCase{"hand_typed_decimal", "[K]\n\"A\"=dword:20\n\"B\"=dword:00000020\n", true},
                      TBadCase{"cut_mid_line", "[K]\n\"B\"=dword:00000002\n\"A\"=hex:01,0", false},
                      TBadCase{"cut_in_a_header", "[K]\n\"B\"=dword:00000002\n[HKEY_CURRENT_USER\\Con", false},
                      TBadCase{"cut_in_a_continued_list", "[K]\n\"B\"=hex:02\n\"A\"=hex:01,02,\\\n", false},
                      TBadCase{"binary_garbage", "\x00\xff\x13[K\n\xfe\"\x01=\n[K]\n\"B\"=hex:02\n"s, false},
                      TBadCase{"nul_in_text", "[K]\n\"B\"=hex:02\n\"A\"=\"a\0b\"\n"s, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
