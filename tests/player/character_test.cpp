// The main window's character on the offscreen platform, in a skin made for
// the test with small bitmaps of known sizes and colours, a window that
// paints as the main window does, and a random source fixed by each test.
// The timers' steps are called directly; what the screen shows is checked
// on a real X server (maindlg_x11_test.cpp).
#include "character.h"

#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "bitmaphelpers.h"
#include "files.h"
#include "globals.h"
#include "maindlg.h"
#include "programmedata.h"
#include "qtapp.h"
#include "qtwait.h"
#include "skindialog.h"
#include "tempdir.h"
#include "windowtimers.h"

namespace {

namespace fs = std::filesystem;

// The skin's folder name under Skins/; SetUpTestSuite writes its bitmaps there and every Apply
// loads it, so both must use this one name.
constexpr char kSkin[] = "CharacterTest";
// Size of main_bg.bmp and the window's fixed size, so the background bitmap covers the whole
// window each paint.
const QSize kBackground(120, 80);
// Must match the first key that Layout writes (x 50, y 20, width 30, height 20); the expected pop
// places are reckoned from its top-left corner.
const QRect kArea(50, 20, 30, 20);
// Sizes of tobri_small.bmp and tobri_big.bmp; a drawn place is expected to take exactly one of
// these sizes.
const QSize kSmall(4, 3), kBig(6, 5);
// Put in g_strCharLink by SetUp; the click cases look for it as the opened form's action.
const std::string kLink = "http://127.0.0.1:9/tobri.asp";

// The animation key holds x, y, width, height, frame count and period in ms, so the default gives
// 3 frames every 100 ms in a 10x8 box at (5,5). Count and period are strings so a case can pass
// counts such as "259" or "256" as written.
std::string Layout(const std::string& frames = "3", const std::string& period = "100") {
  return "[MAIN_TOBRI]50,20,30,20\r\n[MAIN_TOBRI_G]5,5,10,8," + frames + "," + period + "\r\n";
}

// Writes a 32-bit BMP of one colour; a failed save is reported, but ASSERT_TRUE returns only from
// this helper and set-up goes on.
void SaveBitmap(const QSize& size, QColor color, const std::string& file) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(color);
  // One key-coloured corner: it must show what is beneath.
  image.setPixel(0, 0, qRgb(0, 0, 255));
  ASSERT_TRUE(image.save(QString::fromStdString("Skins/" + std::string(kSkin) + file), "BMP"));
}

// Random numbers in the order given, again from the start when they run out.
CCharacter::Random Sequence(std::vector<int> values) {
  // The position is shared so every copy of the returned function advances it together; the modulo
  // wraps it, so {1, 16384, 16384} gives 1 again on the fourth call.
  auto next = std::make_shared<size_t>(0);
  return [values, next] { return values[(*next)++ % values.size()]; };
}

// Paints as the main window does: the background, then the character.
class CCharacterWindow : public CSkinDialog {
 public:
  // The fixed size equals the background bitmap, so paintEvent's background fills the window.
  CCharacterWindow() : character(new CCharacter(this)) { setFixedSize(kBackground); }
  CCharacter* character;
  // Gathers the regions of all paints since Step last cleared it.
  QRegion painted;

 protected:
  // Background first and character on top, so a step that erases an image shows the background
  // there again.
  void paintEvent(QPaintEvent* event) override {
    painted += event->region();
    PaintBitmapFile(this, QString("Skins/%1/main_bg.bmp").arg(kSkin));
    QPainter painter(this);
    character->Paint(painter);
  }
  // The window asks the character whether a point is over a figure; the hand-cursor test depends
  // on this.
  bool OverLink(const QPoint& point) const override { return character->OverFigure(point); }
};

class CharacterTest : public ::testing::Test {
 protected:
  // Runs once for the suite, so the files exist before any test applies the skin.
  static void SetUpTestSuite() {
    EnsureQtApp();
    fs::create_directories(fs::path("Skins") / kSkin);
    SaveBitmap(kBackground, QColor(128, 128, 128), "/main_bg.bmp");
    SaveBitmap(kSmall, Qt::red, "/tobri_small.bmp");
    SaveBitmap(kBig, Qt::green, "/tobri_big.bmp");
    SaveBitmap(QSize(10, 8), Qt::yellow, "/main_tobriG_01.bmp");
    SaveBitmap(QSize(10, 8), Qt::cyan, "/main_tobriG_02.bmp");
    SaveBitmap(QSize(10, 8), Qt::magenta, "/main_tobriG_03.bmp");
    // No frame 04.
    for (int frame = 5; frame <= 8; ++frame)
      SaveBitmap(QSize(10, 8), QColor(frame * 30, 0, 0),
                 QString::asprintf("/main_tobriG_%.2d.bmp", frame).toStdString());
  }

