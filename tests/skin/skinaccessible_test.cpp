// The bitmap controls as screen readers and the keyboard alone meet them:
// roles, names, states, actions and values through Qt's accessibility
// interfaces (what the AT-SPI bridge reads), Enter and Space, the reading
// order of Tab and the focus mark. What is announced needs a live
// accessibility bus: the end-to-end tests listen to it.
#include <gtest/gtest.h>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QKeyEvent>
#include <map>

#include "bitmaphelpers.h"
#include "linkarea.h"
#include "linkhandler.h"
#include "messages.h"
#include "scrollline.h"
#include "skinbutton.h"
#include "skinslider.h"
#include "taborder.h"
#include "tempdir.h"
#include "widgettest.h"

namespace {

// kFace fills the button pictures and kParent the window behind, so one rendered pixel shows
// whether a control drew over that spot.
const QColor kFace(200, 30, 30), kParent(250, 240, 10);
constexpr int kSize = 20;

class CRecordingLinks : public ILinkHandler {
 public:
  void OpenLink(QWidget*, const QString& link) override { opened.push_back(link); }
  std::vector<QString> opened;
};

// Only the press is sent, with no release: the tests expect a control to act on the press alone.
void SendKey(QWidget* to, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(to, &press);
}

class SkinAccessibleTest : public ::testing::Test {
 protected:
  // Writes a kSize-square face bitmap into the temporary folder, which MakeButton passes as its
  // first two pictures, and shows the parent so that controls placed in it can take the focus.
  void SetUp() override {
    TestApp();
    face = SaveBitmap(dir.str(), "face.bmp", SolidImage(kSize, kSize, kFace, 2));
    parent.resize(400, 200);
    parent.show();
  }
  // The button is created with parent as its QWidget parent, so parent owns it and the test never
  // deletes it.
  CSkinButton* MakeButton(int id, int kind, QPoint at = {10, 10}) {
    auto* button = new CSkinButton(id, &parent);
    button->LoadBitmaps(face, face, {}, kind, false);
    button->SetTransparentColor(kKeyColor);
    button->PlaceAt(at.x(), at.y());
    return button;
  }
  static QAccessibleInterface* Of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }
  // Gives `widget` the focus as Tab would.
  void TabTo(QWidget* widget) {
    // Activating the window comes first so that setFocus can take effect, and clearing the focus
    // first makes the widget receive a fresh focus-in carrying TabFocusReason even if it already
    // had the focus.
    QApplication::setActiveWindow(&parent);
    widget->clearFocus();
    widget->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(widget->hasFocus());
  }

  CTempDir dir;
  QString face;
  CRecordingWindow parent{kParent};
};

