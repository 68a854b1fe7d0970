// The programme information window on the offscreen platform, with the
// shipped skins and with skins that lack its bitmaps or keys.
#include "infodlg.h"

#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "colorlabel.h"
#include "keyboardwalk.h"
#include "messages.h"
#include "programmedata.h"
#include "qtapp.h"
#include "skinbutton.h"
#include "skinnedwindowtesting.h"
#include "stringtable.h"
#include "transparentedit.h"

namespace {

using namespace skintest;

// Reads a key's first four values as x, y, width and height; the vector must hold at least four.
QRect RectOf(const std::vector<int>& v) { return QRect(v[0], v[1], v[2], v[3]); }
// Packs three values as a COLORREF with the first in the low byte: {255, 128, 0} gives 0x0080FF.
COLORREF ColourOf(const std::vector<int>& v) { return v[0] | v[1] << 8 | v[2] << 16; }

class InfoDlgTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { SetUpSkinnedWindowTests(); }
  void SetUp() override {
    g_strProgTitle = "Morning Melodies";
    // The CRLF break is expected back as a plain newline in the description.
    g_strProgContents = "Songs for the way to work.\r\nWith the news at eight.";
    // An owner at x 500 puts the window's right edge there, so the window is expected at 500 minus
    // its width.
    owner_.setGeometry(500, 150, 300, 200);
  }

  // Opens the window as the main window does, beside `owner_`.
  bool Open() {
    // info_ is a QPointer, so it reads null once the window deletes itself, which the close tests
    // wait for.
    info_ = new CInfoDlg(&parent_);
    info_->SetOwner(&owner_);
    // Create returns false when the skin has no background bitmap, as the bare-skin test shows.
    return info_->Create();
  }
  bool Filled() const { return !info_->Title()->text().isEmpty(); }
  // Counts the UM_INFO_CLOSED messages parent_ has received.
  int Closed() const { return parent_.Count(UM_INFO_CLOSED); }

  CMessageRecorder<QWidget> parent_;
  QWidget owner_;
  QPointer<CInfoDlg> info_;
};

TEST_F(InfoDlgTest, ShippedSkinsLayTheWindowOutFromTheirKeys) {
  for (const std::string& skin : kShippedSkins) {
    SCOPED_TRACE(skin);
    UseSkin(skin);
    QImage background(QString::fromStdString(SkinFile("info_bg.bmp").string()));
    ASSERT_FALSE(background.isNull());
    ASSERT_TRUE(Open());
    EXPECT_TRUE(info_->isVisible());
    EXPECT_EQ(info_->size(), background.size());
    EXPECT_EQ(info_->pos(), QPoint(500 - background.width(), 150)) << "left of its owner, level with its top";

    EXPECT_EQ(info_->Title()->geometry(), RectOf(*Key("[INFO_TITLE]")));
    EXPECT_TRUE(info_->Title()->isVisible());
    EXPECT_EQ(info_->Title()->BkColor(), CColorLabel::kTransparent);
    EXPECT_EQ(info_->Description()->geometry(), RectOf(*Key("[INFO_EDIT]")));
    EXPECT_TRUE(info_->Description()->isVisible());
    // The description's background comes from the [INFO_EDIT_COL] values packed by ColourOf.
    EXPECT_EQ(info_->Description()->BkColor(), ColourOf(*Key("[INFO_EDIT_COL]")));
    std::vector<int> close = *Key("[INFO_CLOSE]");
    QImage closeUp(QString::fromStdString(SkinFile("info_btn_close_up.bmp").string()));
    EXPECT_EQ(info_->CloseButton()->geometry(), QRect(QPoint(close[0], close[1]), closeUp.size()));
    EXPECT_TRUE(info_->CloseButton()->isVisible());

    // Key-blue pixels of the background are holes in the window.
    QImage face = info_->grab().toImage();
    std::optional<QPoint> hole = FirstPixel(background, true), body = FirstPixel(background, false);
    ASSERT_TRUE(hole && body);
    EXPECT_FALSE(info_->mask().contains(*hole));
    EXPECT_TRUE(info_->mask().contains(*body));

    // The texts come a moment after the window opens.
    EXPECT_TRUE(info_->Title()->text().isEmpty());
    // Waits up to 2 s for the delayed filling.
    ASSERT_TRUE(ProcessEventsUntil([&] { return Filled(); }, 2000));
    EXPECT_EQ(info_->Title()->text(), "Morning Melodies");
    EXPECT_EQ(info_->Title()->TextColor(), ColourOf(*Key("[INFO_TITLE_COL]")));
    EXPECT_EQ(info_->Title()->font().weight(), QFont::Bold);
    EXPECT_EQ(info_->Description()->toPlainText(), "Songs for the way to work.\nWith the news at eight.");

    // Below the text, the description box shows its own colour.
    QRect box = info_->Description()->geometry();
    QImage shown = info_->grab().toImage();
    // Three pixels inside the lower left corner of the box, below the two lines of text, the
    // colour BkColor names shows.
    EXPECT_EQ(shown.pixelColor(box.left() + 3, box.bottom() - 3),
              CSkinLayout::ToQColor(info_->Description()->BkColor()));
    SaveShot(info_, "info_" + skin);

    // Later programme changes do not reach an open window.
    g_strProgTitle = "Evening Jazz";
    // Gives any queued update 50 ms to arrive before checking that the old title is still shown.
    QTest::qWait(50);
    EXPECT_EQ(info_->Title()->text(), "Morning Melodies");
    delete info_;
    // Put back so the next skin's pass expects the same title.
    g_strProgTitle = "Morning Melodies";
  }
}

