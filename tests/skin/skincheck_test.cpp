// A skin is put in force only as a whole: the table of hostile skins, each
// made here from a copy of the shipped Tobri2, is refused or found usable,
// and folder names the player cannot show or keep are left out of the list.
#include "skincheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "files.h"
#include "globals.h"
#include "hostileskins.h"
#include "skinfolders.h"
#include "widgettest.h"

namespace tobri::test {
namespace {

namespace fs = std::filesystem;

fs::path ShippedTobri2() { return fs::path(std::getenv("TOBRI_BIN_DIR")) / "Skins" / "Tobri2"; }

class SkinCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    fs::remove_all("Skins");
  }
  void TearDown() override { fs::remove_all("Skins"); }
};

class HostileSkinCheck : public SkinCheckTest, public ::testing::WithParamInterface<THostileSkin> {};

TEST_P(HostileSkinCheck, IsRefusedOrUsableAsAWhole) {
  std::string folder = GetParam().make("Skins", ShippedTobri2());
  std::string layout = "untouched";
  bool usable = CSkinCheck::Usable(folder, &layout);
  EXPECT_EQ(usable, GetParam().outcome == EOutcome::kApplied);
  if (usable) {
    EXPECT_EQ(layout, ReadFile(fs::path("Skins") / folder / "skininfo.ini"));
  } else {
    EXPECT_EQ(layout, "untouched");
  }
}

INSTANTIATE_TEST_SUITE_P(Skins, HostileSkinCheck, ::testing::ValuesIn(HostileSkins()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SkinCheckTest, TheShippedSkinIsUsable) {
  fs::create_directories("Skins");
  fs::create_directory_symlink(ShippedTobri2(), "Skins/Tobri2");
  EXPECT_TRUE(CSkinCheck::Usable("Tobri2"));
  EXPECT_FALSE(CSkinCheck::Usable("Missing"));
}

// A face of a quarter of the pixels is enough, a little less is not.
TEST_F(SkinCheckTest, ABackgroundNeedsAQuarterOfItsPixelsAsFace) {
  QImage background(40, 40, QImage::Format_RGB32);
  background.fill(qRgb(0, 0, 255));
  const int quarter = 40 * 40 * CSkinCheck::kMinOpaquePercent / 100;
  for (int i = 0; i < quarter - 1; ++i) background.setPixel(i % 40, i / 40, qRgb(1, 1, 1));
  EXPECT_FALSE(CSkinCheck::HasFace(background));
  background.setPixel((quarter - 1) % 40, (quarter - 1) / 40, qRgb(1, 1, 1));
  EXPECT_TRUE(CSkinCheck::HasFace(background));
  QImage narrow(CSkinCheck::kMinSide - 1, 200, QImage::Format_RGB32);
  narrow.fill(Qt::gray);
  EXPECT_FALSE(CSkinCheck::HasFace(narrow));
}

// Names that are not UTF-8, carry a control character or are too long to
// be kept are no skins: left out of the list, with one log line each for
// the whole run.
TEST_F(SkinCheckTest, FoldersWhoseNamesCannotBeKeptAreLeftOutOnce) {
  g_log.OpenNewFile();
  const std::string kept[] = {"Tobri2", "스킨 Ocean", "with space"};
  const std::string leftOut[] = {"\xb1\xe8\xc4\xa1", std::string(255, 'k'), "tab\there"};
  for (const std::string& name : kept) fs::create_directories(fs::path("Skins") / name);
  for (const std::string& name : leftOut) fs::create_directories(fs::path("Skins") / name);
  std::ofstream(fs::path("Skins") / "file") << "not a folder";
  for (int listing = 0; listing < 2; ++listing) {
    std::vector<std::string> listed = CSkinFolders::List();
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> expected(std::begin(kept), std::end(kept));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
  }
  std::vector<std::string> lines = LogMessages(g_log.Path());
  long reported = std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.find("left out") != std::string::npos; });
  EXPECT_EQ(reported, 3);
  for (const std::string& name : leftOut) EXPECT_FALSE(CSkinFolders::Exists(name));
  EXPECT_TRUE(CSkinFolders::Exists("스킨 Ocean"));
}

}  // namespace
}  // namespace tobri::test
