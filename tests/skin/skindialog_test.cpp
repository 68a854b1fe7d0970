/*
 * Tests CSkinDialog and the free bitmap helpers beside it. CBorderedWindow paints a bitmap file
 * and changes skin by first resizing to the new bitmap and then calling SetTransparentColor, which
 * cuts the window's mask from the key-coloured pixels. Other tests cover dragging by the body, the
 * shared tool-tip delay and ClampToScreen. They also cover file sizing and painting,
 * CreateMaskBitmap with DrawMasked, and lookups in CResources.
 */
#include "skindialog.h"

#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include "bitmaphelpers.h"
#include "mouse.h"
#include "resources.h"
#include "shapecheck.h"
#include "tempdir.h"
#include "widgettest.h"

namespace {

const QColor kFace(180, 60, 60);
// Width of the blue rim drawn by SolidImage, so pixels 0 to 5 of each edge are key-coloured.
constexpr int kBorder = 6;

// A skinned window painting a bitmap file with a blue border.
class CBorderedWindow : public CSkinDialog {
 public:
  explicit CBorderedWindow(const QString& background) { ChangeBackground(background); }
  // As a skin change does it: the new background's size, then the shape again.
  void ChangeBackground(const QString& background) {
    background_ = background;
    int width = 0, height = 0;
    GetBitmapFileSize(background, &width, &height);
    resize(width, height);
    // Must follow resize so the shape is cut at the new size. A false second argument, as at the
    // end of the first test, leaves the window with an empty mask.
    SetTransparentColor(kKeyColor, true);
  }

 protected:
  void paintEvent(QPaintEvent*) override { PaintBitmapFile(this, background_); }

 private:
  QString background_;
};

class SkinDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { TestApp(); }
  CTempDir dir;
};

// For an 80 by 50 background with a 6-pixel rim, column 5 is cut away and column 6 is kept. On the
// right, 79 - 6 + 1 = 74 is the first cut column.
TEST_F(SkinDialogTest, BluePixelsOfTheBackgroundAreOutsideTheWindow) {
  CBorderedWindow window(SaveBitmap(dir.str(), "bg.bmp", SolidImage(80, 50, kFace, kBorder)));
  window.show();
  QRegion shape = window.mask();
  EXPECT_FALSE(shape.contains(QPoint(0, 0)));
  EXPECT_FALSE(shape.contains(QPoint(kBorder - 1, 25)));
  EXPECT_TRUE(shape.contains(QPoint(kBorder, kBorder)));
  EXPECT_TRUE(shape.contains(QPoint(40, 25)));
  EXPECT_FALSE(shape.contains(QPoint(79 - kBorder + 1, 25)));
  window.SetTransparentColor(kKeyColor, false);
  EXPECT_TRUE(window.mask().isEmpty());
}

// Size and rim width of the background before and after the change.
struct TBackgroundChange {
  friend void PrintTo(const TBackgroundChange& c, std::ostream* os) { *os << c.name; }
  const char* name;
  QSize before;
  int borderBefore;
  QSize after;
  int borderAfter;
};

class ShapeAfterABackgroundChange : public SkinDialogTest, public ::testing::WithParamInterface<TBackgroundChange> {};

// Every pixel of the new background decides anew, also those that the old
// shape had cut away.
TEST_P(ShapeAfterABackgroundChange, IsCutFromTheNewBackgroundAlone) {
  const TBackgroundChange& c = GetParam();
  CBorderedWindow window(
      SaveBitmap(dir.str(), "old.bmp", SolidImage(c.before.width(), c.before.height(), kFace, c.borderBefore)));
  window.show();
  QImage after = SolidImage(c.after.width(), c.after.height(), kFace, c.borderAfter);
  // One key pixel inside the face, which the new mask must cut even where the old mask kept it.
  after.setPixel(c.after.width() / 2, c.after.height() / 2, qRgb(0, 0, 255));  // a hole in the middle
  window.ChangeBackground(SaveBitmap(dir.str(), "new.bmp", after));
  ASSERT_EQ(window.size(), c.after);
  // PixelsShapedWrongly counts pixels where the mask and the key pixels of `after` disagree.
  EXPECT_EQ(PixelsShapedWrongly(window.mask(), after), 0);
}

