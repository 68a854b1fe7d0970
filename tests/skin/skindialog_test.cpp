#include "skindialog.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <gtest/gtest.h>

#include "bitmaphelpers.h"
#include "mouse.h"
#include "resources.h"
#include "tempdir.h"
#include "widgettest.h"

namespace {

const QColor kFace(180, 60, 60);
constexpr int kBorder = 6;

// A skinned window painting a bitmap file with a blue border.
class CBorderedWindow : public CSkinDialog {
 public:
  explicit CBorderedWindow(const QString& background) : m_background(background) {
    int width = 0, height = 0;
    GetBitmapFileSize(background, &width, &height);
    resize(width, height);
    SetTransparentColor(kKeyColor, true);
  }

 protected:
  void paintEvent(QPaintEvent*) override { PaintBitmapFile(this, m_background); }

 private:
  QString m_background;
};

class SkinDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { TestApp(); }
  TempDir dir;
};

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

TEST_F(SkinDialogTest, TheShapeFollowsANewBackgroundOfTheSameSize) {
  QString path = SaveBitmap(dir.str(), "bg.bmp", SolidImage(60, 60, kFace, 0));
  CBorderedWindow window(path);
  EXPECT_TRUE(window.mask().contains(QPoint(1, 1)));
  SaveBitmap(dir.str(), "bg.bmp", SolidImage(60, 60, kFace, 10));
  window.SetTransparentColor(kKeyColor, true);
  EXPECT_FALSE(window.mask().contains(QPoint(1, 1)));
}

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

struct TClampCase {
  int x, y, width, height;
  int expectedX, expectedY;  // -1: screen size minus the window's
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

INSTANTIATE_TEST_SUITE_P(Places, ClampToScreenCases,
                         ::testing::Values(TClampCase{-10, 5, 100, 50, 0, 5}, TClampCase{100000, 7, 100, 50, -1, 7},
                                           TClampCase{12, 100000, 100, 50, 12, -1},
                                           TClampCase{-3, -3, 5000, 5000, 0, 0}));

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
  ASSERT_TRUE(CreateMaskBitmap(&image, &mask, kKeyFromPixel, 3, 4));
  EXPECT_EQ(mask.pixelIndex(7, 7), 1);
  EXPECT_EQ(mask.pixelIndex(0, 0), 0);
  EXPECT_EQ(image.pixel(7, 7), qRgb(0, 0, 0)) << "key pixels are blackened";
  EXPECT_EQ(image.pixelColor(0, 0), kFace);
}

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

TEST_F(SkinDialogTest, SavedPiecesComeBack) {
  QImage picture = SolidImage(20, 20, kFace, 0), piece;
  SaveBitmapPiece(picture, 5, 5, 4, 4, &piece);
  picture.fill(Qt::white);
  RestoreBitmapPiece(&picture, 5, 5, 4, 4, piece);
  EXPECT_EQ(picture.pixelColor(6, 6), kFace);
  EXPECT_EQ(picture.pixelColor(10, 10), QColor(Qt::white));
}

// The program's fallback log-in window, painted from its resource.
class CResourceWindow : public QWidget {
 public:
  bool painted = false;

 protected:
  void paintEvent(QPaintEvent*) override { painted = PaintBitmapResource(this, IDB_LOG_BG); }
};

TEST_F(SkinDialogTest, ResourcesAreReachedById) {
  QImage background = CResources::Bitmap(IDB_LOG_BG);
  EXPECT_EQ(background.size(), QSize(260, 196));
  EXPECT_EQ(CResources::Bitmap(IDB_ABOUT_OK_UP).size(), QSize(41, 24));
  EXPECT_TRUE(CResources::Bitmap(4321).isNull());
  CResourceWindow window;
  window.resize(background.size());
  QImage shot = window.grab().toImage();
  EXPECT_TRUE(window.painted);
  EXPECT_EQ(shot.pixel(130, 100), background.pixel(130, 100));
  QByteArray wave = CResources::Wave(IDR_WAVE_CLICK);
  ASSERT_GT(wave.size(), 44);
  EXPECT_TRUE(wave.startsWith("RIFF"));
  EXPECT_EQ(wave.mid(8, 4), "WAVE");
  EXPECT_FALSE(CResources::Icon(IDI_TOBRI_SMALL).pixmap(16, 16).isNull());
  QImage play = CResources::ToolBarImage(32773), stop = CResources::ToolBarImage(32774);
  EXPECT_EQ(play.size(), QSize(16, 15));
  EXPECT_NE(play, stop);
  EXPECT_TRUE(CResources::ToolBarImage(1).isNull());
}

}  // namespace
