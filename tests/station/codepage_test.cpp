/*
 * Tests CCodePage's conversions between UTF-8 and CP949, its CRLF line ends, percent coding and
 * HTML escaping, each check pairing an input with its exact output.
 */
#include "codepage.h"

#include <gtest/gtest.h>

using station::CCodePage;

TEST(StationCodePage, KoreanRoundTripsThroughCp949) {
  const std::string name = "김토브리";
  auto cp = CCodePage::FromUtf8(name);
  ASSERT_TRUE(cp);
  EXPECT_EQ(*cp, "\xB1\xE8\xC5\xE4\xBA\xEA\xB8\xAE");
  EXPECT_EQ(CCodePage::ToUtf8(*cp).value_or(""), name);
  // Conversion fails, rather than substituting, for characters CP949 lacks and for bytes that are
  // not UTF-8.
  EXPECT_FALSE(CCodePage::FromUtf8("\xF0\x9F\x98\x80")) << "an emoji has no CP949 form";
  EXPECT_FALSE(CCodePage::FromUtf8("\xFF\xFE")) << "not UTF-8";
}

TEST(StationCodePage, LineEndsBecomeCrLf) {
  const std::pair<std::string, std::string> cases[] = {
      {"a\nb\n", "a\r\nb\r\n"}, {"a\r\nb", "a\r\nb"}, {"", ""}, {"\n\n", "\r\n\r\n"}, {"x\ry", "x\ry"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(CCodePage::CrLf(in), out) << in;
}

TEST(StationCodePage, PercentCoding) {
  EXPECT_EQ(CCodePage::PercentEncodeAll("abc"), "%61%62%63");
  EXPECT_EQ(CCodePage::PercentEncodeAll("\xB1\xE8"), "%B1%E8");
  EXPECT_EQ(CCodePage::PercentEncodeAll(""), "");
  const std::tuple<std::string, bool, std::string> cases[] = {
      {"%61%62%63", false, "abc"}, {"%b1%E8", false, "\xB1\xE8"}, {"a+b", true, "a b"},   {"a+b", false, "a+b"},
      {"100%", false, "100%"},     {"%4", false, "%4"},           {"%zz1", false, "%zz1"}};
  for (const auto& [in, plus, out] : cases) EXPECT_EQ(CCodePage::PercentDecode(in, plus), out) << in;
}

TEST(StationCodePage, HtmlEscapeLeavesCp949BytesAlone) {
  EXPECT_EQ(CCodePage::HtmlEscape("<a href=\"x\">&</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;");
  // Bytes above 0x7F pass through unchanged.
  EXPECT_EQ(CCodePage::HtmlEscape("\xB1\xE8\x41"), "\xB1\xE8\x41");
}
