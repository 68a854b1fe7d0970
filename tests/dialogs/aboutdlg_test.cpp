// The about window on the offscreen platform: the shipped skins, the
// program's own layout for skins without its bitmaps, the version text, the
// ways it ends, and the link area opening the radio site signed in through a
// $BROWSER script that records what it opens.
#include "aboutdlg.h"

#include "browserhandoff.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "colorlabel.h"
#include "keyboardwalk.h"
#include "linkarea.h"
#include "qtapp.h"
#include "resources.h"
#include "serviceclient.h"
#include "serviceconfig.h"
#include "skinbutton.h"
#include "skinnedwindowtesting.h"
#include "stringtable.h"

namespace {

using namespace skintest;

// Each test builds a CAboutDlg owned by owner_, whose frame and place SetUp sets, with the demo
// credentials in the globals.
class AboutDlgTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { SetUpSkinnedWindowTests(); }
  void SetUp() override {
    // Like the player's own windows, the owner has no frame.
    owner_.setWindowFlag(Qt::FramelessWindowHint);
    // The owner's right edge is 100 + 300 = 400, the x at which the tests expect the window, level
    // with y 140.
    owner_.setGeometry(100, 140, 300, 200);
    g_strUserId = "demo";
    // The link test checks that this password never shows in an opened address.
    g_strPassword = "demo1234";
  }

  // Runs the window modally; `act` runs once it is up.
  int Run(CAboutDlg& about, const std::function<void()>& act) {
    // exec blocks until the window ends, so the action is queued first and runs from exec's own
    // event loop. The by-reference captures stay valid because exec has not yet returned.
    QTimer::singleShot(0, [&] {
      EXPECT_EQ(QApplication::activeModalWidget(), &about);
      act();
    });
    return about.exec();
  }

  QWidget owner_;
};

TEST_F(AboutDlgTest, VersionTextIsTheVersionAndTheRightsHolder) {
  // VersionText breaks its lines with CRLF, which the label shows as plain newlines.
  QStringList lines = CAboutDlg::VersionText().split("\r\n");
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], "Version 2.01");
  EXPECT_TRUE(lines[1].contains("Copyright")) << lines[1].toStdString();
}

TEST_F(AboutDlgTest, ShippedSkinsLayTheWindowOutFromTheirKeys) {
  for (const std::string& skin : kShippedSkins) {
    SCOPED_TRACE(skin);
    UseSkin(skin);
    QImage background(QString::fromStdString(SkinFile("about_bg.bmp").string()));
    ASSERT_FALSE(background.isNull());
    CAboutDlg about(&owner_);
    about.show();
    EXPECT_TRUE(about.SkinMode());
    EXPECT_EQ(about.size(), background.size());
    EXPECT_EQ(about.pos(), QPoint(400, 140)) << "right of its owner, level with its top";

    // [ABOUT_OK] gives only the button's corner; its size is that of the up bitmap.
    std::vector<int> ok = *Key("[ABOUT_OK]");
    CSkinButton* button = about.Button(CAboutDlg::kSkinOk);
    QImage okUp(QString::fromStdString(SkinFile("about_btn_ok_up.bmp").string()));
    EXPECT_EQ(button->geometry(), QRect(QPoint(ok[0], ok[1]), okUp.size()));
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(about.Button(CAboutDlg::kFallbackOk)->isVisible());

    std::vector<int> edit = *Key("[ABOUT_EDIT]"), link = *Key("[ABOUT_LINK]");
    EXPECT_EQ(about.Version()->geometry(), QRect(edit[0], edit[1], edit[2], edit[3]));
    EXPECT_TRUE(about.Version()->isVisible());
    EXPECT_EQ(about.Version()->text(), CAboutDlg::VersionText().replace("\r\n", "\n"));
    // Zero is black as a COLORREF.
    EXPECT_EQ(about.Version()->TextColor(), 0u);
    EXPECT_TRUE(about.Version()->wordWrap()) << "the rights line fits the box by breaking";
    EXPECT_EQ(about.Version()->BkColor(), CColorLabel::kTransparent);
    EXPECT_EQ(about.LinkRect(), QRect(link[0], link[1], link[2], link[3]));

    // FirstPixel with true gives a point that must be cut out of the window's mask, and with false
    // one that must stay in it.
    std::optional<QPoint> hole = FirstPixel(background, true), body = FirstPixel(background, false);
    ASSERT_TRUE(hole && body);
    EXPECT_FALSE(about.mask().contains(*hole));
    EXPECT_TRUE(about.mask().contains(*body));
    SaveShot(&about, "about_" + skin);
  }
}

