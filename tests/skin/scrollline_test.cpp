#include "scrollline.h"

#include <gtest/gtest.h>
#include <QHideEvent>
#include <QShowEvent>

#include "globals.h"
#include "linkhandler.h"
#include "mouse.h"
#include "qtwait.h"
#include "skinplacer.h"
#include "widgettest.h"

namespace {

constexpr int kWidth = 300, kHeight = 20;

class CRecordingLinks : public ILinkHandler {
 public:
  void OpenLink(QWidget*, const QString& link) override { opened.push_back(link); }
  std::vector<QString> opened;
};

class ScrollLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApp();
    line = new CScrollLine(1053, &parent);
    line->setGeometry(10, 10, kWidth, kHeight);
    line->SetLinkHandler(&links);
    parent.show();
  }
  int Right() const { return line->InnerRect().x() + line->InnerRect().width(); }
  int TextWidth(const QString& text) const { return QFontMetrics(line->font()).horizontalAdvance(text); }
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) line->OnTick();
  }
  // A point over the first copy's text.
  QPoint OverText() const { return {line->CopyPositions().front() + 3, kHeight / 2}; }

  CRecordingWindow parent;
  CScrollLine* line = nullptr;
  CRecordingLinks links;
};

TEST_F(ScrollLineTest, StartWithoutItemsFailsAndLeavesTheLineStill) {
  EXPECT_FALSE(line->Start(true));
  EXPECT_FALSE(line->IsScrolling());
  EXPECT_TRUE(line->CopyPositions().empty());
}

TEST_F(ScrollLineTest, AShortTextReentersOnceItsCopyIsFiftyPixelsAway) {
  QString text = "News";
  line->AddItem(text, {});
  ASSERT_TRUE(line->Start(true));
  EXPECT_EQ(line->CopyPositions(), std::vector<int>{Right()});
  int width = TextWidth(text);
  // The next copy starts once x + width + 50 < right, i.e. after width + 51 ticks.
  Ticks(width + CScrollLine::kGap);
  EXPECT_EQ(line->CopyPositions().size(), 1u);
  Ticks(1);
  EXPECT_EQ(line->CopyPositions(), (std::vector<int>{Right() - width - CScrollLine::kGap - 1, Right()}));
}

TEST_F(ScrollLineTest, ATextWiderThanTheLineWaitsForItsRightEnd) {
  QString text = QString("A very long headline about the day's programmes ").repeated(3);
  int width = TextWidth(text);
  ASSERT_GT(width, kWidth);
  line->AddItem(text, {});
  line->Start(true);
  Ticks(width + CScrollLine::kGap);
  EXPECT_EQ(line->CopyPositions().size(), 1u);
  Ticks(1);
  EXPECT_EQ(line->CopyPositions().size(), 2u);
  // The first copy leaves once its right end reaches the inner left edge.
  int left = line->InnerRect().x();
  int first = line->CopyPositions().front();
  Ticks(first + width - left - 1);
  EXPECT_EQ(line->CopyPositions().size(), 2u);
  Ticks(1);
  EXPECT_EQ(line->CopyPositions().size(), 1u);
}

// The line draws each text once into a picture as wide as the text: a text
// of a million characters would take most of a gigabyte. It keeps the
// first kMaxTextLength characters, and the next copy follows those.
TEST_F(ScrollLineTest, AHugeTextIsCutToWhatTheLineKeeps) {
  QString text = QString("i").repeated(1040000);
  int kept = TextWidth(text.left(CScrollLine::kMaxTextLength));
  line->AddItem(text, {});
  line->Start(true);
  Ticks(kept + CScrollLine::kGap + 1);
  EXPECT_EQ(line->CopyPositions(), (std::vector<int>{Right() - kept - CScrollLine::kGap - 1, Right()}));
}

TEST_F(ScrollLineTest, HoveringPlainTextPausesWithoutLinkLook) {
  line->AddItem("Plain words", {});
  line->Start(true);
  Ticks(120);
  Hover(line, OverText());
  EXPECT_TRUE(line->IsHovering());
  EXPECT_FALSE(line->IsScrolling());
  EXPECT_NE(line->cursor().shape(), Qt::PointingHandCursor);
  std::vector<int> paused = line->CopyPositions();
  Hover(line, {line->CopyPositions().front() + TextWidth("Plain words") + CScrollLine::kGap / 2, kHeight / 2});
  EXPECT_FALSE(line->IsHovering());
  EXPECT_TRUE(line->IsScrolling());
  EXPECT_EQ(line->CopyPositions(), paused);
  Release(line, OverText());
  EXPECT_TRUE(links.opened.empty());
}

