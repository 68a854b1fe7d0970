// The main window on a real X server (Xvfb), over a window of one plain
// colour: after a skin change its shape comes from the new skin's
// background, so every pure-blue pixel of it (the band beside Radiola's
// handle, its corners) shows the window beneath, and a click there reaches
// that window.
#include <QImage>
#include <QPainter>
#include <QScreen>

#include <gtest/gtest.h>

#include "globals.h"
#include "maindlg.h"
#include "messageevent.h"
#include "messages.h"
#include "playerctrl.h"
#include "serviceclient.h"
#include "skinlayout.h"
#include "stationandskins.h"
#include "x11test.h"

namespace {

::testing::Environment* const kStationAndSkins =
    ::testing::AddGlobalTestEnvironment(new tobri::test::CStationAndSkins);

// A colour no skin uses, so that seeing it means seeing this window.
const QColor kBeneath(200, 0, 200);
const QPoint kMainAt(60, 40);

class CBeneath : public QWidget {
 public:
  int presses = 0;

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kBeneath); }
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

bool IsKey(QRgb pixel) { return (pixel & 0xFFFFFF) == 0x0000FF; }

using MainWindowOnX11 = CX11Test;

TEST_F(MainWindowOnX11, AfterChangingToRadiolaItsBluePixelsShowAndPassOnTheWindowBeneath) {
  ASSERT_TRUE(ServerRunning());
  CBeneath beneath;
  beneath.setWindowFlag(Qt::FramelessWindowHint);
  beneath.setGeometry(QGuiApplication::primaryScreen()->geometry());
  beneath.show();
  Settle(500);

  g_strSkinName = "Tobri2";
  ASSERT_TRUE(CSkinLayout::Load(g_strSkinName));
  g_ptStartPos = TPoint{kMainAt.x(), kMainAt.y()};
  g_pService = new CServiceClient();
  auto main = std::make_unique<CMainDlg>();
  ASSERT_TRUE(ProcessEventsUntil([] { return g_pPlayer != nullptr; }, 5000));
  Settle(500);
  ASSERT_EQ(main->pos(), kMainAt);

  CMessageEvent apply(UM_APPLY_SKIN);
  apply.wText = "Radiola";
  SendMessage(main.get(), apply);
  Settle(1000);
  QImage background("Skins/Radiola/main_bg.bmp");
  ASSERT_FALSE(background.isNull());
  ASSERT_EQ(main->size(), background.size());
  ASSERT_EQ(main->pos(), kMainAt);

  // Every key pixel shows the window beneath; no other pixel of the window does.
  QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  int holes = 0, holesShown = 0, faceShowingBeneath = 0;
  for (int y = 0; y < background.height(); ++y)
    for (int x = 0; x < background.width(); ++x) {
      bool beneathShows = screen.pixelColor(kMainAt + QPoint(x, y)) == kBeneath;
      if (!IsKey(background.pixel(x, y))) {
        faceShowingBeneath += beneathShows;
        continue;
      }
      ++holes;
      holesShown += beneathShows;
    }
  ASSERT_GT(holes, 0);
  EXPECT_EQ(holesShown, holes) << "blue pixels of Radiola's background drawn instead of the window beneath";
  EXPECT_EQ(faceShowingBeneath, 0);

  // A click into the band beside the handle reaches the window beneath; one
  // on the handle does not.
  QPoint band(background.width() / 4, 4);
  ASSERT_TRUE(IsKey(background.pixel(band))) << "Radiola is no longer blue beside its handle";
  ClickAt(kMainAt + band);
  EXPECT_EQ(beneath.presses, 1);
  EXPECT_EQ(main->pos(), kMainAt);
  QPoint handle(background.width() / 2, 4);
  ASSERT_FALSE(IsKey(background.pixel(handle)));
  ClickAt(kMainAt + handle);
  EXPECT_EQ(beneath.presses, 1);

  main.reset();
}

}  // namespace
