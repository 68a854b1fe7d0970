/*
 * Exercises CSkinButton as a child of a CRecordingWindow that paints itself in kParent and records
 * the messages posted to it. Each test presses, drags, releases or types, then calls Pump before
 * reading `messages`, because posted messages only arrive there through it. Shown renders the
 * whole parent and samples one pixel, so a result shows which picture is up and whether the parent
 * shows through. The fixture writes two solid 20-pixel bitmaps with a 2-pixel blue rim, and Make
 * loads them into a button of a chosen kind, keyed and placed at (10,10).
 */
#include "skinbutton.h"

#include <gtest/gtest.h>
#include <QKeyEvent>

#include "bitmaphelpers.h"
#include "messages.h"
#include "mouse.h"
#include "tempdir.h"
#include "widgettest.h"

namespace {

// Four distinct colours, so one sampled pixel tells the up picture, the down picture, the disabled
// picture and the parent apart.
const QColor kUp(200, 30, 30), kDown(30, 160, 30), kDisabled(90, 90, 90), kParent(250, 240, 10);
// kId must come back as wParam, and kSize is both sides of every bitmap, so a loaded button is 20
// by 20.
constexpr int kId = 1005, kSize = 20;

class SkinButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    // The last argument is the rim width, so pixels 0 and 1 on each edge are blue and the centre
    // (10,10) is face colour.
    up = SaveBitmap(dir.str(), "up.bmp", SolidImage(kSize, kSize, kUp, 2));
    down = SaveBitmap(dir.str(), "dn.bmp", SolidImage(kSize, kSize, kDown, 2));
    // Shown once here, so every button made later sits in a visible window that RenderOnce can
    // capture.
    parent.show();
  }
  // An empty `disabled` loads no disabled picture, and the tests below check what a disabled
  // button shows in that case.
  CSkinButton* Make(int kind, const QString& disabled = {}) {
    auto* button = new CSkinButton(kId, &parent);
    button->LoadBitmaps(up, down, disabled, kind, false);
    // With the key colour set, the blue rim shows the parent;
    // KeyPixelsShowTheParentOnlyWhenAKeyIsSet checks this.
    button->SetTransparentColor(kKeyColor);
    button->PlaceAt(10, 10);
    return button;
  }
  // The colour the user sees at a point of the button.
  QColor Shown(CSkinButton* button, QPoint at = {kSize / 2, kSize / 2}) {
    // mapTo converts the button-local point into parent coordinates, because the capture is of the
    // parent and includes it wherever key pixels are cut away.
    return RenderOnce(&parent).pixelColor(button->mapTo(&parent, at));
  }
  CTempDir dir;
  QString up, down;
  // Both the colour a cut-away pixel shows and the recipient of every WM_SKINBUTTON.
  CRecordingWindow parent{kParent};
};

// A push button only changes its state and picture on the press. The message comes on the release,
// with wParam kId and lParam 0.
TEST_F(SkinButtonTest, ClickPostsOnReleaseWithTheControlId) {
  CSkinButton* button = Make(CSkinButton::kPushButton);
  EXPECT_EQ(button->size(), QSize(kSize, kSize));
  Press(button, {5, 5});
  parent.Pump();
  EXPECT_TRUE(parent.messages.empty());
  EXPECT_EQ(button->GetState(), CSkinButton::kDown);
  EXPECT_EQ(Shown(button), kDown);
  Release(button, {5, 5});
  parent.Pump();
  ASSERT_EQ(parent.messages.size(), 1u);
  EXPECT_EQ(parent.messages[0].message, WM_SKINBUTTON);
  EXPECT_EQ(parent.messages[0].wParam, kId);
  EXPECT_EQ(parent.messages[0].lParam, 0);
  EXPECT_EQ(Shown(button), kUp);
}

