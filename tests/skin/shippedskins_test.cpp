// The skins the program ships: every file and key the windows name is there,
// loads, and sits where a window can use it.
#include <gtest/gtest.h>
#include <QFile>
#include <QImage>

#include "skincatalogue.h"
#include "skinlayout.h"

namespace {

// The test main points TOBRI_BIN_DIR at the build's installation folder.
QString SkinsFolder() { return QString(getenv("TOBRI_BIN_DIR")) + "/Skins/"; }
constexpr QRgb kKey = 0xFF0000FF;

// ORing in 0xFF000000 sets the alpha byte, so a pixel matches the key by its RGB alone, whatever
// alpha the loaded bitmap gives it.
bool IsKey(QRgb pixel) { return (pixel | 0xFF000000) == kKey; }
// Blended with the key, a pixel would be almost blue without being blue.
bool IsNearlyKey(QRgb pixel) { return !IsKey(pixel) && qRed(pixel) < 24 && qGreen(pixel) < 24 && qBlue(pixel) > 200; }

// Both bounds are inclusive, because QRect's right() and bottom() are the last column and row; a
// 20 by 10 area visits 200 pixels.
int CountPixels(const QImage& image, const QRect& area, bool (*test)(QRgb)) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) count += test(image.pixel(x, y));
  return count;
}

// Runs once per shipped skin folder. SetUp reads that skin's skininfo.ini into layout and fails
// the test if it cannot, so every test below has the layout text. Load joins the folder and file
// name directly, so names carry a leading slash, as in /choice.bmp.
class ShippedSkin : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    folder = SkinsFolder() + GetParam();
    ASSERT_TRUE(CSkinLayout::ReadFile((folder + "/skininfo.ini").toStdString(), &layout));
  }
  QImage Load(const std::string& file) { return QImage(folder + file.c_str()); }
  QString folder;
  std::string layout;
};

TEST_P(ShippedSkin, LayoutLinesEndInCrLf) {
  ASSERT_FALSE(layout.empty());
  // Each line feed must follow a carriage return; one at byte 0 fails through the at > 0 check,
  // and a layout with no line feed at all passes the loop.
  for (size_t at = layout.find('\n'); at != std::string::npos; at = layout.find('\n', at + 1))
    ASSERT_TRUE(at > 0 && layout[at - 1] == '\r') << "bare line feed at byte " << at;
}

TEST_P(ShippedSkin, EveryWindowHasItsBackgroundKeysAndFiles) {
  for (const TSkinWindow& window : CSkinCatalogue::Windows()) {
    QImage background = Load(window.background);
    ASSERT_FALSE(background.isNull()) << window.background;
    for (const TSkinPart& part : window.parts) {
      int values[6];
      ASSERT_TRUE(CSkinLayout::GetKeyValues(layout, part.key, values, CSkinCatalogue::ValueCount(part.kind)))
          << part.key;
      for (const std::string& file : CSkinCatalogue::PartFiles(part)) EXPECT_FALSE(Load(file).isNull()) << file;
    }
  }
  for (const std::string& file : CSkinCatalogue::ExtraFiles()) EXPECT_FALSE(Load(file).isNull()) << file;
  EXPECT_EQ(Load("/choice.bmp").size(), QSize(CSkinCatalogue::kChoiceSize, CSkinCatalogue::kChoiceSize));
  EXPECT_EQ(Load("/event_null.bmp").size(), QSize(CSkinCatalogue::kBannerWidth, CSkinCatalogue::kBannerHeight));
}

TEST_P(ShippedSkin, EveryAnimationFrameExists) {
  int area[6];
  ASSERT_TRUE(CSkinLayout::GetKeyValues(layout, "[MAIN_TOBRI_G]", area, 6));
  // Only the low byte of the fifth value counts as the number of frames. Frames are numbered from
  // 1, each must have the width and height given as the third and fourth values, and frame
  // frames+1 must fail to load.
  int frames = area[4] & 0xFF;
  ASSERT_GE(frames, 2);
  for (int frame = 1; frame <= frames; ++frame)
    EXPECT_EQ(Load(CSkinCatalogue::FrameFile(frame)).size(), QSize(area[2], area[3])) << frame;
  EXPECT_TRUE(Load(CSkinCatalogue::FrameFile(frames + 1)).isNull()) << "no stray frame";
}

