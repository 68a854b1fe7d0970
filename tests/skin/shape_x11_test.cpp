// A skinned window on a real X server: its pure-blue pixels are holes that
// the eye and the mouse go through to the window beneath.
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

#include "bitmaphelpers.h"
#include "skindialog.h"
#include "xserver.h"

namespace {

class Recorder : public QWidget {
 public:
  explicit Recorder(QColor colour, QWidget* parent = nullptr) : QWidget(parent), colour_(colour) {}
  int presses = 0;

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }
  void mousePressEvent(QMouseEvent*) override { ++presses; }

 private:
  QColor colour_;
};

// A window with a 30-pixel blue border around a red face.
class BorderedWindow : public CSkinDialog {
 public:
  BorderedWindow() {
    SetDragByBody(false);
    setFixedSize(200, 200);
  }
  int presses = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 255));
    p.fillRect(rect().adjusted(30, 30, -30, -30), QColor(200, 0, 0));
  }
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class ShapeOnX11 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new XServer;
    if (!server_->Running()) return;
    setenv("DISPLAY", server_->Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    static char arg0[] = "skin_x11_tests";
    static char* argv[] = {arg0, nullptr};
    new QApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete qApp;
    delete server_;
  }
  static void Settle() {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  static void ClickAt(int x, int y) {
    QProcess::execute("xdotool", {"mousemove", QString::number(x), QString::number(y), "click", "1"});
    Settle();
  }
  static XServer* server_;
};
XServer* ShapeOnX11::server_ = nullptr;

TEST_F(ShapeOnX11, BluePixelsAreHolesToTheEyeAndTheMouse) {
  ASSERT_TRUE(server_->Running());
  Recorder beneath(QColor(0, 160, 0));
  beneath.setWindowFlag(Qt::FramelessWindowHint);
  beneath.setGeometry(0, 0, 400, 400);
  beneath.show();
  Settle();
  BorderedWindow skinned;
  skinned.move(50, 50);
  skinned.show();
  skinned.SetTransparentColor(kKeyColor, true);
  Settle();

  QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  EXPECT_EQ(screen.pixelColor(60, 60), QColor(0, 160, 0)) << "the border shows the window beneath";
  EXPECT_EQ(screen.pixelColor(150, 150), QColor(200, 0, 0)) << "the face is drawn";

  ClickAt(60, 60);
  EXPECT_EQ(beneath.presses, 1);
  EXPECT_EQ(skinned.presses, 0);
  ClickAt(150, 150);
  EXPECT_EQ(skinned.presses, 1);
  EXPECT_EQ(beneath.presses, 1);

  skinned.SetTransparentColor(kKeyColor, false);
  Settle();
  ClickAt(60, 60);
  EXPECT_EQ(skinned.presses, 2) << "without the key the whole rectangle is the window";
}

}  // namespace
