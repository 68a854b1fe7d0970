/*
 * Tests the skinned slider widget through a recording parent window: mouse presses, drags and keys
 * on the slider, the messages it posts to the parent, and the pixels one paint shows. Each test
 * loads a 100 by 12 channel whose top row is key colour and a 10-pixel thumb, with or without
 * active images, then sets the range 0 to 100 and places the slider. A position maps to a thumb
 * centre as half the thumb width plus pos / 100 of the 90 pixels the centre can travel, which
 * Expected recomputes to check every pixel. Posted drains the parent's messages, so each call sees
 * only what happened since the last.
 */
#include "skinslider.h"

#include <gtest/gtest.h>
#include <QKeyEvent>
#include <cmath>

#include "bitmaphelpers.h"
#include "messages.h"
#include "mouse.h"
#include "tempdir.h"
#include "widgettest.h"

namespace {

const QColor kChannel(40, 40, 160), kActiveChannel(240, 140, 20), kThumb(200, 20, 20), kActiveThumb(20, 200, 20);
const QColor kParent(250, 250, 250);
// kWidth minus kThumbWidth gives the 90-pixel travel of the thumb centre, from 5 to 95.
constexpr int kId = 1009, kWidth = 100, kThumbWidth = 10, kHeight = 12;

class SkinSliderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Ensures the single application exists; the parent member has already made it through its
    // TAppGuard base, and later calls reuse it.
    TestApp();
    parent.show();
    // Made as a child of parent, so Qt deletes it along with the parent.
    slider = new CSkinSlider(kId, &parent);
  }
  void Load(bool active) {
    // The channel's top row is key colour: the parent shows through there.
    QImage channel = SolidImage(kWidth, kHeight, kChannel), activeChannel = SolidImage(kWidth, kHeight, kActiveChannel);
    for (QImage* image : {&channel, &activeChannel})
      for (int x = 0; x < kWidth; ++x) image->setPixel(x, 0, qRgb(0, 0, 255));
    slider->SetBitmapChannel(SaveBitmap(dir.str(), "ch.bmp", channel),
                             active ? SaveBitmap(dir.str(), "ch_dn.bmp", activeChannel) : QString(), true, kKeyColor, 0,
                             0);
    slider->SetBitmapThumb(
        SaveBitmap(dir.str(), "th.bmp", SolidImage(kThumbWidth, kHeight, kThumb, 0)),
        active ? SaveBitmap(dir.str(), "th_dn.bmp", SolidImage(kThumbWidth, kHeight, kActiveThumb)) : QString(), true,
        kKeyColor, 0, 0);
    // SetPos clamps to the range, so the range is set before the position.
    slider->SetRange(0, 100, false);
    slider->SetPos(0);
    slider->PlaceAt(20, 20);
  }
  // Each call paints the whole parent once; y defaults to the middle row, clear of the key row.
  QColor Shown(int x, int y = kHeight / 2) { return RenderOnce(&parent).pixelColor(slider->pos() + QPoint(x, y)); }
  std::vector<TRecordedMessage> Posted() {
    // Posted messages reach the parent only when the event queue is processed.
    parent.Pump();
    auto posted = parent.messages;
    parent.Clear();
    return posted;
  }
  void Key(int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // sendEvent delivers the key at once to the slider itself, without the event loop, so keyboard
    // focus plays no part.
    QApplication::sendEvent(slider, &press);
  }
  CTempDir dir;
  CRecordingWindow parent{kParent};
  CSkinSlider* slider = nullptr;
};

TEST_F(SkinSliderTest, AClickFarFromTheThumbJumpsItThere) {
  Load(true);
  EXPECT_EQ(slider->size(), QSize(kWidth, kHeight));
  // The centre of position 50 is 5 + trunc(0.5 x 90) = 50, so the thumb spans 45 to 54 and x 90
  // lies outside it.
  slider->SetPos(50);
  EXPECT_EQ(slider->CentreOf(50), 50);
  Press(slider, {90, 5});
  auto moving = Posted();
  ASSERT_EQ(moving.size(), 1u);
  EXPECT_EQ(moving[0].message, WM_SKINSLIDER_MOVING);
  EXPECT_EQ(moving[0].wParam, kId);
  // The click centres the thumb at 90: (90 - 5) / 90 x 100 = 94.4 reads 94, and 94 maps back to 5
  // + trunc(84.6) = 89, one pixel left of the click.
  EXPECT_EQ(moving[0].lParam, 94);
  EXPECT_EQ(slider->CentreOf(slider->GetPos()), 89);
  EXPECT_EQ(Shown(89), kActiveThumb) << "the active thumb shows while the button is held";
  Release(slider, {90, 5});
  auto moved = Posted();
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].message, WM_SKINSLIDER_MOVED);
  EXPECT_EQ(moved[0].lParam, 94);
  EXPECT_EQ(Shown(89), kThumb);
  // x 40 lies left of the centre 89 and shows the active channel; x 96 lies right of the thumb's
  // span of 84 to 93.
  EXPECT_EQ(Shown(40), kActiveChannel) << "left of the thumb";
  EXPECT_EQ(Shown(96), kChannel) << "right of the thumb";
  EXPECT_EQ(Shown(40, 0), kParent) << "key pixels show the parent";
}