TEST_F(InfoDlgTest, StaysOnTheScreenBesideItsOwner) {
  UseSkin("Tobri2");
  QSize size = QImage(QString::fromStdString(SkinFile("info_bg.bmp").string())).size();
  QSize screen = QGuiApplication::primaryScreen()->size();
  // Each case moves owner_ and reopens the window. At x 40 the window would start left of the
  // screen and is pulled to 0. Near the bottom, its y is pulled up to the screen's height minus
  // its own.
  struct {
    QPoint owner;
    QPoint expected;
  } cases[] = {
      {{500, 150}, {500 - size.width(), 150}},
      {{40, 150}, {0, 150}},                                                                 // no room on the left
      {{500, screen.height() - 50}, {500 - size.width(), screen.height() - size.height()}},  // nor below
  };
  for (const auto& c : cases) {
    owner_.move(c.owner);
    ASSERT_TRUE(Open());
    EXPECT_EQ(info_->pos(), c.expected) << c.owner.x() << "," << c.owner.y();
    delete info_;
  }
}

TEST_F(InfoDlgTest, WithoutOwnerItOpensBesideItsParent) {
  UseSkin("Tobri2");
  // Without SetOwner, the parent's geometry places the window: its left edge at 600 minus its
  // width, level with y 120.
  parent_.setGeometry(600, 120, 200, 100);
  info_ = new CInfoDlg(&parent_);
  ASSERT_TRUE(info_->Create());
  EXPECT_EQ(info_->pos(), QPoint(600 - info_->width(), 120));
  delete info_;
}

TEST_F(InfoDlgTest, CloseButtonTellsTheMainWindowAndEndsTheWindow) {
  UseSkin("Tobri2");
  ASSERT_TRUE(Open());
  ASSERT_TRUE(ProcessEventsUntil([&] { return Filled(); }, 2000));
  // (5, 5) lies inside the close button.
  QTest::mouseClick(info_->CloseButton(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(ProcessEventsUntil([&] { return info_.isNull(); }, 2000)) << "the window object goes once it ended";
  EXPECT_EQ(Closed(), 1);
}

TEST_F(InfoDlgTest, NeitherEnterNorEscapeEndsIt) {
  UseSkin("Radiola");
  ASSERT_TRUE(Open());
  // Each key is sent and its events processed before checking that the window still exists and is
  // shown.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    QTest::keyClick(info_, key);
    QCoreApplication::processEvents();
    ASSERT_FALSE(info_.isNull());
    EXPECT_TRUE(info_->isVisible()) << key;
  }
  EXPECT_EQ(Closed(), 0);
  delete info_;
}

TEST_F(InfoDlgTest, TheDescriptionPassesTheFocusToTheWindow) {
  UseSkin("Tobri2");
  ASSERT_TRUE(Open());
  info_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(info_));
  info_->Description()->setFocus();
  // Focus set on the description ends up on the window itself.
  EXPECT_NE(QApplication::focusWidget(), info_->Description());
  EXPECT_EQ(QApplication::focusWidget(), info_.data());
  delete info_;
}

