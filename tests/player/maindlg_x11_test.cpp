// The main window on a real X server (Xvfb), over a window of one plain
// colour: after a skin change its shape comes from the new skin's
// background, so every pure-blue pixel of it (the band beside Radiola's
// handle, its corners) shows the window beneath, and a click there reaches
// that window.
#include <signal.h>
#include <sys/wait.h>
#include <xcb/xcb.h>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "boxanswerer.h"
#include "character.h"
#include "commands.h"
#include "globals.h"
#include "maindlg.h"
#include "mainwindowtesting.h"
#include "messageevent.h"
#include "messages.h"
#include "playerctrl.h"
#include "prefex.h"
#include "programmedata.h"
#include "serviceclient.h"
#include "skinbutton.h"
#include "skinlayout.h"
#include "stationandskins.h"
#include "stringtable.h"
#include "trayicon.h"
#include "windowtimers.h"
#include "x11test.h"

namespace {

::testing::Environment* const kStationAndSkins = ::testing::AddGlobalTestEnvironment(new tobri::test::CStationAndSkins);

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
  ASSERT_TRUE(CSkinLayout::Read(g_strSkinName, &g_strSkinInfo));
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
    ASSERT_TRUE(CSkinLayout::Read(g_strSkinName, &g_strSkinInfo));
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
  static QImage Skin(const char* file) {
    return QImage(QString("Skins/Tobri2/") + file).convertToFormat(QImage::Format_RGB32);
  }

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

// What a window manager sends when the person closes a window (Alt+F4, the
// title bar's cross): a WM_PROTOCOLS client message naming WM_DELETE_WINDOW,
// from a connection of its own. False when the X server did not take it.
bool SendDeleteWindow(WId window) {
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  auto atom = [x](const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
  };
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = static_cast<xcb_window_t>(window);
  event.type = atom("WM_PROTOCOLS");
  event.data.data32[0] = atom("WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_generic_error_t* error = xcb_request_check(
      x, xcb_send_event_checked(x, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event)));
  bool sent = !xcb_connection_has_error(x) && !error;
  std::free(error);
  xcb_disconnect(x);
  return sent;
}

// The main window beside a notification area (trayer), so that the player
// hides to the tray as it does on a desktop. Each case makes its own main
// window, in state 0, with the schedule option on.
class PlayerWithTrayOnX11 : public CX11Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ServerRunning());
    tray_ = StartProgram("/usr/bin/trayer", {"--edge", "top", "--align", "right", "--SetDockType", "false"}, ".");
    ASSERT_TRUE(ProcessEventsUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 5000)) << "no tray";
    tobri::test::LoadShippedSkin();
  }
  void TearDown() override {
    main_.reset();
    if (tray_ <= 0) return;
    kill(tray_, SIGTERM);
    waitpid(tray_, nullptr, 0);
  }
  void Open() {
    tobri::test::SignInAsDemo();
    g_ptStartPos = TPoint{kMainAt.x(), kMainAt.y()};
    ASSERT_TRUE(g_prefex.SetOptionMini(0));
    g_pService = new CServiceClient();
    main_ = std::make_unique<CMainDlg>();
    ASSERT_TRUE(ProcessEventsUntil([] { return g_pPlayer != nullptr; }, 5000));
    ASSERT_EQ(g_trayIcon.enabled, 1);
    g_bScheduleOn = 1;
    Settle();
  }
  // Every command of `commands` as the main window's buttons give them.
  void Command(const std::vector<int>& commands) {
    for (int id : commands) main_->OnCommand(id, 0);
  }

  pid_t tray_ = -1;
  std::unique_ptr<CMainDlg> main_;
};

TEST_F(PlayerWithTrayOnX11, TheDesktopsCloseOfEitherWindowEndsWithoutTheScheduleQuestion) {
  for (bool mini : {false, true}) {
    SCOPED_TRACE(mini ? "the mini window" : "the main window");
    ASSERT_NO_FATAL_FAILURE(Open());
    if (mini) Command({cmd::kMini});
    // The X server has the window before the desktop can close it.
    Settle();
    QWidget* shown = mini ? static_cast<QWidget*>(main_->Mini()) : main_.get();
    ASSERT_TRUE(shown && shown->isVisible());
    bool finished = false;
    QObject::connect(main_.get(), &QDialog::finished, [&] { finished = true; });
    CBoxAnswerer boxes(QMessageBox::Yes);
    ASSERT_TRUE(SendDeleteWindow(shown->winId()));
    EXPECT_TRUE(ProcessEventsUntil([&] { return finished; }, 5000));
    EXPECT_EQ(boxes.Texts().size(), 0u) << "asked before the end";
    EXPECT_EQ(main_->result(), QDialog::Rejected);
    main_.reset();
  }
}

// A due entry shows the window the player was hidden from and presses Play
// unless the player plays; Play lifts the mute, and both windows' boxes show
// it. Each case: the commands that bring the player there, then Play or
// Stop, then the mute down, then the due entry.
TEST_F(PlayerWithTrayOnX11, ADueEntryShowsThePlayersWindowAndPlaysUnlessPlaying) {
  struct {
    const char* name;
    std::vector<int> there;
    bool playing;
    int state;
  } const cases[] = {
      {"main window shown, stopped", {}, false, 0},
      {"main window hidden, stopped", {cmd::kHide}, false, 0},
      {"mini window shown, stopped", {cmd::kMini}, false, 2},
      {"mini window hidden, stopped", {cmd::kMini, cmd::kHide}, false, 2},
      {"main window shown, playing", {}, true, 0},
      {"mini window hidden, playing", {cmd::kMini, cmd::kHide}, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Open());
    Command(c.there);
    Command({c.playing ? cmd::kPlay : cmd::kStop});
    main_->OnCommand(cmd::kMute, CSkinButton::kDown);
    SendMessage(main_.get(), UM_SCHEDULED_START);

    bool inMini = c.state == 2;
    EXPECT_EQ(g_nWindowState, c.state);
    EXPECT_EQ(main_->isVisible(), !inMini);
    EXPECT_EQ(main_->Mini() && main_->Mini()->isVisible(), inMini);
    EXPECT_TRUE(g_pPlayer->GetState() & CPlayerCtrl::PS_PLAYING);
    // Only a Play pressed by the due entry lifted the mute.
    bool muted = g_pPlayer->GetState() & CPlayerCtrl::PS_MUTED;
    EXPECT_EQ(muted, c.playing);
    int box = muted ? CSkinButton::kDown : CSkinButton::kUp;
    EXPECT_EQ(main_->Button(cmd::kMute)->GetState(), box);
    if (inMini) {
      EXPECT_EQ(main_->Mini()->Button(CMiniDlg::kMuteId)->GetState(), box);
    }
    main_.reset();
  }
}

}  // namespace
