// The main window on a real X server (Xvfb), over a window of one plain
// colour: after a skin change its shape comes from the new skin's
// background, so every pure-blue pixel of it (the band beside Radiola's
// handle, its corners) shows the window beneath, and a click there reaches
// that window.
#include <QImage>
#include <QPainter>
#include <QScreen>

#include <gtest/gtest.h>

#include "character.h"
#include "commands.h"
#include "globals.h"
#include "maindlg.h"
#include "messageevent.h"
#include "messages.h"
#include "playerctrl.h"
#include "programmedata.h"
#include "serviceclient.h"
#include "skinbutton.h"
#include "skinlayout.h"
#include "stationandskins.h"
#include "windowtimers.h"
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

// What the screen shows of the character after each step: the main window
// repaints only the rectangles a step changed, so a wrong rectangle leaves
// an old image on the screen or a new one missing.
class CharacterOnX11 : public CX11Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ServerRunning());
    g_strSkinName = "Tobri2";
    ASSERT_TRUE(CSkinLayout::Load(g_strSkinName));
    g_ptStartPos = TPoint{kMainAt.x(), kMainAt.y()};
    g_pService = new CServiceClient();
    main_ = std::make_unique<CMainDlg>();
    ASSERT_TRUE(ProcessEventsUntil([&] { return main_->Button(cmd::kInfo)->isVisible(); }, 10000))
        << "no programme information";
    Settle(500);
    // From here the test steps the character's timers itself, with its own
    // random numbers.
    character_ = main_->Character();
    character_->Timers()->KillAll();
    g_strCharLink = "http://127.0.0.1:9/tobri.asp";
  }
  void TearDown() override { main_.reset(); }

  static QImage Screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }
  static QImage Skin(const char* file) { return QImage(QString("Skins/Tobri2/") + file).convertToFormat(QImage::Format_RGB32); }

  // The pixels of the screen at `at` (in the window) that differ from
  // `image`, where the image's key-coloured pixels must show `beneath`.
  static int Differences(const QImage& screen, const QImage& image, QPoint at, const QImage& beneath) {
    int differ = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        QPoint p = at + QPoint(x, y);
        QRgb want = IsKey(image.pixel(x, y)) ? beneath.pixel(p) : image.pixel(x, y);
        differ += (screen.pixel(kMainAt + p) & 0xFFFFFF) != (want & 0xFFFFFF);
      }
    return differ;
  }

  std::unique_ptr<CMainDlg> main_;
  CCharacter* character_ = nullptr;
};

TEST_F(CharacterOnX11, TheScreenShowsEachStepOverTheBackground) {
  QImage background = Skin("main_bg.bmp"), big = Skin("tobri_big.bmp"), small = Skin("tobri_small.bmp");
  const QRect area = character_->Area();
  ASSERT_EQ(area, QRect(356, 62, 50, 56));
  // Odd: big, at the area's top-left; then even: small, on its far corner.
  std::vector<int> randoms = {1, 0, 0, 0, 32767, 32767};
  size_t next = 0;
  character_->SetRandom([&] { return randoms[next++ % randoms.size()]; });
  character_->OnTimer(CCharacter::kOnOffTimer);
  ASSERT_TRUE(character_->IsOn());

  character_->OnTimer(CCharacter::kPopTimer1);
  Settle();
  QImage screen = Screen();
  ASSERT_EQ(character_->Last(), QRect(area.topLeft(), big.size()));
  EXPECT_EQ(Differences(screen, big, area.topLeft(), background), 0) << "the big image, the skin in its blue";

  character_->OnTimer(CCharacter::kPopTimer1);
  Settle();
  screen = Screen();
  QPoint corner = area.topLeft() + QPoint(area.width(), area.height());
  ASSERT_EQ(character_->Last(), QRect(corner, small.size()));
  EXPECT_EQ(Differences(screen, background.copy(QRect(area.topLeft(), big.size())), area.topLeft(), background), 0)
      << "the background back where the big one was";
  EXPECT_EQ(Differences(screen, small, corner, background), 0) << "the small one past the area's edges";

  CCharacter::FrameCounter() = 0;
  const QRect frames = character_->AnimationArea();
  for (const char* frame : {"main_tobriG_01.bmp", "main_tobriG_02.bmp"}) {
    character_->OnTimer(CCharacter::kFrameTimer);
    Settle();
    QImage image = Skin(frame).copy(QRect(QPoint(), frames.size()));
    EXPECT_EQ(Differences(Screen(), image, frames.topLeft(), background), 0) << frame;
  }
}

}  // namespace