// Rims appear, vanish, or change with both dimensions. Smaller checks that parts of the old mask
// beyond the new size do not remain.
INSTANTIATE_TEST_SUITE_P(Changes, ShapeAfterABackgroundChange,
                         ::testing::Values(TBackgroundChange{"HolesAppear", {60, 60}, 0, {60, 60}, 10},
                                           TBackgroundChange{"HolesFillIn", {60, 60}, 10, {60, 60}, 0},
                                           TBackgroundChange{"TallerWithItsOwnBorder", {80, 40}, 8, {70, 90}, 4},
                                           TBackgroundChange{"Smaller", {90, 90}, 0, {40, 30}, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Pressing at (20,20) and moving to (50,35) moves the window by (30,15). After
// SetDragByBody(false), the same gesture leaves it where it is.
TEST_F(SkinDialogTest, APressOnTheBodyDragsTheWindow) {
  CBorderedWindow window(SaveBitmap(dir.str(), "bg.bmp", SolidImage(80, 50, kFace)));
  window.move(100, 100);
  window.show();
  QPoint start = window.pos();
  Press(&window, {20, 20});
  SendMouse(&window, QEvent::MouseMove, {50, 35}, Qt::LeftButton);
  Release(&window, {50, 35});
  EXPECT_EQ(window.pos(), start + QPoint(30, 15));
  window.SetDragByBody(false);
  Press(&window, {20, 20});
  SendMouse(&window, QEvent::MouseMove, {60, 20}, Qt::LeftButton);
  EXPECT_EQ(window.pos(), start + QPoint(30, 15));
}

// Every skinned window, and whatever it holds: the application's style is
// made to wake tool tips up early once the first such window exists.
TEST_F(SkinDialogTest, ToolTipsWakeUpAfterEightyMilliseconds) {
  CBorderedWindow window(SaveBitmap(dir.str(), "bg.bmp", SolidImage(80, 50, kFace)));
  QWidget control(&window);
  control.setToolTip("Play");
  // The hint is read from the child control's style, so it holds for widgets inside a skinned
  // window, not just the window.
  EXPECT_EQ(control.style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, &control),
            CSkinDialog::kToolTipDelayMs);
  EXPECT_EQ(CSkinDialog::kToolTipDelayMs, 80);
  CBorderedWindow another(SaveBitmap(dir.str(), "bg2.bmp", SolidImage(60, 40, kFace)));
  // A second skinned window gets the same style object as the first.
  EXPECT_EQ(another.style(), window.style()) << "one style for the program";
}

struct TClampCase {
  int x, y, width, height;
  // -1 means the expected coordinate is the primary screen's size minus the window's size.
  int expectedX, expectedY;  // -1: screen size minus the window's
  friend void PrintTo(const TClampCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << " at " << c.x << "," << c.y;
  }
};

class ClampToScreenCases : public SkinDialogTest, public ::testing::WithParamInterface<TClampCase> {};

TEST_P(ClampToScreenCases, KeepsTheWindowOnThePrimaryScreen) {
  QSize screen = QGuiApplication::primaryScreen()->size();
  const TClampCase& c = GetParam();
  int x = 0, y = 0;
  ClampToScreen(c.x, c.y, &x, &y, c.width, c.height);
  EXPECT_EQ(x, c.expectedX < 0 ? screen.width() - c.width : c.expectedX);
  EXPECT_EQ(y, c.expectedY < 0 ? screen.height() - c.height : c.expectedY);
}

// -10 is raised to 0, and 100000 becomes screen width - 100. A 5000 by 5000 window lands at (0,0).
// A 5000-wide, 50-high window is moved only along x, keeping y = 20.
INSTANTIATE_TEST_SUITE_P(Places, ClampToScreenCases,
                         ::testing::Values(TClampCase{-10, 5, 100, 50, 0, 5}, TClampCase{100000, 7, 100, 50, -1, 7},
                                           TClampCase{12, 100000, 100, 50, 12, -1},
                                           TClampCase{-3, -3, 5000, 5000, 0, 0}, TClampCase{10, 20, 5000, 5000, 0, 0},
                                           TClampCase{10, 20, 5000, 50, 0, 20}));

// GetBitmapFileSize reports false for a missing file, and PaintBitmapFile reports false for a null
// widget.
TEST_F(SkinDialogTest, BitmapFileSizeAndPaintFailForMissingFiles) {
  int width = 0, height = 0;
  EXPECT_TRUE(GetBitmapFileSize(SaveBitmap(dir.str(), "a.bmp", SolidImage(33, 21, kFace)), &width, &height));
  EXPECT_EQ(QSize(width, height), QSize(33, 21));
  EXPECT_FALSE(GetBitmapFileSize(QString::fromStdString(dir.str()) + "/none.bmp", &width, &height));
  EXPECT_FALSE(PaintBitmapFile(nullptr, "x.bmp"));
}

TEST_F(SkinDialogTest, MaskTakesTheKeyFromAPixelWhenAsked) {
  QImage image = SolidImage(10, 10, kFace, 0);
  image.setPixel(3, 4, qRgb(9, 200, 9));
  image.setPixel(7, 7, qRgb(9, 200, 9));
  QImage mask;
  // kKeyFromPixel takes the key from pixel (3,4), so (7,7), which has the same colour, is masked
  // with index 1, while face pixels get 0.
  ASSERT_TRUE(CreateMaskBitmap(&image, &mask, kKeyFromPixel, 3, 4));
  EXPECT_EQ(mask.pixelIndex(7, 7), 1);
  EXPECT_EQ(mask.pixelIndex(0, 0), 0);
  EXPECT_EQ(image.pixel(7, 7), qRgb(0, 0, 0)) << "key pixels are blackened";
  EXPECT_EQ(image.pixelColor(0, 0), kFace);
}

// DrawMasked with true leaves the target's colour under the key pixels and draws the face
// elsewhere. With false it copies the source whole, including the rim that CreateMaskBitmap
// blackened.
TEST_F(SkinDialogTest, DrawMaskedKeepsTheTargetUnderKeyPixels) {
  QImage source = SolidImage(10, 10, kFace, 2), mask;
  CreateMaskBitmap(&source, &mask, kKeyColor, 0, 0);
  QImage target(10, 10, QImage::Format_RGB32);
  target.fill(qRgb(10, 220, 230));
  {
    QPainter painter(&target);
    DrawMasked(painter, 0, 0, 10, 10, source, 0, 0, mask, true);
  }
  EXPECT_EQ(target.pixel(0, 0), qRgb(10, 220, 230));
  EXPECT_EQ(target.pixelColor(5, 5), kFace);
  {
    QPainter painter(&target);
    DrawMasked(painter, 0, 0, 10, 10, source, 0, 0, mask, false);
  }
  EXPECT_EQ(target.pixel(0, 0), qRgb(0, 0, 0)) << "copied plainly";
}

// The program's fallback log-in window, painted from its resource.
class CResourceWindow : public QWidget {
 public:
  // Holds PaintBitmapResource's result from the last paint.
  bool painted = false;

 protected:
  void paintEvent(QPaintEvent*) override { painted = PaintBitmapResource(this, IDB_LOG_BG); }
};

TEST_F(SkinDialogTest, ResourcesAreReachedById) {
  QImage background = CResources::Bitmap(IDB_LOG_BG);
  EXPECT_EQ(background.size(), QSize(260, 196));
  EXPECT_EQ(CResources::Bitmap(IDB_ABOUT_OK_UP).size(), QSize(41, 24));
  // An unknown id yields a null image rather than failing.
  EXPECT_TRUE(CResources::Bitmap(4321).isNull());
  CResourceWindow window;
  window.resize(background.size());
  // grab renders the widget, running paintEvent, so `painted` is set after it.
  QImage shot = window.grab().toImage();
  EXPECT_TRUE(window.painted);
  EXPECT_EQ(shot.pixel(130, 100), background.pixel(130, 100));
  QByteArray wave = CResources::Wave(IDR_WAVE_CLICK);
  // A click sound larger than the canonical 44-byte WAV header, with "RIFF" at its start and
  // "WAVE" at offset 8.
  ASSERT_GT(wave.size(), 44);
  EXPECT_TRUE(wave.startsWith("RIFF"));
  EXPECT_EQ(wave.mid(8, 4), "WAVE");
  EXPECT_FALSE(CResources::Icon(IDI_TOBRI_SMALL).pixmap(16, 16).isNull());
  // Two toolbar ids give distinct 16 by 15 images, and id 1 gives none.
  QImage play = CResources::ToolBarImage(32773), stop = CResources::ToolBarImage(32774);
  EXPECT_EQ(play.size(), QSize(16, 15));
  EXPECT_NE(play, stop);
  EXPECT_TRUE(CResources::ToolBarImage(1).isNull());
}

}  // namespace