TEST_F(InfoDlgTest, OpensEmptyBeforeAnyProgrammeInformation) {
  UseSkin("Tobri2");
  g_strProgTitle.clear();
  g_strProgContents.clear();
  ASSERT_TRUE(Open());
  QTest::qWait(50);  // past the moment it fills itself
  EXPECT_TRUE(info_->isVisible());
  EXPECT_EQ(info_->Title()->text(), "");
  EXPECT_EQ(info_->Description()->toPlainText(), "");
  delete info_;
}

TEST_F(InfoDlgTest, MissingKeysHideControlsAndLeaveTheTitleBlackOnTheBackground) {
  UseSkin(kSparseSkin);
  ASSERT_TRUE(Open());
  ASSERT_TRUE(ProcessEventsUntil([&] { return Filled(); }, 2000));
  EXPECT_FALSE(info_->CloseButton()->isVisible());
  EXPECT_TRUE(info_->Title()->isVisible());
  // Without the title colour key the colour is 0, which the label paints black.
  EXPECT_EQ(info_->Title()->TextColor(), 0u);
  EXPECT_EQ(info_->Title()->palette().color(QPalette::WindowText), QColor(Qt::black));
  // Without its colour the description box shows the background through.
  EXPECT_EQ(info_->Description()->BkColor(), CTransparentEdit::kTransparent);
  QImage background(QString::fromStdString(SkinFile("info_bg.bmp").string()));
  QRect box = info_->Description()->geometry();
  QPoint below(box.left() + 3, box.bottom() - 3);
  // Below the text, the grabbed window shows the background's own pixel.
  EXPECT_EQ(info_->grab().toImage().pixel(below), background.pixel(below));
  SaveShot(info_, "info_sparse");
  delete info_;

  // A layout without any of the window's keys shows the background alone.
  g_strSkinInfo.clear();
  ASSERT_TRUE(Open());
  EXPECT_FALSE(info_->Title()->isVisible());
  EXPECT_FALSE(info_->Description()->isVisible());
  EXPECT_FALSE(info_->CloseButton()->isVisible());
  delete info_;
}

TEST_F(InfoDlgTest, MissingBackgroundShowsTheErrorAndReportsTheWindowClosed) {
  UseSkin(kBareSkin);
  CBoxAnswerer answerer;
  // Opened from an event, as the main window's Info command does.
  std::optional<bool> opened;
  // The optional tells a queued call that has not yet run apart from one that returned false.
  QTimer::singleShot(0, [&] { opened = Open(); });
  ASSERT_TRUE(ProcessEventsUntil([&] { return opened.has_value(); }, 5000));
  EXPECT_FALSE(*opened);
  // Exactly one critical box is expected, with its text loaded from the string table.
  ASSERT_EQ(answerer.boxes.size(), 1u);
  EXPECT_EQ(answerer.boxes[0].title, "Tobri");
  EXPECT_EQ(answerer.boxes[0].text, LoadResString(106));
  EXPECT_EQ(answerer.boxes[0].icon, QMessageBox::Critical);
  EXPECT_TRUE(ProcessEventsUntil([&] { return info_.isNull(); }, 2000));
  // Even a window whose Create failed deletes itself and tells the parent once that it closed.
  EXPECT_EQ(Closed(), 1);
}

// Without a mouse: the window and what it shows are named and Tab reaches
// the description and the close button, which Space presses.
TEST_F(InfoDlgTest, IsReadAndClosedByTheKeyboardAlone) {
  UseSkin("Tobri2");
  ASSERT_TRUE(Open());
  ASSERT_TRUE(ProcessEventsUntil([&] { return Filled(); }, 3000));
  QApplication::setActiveWindow(info_);
  EXPECT_EQ(QAccessible::queryAccessibleInterface(info_.data())->text(QAccessible::Name), "Program Info");
  EXPECT_EQ(tobri::test::UnnamedControls(info_), std::vector<std::string>{});
  std::vector<QWidget*> round = tobri::test::TabRound(info_);
  EXPECT_EQ(std::set<QWidget*>(round.begin(), round.end()), tobri::test::ReachableControls(info_));
  EXPECT_EQ(tobri::test::ReadingOrderBreak(round), "");
  // Takes the first CSkinButton child found; Space on it must close the window.
  CSkinButton* close = info_->findChild<CSkinButton*>();
  ASSERT_NE(close, nullptr);
  close->setFocus(Qt::TabFocusReason);
  QTest::keyClick(close, Qt::Key_Space);
  // Success is counted by the parent's closed message.
  EXPECT_TRUE(ProcessEventsUntil([&] { return Closed() == 1; }, 2000));
}
}  // namespace