  void SetUp() override {
    // Each global the character reads is set again, since tests change the link, the member, the
    // times and the skin-changing flag.
    g_strSkinInfo = Layout();
    g_strCharLink = kLink;
    g_strUserId = "demo";
    // Once on, on for good; once off, off for a minute: no switch comes
    // by itself while a test steps the character.
    g_anCharTime[0] = 1, g_anCharTime[1] = -1, g_anCharTime[2] = 60000;
    g_bSkinChanging = 0;
    // The counter is static and outlives each character, so it is zeroed for every test.
    CCharacter::FrameCounter() = 0;
    window_ = std::make_unique<CCharacterWindow>();
    // Shown before Apply so that repaints become paint events that Step can see.
    window_->show();
    Apply();
  }

  // The skin's layout applied; the timers are stepped by hand from here.
  void Apply() {
    // BeforeSkin then ApplySkin is the order used wherever the skin is reloaded; KillAll then
    // leaves only the test's own OnTimer calls to move the character.
    Character()->BeforeSkin();
    Character()->ApplySkin(kSkin);
    Character()->Timers()->KillAll();
  }
  CCharacter* Character() const { return window_->character; }
  // What one step repaints: the region of the paints it caused.
  QRegion Step(int timer) {
    // The predicate never holds, so this runs the full 50 ms and lets earlier paints land before
    // the region is cleared.
    ProcessEventsUntil([] { return false; }, 50);
    window_->painted = QRegion();
    Character()->OnTimer(timer);
    // Stops at the first paint or after 500 ms; a step that paints nothing gives an empty region.
    ProcessEventsUntil([&] { return !window_->painted.isEmpty(); }, 500);
    return window_->painted;
  }
  void SwitchOn() {
    // With SetUp's times one on/off step switches on; the ASSERT returns only from this helper.
    Character()->OnTimer(CCharacter::kOnOffTimer);
    ASSERT_TRUE(Character()->IsOn());
  }

  // A click starts a browser that does nothing.
  CScopedEnv browser_{"BROWSER", "true"};
  std::unique_ptr<CCharacterWindow> window_;
};

// Applies the skin without KillAll so the started timers can be read; both pop periods are fixed,
// while the frame period comes from the layout's 100.
TEST_F(CharacterTest, ASkinWithBothFormsStartsThePopAndFrameTimers) {
  Character()->BeforeSkin();
  Character()->ApplySkin(kSkin);
  CWindowTimers* timers = Character()->Timers();
  EXPECT_EQ(timers->Interval(CCharacter::kPopTimer1), 1100);
  EXPECT_EQ(timers->Interval(CCharacter::kPopTimer2), 1300);
  EXPECT_EQ(timers->Interval(CCharacter::kFrameTimer), 100);
  EXPECT_FALSE(timers->IsActive(CCharacter::kOnOffTimer)) << "the cycle waits for programme information";
  EXPECT_EQ(Character()->Area(), kArea);
  EXPECT_EQ(Character()->AnimationArea(), QRect(5, 5, 10, 8));
  // A second BeforeSkin stops the three timers the first ApplySkin started.
  Character()->BeforeSkin();
  for (int id : {CCharacter::kPopTimer1, CCharacter::kPopTimer2, CCharacter::kFrameTimer})
    EXPECT_FALSE(timers->IsActive(id)) << id;
}

struct TFrameCase {
  const char* name;
  std::string frames;
  // uint8_t, as the counter is, so a start of 254 wraps to 0 after two steps.
  uint8_t counter;
  std::vector<int> shown;
  friend void PrintTo(const TFrameCase& c, std::ostream* os) { *os << c.name; }
};

class FrameSequence : public CharacterTest, public ::testing::WithParamInterface<TFrameCase> {};