TEST_F(AboutDlgTest, WithoutItsBitmapsTheProgramsOwnLayoutShows) {
  UseSkin(kBareSkin);
  CAboutDlg about(&owner_);
  about.show();
  EXPECT_FALSE(about.SkinMode());
  EXPECT_EQ(about.size(), QSize(260, 196));
  EXPECT_EQ(about.pos(), QPoint(400, 140));
  CSkinButton* ok = about.Button(CAboutDlg::kFallbackOk);
  EXPECT_EQ(ok->geometry(), QRect(214, 167, 41, 24));
  EXPECT_TRUE(ok->isVisible());
  EXPECT_FALSE(about.Button(CAboutDlg::kSkinOk)->isVisible());
  EXPECT_EQ(about.Version()->geometry(), QRect(20, 114, 300, 80));
  EXPECT_TRUE(about.Version()->isVisible());
  EXPECT_EQ(about.Version()->text(), CAboutDlg::VersionText().replace("\r\n", "\n"));
  // Built from two corners, which QRect counts inclusively: 206..259 by 30..76 makes it 54 wide
  // and 47 high.
  EXPECT_EQ(about.LinkRect(), QRect(QPoint(206, 30), QPoint(259, 76)));

  // The face is the program's own background bitmap.
  QImage resource = CResources::Bitmap(IDB_ABOUT_BG);
  // Three sample points of the shown window must match the built-in bitmap pixel for pixel.
  QImage face = about.grab().toImage();
  for (QPoint p : {QPoint(10, 10), QPoint(130, 60), QPoint(240, 100)})
    EXPECT_EQ(face.pixel(p), resource.pixel(p)) << p.x() << "," << p.y();
  SaveShot(&about, "about_fallback");
}

TEST_F(AboutDlgTest, OkEnterAndEscapeEndTheModalRun) {
  // Either OK button accepts, Enter accepts as well, and Escape rejects.
  struct {
    const char* skin;
    const char* how;
    int result;
  } cases[] = {
      {"Tobri2", "skin OK", QDialog::Accepted},
      {kBareSkin, "fallback OK", QDialog::Accepted},
      {"Radiola", "Enter", QDialog::Accepted},
      {"Radiola", "Escape", QDialog::Rejected},
  };
  for (const auto& c : cases) {
    UseSkin(c.skin);
    CAboutDlg about(&owner_);
    int result = Run(about, [&] {
      std::string how = c.how;
      if (how == "Enter" || how == "Escape") {
        QTest::keyClick(&about, how == "Enter" ? Qt::Key_Return : Qt::Key_Escape);
        return;
      }
      CSkinButton* ok = about.Button(how == "skin OK" ? CAboutDlg::kSkinOk : CAboutDlg::kFallbackOk);
      // Clicks at the button's centre, well inside its area.
      QTest::mouseClick(ok, Qt::LeftButton, {}, QPoint(ok->width() / 2, ok->height() / 2));
    });
    EXPECT_EQ(result, c.result) << c.how;
    // After exec returns, the window is hidden as well.
    EXPECT_FALSE(about.isVisible()) << c.how;
  }
}

TEST_F(AboutDlgTest, TheHandShowsOnlyOverTheLinkArea) {
  for (const char* skin : {"Tobri2", kBareSkin}) {
    UseSkin(skin);
    CAboutDlg about(&owner_);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    QRect link = about.LinkRect();
    QTest::mouseMove(&about, link.center());
    EXPECT_EQ(about.cursor().shape(), Qt::PointingHandCursor) << skin;
    // Two pixels left of the area, at its vertical centre, the arrow comes back.
    QTest::mouseMove(&about, QPoint(link.left() - 2, link.center().y()));
    EXPECT_EQ(about.cursor().shape(), Qt::ArrowCursor) << skin;
  }
}