// Every control lies inside its window's shape, and buttons do not overlap.
TEST_P(ShippedSkin, ControlsSitInsideTheShape) {
  for (const TSkinWindow& window : CSkinCatalogue::Windows()) {
    QImage background = Load(window.background);
    std::vector<QRect> buttons;
    for (const TSkinPart& part : window.parts) {
      int v[6];
      int count = CSkinCatalogue::ValueCount(part.kind);
      // Colour parts and keys the layout lacks are skipped here, since the test above already
      // demands the keys.
      if (part.kind == EPart::kColour || !CSkinLayout::GetKeyValues(layout, part.key, v, count)) continue;
      QSize size(v[2], v[3]);
      // A two-value part gives only a position: its size comes from its first picture when it has
      // a stem, else from the part's own width and height.
      if (count == 2)
        size = part.stem ? Load(CSkinCatalogue::PartFiles(part)[0]).size() : QSize(part.width, part.height);
      QRect rect(QPoint(v[0], v[1]), size);
      // A control must fit wholly inside the background and cover no key pixel.
      ASSERT_TRUE(background.rect().contains(rect)) << window.name << " " << part.key;
      EXPECT_EQ(CountPixels(background, rect, IsKey), 0) << window.name << " " << part.key;
      // Only parts with a stem are checked against each other for overlap; the others are checked
      // for fit alone.
      if (!part.stem) continue;
      for (const QRect& other : buttons) EXPECT_FALSE(other.intersects(rect)) << part.key;
      buttons.push_back(rect);
    }
  }
}

// Smooth edges are blended with their surroundings, never with the key.
TEST_P(ShippedSkin, NoBitmapHasNearlyBluePixels) {
  std::vector<std::string> files = CSkinCatalogue::ExtraFiles();
  for (const TSkinWindow& window : CSkinCatalogue::Windows()) {
    files.push_back(window.background);
    for (const TSkinPart& part : window.parts)
      for (const std::string& file : CSkinCatalogue::PartFiles(part)) files.push_back(file);
  }
  for (const std::string& file : files) {
    QImage image = Load(file);
    EXPECT_EQ(CountPixels(image, image.rect(), IsNearlyKey), 0) << file;
  }
}

// Button and check box pictures may hold no key colour at all, while the large character picture
// must have it at its corner and not at its centre.
TEST_P(ShippedSkin, OnlyMovingPartsCarryTheKeyColour) {
  for (const TSkinWindow& window : CSkinCatalogue::Windows())
    for (const TSkinPart& part : window.parts)
      if (part.kind == EPart::kButton || part.kind == EPart::kCheckBox)
        for (const std::string& file : CSkinCatalogue::PartFiles(part)) {
          QImage image = Load(file);
          EXPECT_EQ(CountPixels(image, image.rect(), IsKey), 0) << file;
        }
  QImage bird = Load("/tobri_big.bmp");
  EXPECT_TRUE(IsKey(bird.pixel(0, 0))) << "the character is cut out by the key";
  EXPECT_FALSE(IsKey(bird.pixel(bird.width() / 2, bird.height() / 2)));
}

// The view window is a plain rectangle: key blue there would show as blue.
TEST_P(ShippedSkin, ViewBackgroundHasNoKeyColour) {
  QImage view = Load("/view_bg.bmp");
  ASSERT_FALSE(view.isNull());
  EXPECT_EQ(CountPixels(view, view.rect(), IsKey), 0);
}

INSTANTIATE_TEST_SUITE_P(Skins, ShippedSkin, ::testing::Values("Tobri2", "Radiola"));

// The two main backgrounds must differ in size, and one pixel 8 rows above the bottom middle must
// differ in hue by more than 60 degrees.
TEST(ShippedSkins, TheTwoSkinsLookDifferent) {
  QImage tobri(SkinsFolder() + "Tobri2/main_bg.bmp"), radiola(SkinsFolder() + "Radiola/main_bg.bmp");
  ASSERT_FALSE(tobri.isNull());
  ASSERT_FALSE(radiola.isNull());
  EXPECT_NE(tobri.size(), radiola.size());
  QColor a = tobri.pixelColor(tobri.width() / 2, tobri.height() - 8);
  QColor b = radiola.pixelColor(radiola.width() / 2, radiola.height() - 8);
  EXPECT_GT(std::abs(a.hue() - b.hue()), 60) << "blue glass against walnut";
}

}  // namespace