struct TButtonCase {
  friend void PrintTo(const TButtonCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  int kind;
  bool link;
  const char* toolTip;
  const char* accessibleName;
  QAccessible::Role role;
  const char* heard;
  const char* action;
  qintptr posted;  // lParam of the WM_SKINBUTTON the action posts
};

class SkinButtonsHeard : public SkinAccessibleTest, public ::testing::WithParamInterface<TButtonCase> {};

// Checks role, name, an empty description and focusability, then runs the case's action and
// expects exactly one WM_SKINBUTTON on the parent after Pump, with id 1005 as wParam and the
// case's lParam.
TEST_P(SkinButtonsHeard, WithTheirRoleNameAndAction) {
  const TButtonCase& c = GetParam();
  CSkinButton* button = MakeButton(1005, c.kind);
  button->SetLink(c.link);
  button->setToolTip(c.toolTip);
  button->setAccessibleName(c.accessibleName);
  QAccessibleInterface* heard = Of(button);
  ASSERT_NE(heard, nullptr);
  EXPECT_EQ(heard->role(), c.role);
  EXPECT_EQ(heard->text(QAccessible::Name), c.heard);
  EXPECT_TRUE(heard->text(QAccessible::Description).isEmpty()) << "the tool tip is not said twice";
  EXPECT_TRUE(heard->state().focusable);
  QAccessibleActionInterface* actions = heard->actionInterface();
  ASSERT_NE(actions, nullptr);
  ASSERT_TRUE(actions->actionNames().contains(c.action)) << actions->actionNames().join(",").toStdString();
  actions->doAction(c.action);
  parent.Pump();
  ASSERT_EQ(parent.messages.size(), 1u);
  EXPECT_EQ(parent.messages[0].message, WM_SKINBUTTON);
  EXPECT_EQ(parent.messages[0].wParam, 1005);
  EXPECT_EQ(parent.messages[0].lParam, c.posted);
}

// A tool tip serves as the name only while no accessible name is set, and an accessible name wins
// over it. A check box answers to Toggle and posts 2, a push button posts 0, and a link button
// reports the Link role.
INSTANTIATE_TEST_SUITE_P(Kinds, SkinButtonsHeard,
                         ::testing::Values(TButtonCase{"PushButtonByItsToolTip", CSkinButton::kPushButton, false,
                                                       "Play", "", QAccessible::Button, "Play", "Press", 0},
                                           TButtonCase{"KoreanToolTip", CSkinButton::kPushButton, false, "재생", "",
                                                       QAccessible::Button, "재생", "Press", 0},
                                           TButtonCase{"NameBeforeToolTip", CSkinButton::kPushButton, false, "tip",
                                                       "OK", QAccessible::Button, "OK", "Press", 0},
                                           TButtonCase{"CheckBoxToggles", CSkinButton::kCheckBox, false, "Mute", "",
                                                       QAccessible::CheckBox, "Mute", "Toggle", 2},
                                           TButtonCase{"PictureThatOpensAPage", CSkinButton::kPushButton, true, "",
                                                       "Event page", QAccessible::Link, "Event page", "Press", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SkinAccessibleTest, ACheckBoxSaysItsState) {
  CSkinButton* box = MakeButton(1007, CSkinButton::kCheckBox);
  QAccessibleInterface* heard = Of(box);
  EXPECT_TRUE(heard->state().checkable);
  EXPECT_FALSE(heard->state().checked);
  // A down state set from outside is reported as checked, and the Press after it clears it again.
  box->SetState(CSkinButton::kDown);
  EXPECT_TRUE(heard->state().checked);
  box->Press();
  EXPECT_FALSE(heard->state().checked);
  box->SetState(CSkinButton::kDisabled);
  box->Press();
  EXPECT_TRUE(heard->state().checked) << "a disabled box keeps its value and says it";
}

// Neither try may post anything. Re-enabling the button before hiding it makes the second try fail
// because it is hidden, and for no other reason.
TEST_F(SkinAccessibleTest, AHiddenOrDisabledButtonIsNotPressedByAScreenReader) {
  CSkinButton* button = MakeButton(1005, CSkinButton::kPushButton);
  button->SetState(CSkinButton::kDisabled);
  EXPECT_TRUE(Of(button)->state().disabled);
  Of(button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  button->setEnabled(true);
  button->hide();
  EXPECT_TRUE(Of(button)->state().invisible);
  Of(button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  parent.Pump();
  EXPECT_TRUE(parent.messages.empty());
}

// Return, Enter and Space each press once. The last event has autorepeat set, standing for a held
// Space, and must add nothing, so three messages in all.
TEST_F(SkinAccessibleTest, EnterAndSpacePressAButtonButAHeldKeyPressesOnce) {
  CSkinButton* button = MakeButton(1005, CSkinButton::kPushButton);
  TabTo(button);
  for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) SendKey(button, key);
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
  QApplication::sendEvent(button, &repeat);
  parent.Pump();
  EXPECT_EQ(parent.messages.size(), 3u);
}

class SkinSliderHeard : public SkinAccessibleTest {
 protected:
  void SetUp() override {
    SkinAccessibleTest::SetUp();
    slider = new CSkinSlider(1009, &parent);
    // A 100-pixel channel and a 10-pixel thumb, with range 0 to 100 starting at 40; the tool tip
    // is the only name given.
    slider->SetBitmapChannel(SaveBitmap(dir.str(), "ch.bmp", SolidImage(100, 12, Qt::darkBlue)), {}, false, kKeyColor,
                             0, 0);
    slider->SetBitmapThumb(SaveBitmap(dir.str(), "th.bmp", SolidImage(10, 12, Qt::red)), {}, false, kKeyColor, 0, 0);
    slider->SetRange(0, 100, false);
    slider->SetPos(40);
    slider->setToolTip("Volume");
    slider->PlaceAt(20, 60);
  }
  CSkinSlider* slider = nullptr;
};

TEST_F(SkinSliderHeard, AsASliderAScreenReaderCanSet) {
  QAccessibleInterface* heard = Of(slider);
  EXPECT_EQ(heard->role(), QAccessible::Slider);
  EXPECT_EQ(heard->text(QAccessible::Name), "Volume");
  QAccessibleValueInterface* value = heard->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->minimumValue().toInt(), 0);
  EXPECT_EQ(value->maximumValue().toInt(), 100);
  EXPECT_EQ(value->currentValue().toInt(), 40);
  struct {
    int asked, now;
  } const steps[] = {{30, 30}, {150, 100}, {-5, 0}};
  for (const auto& step : steps) {
    parent.Clear();
    value->setCurrentValue(step.asked);
    parent.Pump();
    EXPECT_EQ(slider->GetPos(), step.now) << step.asked;
    ASSERT_EQ(parent.messages.size(), 1u);
    EXPECT_EQ(parent.messages[0].message, WM_SKINSLIDER_MOVED) << "the player takes it as a key's move";
    EXPECT_EQ(parent.messages[0].lParam, step.now);
  }
  parent.Clear();
  // The last step left the position at 0, so one increase action moves it to 1.
  heard->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
  EXPECT_EQ(slider->GetPos(), 1);
}

class ScrollLineHeard : public SkinAccessibleTest {
 protected:
  void SetUp() override {
    SkinAccessibleTest::SetUp();
    line = new CScrollLine(1053, &parent);
    line->setGeometry(10, 120, 300, 20);
    line->SetLinkHandler(&links);
    line->setAccessibleName("News");
    line->show();
  }
  // Clear comes first, so after each call the line holds just this one item before it starts.
  void Show(const QString& text, const QString& link) {
    line->Clear();
    line->AddItem(text, link);
    line->Start(true);
  }
  CScrollLine* line = nullptr;
  CRecordingLinks links;
};

// The label's name follows the current item's text, and the accessible name set in SetUp becomes
// its description. The link child exists only while the item has a link: it carries the link as
// its Value, and pressing it hands the link to the handler.
TEST_F(ScrollLineHeard, AsALabelReadingItsTextWithItsLinkAsAChild) {
  Show("Morning news", "http://127.0.0.1/news");
  QAccessibleInterface* heard = Of(line);
  EXPECT_EQ(heard->role(), QAccessible::StaticText);
  EXPECT_EQ(heard->text(QAccessible::Name), "Morning news");
  EXPECT_EQ(heard->text(QAccessible::Description), "News");
  ASSERT_EQ(heard->childCount(), 1);
  QAccessibleInterface* link = heard->child(0);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->role(), QAccessible::Link);
  EXPECT_EQ(link->text(QAccessible::Name), "Morning news");
  EXPECT_EQ(link->text(QAccessible::Value), "http://127.0.0.1/news");
  EXPECT_EQ(link->parent(), heard);
  EXPECT_EQ(heard->indexOfChild(link), 0);
  link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(links.opened, std::vector<QString>{"http://127.0.0.1/news"});

  Show("Plain words", {});
  EXPECT_EQ(heard->text(QAccessible::Name), "Plain words");
  EXPECT_EQ(heard->childCount(), 0) << "no link, no child";
  EXPECT_EQ(heard->child(0), nullptr);
}

// Focus by Tab stops the line, and Return and Space each open the link, giving two opens. Losing
// the focus sets the line moving again.
TEST_F(ScrollLineHeard, StandsStillWhileTheKeyboardReadsItAndEnterOpensItsLink) {
  Show("Event today", "http://127.0.0.1/event");
  ASSERT_TRUE(line->IsScrolling());
  TabTo(line);
  EXPECT_FALSE(line->IsScrolling());
  for (int key : {Qt::Key_Return, Qt::Key_Space}) SendKey(line, key);
  EXPECT_EQ(links.opened.size(), 2u);
  line->clearFocus();
  EXPECT_TRUE(line->IsScrolling());
  // A window that comes up gives its first control the focus by itself:
  // the line must not stop for that.
  line->setFocus(Qt::ActiveWindowFocusReason);
  EXPECT_TRUE(line->IsScrolling());
}

// Same widget, two focus reasons: only focus reached by Tab may draw the mark, so the line's
// top-left corner is checked in both renders.
TEST_F(ScrollLineHeard, ShowsTheFocusMarkOnlyWhenReachedByTheKeyboard) {
  Show("Event today", {});
  line->setFocus(Qt::MouseFocusReason);
  QImage byMouse = RenderOnce(&parent);
  line->clearFocus();
  TabTo(line);
  QImage byKey = RenderOnce(&parent);
  const QPoint corner = line->mapTo(&parent, QPoint(0, 0));
  EXPECT_EQ(byKey.pixelColor(corner), QColor(Qt::black)) << "the mark's dark dots";
  EXPECT_NE(byMouse.pixelColor(corner), QColor(Qt::black));
}

// An empty rectangle hides the area, and once placed it lets mouse input pass through. Activated
// fires once for the screen reader's press and once for Return, two in all; the mark shows at the
// corner 100,10 while the middle 130,25 keeps the parent's colour.
TEST_F(SkinAccessibleTest, ALinkAreaIsALinkThatTheKeyboardAndAScreenReaderOpen) {
  CLinkArea area("Home page", &parent);
  int activated = 0;
  QObject::connect(&area, &CLinkArea::Activated, [&] { ++activated; });
  area.PlaceAt({});
  EXPECT_FALSE(area.isVisible()) << "an empty area is not there";
  area.PlaceAt(QRect(100, 10, 60, 30));
  ASSERT_TRUE(area.isVisible());
  EXPECT_TRUE(area.testAttribute(Qt::WA_TransparentForMouseEvents)) << "the window handles its picture's clicks";
  QAccessibleInterface* heard = Of(&area);
  EXPECT_EQ(heard->role(), QAccessible::Link);
  EXPECT_EQ(heard->text(QAccessible::Name), "Home page");
  heard->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  TabTo(&area);
  SendKey(&area, Qt::Key_Return);
  EXPECT_EQ(activated, 2);
  QImage marked = RenderOnce(&parent);
  EXPECT_EQ(marked.pixelColor(100, 10), QColor(Qt::black));
  EXPECT_EQ(marked.pixelColor(130, 25), kParent) << "the area itself draws nothing over the picture";
}

// Where a skin puts the controls decides the order Tab takes: line by line,
// left to right. A control without a size (its picture is missing) starts
// a line of its own.
TEST_F(SkinAccessibleTest, TabFollowsTheReadingOrderOfTheSkin) {
  // The expected order follows from these rectangles: home, mini and close start between y 5 and 8
  // and come first, left to right, although they are listed out of order; edit and send share y
  // 150 and come last, edit first.
  struct {
    const char* name;
    QRect place;
  } const controls[] = {
      {"send", {300, 150, 30, 20}}, {"mini", {200, 5, 20, 20}},   {"close", {250, 8, 20, 20}},
      {"play", {10, 80, 40, 30}},   {"stop", {60, 90, 40, 20}},   {"home", {10, 5, 100, 40}},
      {"edit", {10, 150, 280, 20}}, {"hidden", {5, 120, 10, 10}}, {"empty", {200, 130, 0, 0}},
  };
  std::map<QWidget*, std::string> names;
  for (const auto& c : controls) {
    auto* w = new QWidget(&parent);
    w->setFocusPolicy(Qt::TabFocus);
    w->setGeometry(c.place);
    // The hidden control stays in the expected order, so visibility does not remove a control from
    // the chain.
    w->setVisible(std::string(c.name) != "hidden");
    names[w] = c.name;
  }
  auto* untouchable = new QWidget(&parent);
  untouchable->setFocusPolicy(Qt::NoFocus);
  untouchable->setGeometry(0, 0, 5, 5);
  SetReadingOrder(&parent);
  // Tab goes round: the order is read from the first control on.
  QWidget* first = nullptr;
  for (auto& [widget, name] : names)
    if (name == "home") first = widget;
  std::vector<std::string> order;
  // Walks nextInFocusChain from home until it comes back to home and records only the named
  // widgets; the cap of 20 ends the loop if the chain never returns.
  QWidget* at = first;
  do {
    if (names.count(at)) order.push_back(names[at]);
    at = at->nextInFocusChain();
  } while (at != first && order.size() < 20);
  EXPECT_EQ(order,
            (std::vector<std::string>{"home", "mini", "close", "play", "stop", "hidden", "empty", "edit", "send"}));
}

}  // namespace
