// The information and about windows as the main window opens them: the
// real main window with the shipped Tobri2 skin, the real player control and
// the demo station telling what is on air.
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "aboutdlg.h"
#include "colorlabel.h"
#include "commands.h"
#include "globals.h"
#include "infodlg.h"
#include "maindlg.h"
#include "messageevent.h"
#include "messages.h"
#include "playerctrl.h"
#include "programmedata.h"
#include "qtapp.h"
#include "qtwait.h"
#include "serviceclient.h"
#include "skinbutton.h"
#include "stationandskins.h"

namespace {

using tobri::test::CStationAndSkins;

::testing::Environment* const kStationAndSkins = ::testing::AddGlobalTestEnvironment(new CStationAndSkins);

std::vector<CInfoDlg*> InfoWindows() {
  std::vector<CInfoDlg*> found;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* info = qobject_cast<CInfoDlg*>(w); info && info->isVisible()) found.push_back(info);
  return found;
}

class InfoCommandsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureQtApp();
    QLocale::setDefault(QLocale(QLocale::English));
    g_strSkinName = "Tobri2";
    ASSERT_TRUE(CSkinLayout::Read(g_strSkinName, &g_strSkinInfo));
  }
  void SetUp() override {
    g_ptStartPos = TPoint{-1, -1};
    g_bScheduledStart = 0;
    g_strUserId = "demo";
    g_strPassword = "demo1234";
  }
  void TearDown() override { main_.reset(); }

  // The main window after the log-in, once the guide has told what is on air.
  void Open() {
    g_pService = new CServiceClient();
    main_ = std::make_unique<CMainDlg>();
    ASSERT_TRUE(ProcessEventsUntil([] { return g_pPlayer != nullptr; }, 5000));
    ASSERT_TRUE(ProcessEventsUntil([&] { return InfoButton()->isVisible(); }, 10000)) << "no programme information";
    ASSERT_FALSE(g_strProgTitle.isEmpty());
  }
  CSkinButton* InfoButton() const { return main_->Button(cmd::kInfo); }
  void PressInfo() {
    QTest::mouseClick(InfoButton(), Qt::LeftButton, {}, QPoint(InfoButton()->width() / 2, InfoButton()->height() / 2));
    QCoreApplication::processEvents();
  }

  std::unique_ptr<CMainDlg> main_;
};

TEST_F(InfoCommandsTest, InfoOpensOneWindowBesideTheMainWindowUntilItIsClosed) {
  ASSERT_NO_FATAL_FAILURE(Open());
  PressInfo();
  QPointer<CInfoDlg> info = main_->Info();
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->isVisible());
  EXPECT_EQ(info->geometry().topRight() + QPoint(1, 0), main_->geometry().topLeft());
  ASSERT_TRUE(ProcessEventsUntil([&] { return !info->Title()->text().isEmpty(); }, 2000));
  EXPECT_EQ(info->Title()->text(), g_strProgTitle) << "the title the station sent";

  // While it is open the button does nothing more.
  PressInfo();
  PressInfo();
  EXPECT_EQ(main_->Info(), info.data());
  EXPECT_EQ(InfoWindows().size(), 1u);

  // Its close button tells the main window, which lets the button open a new one.
  CSkinButton* close = info->CloseButton();
  QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(close->width() / 2, close->height() / 2));
  ASSERT_TRUE(ProcessEventsUntil([&] { return main_->Info() == nullptr; }, 2000));
  EXPECT_TRUE(ProcessEventsUntil([&] { return info.isNull(); }, 2000));
  EXPECT_TRUE(InfoWindows().empty());
  PressInfo();
  ASSERT_TRUE(main_->Info());
  EXPECT_TRUE(main_->Info()->isVisible());
}

TEST_F(InfoCommandsTest, InfoClosedMakesTheMainWindowForgetItsWindow) {
  ASSERT_NO_FATAL_FAILURE(Open());
  main_->OnCommand(cmd::kInfo, 0);
  ASSERT_TRUE(main_->Info());
  SendMessage(main_.get(), UM_INFO_CLOSED);
  EXPECT_EQ(main_->Info(), nullptr);
}

TEST_F(InfoCommandsTest, VersionInfoAndAboutShowTheAboutWindowModally) {
  ASSERT_NO_FATAL_FAILURE(Open());
  for (int command : {cmd::kMenuVersion, cmd::kSystemAbout}) {
    QPointer<CAboutDlg> seen;
    QRect seenAt;
    QTimer::singleShot(0, [&] {
      seen = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
      if (!seen) return;
      seenAt = seen->geometry();
      QTest::keyClick(seen, Qt::Key_Return);
    });
    main_->OnCommand(command, 0);
    EXPECT_TRUE(seenAt.isValid()) << command << ": no about window ran modally";
    EXPECT_TRUE(seen.isNull()) << command << ": the window lived for the modal run only";
    // Right of the main window, pulled back onto the screen.
    QSize size = QImage("Skins/Tobri2/about_bg.bmp").size();
    int right = QGuiApplication::primaryScreen()->size().width() - size.width();
    EXPECT_EQ(seenAt.topLeft(), QPoint(std::min(main_->x() + main_->width(), right), main_->y())) << command;
    EXPECT_EQ(seenAt.size(), size) << command;
  }
}

}  // namespace
