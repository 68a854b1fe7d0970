// The news line on a real X server, where its steps are copies on the
// server and Qt paints it only now and then: the screen must show what a
// paint would draw at every moment, and after the line stops even an
// expose (which Qt serves from its own copy) must show it.
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <gtest/gtest.h>

#include "scrollline.h"
#include "x11scroller.h"
#include "x11test.h"

namespace {

QImage Screen(const QRect& area) {
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

int Differing(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height() + 1;
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) count += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
  return count;
}

class CPaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    paints += event->type() == QEvent::Paint;
    return false;
  }
};

class ScrollLineOnX11 : public CX11Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ServerRunning());
    window_.setWindowFlag(Qt::FramelessWindowHint);
    window_.setGeometry(40, 40, 300, 60);
    line_ = new CScrollLine(1053, &window_);
    line_->setGeometry(20, 20, 240, 20);
    line_->SetBkColor(0xE2ECF8);
    line_->SetInterval(1000 * 1000);  // the test makes the ticks
    line_->AddItem("Morning Melody with DJ Hana", "");
    line_->AddItem("Requests: tobri.example", "http://127.0.0.1/");
    window_.show();
    line_->Start(true);
    Settle();
    line_->installEventFilter(&paints_);
  }

  // What a paint draws inside the margin now, and what the screen shows.
  QImage Expected() const { return line_->grab(line_->InnerRect()).toImage().convertToFormat(QImage::Format_RGB32); }
  QImage Shown() const {
    return Screen(QRect(line_->mapToGlobal(line_->InnerRect().topLeft()), line_->InnerRect().size()));
  }

  QWidget window_;
  CScrollLine* line_ = nullptr;
  CPaintCounter paints_;
};

TEST_F(ScrollLineOnX11, StepsOnTheServerShowWhatAPaintDraws) {
  ASSERT_TRUE(CX11Scroller::Make(line_)) << "an X11 application gets a scroller";
  // Long enough for the first item to leave and both to enter at the right.
  for (int tick = 1; tick <= 420; ++tick) {
    line_->OnTick();
    if (tick % 70 != 0) continue;
    QImage shown = Shown();
    EXPECT_EQ(Differing(shown, Expected()), 0) << "after " << tick << " ticks";
  }
  // grab() paints; only those paints (one per look) and no tick's.
  EXPECT_LE(paints_.paints, 6) << "the ticks did not go through Qt's paint";
}

TEST_F(ScrollLineOnX11, AStoppedLineSurvivesAnExpose) {
  for (int tick = 0; tick < 150; ++tick) line_->OnTick();
  // The mouse over the text stops the line.
  const QRect inner = line_->InnerRect();
  QPoint over(inner.left() + 10, inner.center().y());
  for (int x = inner.left(); x < inner.right() && !line_->IsHovering(); x += 8) {
    over.setX(x);
    QMouseEvent move(QEvent::MouseMove, over, line_->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(line_, &move);
  }
  ASSERT_TRUE(line_->IsHovering());
  Settle();
  const QImage standing = Expected();

  // A window over the line and gone again: the X server asks for the pixels
  // beneath, and Qt flushes them from its copy without painting.
  QWidget cover;
  cover.setWindowFlag(Qt::FramelessWindowHint);
  cover.setGeometry(window_.geometry());
  cover.show();
  Settle();
  cover.hide();
  Settle();
  EXPECT_EQ(Differing(Shown(), standing), 0);
}

// The scroller alone: a step moves what the server holds and adds the
// column, though Qt's picture of the widget stays as it was painted.
TEST_F(ScrollLineOnX11, ScrollerShiftsOnTheServer) {
  QWidget plain(&window_);
  plain.setGeometry(0, 0, 64, 8);
  plain.show();
  Settle();
  std::unique_ptr<CX11Scroller> scroller = CX11Scroller::Make(&plain);
  ASSERT_TRUE(scroller);
  const QRect strip(4, 2, 32, 4);
  QImage picture(strip.size(), QImage::Format_RGB32);
  for (int x = 0; x < picture.width(); ++x)
    for (int y = 0; y < picture.height(); ++y) picture.setPixel(x, y, qRgb(x * 8, y * 60, 255 - x * 8));
  ASSERT_TRUE(scroller->Load(picture, strip));
  EXPECT_TRUE(scroller->Loaded(strip));
  QImage column(1, strip.height(), QImage::Format_RGB32);
  column.fill(qRgb(1, 2, 3));
  scroller->Step(column);
  scroller->Step(column);

  QImage expected = picture.copy(2, 0, picture.width() - 2, picture.height()).copy(picture.rect());
  for (int y = 0; y < expected.height(); ++y) {
    expected.setPixel(expected.width() - 2, y, qRgb(1, 2, 3));
    expected.setPixel(expected.width() - 1, y, qRgb(1, 2, 3));
  }
  EXPECT_EQ(Differing(Screen(QRect(plain.mapToGlobal(strip.topLeft()), strip.size())), expected), 0);

  plain.move(1, 0);
  EXPECT_FALSE(scroller->Loaded(strip)) << "a moved strip needs its picture again";
}

}  // namespace
