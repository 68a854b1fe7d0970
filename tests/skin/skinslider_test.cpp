#include "skinslider.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

#include "bitmaphelpers.h"
#include "messages.h"
#include "mouse.h"
#include "tempdir.h"
#include "widgettest.h"

namespace {

const QColor kChannel(40, 40, 160), kActiveChannel(240, 140, 20), kThumb(200, 20, 20), kActiveThumb(20, 200, 20);
const QColor kParent(250, 250, 250);
constexpr int kId = 1009, kWidth = 100, kThumbWidth = 10, kHeight = 12;

class SkinSliderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    parent.show();
    slider = new CSkinSlider(kId, &parent);
  }
  void Load(bool active) {
    // The channel's top row is key colour: the parent shows through there.
    QImage channel = SolidImage(kWidth, kHeight, kChannel), activeChannel = SolidImage(kWidth, kHeight, kActiveChannel);
    for (QImage* image : {&channel, &activeChannel})
      for (int x = 0; x < kWidth; ++x) image->setPixel(x, 0, qRgb(0, 0, 255));
    slider->SetBitmapChannel(SaveBitmap(dir.str(), "ch.bmp", channel),
                             active ? SaveBitmap(dir.str(), "ch_dn.bmp", activeChannel) : QString(), true,
                             kKeyColor, 0, 0);
    slider->SetBitmapThumb(SaveBitmap(dir.str(), "th.bmp", SolidImage(kThumbWidth, kHeight, kThumb, 0)),
                           active ? SaveBitmap(dir.str(), "th_dn.bmp", SolidImage(kThumbWidth, kHeight, kActiveThumb))
                                  : QString(),
                           true, kKeyColor, 0, 0);
    slider->SetRange(0, 100, false);
    slider->SetPos(0);
    slider->PlaceAt(20, 20);
  }
  QColor Shown(int x, int y = kHeight / 2) { return parent.grab().toImage().pixelColor(slider->pos() + QPoint(x, y)); }
  std::vector<CRecordingWindow::TMessage> Posted() {
    parent.Pump();
    auto posted = parent.messages;
    parent.messages.clear();
    return posted;
  }
  void Key(int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(slider, &press);
  }
  TempDir dir;
  CRecordingWindow parent{kParent};
  CSkinSlider* slider = nullptr;
};

TEST_F(SkinSliderTest, AClickFarFromTheThumbJumpsItThere) {
  Load(true);
  EXPECT_EQ(slider->size(), QSize(kWidth, kHeight));
  slider->SetPos(50);
  EXPECT_EQ(slider->CentreOf(50), 50);
  Press(slider, {90, 5});
  auto moving = Posted();
  ASSERT_EQ(moving.size(), 1u);
  EXPECT_EQ(moving[0].message, WM_SKINSLIDER_MOVING);
  EXPECT_EQ(moving[0].wParam, kId);
  EXPECT_EQ(moving[0].lParam, 94);
  EXPECT_EQ(slider->CentreOf(slider->GetPos()), 89);
  EXPECT_EQ(Shown(89), kActiveThumb) << "the active thumb shows while the button is held";
  Release(slider, {90, 5});
  auto moved = Posted();
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].message, WM_SKINSLIDER_MOVED);
  EXPECT_EQ(moved[0].lParam, 94);
  EXPECT_EQ(Shown(89), kThumb);
  EXPECT_EQ(Shown(40), kActiveChannel) << "left of the thumb";
  EXPECT_EQ(Shown(96), kChannel) << "right of the thumb";
  EXPECT_EQ(Shown(40, 0), kParent) << "key pixels show the parent";
}

TEST_F(SkinSliderTest, TheThumbKeepsTheOffsetWhereItWasTaken) {
  Load(true);
  slider->SetPos(50);
  Press(slider, {53, 5});
  EXPECT_TRUE(Posted().empty()) << "taking the thumb does not move it";
  Drag(slider, {63, 5});
  auto moving = Posted();
  ASSERT_EQ(moving.size(), 1u);
  // Centre 60 reads trunc(55 / 90 x 100) = 61.
  EXPECT_EQ(moving[0].lParam, 61);
}

TEST_F(SkinSliderTest, DraggingBeyondEitherEndStopsAtTheRange) {
  Load(true);
  slider->SetPos(50);
  Press(slider, {50, 5});
  Drag(slider, {-300, 5});
  EXPECT_EQ(slider->GetPos(), 0);
  EXPECT_EQ(slider->CentreOf(0), kThumbWidth / 2);
  Drag(slider, {900, 5});
  EXPECT_EQ(slider->GetPos(), 100);
  EXPECT_EQ(slider->CentreOf(100), kWidth - kThumbWidth / 2);
  Release(slider, {900, 5});
  EXPECT_EQ(Posted().back().lParam, 100);
}

struct TKeyCase {
  friend void PrintTo(const TKeyCase& c, std::ostream* os) { *os << "key " << c.key << " from " << c.from; }
  int key, from, expected;
};

class SliderKeys : public SkinSliderTest, public ::testing::WithParamInterface<TKeyCase> {};

TEST_P(SliderKeys, EveryKeyPostsMovedWithTheClampedPosition) {
  Load(true);
  slider->SetPos(GetParam().from);
  Key(GetParam().key);
  auto posted = Posted();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].message, WM_SKINSLIDER_MOVED);
  EXPECT_EQ(posted[0].lParam, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, SliderKeys,
                         ::testing::Values(TKeyCase{Qt::Key_Home, 40, 0}, TKeyCase{Qt::Key_End, 40, 100},
                                           TKeyCase{Qt::Key_PageDown, 90, 100}, TKeyCase{Qt::Key_PageUp, 30, 10},
                                           TKeyCase{Qt::Key_Left, 0, 0}, TKeyCase{Qt::Key_Down, 41, 42}));

TEST_F(SkinSliderTest, WithoutActiveFilesTheWholeChannelAndThumbStayNormal) {
  Load(false);
  slider->SetPos(50);
  Press(slider, {50, 5});
  EXPECT_EQ(Shown(50), kThumb);
  EXPECT_EQ(Shown(20), kChannel);
  Release(slider, {50, 5});
}

TEST_F(SkinSliderTest, SetPosClampsAndPostsNothing) {
  Load(true);
  slider->SetPos(250);
  EXPECT_EQ(slider->GetPos(), 100);
  slider->SetPos(-4);
  EXPECT_EQ(slider->GetPos(), 0);
  EXPECT_TRUE(Posted().empty());
}

TEST_F(SkinSliderTest, AnUnreadableChannelFails) {
  EXPECT_FALSE(slider->SetBitmapChannel(dir.str().c_str() + QString("/none.bmp"), {}, true, kKeyColor, 0, 0));
}

}  // namespace