TEST_F(SkinSliderTest, TheThumbKeepsTheOffsetWhereItWasTaken) {
  Load(true);
  slider->SetPos(50);
  // x 53 is inside the thumb (45 to 54), 3 pixels right of its centre, and that offset is kept
  // through the drag.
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
  // Far beyond the left end; the position stops at 0 and the centre at 5, not under the mouse.
  Drag(slider, {-300, 5});
  EXPECT_EQ(slider->GetPos(), 0);
  EXPECT_EQ(slider->CentreOf(0), kThumbWidth / 2);
  Drag(slider, {900, 5});
  EXPECT_EQ(slider->GetPos(), 100);
  EXPECT_EQ(slider->CentreOf(100), kWidth - kThumbWidth / 2);
  Release(slider, {900, 5});
  // The release reports the clamped end, not a value worked out from x 900.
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

// Page keys step by 20 and arrow keys by 1, clamped to the range: PageDown from 90 stops at 100,
// Left at 0 stays at 0 yet still posts moved, and Down raises the position from 41 to 42.
INSTANTIATE_TEST_SUITE_P(Keys, SliderKeys,
                         ::testing::Values(TKeyCase{Qt::Key_Home, 40, 0}, TKeyCase{Qt::Key_End, 40, 100},
                                           TKeyCase{Qt::Key_PageDown, 90, 100}, TKeyCase{Qt::Key_PageUp, 30, 10},
                                           TKeyCase{Qt::Key_Left, 0, 0}, TKeyCase{Qt::Key_Down, 41, 42}));

// What the slider must show at `pos`, worked out from the test's images: the
// key row shows the parent, the channel left of the thumb centre is the
// active one, and the thumb covers its own width.
QColor Expected(int pos, int x, int y) {
  // The same mapping the slider uses: for pos 50 the centre is 5 + trunc(45.0) = 50.
  int centre = kThumbWidth / 2 + static_cast<int>(std::trunc(pos / 100.0 * (kWidth - kThumbWidth)));
  // The thumb test comes before the key row because the thumb image has no key pixels and covers
  // row 0.
  if (x >= centre - kThumbWidth / 2 && x < centre + kThumbWidth / 2) return kThumb;
  if (y == 0) return kParent;
  return x < centre ? kActiveChannel : kChannel;
}

// Where the painted slider differs from Expected(pos): the first such point
// and how many there are.
std::string Differences(const QImage& shown, QPoint at, int pos) {
  int count = 0;
  std::string first;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Only the first differing point is named, which keeps the failure message short; a full
      // match yields "0 pixels".
      if (shown.pixelColor(at + QPoint(x, y)) == Expected(pos, x, y)) continue;
      if (count++ == 0) first = " first at " + std::to_string(x) + "," + std::to_string(y);
    }
  return std::to_string(count) + " pixels" + first;
}

struct TMoveCase {
  friend void PrintTo(const TMoveCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  int from;
  int key;  // 0: the window sets the position, as it does from the player's volume
  int to;
};

class SliderMoves : public SkinSliderTest, public ::testing::WithParamInterface<TMoveCase> {};

// The screen shows the slider at its old place; after the move one paint
// must show the channel and the thumb at the new place and nothing of the old.
TEST_P(SliderMoves, OnePaintShowsExactlyTheChannelWithTheThumbAtItsPlace) {
  const TMoveCase& c = GetParam();
  Load(true);
  slider->SetPos(c.from);
  // The starting paint must already match, so a difference after the move comes from the move
  // alone.
  ASSERT_EQ(Differences(RenderOnce(&parent), slider->pos(), c.from), "0 pixels");
  // A zero key means the window sets the position directly; either way one paint afterwards must
  // match the new position.
  if (c.key)
    Key(c.key);
  else
    slider->SetPos(c.to);
  ASSERT_EQ(slider->GetPos(), c.to);
  EXPECT_EQ(Differences(RenderOnce(&parent), slider->pos(), c.to), "0 pixels");
}

// PageUp takes 60 to 40, PageDown 30 to 50 and Right 50 to 51; the volume cases jump by 45 and 80
// through SetPos.
INSTANTIATE_TEST_SUITE_P(Moves, SliderMoves,
                         ::testing::Values(TMoveCase{"PageUp", 60, Qt::Key_PageUp, 40},
                                           TMoveCase{"PageDown", 30, Qt::Key_PageDown, 50},
                                           TMoveCase{"Home", 70, Qt::Key_Home, 0},
                                           TMoveCase{"End", 20, Qt::Key_End, 100},
                                           TMoveCase{"Right", 50, Qt::Key_Right, 51},
                                           TMoveCase{"VolumeDown", 80, 0, 35}, TMoveCase{"VolumeUp", 10, 0, 90}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SkinSliderTest, WithoutActiveFilesTheWholeChannelAndThumbStayNormal) {
  Load(false);
  slider->SetPos(50);
  Press(slider, {50, 5});
  // Without active images the held thumb keeps the normal image, and x 20, left of the centre 50,
  // shows the normal channel.
  EXPECT_EQ(Shown(50), kThumb);
  EXPECT_EQ(Shown(20), kChannel);
  Release(slider, {50, 5});
}

TEST_F(SkinSliderTest, SetPosClampsAndPostsNothing) {
  Load(true);
  // 250 clamps to 100 and -4 to 0; unlike keys and the mouse, SetPos posts no message.
  slider->SetPos(250);
  EXPECT_EQ(slider->GetPos(), 100);
  slider->SetPos(-4);
  EXPECT_EQ(slider->GetPos(), 0);
  EXPECT_TRUE(Posted().empty());
}

TEST_F(SkinSliderTest, AnUnreadableChannelFails) {
  // No file exists at that path, so loading the channel reports failure.
  EXPECT_FALSE(slider->SetBitmapChannel(dir.str().c_str() + QString("/none.bmp"), {}, true, kKeyColor, 0, 0));
}

}  // namespace
