// The main window without a mouse and through a screen reader's eyes, on
// the offscreen platform with both shipped skins, the real player control
// and the demo station: Tab reaches every control in reading order, the
// focus mark shows over each on either skin, the keys press and move what
// has the focus, and every control has a name in the user's language.
#include <QAccessible>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <algorithm>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "commands.h"
#include "globals.h"
#include "keyboardwalk.h"
#include "linkarea.h"
#include "maindlg.h"
#include "mainwindowtesting.h"
#include "messageeditor.h"
#include "messageevent.h"
#include "messages.h"
#include "playerctrl.h"
#include "programmedata.h"
#include "qtwait.h"
#include "scrollline.h"
#include "serviceclient.h"
#include "skinbutton.h"
#include "skinslider.h"
#include "stationandskins.h"
#include "stringids.h"
#include "stringtable.h"

namespace {

using namespace tobri::test;

::testing::Environment* const kStationAndSkins = ::testing::AddGlobalTestEnvironment(new CStationAndSkins);

const char* const kShippedSkins[] = {"Tobri2", "Radiola"};

class MainDlgKeyboardTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tobri::test::LoadShippedSkin(); }
  void SetUp() override { tobri::test::SignInAsDemo(); }
  void TearDown() override {
    dialog_.reset();
    g_strSkinName = "Tobri2";
  }

  // The main window once the guide has told what is on air, in `skin`.
  void Open(const char* skin) {
    g_pService = new CServiceClient();
    dialog_ = std::make_unique<CMainDlg>();
    ASSERT_TRUE(ProcessEventsUntil([] { return g_pPlayer != nullptr; }, 5000));
    ASSERT_TRUE(ProcessEventsUntil([&] { return dialog_->Button(cmd::kInfo)->isVisible(); }, 10000));
    CMessageEvent apply(UM_APPLY_SKIN);
    apply.wText = skin;
    SendMessage(dialog_.get(), apply);
    ASSERT_EQ(g_strSkinName, skin);
    QApplication::setActiveWindow(dialog_.get());
    ProcessEventsUntil([] { return false; }, 200);
  }

  std::unique_ptr<CMainDlg> dialog_;
};

TEST_F(MainDlgKeyboardTest, TabReachesEveryControlInReadingOrderOnBothShippedSkins) {
  for (const char* skin : kShippedSkins) {
    SCOPED_TRACE(skin);
    ASSERT_NO_FATAL_FAILURE(Open(skin));
    std::set<QWidget*> expected = ReachableControls(dialog_.get());
    for (int id : {cmd::kPlay, cmd::kStop, cmd::kMute, cmd::kClose, cmd::kMini, cmd::kHide, cmd::kSend})
      EXPECT_TRUE(expected.count(dialog_->Button(id))) << id << " is a shown control";
    EXPECT_TRUE(expected.count(dialog_->VolumeSlider()));
    EXPECT_TRUE(expected.count(dialog_->ScrollLine()));
    EXPECT_TRUE(expected.count(dialog_->Message()->Edit()));
    std::vector<QWidget*> round = TabRound(dialog_.get());
    EXPECT_EQ(std::set<QWidget*>(round.begin(), round.end()), expected);
    EXPECT_EQ(round.size(), expected.size()) << "each control once a round";
    EXPECT_EQ(ReadingOrderBreak(round), "");
    dialog_.reset();
  }
}

// The mark shows over the skin on whatever it stands: each control, reached
// by Tab, looks different at its edge from the same control without the
// focus, in one paint as the screen shows it.
TEST_F(MainDlgKeyboardTest, TheFocusMarkShowsOnEveryBitmapControlOfBothSkins) {
  for (const char* skin : kShippedSkins) {
    SCOPED_TRACE(skin);
    ASSERT_NO_FATAL_FAILURE(Open(skin));
    std::vector<QWidget*> controls = {dialog_->VolumeSlider(), dialog_->ScrollLine()};
    for (int id : {cmd::kPlay, cmd::kStop, cmd::kMute, cmd::kClose, cmd::kSend})
      controls.push_back(dialog_->Button(id));
    for (QWidget* control : controls) {
      QApplication::setActiveWindow(dialog_.get());
      control->clearFocus();
      QImage plain = ShownOnce(dialog_.get());
      control->setFocus(Qt::TabFocusReason);
      ASSERT_TRUE(control->hasFocus());
      QImage marked = ShownOnce(dialog_.get());
      const QRect edge = control->geometry();
      int changed = 0, all = 0;
      for (int x = edge.left(); x <= edge.right(); ++x)
        for (int y : {edge.top(), edge.bottom()}) {
          ++all;
          changed += plain.pixel(x, y) != marked.pixel(x, y);
        }
      EXPECT_GT(changed, all / 4) << control->accessibleName().toStdString() << control->toolTip().toStdString();
    }
    dialog_.reset();
  }
}

