// A skinned window on a real X server: its pure-blue pixels are holes that
// the eye and the mouse go through to the window beneath.
#include <QApplication>
#include <QPainter>
#include <QScreen>

#include <gtest/gtest.h>

#include "bitmaphelpers.h"
#include "skindialog.h"
#include "x11test.h"

namespace {

// A frameless top-level window that fills itself with one colour and counts the presses it
// receives, so the test can tell which window a click reached.
class CRecorder : public QWidget {
 public:
  explicit CRecorder(QColor colour, QWidget* parent = nullptr) : QWidget(parent), colour_(colour) {}
  int presses = 0;

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }
  void mousePressEvent(QMouseEvent*) override { ++presses; }

 private:
  QColor colour_;
};

// A window with a 30-pixel blue border around a red face.
class CBorderedWindow : public CSkinDialog {
 public:
  CBorderedWindow() {
    SetDragByBody(false);
    setFixedSize(200, 200);
  }
  int presses = 0;

 protected:
  // The blue fill covers the whole rectangle and the red face starts 30 pixels in from each side,
  // so only a 30-pixel frame carries the key colour.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 255));
    p.fillRect(rect().adjusted(30, 30, -30, -30), QColor(200, 0, 0));
  }
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

using ShapeOnX11 = CX11Test;

TEST_F(ShapeOnX11, BluePixelsAreHolesToTheEyeAndTheMouse) {
  ASSERT_TRUE(ServerRunning());
  CRecorder beneath(QColor(0, 160, 0));
  beneath.setWindowFlag(Qt::FramelessWindowHint);
  beneath.setGeometry(0, 0, 400, 400);
  beneath.show();
  Settle();
  CBorderedWindow skinned;
  skinned.move(50, 50);
  skinned.show();
  skinned.SetTransparentColor(kKeyColor, true);
  Settle();

  // grabWindow(0) takes the whole screen, so these are screen coordinates: with the skinned window
  // at 50,50, point 60,60 is ten pixels into its border and 150,150 lies on the face.
  QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  EXPECT_EQ(screen.pixelColor(60, 60), QColor(0, 160, 0)) << "the border shows the window beneath";
  EXPECT_EQ(screen.pixelColor(150, 150), QColor(200, 0, 0)) << "the face is drawn";

  // The border click must reach only the green window beneath, and the face click only the skinned
  // window, leaving the count beneath at one.
  ClickAt({60, 60});
  EXPECT_EQ(beneath.presses, 1);
  EXPECT_EQ(skinned.presses, 0);
  ClickAt({150, 150});
  EXPECT_EQ(skinned.presses, 1);
  EXPECT_EQ(beneath.presses, 1);

  // With the key off, the same border point now belongs to the skinned window, so its count rises
  // from one to two.
  skinned.SetTransparentColor(kKeyColor, false);
  Settle();
  ClickAt({60, 60});
  EXPECT_EQ(skinned.presses, 2) << "without the key the whole rectangle is the window";
}

}  // namespace