TEST_F(AboutDlgTest, APressInTheLinkAreaOpensTheRadioSiteSignedInAndStillDrags) {
  // Lives for the whole test, so every page opened during it is recorded.
  CBrowserRecorder browser;
  UseSkin("Tobri2");
  CAboutDlg about(&owner_);
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  QRect link = about.LinkRect();
  QPoint start = about.pos();

  // A press outside the area only moves the window.
  QTest::mousePress(&about, Qt::LeftButton, {}, QPoint(link.left() - 10, link.top()));
  QTest::mouseRelease(&about, Qt::LeftButton, {}, QPoint(link.left() - 10, link.top()));
  // One inside opens the site, and the drag it starts goes on.
  QTest::mousePress(&about, Qt::LeftButton, {}, link.center());
  QTest::mouseMove(&about, link.center() + QPoint(-30, 20));
  QTest::mouseRelease(&about, Qt::LeftButton, {}, link.center() + QPoint(-30, 20));
  // The window moved by the whole drag, (-30, 20), even though the same press also opened the
  // site.
  EXPECT_EQ(about.pos(), start + QPoint(-30, 20));

  const TServiceConfig& c = TServiceConfig::Current();
  std::vector<std::string> opened = browser.Opened(2);
  ASSERT_EQ(opened.size(), 2u);
  // The sign-on address carries the password: it goes through a private page.
  EXPECT_EQ(opened[0].rfind("file://", 0), 0u) << opened[0];
  EXPECT_EQ(opened[0].find("demo1234"), std::string::npos);
  EXPECT_EQ(opened[1], "http://" + c.serviceHost);
}

TEST_F(AboutDlgTest, WithoutALinkKeyNothingOpensTheSite) {
  CBrowserRecorder browser;
  UseSkin(kSparseSkin);
  CAboutDlg about(&owner_);
  about.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
  EXPECT_TRUE(about.SkinMode());
  // The sparse skin has no link or OK key, so the link area is empty and the skinned OK is hidden.
  EXPECT_TRUE(about.LinkRect().isEmpty());
  EXPECT_FALSE(about.Button(CAboutDlg::kSkinOk)->isVisible());
  // Where the shipped skin has its link area, and everywhere else.
  for (QPoint p : {QPoint(280, 100), QPoint(20, 20), QPoint(170, 150)}) {
    QTest::mouseMove(&about, p);
    EXPECT_EQ(about.cursor().shape(), Qt::ArrowCursor);
    // Each spot gets a click as well as a hover, so any page opened would show up below.
    QTest::mouseClick(&about, Qt::LeftButton, {}, p);
  }
  // A page opened afterwards is the first and only one.
  CBrowserHandOff::Open("http://marker.example/");
  // Had any click opened a page, that page would come before the marker and the list would not
  // match.
  EXPECT_EQ(browser.Opened(1), std::vector<std::string>{"http://marker.example/"});
}

// Without a mouse: the site's area is a link Tab reaches beside OK, and
// Enter on OK ends the window.
TEST_F(AboutDlgTest, IsReadAndWalkedByTheKeyboardAlone) {
  for (const std::string& skin : kShippedSkins) {
    SCOPED_TRACE(skin);
    UseSkin(skin);
    CAboutDlg about(&owner_);
    int ended = Run(about, [&] {
      // Made active first, so the keyboard checks run on the focused window.
      QApplication::setActiveWindow(&about);
      EXPECT_EQ(QAccessible::queryAccessibleInterface(&about)->text(QAccessible::Name), "Version Info");
      EXPECT_EQ(tobri::test::UnnamedControls(&about), std::vector<std::string>{});
      std::vector<QWidget*> round = tobri::test::TabRound(&about);
      // The controls Tab reaches must be exactly the reachable ones, and the round must break no
      // reading order.
      EXPECT_EQ(std::set<QWidget*>(round.begin(), round.end()), tobri::test::ReachableControls(&about));
      EXPECT_EQ(tobri::test::ReadingOrderBreak(round), "");
      auto* link = about.findChild<CLinkArea*>();
      ASSERT_NE(link, nullptr);
      EXPECT_TRUE(link->isVisible());
      // The link widget covers the link area clipped to the window's own rectangle.
      EXPECT_EQ(link->geometry(), about.LinkRect() & about.rect());
      CSkinButton* ok = about.Button(CAboutDlg::kSkinOk);
      ok->setFocus(Qt::TabFocusReason);
      // Enter on the focused OK ends the modal run as accepted.
      QTest::keyClick(ok, Qt::Key_Return);
    });
    EXPECT_EQ(ended, QDialog::Accepted) << "OK pressed by Enter";
  }
}
}  // namespace
