/*
 * Tests the station's data directory reader on a directory built under the working directory. It
 * covers the bracket-tag lookup, the programmes and members lists, and substitution of variables
 * in text files. It also covers CRLF serving, refusal of paths with "..", and the consistency
 * check.
 */
#include "stationdata.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>

using station::CStationData;
namespace fs = std::filesystem;

namespace {
void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  // Binary mode keeps the LF line ends as written, so the CRLF seen later comes from the reader.
  std::ofstream(p, std::ios::binary) << text;
}
}  // namespace

TEST(StationData, TagValueFollowsTheBracketRule) {
  const std::string text = "[TITLE]\nHello\n[SCROLL]\nline 1\n[x] line 2\n[SCROLL_LINK]\nhttp://a/\n[END]\n";
  EXPECT_EQ(CStationData::TagValue(text, "[TITLE]"), "Hello");
  EXPECT_EQ(CStationData::TagValue(text, "[SCROLL_LINK]"), "http://a/");
  EXPECT_EQ(CStationData::TagValue(text, "[MISSING]"), "");
  // The plain rule stops at the first line starting with "["; the player
  // reads [SCROLL] on to [SCROLL_LINK] itself.
  EXPECT_EQ(CStationData::TagValue(text, "[SCROLL]"), "line 1");
}

TEST(StationData, ReadsProgrammesMembersAndFillsVariables) {
  const fs::path dir = fs::current_path() / "stationdata";
  fs::remove_all(dir);
  // Only two of these lines are programmes: the comment, the blank line and "bad line" are
  // skipped. A tab separates like spaces, hour 24 is kept as given, and the code takes the rest of
  // the line.
  Write(dir / "programmes.txt", "# comment\n06:00  0001\n\n24:30\t0002 trailing words\nbad line\n");
  // The name is the rest of the line with its outer spaces trimmed and its inner space kept.
  Write(dir / "members.txt", "# id pw name\ndemo demo1234  김 토브리 \n");
  Write(dir / "info/a.txt", "[URL]\nhttp://{service_host}/x {unknown}\n");
  Write(dir / "secret.txt", "no");
  CStationData data(dir.string());
  // The variable is set after construction and still shows up in Text below, so substitution does
  // not happen at construction.
  data.SetVariable("service_host", "127.0.0.1:9");

  const auto programmes = data.Programmes();
  ASSERT_EQ(programmes.size(), 2u);
  EXPECT_EQ(programmes[0].hour, "06");
  EXPECT_EQ(programmes[0].code, "0001");
  EXPECT_EQ(programmes[1].hour, "24");
  EXPECT_EQ(programmes[1].minute, "30");
  EXPECT_EQ(programmes[1].code, "0002 trailing words");

  auto member = data.FindMember("demo");
  ASSERT_TRUE(member);
  EXPECT_EQ(member->password, "demo1234");
  EXPECT_EQ(member->name, "김 토브리");
  // Lookup matches the whole id, not a prefix.
  EXPECT_FALSE(data.FindMember("dem"));

  EXPECT_EQ(data.Text("info/a.txt").value_or(""), "[URL]\nhttp://127.0.0.1:9/x {unknown}\n");
  EXPECT_EQ(data.ServedText("info/a.txt").value_or(""), "[URL]\r\nhttp://127.0.0.1:9/x {unknown}\r\n");
  // A path with ".." is refused even when it stays inside the data directory, as
  // info/../secret.txt does.
  EXPECT_FALSE(data.Text("info/../../etc/passwd"));
  EXPECT_FALSE(data.Text("info/../secret.txt"));
  EXPECT_FALSE(data.Text("info/none.txt"));

  std::string error;
  // Programmes 0001 and 0002 have no info files here, so Check fails and its message names what is
  // missing.
  EXPECT_FALSE(data.Check(error)) << "info files of the programmes are missing";
  EXPECT_NE(error.find("missing"), std::string::npos);
  fs::remove_all(dir);
}