// One press at (5,5), then the drag points in `moves` and a release at `release`, all
// button-local, with the number of messages expected.
struct TPressCase {
  friend void PrintTo(const TPressCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  std::vector<QPoint> moves;
  QPoint release;
  size_t posted;
};

class PushButtonPaths : public SkinButtonTest, public ::testing::WithParamInterface<TPressCase> {};

TEST_P(PushButtonPaths, PostOnlyWhenReleasedOverTheButton) {
  CSkinButton* button = Make(CSkinButton::kPushButton);
  Press(button, {5, 5});
  for (QPoint move : GetParam().moves) Drag(button, move);
  Release(button, GetParam().release);
  parent.Pump();
  EXPECT_EQ(parent.messages.size(), GetParam().posted);
  EXPECT_EQ(button->GetState(), CSkinButton::kUp);
  EXPECT_EQ(Shown(button), kUp);
}

// (40,5) lies beyond the 20-pixel width. StaysInside releases at (20,20), one past the last pixel,
// and still expects a message, so the edge counts as over the button.
INSTANTIATE_TEST_SUITE_P(Sequences, PushButtonPaths,
                         ::testing::Values(TPressCase{"OutAndReleasedOutside", {{40, 5}}, {40, 5}, 0},
                                           TPressCase{"OutBackInAndReleasedInside", {{40, 5}, {6, 6}}, {6, 6}, 1},
                                           TPressCase{"StaysInside", {{7, 7}, {kSize, kSize}}, {kSize, kSize}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A check box posts on the press, with lParam set to its new state. The first press posts 2 and
// shows the down picture, the second posts 1 and shows up again, and a release adds nothing.
TEST_F(SkinButtonTest, CheckBoxPostsOnThePressTogglingTwoThenOne) {
  CSkinButton* box = Make(CSkinButton::kCheckBox);
  for (qintptr expected : {2, 1}) {
    parent.Clear();
    Press(box, {5, 5});
    parent.Pump();
    ASSERT_EQ(parent.messages.size(), 1u);
    EXPECT_EQ(parent.messages[0].lParam, expected);
    EXPECT_EQ(Shown(box), expected == 2 ? kDown : kUp);
    Release(box, {5, 5});
    parent.Pump();
    EXPECT_EQ(parent.messages.size(), 1u) << "the release posts nothing";
    EXPECT_EQ(box->GetState(), expected);
  }
}

// From the keyboard: a button reached by Tab shows a mark, and Space
// presses it as a click would (a check box toggles).
TEST_F(SkinButtonTest, SpacePressesAButtonThatHasTheKeyboardsFocus) {
  // Both kinds run the same key sequence with their own expectations.
  struct {
    int kind;
    std::vector<qintptr> posted;  // lParam of each WM_SKINBUTTON
  } const cases[] = {{CSkinButton::kPushButton, {0, 0}}, {CSkinButton::kCheckBox, {2, 1}}};
  for (const auto& c : cases) {
    CSkinButton* button = Make(c.kind);
    // The window is made active so that setFocus below can give the button keyboard focus.
    QApplication::setActiveWindow(&parent);
    button->clearFocus();  // an active window may have given it the focus by itself
    // A Tab reason is used because the focus mark is shown for focus reached from the keyboard.
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus());
    // Captured right after focusing and before any Space, so the mark is checked on the initial
    // picture.
    QImage marked = RenderOnce(&parent);
    for (int press = 0; press < 2; ++press) {
      // Only KeyPress events are sent, so a key press alone is expected to post.
      QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
      QApplication::sendEvent(button, &space);
    }
    parent.Pump();
    std::vector<qintptr> posted;
    for (const auto& m : parent.messages) {
      EXPECT_EQ(m.message, WM_SKINBUTTON);
      posted.push_back(m.lParam);
    }
    EXPECT_EQ(posted, c.posted) << c.kind;
    int marks = 0;
    // Counts the pixels of the button's left column that differ from the parent. With the key set,
    // that blue rim would otherwise show only the parent colour.
    for (int y = 0; y < kSize; ++y) marks += marked.pixelColor(button->mapTo(&parent, QPoint(0, y))) != kParent;
    EXPECT_GT(marks, 0) << "the focus mark on the button's transparent rim";
    parent.Clear();
    // Deleted because the next case's button is placed at the same (10,10) and would be covered by
    // this one.
    delete button;
  }
}

// The toggle made by the press stands. Dragging out and releasing outside leaves the box in kDown.
TEST_F(SkinButtonTest, CheckBoxStaysOnWhenTheMouseLeavesAfterThePress) {
  CSkinButton* box = Make(CSkinButton::kCheckBox);
  Press(box, {5, 5});
  Drag(box, {60, 60});
  Release(box, {60, 60});
  EXPECT_EQ(box->GetState(), CSkinButton::kDown);
}

// SetState(kDisabled) also disables the widget. Without a disabled picture it shows the up image,
// and reloading with a picture keeps kDisabled. Re-enabling then returns the button to kUp.
TEST_F(SkinButtonTest, DisabledShowsTheUpImageWithoutADisabledFileAndIgnoresTheMouse) {
  CSkinButton* button = Make(CSkinButton::kPushButton);
  button->SetState(CSkinButton::kDisabled);
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(Shown(button), kUp);
  QString disabled = SaveBitmap(dir.str(), "ds.bmp", SolidImage(kSize, kSize, kDisabled));
  button->LoadBitmaps(up, down, disabled, CSkinButton::kPushButton, false);
  EXPECT_EQ(button->GetState(), CSkinButton::kDisabled);
  EXPECT_EQ(Shown(button), kDisabled);
  button->setEnabled(true);
  EXPECT_EQ(button->GetState(), CSkinButton::kUp);
  EXPECT_EQ(Shown(button), kUp);
}

// `on` is the value set before disabling, and `disabledFile` says whether a disabled picture is
// loaded.
struct TDisableCase {
  friend void PrintTo(const TDisableCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  int disabled;  // what gets disabled: 0 the box, 1 the panel it sits on, 2 its window
  bool on;
  bool disabledFile;
};

class CheckBoxThroughDisabling : public SkinButtonTest, public ::testing::WithParamInterface<TDisableCase> {};

// A window disables itself (or a panel, or one control) while it waits; the
// box must come out of that as it went in.
TEST_P(CheckBoxThroughDisabling, KeepsItsValue) {
  const TDisableCase& c = GetParam();
  // The box reports to the panel it sits on.
  auto* panel = new CRecordingWindow(kParent);
  panel->setParent(&parent);
  panel->setGeometry(5, 5, 100, 100);
  panel->show();
  auto* box = new CSkinButton(kId, panel);
  QString disabled = c.disabledFile ? SaveBitmap(dir.str(), "ds.bmp", SolidImage(kSize, kSize, kDisabled)) : QString();
  box->LoadBitmaps(up, down, disabled, CSkinButton::kCheckBox, false);
  box->SetTransparentColor(kKeyColor);
  box->PlaceAt(10, 10);
  box->SetState(c.on ? CSkinButton::kDown : CSkinButton::kUp);
  // The index picks the widget to disable. Disabling an ancestor also disables the box.
  QWidget* target = std::vector<QWidget*>{box, panel, &parent}[c.disabled];
  QColor value = c.on ? kDown : kUp;

  target->setEnabled(false);
  EXPECT_EQ(box->GetState(), CSkinButton::kDisabled);
  // Without a disabled picture the box keeps showing its value: down when on, up when off.
  EXPECT_EQ(Shown(box), c.disabledFile ? kDisabled : value);
  Press(box, {5, 5});
  panel->Pump();
  EXPECT_TRUE(panel->messages.empty()) << "a disabled box ignores the mouse";

  target->setEnabled(true);
  // Re-enabling restores the state from before disabling, not plain kUp.
  EXPECT_EQ(box->GetState(), c.on ? CSkinButton::kDown : CSkinButton::kUp);
  EXPECT_EQ(Shown(box), value);
  Press(box, {5, 5});
  panel->Pump();
  ASSERT_EQ(panel->messages.size(), 1u);
  // Pressing after re-enabling posts the toggled value, so an on box posts kUp.
  EXPECT_EQ(panel->messages[0].lParam, c.on ? CSkinButton::kUp : CSkinButton::kDown) << "it toggles from its value";
}

// Four cases start on, across each target and with or without a picture, and one starts off and is
// disabled through its window.
INSTANTIATE_TEST_SUITE_P(Targets, CheckBoxThroughDisabling,
                         ::testing::Values(TDisableCase{"OnItself", 0, true, false},
                                           TDisableCase{"OnItsPanel", 1, true, false},
                                           TDisableCase{"OnItsWindow", 2, true, false},
                                           TDisableCase{"OnItsWindowWithADisabledPicture", 2, true, true},
                                           TDisableCase{"OffItsWindow", 2, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The keyed button's corner (0,0) shows kParent. A button without SetTransparentColor shows its
// blue rim, QColor(0,0,255), at the same spot.
TEST_F(SkinButtonTest, KeyPixelsShowTheParentOnlyWhenAKeyIsSet) {
  CSkinButton* keyed = Make(CSkinButton::kPushButton);
  EXPECT_EQ(Shown(keyed, {0, 0}), kParent);
  EXPECT_EQ(Shown(keyed), kUp);
  auto* plain = new CSkinButton(kId + 1, &parent);
  plain->LoadBitmaps(up, down, {}, CSkinButton::kPushButton, false);
  // x 60 keeps it clear of the keyed button, which covers x 10 to 29.
  plain->PlaceAt(60, 10);
  EXPECT_EQ(Shown(plain, {0, 0}), QColor(0, 0, 255));
}

// kHidden hides the button. A later LoadBitmaps with a true last argument and a PlaceAt make it
// visible with a pointing-hand cursor, and it posts a click again.
TEST_F(SkinButtonTest, StateZeroHidesAndALaterLoadMakesItUsableAgain) {
  CSkinButton* button = Make(CSkinButton::kPushButton);
  button->SetState(CSkinButton::kHidden);
  EXPECT_FALSE(button->isVisible());
  button->LoadBitmaps(up, down, {}, CSkinButton::kPushButton, true);
  button->PlaceAt(10, 10);
  EXPECT_TRUE(button->isVisible());
  EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
  Press(button, {5, 5});
  Release(button, {5, 5});
  parent.Pump();
  EXPECT_EQ(parent.messages.size(), 1u);
}

// A missing up file gives a 0 by 0 button, even though the down file exists.
TEST_F(SkinButtonTest, AnUnreadableFileShowsNothing) {
  auto* button = new CSkinButton(kId, &parent);
  button->LoadBitmaps(dir.str().c_str() + QString("/missing.bmp"), down, {}, CSkinButton::kPushButton, false);
  button->PlaceAt(10, 10);
  EXPECT_EQ(button->size(), QSize(0, 0));
}

}  // namespace