TEST_F(ScrollLineTest, ALinkShowsTheHandAndAClickHandsItOver) {
  line->AddItem("Vote for today's song", "http://127.0.0.1/vote");
  line->Start(true);
  Ticks(150);
  Hover(line, OverText());
  EXPECT_EQ(line->cursor().shape(), Qt::PointingHandCursor);
  Press(line, OverText());
  Release(line, OverText());
  ASSERT_EQ(links.opened.size(), 1u);
  EXPECT_EQ(links.opened[0], "http://127.0.0.1/vote");
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(line, &leave);
  EXPECT_FALSE(line->IsHovering());
  EXPECT_TRUE(line->IsScrolling());
  EXPECT_NE(line->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(ScrollLineTest, TheLinkIsDrawnBlueAndPlainTextNearlyBlack) {
  line->SetBkColor(0xFFFFFF);
  line->AddItem(QString(40, QChar(0x2588)), "http://127.0.0.1/");
  line->Start(true);
  Ticks(kWidth / 2);
  QImage shot = line->grab().toImage();
  QColor ink = shot.pixelColor(line->CopyPositions().front() + 4, kHeight / 2);
  EXPECT_EQ(ink, QColor(1, 1, 255));
}

struct TIntervalCase {
  friend void PrintTo(const TIntervalCase& c, std::ostream* os) { *os << c.asked << " ms asked"; }
  int asked;  // 0: never set, as for a line whose skin has no colour key
  int expected;
};

class ScrollLineIntervals : public ScrollLineTest, public ::testing::WithParamInterface<TIntervalCase> {};

// The timer's own period, not a count of ticks against a clock.
TEST_P(ScrollLineIntervals, TheTimerNeverRunsFasterThanThePlatformsGranularity) {
  if (GetParam().asked) line->SetInterval(GetParam().asked);
  line->AddItem("Ticking", {});
  ASSERT_TRUE(line->Start(true));
  EXPECT_EQ(line->TickInterval(), GetParam().expected);
  // And it is that timer that moves the text.
  EXPECT_TRUE(ProcessEventsUntil([&] { return line->CopyPositions().front() < Right(); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Intervals, ScrollLineIntervals,
                         ::testing::Values(TIntervalCase{0, CScrollLine::kMinInterval}, TIntervalCase{1, 15},
                                           TIntervalCase{14, 15}, TIntervalCase{15, 15}, TIntervalCase{30, 30}));

// Nobody sees a hidden line move: hidden by itself, with its window, or
// started while hidden, it stands and goes on from its place when shown.
TEST_F(ScrollLineTest, AHiddenLineOrOneInAHiddenWindowDoesNotTick) {
  line->AddItem("News", {});
  ASSERT_TRUE(line->Start(true));
  ASSERT_TRUE(line->IsScrolling());
  for (QWidget* hidden : {static_cast<QWidget*>(line), static_cast<QWidget*>(&parent)}) {
    Ticks(7);
    std::vector<int> before = line->CopyPositions();
    hidden->hide();
    EXPECT_FALSE(line->IsScrolling());
    EXPECT_EQ(line->TickInterval(), -1);
    line->Start(false);  // a new start while hidden waits for the show
    EXPECT_FALSE(line->IsScrolling());
    hidden->show();
    EXPECT_TRUE(line->IsScrolling());
    EXPECT_EQ(line->CopyPositions(), before);
  }
  // A window minimised to the task bar is not seen either.
  QHideEvent minimised;
  QApplication::sendEvent(line, &minimised);
  EXPECT_FALSE(line->IsScrolling());
  QShowEvent restored;
  QApplication::sendEvent(line, &restored);
  EXPECT_TRUE(line->IsScrolling());
}

TEST_F(ScrollLineTest, ClearEmptiesTheLineAndRemembersTheLastItem) {
  line->AddItem("One", "a");
  line->AddItem("Two", "b");
  QString text, link;
  line->GetLastItem(&text, &link);
  EXPECT_EQ(text, "Two");
  EXPECT_EQ(link, "b");
  line->Start(true);
  line->Clear();
  EXPECT_TRUE(line->CopyPositions().empty());
  Ticks(3);
  EXPECT_TRUE(line->CopyPositions().empty());
}

}  // namespace

namespace {

// Windows lay the line out and start it before they are shown.
TEST(ScrollLineLayout, ALineStartedWhileHiddenShowsItsTextWhenShown) {
  CRecordingWindow window(Qt::white);
  auto* line = new CScrollLine(1078, &window);
  line->setGeometry(10, 10, kWidth, kHeight);
  line->SetBkColor(0xFFFFFF);
  line->AddItem(QString(12, QChar(0x2588)), {});
  ASSERT_TRUE(line->Start(true));
  EXPECT_EQ(line->CopyPositions(), std::vector<int>{kWidth - CScrollLine::kMargin});
  for (int tick = 0; tick < kWidth / 2; ++tick) line->OnTick();
  window.show();
  QImage shot = line->grab().toImage();
  EXPECT_EQ(shot.pixelColor(line->CopyPositions().front() + 4, kHeight / 2), QColor(1, 1, 1));
}

}  // namespace

namespace {

// A line whose inner area is empty (no width, a negative height, or no more
// than its margins) has nothing to show: it neither ticks nor paints, and it
// starts moving once it is given room.
struct TSizeCase {
  const char* name;
  QSize size;
  friend void PrintTo(const TSizeCase& c, std::ostream* os) { *os << c.name; }
};

class ScrollLineWithoutRoom : public ScrollLineTest, public ::testing::WithParamInterface<TSizeCase> {};

TEST_P(ScrollLineWithoutRoom, StandsStillUntilItHasRoom) {
  line->resize(GetParam().size);
  line->AddItem("News", {});
  ASSERT_TRUE(line->Start(true));
  EXPECT_FALSE(line->IsScrolling());
  std::vector<int> before = line->CopyPositions();
  Ticks(5);
  EXPECT_EQ(line->CopyPositions(), before);
  line->resize(kWidth, kHeight);
  EXPECT_TRUE(line->IsScrolling());
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScrollLineWithoutRoom,
                         ::testing::Values(TSizeCase{"NoWidth", QSize(0, kHeight)},
                                           TSizeCase{"NegativeHeight", QSize(kWidth, -5)},
                                           TSizeCase{"NoHeight", QSize(kWidth, 0)},
                                           TSizeCase{"OnlyMargins", QSize(kWidth, 2 * CScrollLine::kMargin)}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TAreaCase {
  const char* name;
  const char* layout;
  QRect expected;  // null: the line is hidden
  friend void PrintTo(const TAreaCase& c, std::ostream* os) { *os << c.layout; }
};

class ScrollLineArea : public ::testing::TestWithParam<TAreaCase> {};

// The skin's area is cut to the window, so that a tick never costs more
// than the window's height, however tall the area the skin declares.
TEST_P(ScrollLineArea, IsCutToItsWindow) {
  CRecordingWindow window;
  window.setFixedSize(300, 100);
  auto* line = new CScrollLine(1053, &window);
  window.show();
  g_strSkinInfo = std::string("[MAIN_SCR]") + GetParam().layout + "\r\n";
  CSkinPlacer::PlaceScroll(line, "[MAIN_SCR]", "[MAIN_SCR_COL]");
  EXPECT_EQ(line->isVisible(), !GetParam().expected.isNull());
  if (!GetParam().expected.isNull()) {
    EXPECT_EQ(line->geometry(), GetParam().expected);
  }
  line->AddItem("News", {});
  line->Start(true);
  EXPECT_EQ(line->IsScrolling(), !GetParam().expected.isNull());
  g_strSkinInfo.clear();
}

INSTANTIATE_TEST_SUITE_P(Layouts, ScrollLineArea,
                         ::testing::Values(TAreaCase{"Inside", "10,20,200,30", QRect(10, 20, 200, 30)},
                                           TAreaCase{"Tall", "10,20,200,100000", QRect(10, 20, 200, 80)},
                                           TAreaCase{"Huge", "-50,-60,400000,400000", QRect(0, 0, 300, 100)},
                                           TAreaCase{"NegativeHeight", "10,20,200,-5", QRect()},
                                           TAreaCase{"NoWidth", "10,20,0,30", QRect()},
                                           TAreaCase{"Outside", "400,20,200,30", QRect()}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