TEST_F(MainDlgKeyboardTest, SpaceOnStopStopsAndEnterOnPlayPlaysAgain) {
  ASSERT_NO_FATAL_FAILURE(Open("Tobri2"));
  ASSERT_TRUE(ProcessEventsUntil([] { return (g_pPlayer->GetState() & CPlayerCtrl::PS_PLAYING) != 0; }, 15000));
  dialog_->Button(cmd::kStop)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(dialog_->Button(cmd::kStop), Qt::Key_Space);
  EXPECT_TRUE(ProcessEventsUntil([] { return (g_pPlayer->GetState() & CPlayerCtrl::PS_PLAYING) == 0; }, 5000));
  EXPECT_TRUE(dialog_->accessibleDescription().startsWith(LoadResString(str::kStopped)))
      << dialog_->accessibleDescription().toStdString();
  dialog_->Button(cmd::kPlay)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(dialog_->Button(cmd::kPlay), Qt::Key_Return);
  EXPECT_TRUE(ProcessEventsUntil([] { return (g_pPlayer->GetState() & CPlayerCtrl::PS_PLAYING) != 0; }, 15000));
  EXPECT_TRUE(ProcessEventsUntil(
      [&] { return dialog_->accessibleDescription().startsWith(LoadResString(str::kPlaying)); }, 5000))
      << dialog_->accessibleDescription().toStdString();
  EXPECT_TRUE(dialog_->accessibleDescription().contains(g_strProgTitle)) << "the programme's title is said with it";
  EXPECT_TRUE(dialog_->isVisible()) << "Enter does not end the window";
}

TEST_F(MainDlgKeyboardTest, ArrowsAndPagesMoveTheVolume) {
  ASSERT_NO_FATAL_FAILURE(Open("Tobri2"));
  CSkinSlider* volume = dialog_->VolumeSlider();
  volume->MoveTo(50);
  ProcessEventsUntil([] { return false; }, 50);
  volume->setFocus(Qt::TabFocusReason);
  struct {
    Qt::Key key;
    int now;
  } const steps[] = {{Qt::Key_Right, 51},  {Qt::Key_Left, 50}, {Qt::Key_PageDown, 70},
                     {Qt::Key_PageUp, 50}, {Qt::Key_End, 100}, {Qt::Key_Home, 0}};
  for (const auto& step : steps) {
    QTest::keyClick(volume, step.key);
    ProcessEventsUntil([] { return false; }, 20);
    EXPECT_EQ(volume->GetPos(), step.now) << step.key;
    EXPECT_EQ(g_pPlayer->GetVolume(), step.now) << "the player hears it: " << step.key;
  }
}

// Every control a person can reach says what it is: none is heard as a
// nameless picture, in English or in Korean.
TEST_F(MainDlgKeyboardTest, EveryReachableControlHasAName) {
  for (QLocale::Language language : {QLocale::English, QLocale::Korean}) {
    QLocale::setDefault(QLocale(language));
    ASSERT_NO_FATAL_FAILURE(Open("Tobri2"));
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(dialog_.get())->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(UnnamedControls(dialog_.get()), std::vector<std::string>{});
    for (QWidget* control : ReachableControls(dialog_.get())) {
      QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(control);
      ASSERT_NE(heard, nullptr);
      QString name = heard->text(QAccessible::Name);
      if (language == QLocale::Korean && control != dialog_->ScrollLine())
        EXPECT_TRUE(std::any_of(name.begin(), name.end(), [](QChar c) { return c.unicode() >= 0xAC00; }))
            << name.toStdString() << " is not Korean";
    }
    dialog_.reset();
  }
  QLocale::setDefault(QLocale(QLocale::English));
}

}  // namespace