TEST_P(FrameSequence, ShowsTheFramesInTurn) {
  g_strSkinInfo = Layout(GetParam().frames);
  Apply();
  // Set after Apply, so the first step counts from the case's value.
  CCharacter::FrameCounter() = GetParam().counter;
  std::vector<int> shown;
  for (size_t i = 0; i < GetParam().shown.size(); ++i) {
    QRegion painted = Step(CCharacter::kFrameTimer);
    EXPECT_TRUE(painted.subtracted(Character()->AnimationArea()).isEmpty()) << "only the animation's area is repainted";
    shown.push_back(Character()->ShownFrame());
  }
  EXPECT_EQ(shown, GetParam().shown);
  // The cast gives the wrap: 254 + 4 steps is 258, which becomes 2.
  EXPECT_EQ(CCharacter::FrameCounter(), static_cast<uint8_t>(GetParam().counter + GetParam().shown.size()));
}

// A frame is the counter before the step modulo the count, plus one: 254 % 8 is 6, shown as frame
// 7.
INSTANTIATE_TEST_SUITE_P(Frames, FrameSequence,
                         ::testing::Values(TFrameCase{"ThreeFrames", "3", 0, {1, 2, 3, 1, 2}},
                                           // 255 % 3 is 0 and so is 0 % 3: frame 01 twice where the counter wraps.
                                           TFrameCase{"WrapRepeatsAFrame", "3", 254, {3, 1, 1, 2}},
                                           TFrameCase{"WrapOfEightFramesIsSeamless", "8", 254, {7, 8, 1, 2}},
                                           TFrameCase{"OnlyTheCountsLow8BitsCount", "259", 0, {1, 2, 3, 1}},
                                           // Frame 04 is missing: 03 stays up for its turn.
                                           TFrameCase{"MissingFrameLeavesTheOneBefore", "4", 0, {1, 2, 3, 3, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

// 256 has low 8 bits 0, so no frame timer starts, and a forced step changes neither the frame nor
// the counter.
TEST_F(CharacterTest, ACountWhoseLow8BitsAreZeroHasNoAnimation) {
  g_strSkinInfo = Layout("256");
  Character()->BeforeSkin();
  Character()->ApplySkin(kSkin);
  EXPECT_FALSE(Character()->Timers()->IsActive(CCharacter::kFrameTimer));
  Character()->OnTimer(CCharacter::kFrameTimer);
  EXPECT_EQ(Character()->ShownFrame(), 0);
  EXPECT_EQ(CCharacter::FrameCounter(), 0);
}

struct TPopCase {
  const char* name;
  // Offsets scale as value * width / 32767 and value * height / 32767.
  std::vector<int> randoms;  // size (even: small), then x and y
  QRect drawn;
  friend void PrintTo(const TPopCase& c, std::ostream* os) { *os << c.name; }
};

class PopPlaces : public CharacterTest, public ::testing::WithParamInterface<TPopCase> {};

TEST_P(PopPlaces, DrawsAtTheRandomPlaceAndRepaintsOnlyThere) {
  SwitchOn();
  Character()->SetRandom(Sequence(GetParam().randoms));
  QRegion painted = Step(CCharacter::kPopTimer1);
  EXPECT_EQ(Character()->Shown(CCharacter::kPopTimer1), GetParam().drawn);
  EXPECT_EQ(Character()->Last(), GetParam().drawn);
  // The whole region must equal the drawn place: a first draw has no old image to erase.
  EXPECT_EQ(painted, QRegion(GetParam().drawn));
}

INSTANTIATE_TEST_SUITE_P(
    Places, PopPlaces,
    ::testing::Values(TPopCase{"EvenIsSmallAtTheTopLeft", {0, 0, 0}, QRect(kArea.topLeft(), kSmall)},
                      // x = 50 + 32767 * 30 / 32767: the image starts on the area's far edges.
                      TPopCase{"OddIsBigAndReachesPastTheArea", {1, 32767, 32767}, QRect(QPoint(80, 40), kBig)},
                      // 16384 * 30 / 32767 = 15, 8192 * 20 / 32767 = 5 (integer division).
                      TPopCase{"InBetween", {2, 16384, 8192}, QRect(QPoint(65, 25), kSmall)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterTest, EachPopTimerErasesOnlyItsOwnImage) {
  SwitchOn();
  // Three draws of three values: timer 1 small at (50,20), timer 2 big at (80,40), timer 1 again
  // small at (65,25).
  Character()->SetRandom(Sequence({0, 0, 0, 1, 32767, 32767, 2, 16384, 8192}));
  Step(CCharacter::kPopTimer1);
  QRect first = Character()->Shown(CCharacter::kPopTimer1);
  Step(CCharacter::kPopTimer2);
  QRect second = Character()->Shown(CCharacter::kPopTimer2);
  EXPECT_EQ(Character()->Last(), second);

  QRegion painted = Step(CCharacter::kPopTimer1);
  QRect moved = Character()->Shown(CCharacter::kPopTimer1);
  EXPECT_EQ(moved, QRect(QPoint(65, 25), kSmall));
  // Only timer 1's old place and its new one; timer 2's place is not repainted.
  EXPECT_EQ(painted, QRegion(first) + moved) << "the old image's place and the new one's, nothing else";
  EXPECT_EQ(Character()->Shown(CCharacter::kPopTimer2), second) << "the other timer's image stays";
  EXPECT_EQ(Character()->Last(), moved);
}

TEST_F(CharacterTest, OffTheStepOnlyErasesAndTheLastPlaceStays) {
  SwitchOn();
  // 16384 * 30 / 32767 is 15 and 16384 * 20 / 32767 is 10, so the big image lands at (65,30).
  Character()->SetRandom(Sequence({1, 16384, 16384}));
  Step(CCharacter::kPopTimer1);
  QRect drawn = Character()->Last();
  Character()->OnTimer(CCharacter::kOnOffTimer);
  ASSERT_FALSE(Character()->IsOn());
  // Switched off, a pop step only erases what its timer had shown.
  EXPECT_EQ(Step(CCharacter::kPopTimer1), QRegion(drawn));
  EXPECT_TRUE(Character()->Shown(CCharacter::kPopTimer1).isEmpty());
  EXPECT_EQ(Character()->Last(), drawn);
  window_->painted = QRegion();
  Character()->OnTimer(CCharacter::kPopTimer1);
  // Waits the full 100 ms, so any late paint would be counted.
  ProcessEventsUntil([] { return false; }, 100);
  EXPECT_TRUE(window_->painted.isEmpty()) << "nothing changed, nothing repainted";
}

struct TSwitchCase {
  const char* name;
  // Copied into g_anCharTime: -1 on-time leaves the character on, 0 off-time becomes 10 ms.
  int times[3];                // enabled, on ms, off ms
  std::vector<int> intervals;  // of the on/off timer after each switch; -1: stopped
  friend void PrintTo(const TSwitchCase& c, std::ostream* os) { *os << c.name; }
};

class OnOffCycle : public CharacterTest, public ::testing::WithParamInterface<TSwitchCase> {};

TEST_P(OnOffCycle, SwitchesOnAndOffForTheEventsTimes) {
  std::copy(GetParam().times, GetParam().times + 3, g_anCharTime);
  CWindowTimers* timers = Character()->Timers();
  Character()->OnProgramInfo();
  if (GetParam().intervals.empty()) {
    EXPECT_FALSE(timers->IsActive(CCharacter::kOnOffTimer)) << "a disabled character never starts its cycle";
    return;
  }
  // The first switch comes one second after the programme information, whatever the times.
  EXPECT_EQ(timers->Interval(CCharacter::kOnOffTimer), 1000);
  bool on = false;
  for (int interval : GetParam().intervals) {
    Character()->OnTimer(CCharacter::kOnOffTimer);
    // Each step flips the state, so the intervals alternate between the on-time and the off-time.
    on = !on;
    EXPECT_EQ(Character()->IsOn(), on);
    EXPECT_EQ(timers->Interval(CCharacter::kOnOffTimer), interval);
  }
}

INSTANTIATE_TEST_SUITE_P(Times, OnOffCycle,
                         ::testing::Values(TSwitchCase{"BeforeAnyEventFileOnceOnStaysOn", {1, -1, 0}, {-1}},
                                           TSwitchCase{"TheEventsOnAndOffTimes", {1, 5000, 20000}, {5000, 20000, 5000}},
                                           TSwitchCase{"NoOffTimeIsTheShortestPeriod", {1, 5000, 0}, {5000, 10, 5000}},
                                           TSwitchCase{"Disabled", {0, 5000, 20000}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterTest, ASkinWithoutTheAreaHasNoCharacterAndNoClickArea) {
  SwitchOn();
  Character()->SetRandom(Sequence({0, 16384, 16384}));
  Step(CCharacter::kPopTimer1);
  QPoint onIt = Character()->Last().center();
  ASSERT_TRUE(Character()->Press(onIt)) << "with the area, the place is a click area";

  // The same animation line without [MAIN_TOBRI]: pops stop, but the animation goes on.
  g_strSkinInfo = "[MAIN_TOBRI_G]5,5,10,8,3,100\r\n";
  Character()->BeforeSkin();
  Character()->ApplySkin(kSkin);
  CWindowTimers* timers = Character()->Timers();
  // The press above started the sound timer; it is stopped so the later check sees only what the
  // second press does.
  timers->Kill(CCharacter::kSoundTimer);
  EXPECT_FALSE(timers->IsActive(CCharacter::kPopTimer1));
  EXPECT_FALSE(timers->IsActive(CCharacter::kPopTimer2));
  EXPECT_TRUE(timers->IsActive(CCharacter::kFrameTimer));
  Character()->OnProgramInfo();
  EXPECT_FALSE(timers->IsActive(CCharacter::kOnOffTimer));
  EXPECT_FALSE(Character()->Press(onIt));
  EXPECT_FALSE(timers->IsActive(CCharacter::kSoundTimer));
}

TEST_F(CharacterTest, NothingHappensWhileASkinIsApplied) {
  SwitchOn();
  // While this flag is set, neither a pop step nor a frame step changes anything, and the counter
  // stays at 0.
  g_bSkinChanging = 1;
  Character()->OnTimer(CCharacter::kPopTimer1);
  Character()->OnTimer(CCharacter::kFrameTimer);
  g_bSkinChanging = 0;
  EXPECT_TRUE(Character()->Shown(CCharacter::kPopTimer1).isEmpty());
  EXPECT_EQ(Character()->ShownFrame(), 0);
  EXPECT_EQ(CCharacter::FrameCounter(), 0);
}

TEST_F(CharacterTest, AMissingFigureDrawsNothingAndTheTimersGoOn) {
  fs::path small = fs::path("Skins") / kSkin / "tobri_small.bmp";
  // The figure is moved away only while the skin loads and is put back at once, so later tests
  // find it.
  fs::rename(small, small.string() + ".away");
  Character()->BeforeSkin();
  Character()->ApplySkin(kSkin);
  fs::rename(small.string() + ".away", small);
  SwitchOn();
  // Small (missing: no place is taken), then big.
  Character()->SetRandom(Sequence({0, 1, 0, 0}));
  Character()->OnTimer(CCharacter::kPopTimer1);
  EXPECT_TRUE(Character()->Shown(CCharacter::kPopTimer1).isEmpty());
  Character()->OnTimer(CCharacter::kPopTimer1);
  EXPECT_EQ(Character()->Shown(CCharacter::kPopTimer1), QRect(kArea.topLeft(), kBig)) << "the big one is there";
  EXPECT_TRUE(Character()->Timers()->IsActive(CCharacter::kPopTimer1));
  EXPECT_TRUE(Character()->Timers()->IsActive(CCharacter::kPopTimer2));
}

TEST_F(CharacterTest, TheHandShowsOverTheImageDrawnLastWhileOnWithALink) {
  SwitchOn();
  Character()->SetRandom(Sequence({1, 16384, 16384}));
  Step(CCharacter::kPopTimer1);
  // Two pixels up and left of the image, so outside it.
  QPoint onIt = Character()->Last().center(), beside = Character()->Last().topLeft() - QPoint(2, 2);
  QTest::mouseMove(window_.get(), beside);
  EXPECT_EQ(window_->cursor().shape(), Qt::ArrowCursor);
  QTest::mouseMove(window_.get(), onIt);
  EXPECT_EQ(window_->cursor().shape(), Qt::PointingHandCursor);
  Character()->OnTimer(CCharacter::kOnOffTimer);
  // One pixel over, still on the image, so the move is to a new point.
  QTest::mouseMove(window_.get(), onIt + QPoint(1, 0));
  EXPECT_EQ(window_->cursor().shape(), Qt::ArrowCursor) << "off";
  SwitchOn();
  g_strCharLink.clear();
  QTest::mouseMove(window_.get(), onIt);
  EXPECT_EQ(window_->cursor().shape(), Qt::ArrowCursor) << "no event page";
}

struct TClickCase {
  const char* name;
  std::string link;
  std::string member;
  bool opens;
  // A part of the opened page that must appear in it as written.
  std::string body;  // the form's fields as the page holds them
  friend void PrintTo(const TClickCase& c, std::ostream* os) { *os << c.name; }
};

class ClickWhileOff : public CharacterTest, public ::testing::WithParamInterface<TClickCase> {
 protected:
  CTempDir dir_;
  // The script writes the page it was given here; dir_ is a fresh directory for each case.
  fs::path opened_ = dir_ / "opened.txt";
};

// The character was drawn, then switched off and erased: a press where it
// was drawn last still opens the event page, when there is one.
TEST_P(ClickWhileOff, OnTheLastPlaceOpensTheEventPageWhenThereIsOne) {
  fs::path script = dir_ / "browser.sh";
  std::ofstream(script) << "#!/bin/sh\nf=${1#file://}; cat \"$f\" > '" << opened_.string() << "'\n";
  // owner_all makes the script executable.
  fs::permissions(script, fs::perms::owner_all);
  CScopedEnv browser("BROWSER", script.string());
  SwitchOn();
  Character()->SetRandom(Sequence({1, 16384, 16384}));
  Step(CCharacter::kPopTimer1);
  Character()->OnTimer(CCharacter::kOnOffTimer);
  // Draw, switch off, erase: nothing is shown, but Last still holds the place.
  Step(CCharacter::kPopTimer1);
  ASSERT_TRUE(Character()->Shown(CCharacter::kPopTimer1).isEmpty());

  g_strCharLink = GetParam().link;
  g_strUserId = GetParam().member;
  EXPECT_EQ(Character()->Press(Character()->Last().center()), GetParam().opens);
  CWindowTimers* timers = Character()->Timers();
  // A press that opens starts the sound timer at 500 ms, otherwise it stays stopped (-1); it is
  // stopped after the check so it never fires later.
  EXPECT_EQ(timers->Interval(CCharacter::kSoundTimer), GetParam().opens ? 500 : -1);
  timers->Kill(CCharacter::kSoundTimer);
  if (!GetParam().opens) return;
  // The browser is a separate process, so the page is awaited up to 5 seconds.
  ASSERT_TRUE(ProcessEventsUntil([&] { return !ReadFile(opened_).empty(); }, 5000)) << "no browser";
  std::string page = ReadFile(opened_);
  EXPECT_NE(page.find("action=\"" + GetParam().link + "\""), std::string::npos) << page;
  EXPECT_NE(page.find(GetParam().body), std::string::npos) << page;
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, ClickWhileOff,
    ::testing::Values(TClickCase{"WithALink", kLink, "demo", true,
                                 "name=\"src\" value=\"app\">\n<input type=\"hidden\" name=\"ni\" "
                                 "value=\"64656D6F\">\n<input type=\"hidden\" name=\"ei\" value=\"C3A18C91\">"},
                      TClickCase{"EmptyMemberIdStillSends", kLink, "", true,
                                 "name=\"ni\" value=\"\">\n<input type=\"hidden\" name=\"ei\" value=\"\">"},
                      TClickCase{"WithoutALink", "", "demo", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct TBodyCase {
  const char* name;
  std::string id, body;
  friend void PrintTo(const TBodyCase& c, std::ostream* os) { *os << c.name; }
};

// ClickBody is static and needs no window, so these cases use no fixture.
class ClickBody : public ::testing::TestWithParam<TBodyCase> {};

// "app" and the encoded ID with a percent sign before every byte's two
// digits, the plain ID as the digits alone.
TEST_P(ClickBody, IsTheFormTheEventPageReads) { EXPECT_EQ(CCharacter::ClickBody(GetParam().id), GetParam().body); }

// An empty ID still sends src with empty ni and ei; the non-ASCII bytes show in ni as their hex
// digits.
INSTANTIATE_TEST_SUITE_P(
    Members, ClickBody,
    ::testing::Values(TBodyCase{"Demo", "demo", "src=%61%70%70&ni=64656D6F&ei=%43%33%41%31%38%43%39%31"},
                      TBodyCase{"Empty", "", "src=%61%70%70&ni=&ei="},
                      TBodyCase{"KoreanCp949", "\xB1\xE8", "src=%61%70%70&ni=B1E8&ei=%31%36%32%43"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
