// The main window on the offscreen platform, with the shipped Tobri2 skin,
// the real player control (libVLC) and the demo station as its service:
// its commands, its messages, what it reads at the start and stores at the
// end.
#include "maindlg.h"

#include <httplib.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "bitmaphelpers.h"
#include "boxanswerer.h"
#include "commands.h"
#include "files.h"
#include "globals.h"
#include "instancechannel.h"
#include "mainwindowtesting.h"
#include "messageeditor.h"
#include "messageevent.h"
#include "messages.h"
#include "minidlg.h"
#include "mprisservice.h"
#include "playerctrl.h"
#include "programmedata.h"
#include "qtapp.h"
#include "qtwait.h"
#include "scrollline.h"
#include "serviceclient.h"
#include "skinbutton.h"
#include "skinslider.h"
#include "stationandskins.h"
#include "storedend.h"
#include "stringtable.h"
#include "trayicon.h"

namespace {

using tobri::test::CStationAndSkins;

::testing::Environment* const kStationAndSkins = ::testing::AddGlobalTestEnvironment(new CStationAndSkins);

void Spin(int ms) {
  ProcessEventsUntil([] { return false; }, ms);
}

class MainDlgTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tobri::test::LoadShippedSkin(); }
  void SetUp() override { tobri::test::SignInAsDemo(); }
  void TearDown() override { dialog_.reset(); }

  // A main window as the program makes it after the log-in, once its start-up
  // timer has made the player and the guide has told what is on air.
  void Open() {
    g_pService = new CServiceClient();
    dialog_ = std::make_unique<CMainDlg>();
    ASSERT_TRUE(ProcessEventsUntil([] { return g_pPlayer != nullptr; }, 5000));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Button(cmd::kInfo)->isVisible(); }, 10000))
        << "no programme information";
    Spin(300);
  }

  CSkinButton* Button(int id) const { return dialog_->Button(id); }
  QString Scroll() const {
    QString text;
    dialog_->ScrollLine()->GetLastItem(&text);
    return text;
  }
  QString ScrollLink() const {
    QString text, link;
    dialog_->ScrollLine()->GetLastItem(&text, &link);
    return link;
  }
  static std::string HomePage() { return "http://" + CStationAndSkins::Station().ServiceHost(); }

  std::unique_ptr<CMainDlg> dialog_;
};

TEST_F(MainDlgTest, ShowAgainShowsOnlyAHiddenMainWindow) {
  ASSERT_NO_FATAL_FAILURE(Open());
  struct {
    int state;
    bool shownBefore;
    bool shownAfter;
    int stateAfter;
  } cases[] = {
      {1, false, true, 0},   // hidden to the tray: shown again
      {0, true, true, 0},    // on show: stays
      {3, false, false, 3},  // the mini window's turn: the main window stays hidden
  };
  for (auto c : cases) {
    dialog_->setVisible(c.shownBefore);
    g_nWindowState = c.state;
    SendMessage(dialog_.get(), UM_SHOW_AGAIN);
    EXPECT_EQ(dialog_->isVisible(), c.shownAfter) << c.state;
    EXPECT_EQ(g_nWindowState, c.stateAfter) << c.state;
  }

  // A second start reaches it through the instance socket.
  dialog_->hide();
  g_nWindowState = 1;
  ASSERT_TRUE(CInstanceChannel::NotifyRunning(UM_SHOW_AGAIN));
  EXPECT_TRUE(ProcessEventsUntil([&] { return dialog_->isVisible(); }, 3000));
  EXPECT_EQ(g_nWindowState, 0);
}

TEST_F(MainDlgTest, ProgrammeInformationShowsViewOnlyWithVideo) {
  ASSERT_NO_FATAL_FAILURE(Open());
  for (int video : {1, 0}) {
    g_bProgVideo = video;
    g_strProgScroll = QString("Scroll of programme %1").arg(video);
    g_strProgScrollLink = "http://127.0.0.1/board";
    dialog_->SetScrollText("Something else", QString());
    SendMessage(dialog_.get(), UM_PROGRAM_INFO);
    EXPECT_EQ(Button(cmd::kView)->isVisible(), video == 1);
    EXPECT_TRUE(Button(cmd::kInfo)->isVisible());
    EXPECT_EQ(Scroll(), g_strProgScroll);
    EXPECT_EQ(ScrollLink(), "http://127.0.0.1/board");
  }
  // While the connecting notice shows, the programme's text waits.
  dialog_->SetScrollText(LoadResString(119), QString());
  SendMessage(dialog_.get(), UM_PROGRAM_INFO);
  EXPECT_EQ(Scroll(), LoadResString(119));
}

TEST_F(MainDlgTest, NoProgrammeSendsTheLinksHomeAndHidesInfoAndView) {
  ASSERT_NO_FATAL_FAILURE(Open());
  g_bProgVideo = 1;
  SendMessage(dialog_.get(), UM_PROGRAM_INFO);
  ASSERT_TRUE(Button(cmd::kView)->isVisible());
  g_strProgLink1 = g_strProgLink2 = g_strEventLink = "http://elsewhere/";

  SendMessage(dialog_.get(), UM_NO_PROGRAM);
  EXPECT_EQ(g_strProgLink1, HomePage());
  EXPECT_EQ(g_strProgLink2, HomePage());
  EXPECT_EQ(g_strEventLink, HomePage());
  EXPECT_EQ(Scroll(), LoadResString(120));
  EXPECT_EQ(g_strMessage, LoadResString(120));
  EXPECT_FALSE(Button(cmd::kInfo)->isVisible());
  EXPECT_FALSE(Button(cmd::kView)->isVisible());
}

TEST_F(MainDlgTest, SetScrollWaitsWhileTheConnectingNoticeShows) {
  ASSERT_NO_FATAL_FAILURE(Open());
  struct {
    QString showing;
    QString after;
  } cases[] = {
      {LoadResString(119), LoadResString(119)},
      {LoadResString(120), "Traffic news"},
  };
  for (const auto& c : cases) {
    dialog_->SetScrollText(c.showing, QString());
    CMessageEvent m(UM_SET_SCROLL);
    m.wText = "Traffic news";
    m.lText = "http://127.0.0.1/traffic";
    SendMessage(dialog_.get(), m);
    EXPECT_EQ(Scroll(), c.after) << c.showing.toStdString();
  }
  EXPECT_EQ(ScrollLink(), "http://127.0.0.1/traffic");
}

// Posts `text` as the member and programme of the moment; what the user is
// told and what stays in the box.
TEST_F(MainDlgTest, SendingTellsTheServiceAnswerAndKeepsTheTextOnFailure) {
  ASSERT_NO_FATAL_FAILURE(Open());
  QPlainTextEdit* edit = dialog_->Message()->Edit();
  QLineEdit* counter = dialog_->Message()->Counter();
  struct {
    const char* code;
    const char* id;
    const char* name;
    QString text;
    int answer;
    bool kept;
  } cases[] = {
      {"0001203", "demo", "김토브리", "Hello from the widget test", 129, false},
      {"", "demo", "김토브리", "no programme", 138, true},
      {"0001203", "", "김토브리", "no member", 139, true},
      {"0001203", "demo", "", "no name", 140, true},
      {"0001203", "demo", "김토브리", CMessageEditor::Prompt(), 131, false},
  };
  for (const auto& c : cases) {
    g_strProgCode = c.code;
    g_strUserId = c.id;
    g_strUserName = QString::fromUtf8(c.name);
    edit->setPlainText(c.text);
    CBoxAnswerer boxes;
    dialog_->OnCommand(cmd::kSend, 0);
    ASSERT_EQ(boxes.Texts().size(), 1u) << c.text.toStdString();
    EXPECT_EQ(boxes.Texts()[0], LoadResString(c.answer));
    EXPECT_EQ(boxes.Icons()[0], c.answer == 129 ? QMessageBox::NoIcon : QMessageBox::Warning);
    EXPECT_EQ(edit->toPlainText(), c.kept ? c.text : QString()) << c.answer;
    if (!c.kept) {
      EXPECT_EQ(counter->text(), "0/200");
    }
  }
  httplib::Client board("127.0.0.1", CStationAndSkins::Station().ServicePort());
  auto list = board.Get("/tobri_board/pcRadio_list.asp?progcd=0001203");
  ASSERT_TRUE(list);
  EXPECT_NE(list->body.find("Hello from the widget test"), std::string::npos) << "the post reached the board";

  // No service at all: the general failure, the text kept.
  TServiceConfig nowhere;
  nowhere.serviceHost = "127.0.0.1:1";
  delete g_pService;
  g_pService = new CServiceClient(nowhere);
  g_strProgCode = "0001203";
  edit->setPlainText("nobody listens");
  CBoxAnswerer boxes;
  dialog_->OnCommand(cmd::kSend, 0);
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(boxes.Texts()[0], LoadResString(125));
  EXPECT_EQ(edit->toPlainText(), "nobody listens");
}

TEST_F(MainDlgTest, TheBoxTakesTwoHundredBytesOfTheBroadcastersCodePage) {
  ASSERT_NO_FATAL_FAILURE(Open());
  QPlainTextEdit* edit = dialog_->Message()->Edit();
  edit->setPlainText(QString(150, QChar(0xAC00)));  // two bytes each in CP949
  EXPECT_EQ(edit->toPlainText().size(), 100);
  EXPECT_EQ(dialog_->Message()->Counter()->text(), "200/200");
  edit->setPlainText("abc");
  EXPECT_EQ(dialog_->Message()->Counter()->text(), "3/200");
}

TEST_F(MainDlgTest, SavedVolumeOutsideOneToHundredStartsAtTwenty) {
  struct {
    uint32_t saved;
    long used;
  } cases[] = {{0, 20}, {1, 1}, {100, 100}, {101, 20}, {55, 55}};
  for (auto c : cases) {
    ASSERT_TRUE(g_prefex.SetVolume(c.saved));
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(dialog_->VolumeSlider()->GetPos(), c.used) << c.saved;
    EXPECT_EQ(g_pPlayer->GetVolume(), c.used) << c.saved;
    dialog_.reset();
  }
}

// A place stored by a skin larger than the screen, or on a screen since
// taken away, would leave the caption-less window out of reach for good.
TEST_F(MainDlgTest, StoredPlaceIsBroughtOntoTheScreenAtEveryEdge) {
  QRect screen = QGuiApplication::primaryScreen()->geometry();
  const int w = 480, h = 300;  // Tobri2's main_bg.bmp
  struct {
    int x, y;
    QPoint at;
  } cases[] = {
      {screen.width() - 100, screen.height() - 50, {screen.width() - w, screen.height() - h}},
      {-50, -40, {0, 0}},
      {-200, 20, {0, 20}},
      {10, 20, {10, 20}},
      // On no screen: the first start's place.
      {-100000, -100000, {300, 300}},
      {5000, 4000, {300, 300}},
  };
  for (auto c : cases) {
    g_prefex.SetPosX(static_cast<uint32_t>(c.x));
    g_prefex.SetPosY(static_cast<uint32_t>(c.y));
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(dialog_->size(), QSize(w, h));
    EXPECT_EQ(dialog_->pos(), c.at) << c.x << "," << c.y;
    dialog_.reset();
  }
}

TEST_F(MainDlgTest, CloseAsksOnlyWhileTheScheduleIsOn) {
  struct {
    int scheduleOn;
    QMessageBox::StandardButton answer;
    size_t questions;
    bool ends;
  } cases[] = {
      {0, QMessageBox::Yes, 0, true},
      {1, QMessageBox::No, 1, false},
      {1, QMessageBox::Yes, 1, true},
  };
  for (auto c : cases) {
    ASSERT_NO_FATAL_FAILURE(Open());
    g_bScheduleOn = c.scheduleOn;
    bool finished = false;
    QObject::connect(dialog_.get(), &QDialog::finished, [&] { finished = true; });
    CBoxAnswerer boxes(c.answer);
    dialog_->OnCommand(cmd::kClose, 0);
    EXPECT_EQ(boxes.Texts().size(), c.questions);
    if (c.questions) {
      EXPECT_EQ(boxes.Texts()[0], LoadResString(142));
    }
    EXPECT_EQ(finished, c.ends);
    EXPECT_EQ(dialog_->isVisible(), !c.ends);
    dialog_.reset();
  }
}

// Play reloads a guide that has told no programme yet; a stream that keeps
// failing presses Play again after each retry, and each would download the
// table and the programme's files anew. A guide that has told one is left
// be, whether the main window shows or not.
TEST_F(MainDlgTest, PlayReloadsAGuideWithoutProgrammeAtMostOnceAMinute) {
  Open();
  const std::string reload = "TRY to download the program table file.";
  auto reloads = [&](size_t from) {
    std::vector<std::string> lines = LogMessages(g_log.Path());
    return std::count(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end(), reload);
  };
  size_t before = LogMessages(g_log.Path()).size();
  dialog_->hide();
  dialog_->OnCommand(cmd::kStop, 0);
  dialog_->OnCommand(cmd::kPlay, 0);
  Spin(1500);
  EXPECT_EQ(reloads(before), 0) << "the programme is known, the window only hidden";
  dialog_->show();

  for (int i = 0; i < 4; ++i) {
    SendMessage(dialog_.get(), UM_NO_PROGRAM);
    dialog_->OnCommand(cmd::kStop, 0);
    dialog_->OnCommand(cmd::kPlay, 0);
    Spin(1500);  // a reload has long run to its end
  }
  EXPECT_EQ(reloads(before), 1);
}

TEST_F(MainDlgTest, HideDoesNothingWithoutATray) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(g_trayIcon.enabled, 0) << "the offscreen platform has no notification area";
  dialog_->OnCommand(cmd::kHide, 0);
  dialog_->OnCommand(cmd::kMenuHide, 0);
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_EQ(g_nWindowState, 0);
}

// The skin's home-page area is part of the window's picture: the window
// follows the mouse to show the hand there.
TEST_F(MainDlgTest, TheHomePageAreaShowsTheHand) {
  ASSERT_NO_FATAL_FAILURE(Open());
  int home[4];
  ASSERT_TRUE(CSkinLayout::GetKeyValues(g_strSkinInfo, "[MAIN_LINK0]", home, 4));
  QRect area(home[0], home[1], home[2], home[3]);
  struct {
    QPoint at;
    bool hand;
  } const moves[] = {{area.center(), true},
                     {area.topRight() + QPoint(20, 0), false},
                     {area.topLeft(), true},
                     {area.bottomLeft() + QPoint(0, 2), false}};
  for (const auto& m : moves) {
    QTest::mouseMove(dialog_.get(), m.at);
    EXPECT_EQ(dialog_->cursor().shape() == Qt::PointingHandCursor, m.hand) << m.at.x() << "," << m.at.y();
  }
}

TEST_F(MainDlgTest, ToolTipsWakeUpAfterEightyMilliseconds) {
  ASSERT_NO_FATAL_FAILURE(Open());
  for (QWidget* control : std::vector<QWidget*>{Button(cmd::kPlay), Button(cmd::kMute), dialog_->VolumeSlider()}) {
    EXPECT_FALSE(control->toolTip().isEmpty());
    EXPECT_EQ(control->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, control), 80);
  }
  // And the tip does show over its button.
  QWidget* play = Button(cmd::kPlay);
  QTest::mouseMove(dialog_.get(), play->geometry().center() - QPoint(3, 0));
  QTest::mouseMove(dialog_.get(), play->geometry().center());
  EXPECT_TRUE(ProcessEventsUntil([] { return QToolTip::isVisible(); }, 5000));
  EXPECT_EQ(QToolTip::text(), LoadResString(104));
}

// Another skin only resizes the window: it stays where the user put it, even
// partly off the screen, and it takes the top-most option as it is now.
TEST_F(MainDlgTest, ASkinChangeKeepsThePlaceAndReadsTopMostAgain) {
  ASSERT_NO_FATAL_FAILURE(Open());
  QPoint place(20, 30);
  dialog_->move(place);
  struct {
    const char* skin;
    int topMost;
  } const cases[] = {{"Radiola", 1}, {"Tobri2", 0}, {"Radiola", 0}, {"Tobri2", 1}};
  for (const auto& c : cases) {
    ASSERT_TRUE(g_prefex.SetOptionTopMost(c.topMost));
    CMessageEvent apply(UM_APPLY_SKIN);
    apply.wText = c.skin;
    SendMessage(dialog_.get(), apply);
    EXPECT_EQ(g_strSkinName, c.skin);
    EXPECT_EQ(dialog_->pos(), place) << c.skin;
    EXPECT_EQ(dialog_->windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.topMost == 1) << c.skin;
    EXPECT_TRUE(dialog_->isVisible()) << c.skin;
  }
  g_prefex.SetOptionTopMost(0);
}

// A new skin that would reach past the screen's edge from where the window
// stands is pulled back onto the screen.
TEST_F(MainDlgTest, ASkinChangeKeepsTheWindowOnTheScreen) {
  ASSERT_NO_FATAL_FAILURE(Open());
  QRect screen = QGuiApplication::primaryScreen()->geometry();
  for (const char* skin : {"Radiola", "Tobri2"}) {
    dialog_->move(screen.width() - 20, screen.height() - 10);
    CMessageEvent apply(UM_APPLY_SKIN);
    apply.wText = skin;
    SendMessage(dialog_.get(), apply);
    ASSERT_EQ(g_strSkinName, skin);
    EXPECT_EQ(dialog_->frameGeometry().bottomRight(), screen.bottomRight()) << skin;
  }
}

// A skin that cannot be shown ends the program before the window was ever
// placed: the place the user had stays stored.
TEST_F(MainDlgTest, AWindowThatWasNeverPlacedKeepsTheStoredPlace) {
  ASSERT_TRUE(g_prefex.SetPosX(123));
  ASSERT_TRUE(g_prefex.SetPosY(45));
  g_strSkinName = "NoSuchSkin";
  {
    CBoxAnswerer boxes;
    g_pService = new CServiceClient();
    dialog_ = std::make_unique<CMainDlg>();
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], LoadResString(106));
  }
  EXPECT_TRUE(
      ProcessEventsUntil([&] { return !dialog_->isVisible() && dialog_->result() == QDialog::Rejected; }, 3000));
  dialog_.reset();
  g_strSkinName = "Tobri2";
  uint32_t x = 0, y = 0;
  EXPECT_TRUE(g_prefex.GetPosX(&x) && g_prefex.GetPosY(&y));
  EXPECT_EQ(QPoint(static_cast<int>(x), static_cast<int>(y)), QPoint(123, 45));
}

TEST_F(MainDlgTest, PlaceVolumeMiniAndSkinAreStoredAtTheEnd) {
  ASSERT_NO_FATAL_FAILURE(Open());
  SendMessage(dialog_.get(), WM_SKINSLIDER_MOVED, cmd::kVolume, 73);
  EXPECT_EQ(g_pPlayer->GetVolume(), 73);
  dialog_->move(123, 45);
  g_bScheduleOn = 0;
  dialog_->OnCommand(cmd::kClose, 0);
  EXPECT_FALSE(dialog_->isVisible());
  // What the window stores is stored when it goes, back in the outermost
  // loop, where nothing it deletes can still be waiting.
  dialog_.reset();
  EXPECT_EQ(g_pService, nullptr) << "the service window goes with the main window";

  TStoredEnd end = TStoredEnd::Read();
  ASSERT_TRUE(end.read);
  EXPECT_EQ(end.place, QPoint(123, 45));
  EXPECT_EQ(end.volume, 73u);
  EXPECT_EQ(end.mini, 0);
  EXPECT_EQ(end.skin, "Tobri2");
}

// The programme news reaches the mini window's Info and View buttons too.
TEST_F(MainDlgTest, ProgrammeNewsShowsAndHidesTheMiniWindowsButtons) {
  ASSERT_NO_FATAL_FAILURE(Open());
  dialog_->OnCommand(cmd::kMini, 0);
  CMiniDlg* mini = dialog_->Mini();
  ASSERT_TRUE(mini);
  struct {
    int message;
    int video;
    bool info, view;
  } const news[] = {{UM_NO_PROGRAM, 1, false, false},
                    {UM_PROGRAM_INFO, 1, true, true},
                    {UM_PROGRAM_INFO, 0, true, false},
                    {UM_NO_PROGRAM, 0, false, false}};
  for (const auto& n : news) {
    g_bProgVideo = n.video;
    SendMessage(dialog_.get(), n.message);
    EXPECT_EQ(mini->Button(CMiniDlg::kInfoId)->isVisible(), n.info) << n.message << " " << n.video;
    EXPECT_EQ(mini->Button(CMiniDlg::kViewId)->isVisible(), n.view) << n.message << " " << n.video;
  }
}

TEST_F(MainDlgTest, MiniAndBackCarryTheNewsThePlaceAndTheSkin) {
  ASSERT_NO_FATAL_FAILURE(Open());
  dialog_->move(100, 80);
  dialog_->OnCommand(cmd::kMini, 0);
  QPointer<CMiniDlg> mini = dialog_->Mini();
  ASSERT_TRUE(mini);
  EXPECT_EQ(g_nWindowState, 2);
  EXPECT_FALSE(dialog_->isVisible());
  EXPECT_TRUE(mini->isVisible());
  EXPECT_EQ(mini->pos(), QPoint(100, 80));
  EXPECT_TRUE(mini->Button(CMiniDlg::kInfoId)->isVisible()) << "the main window had its Info button up";
  auto miniScroll = [&] {
    QString text, link;
    mini->ScrollLine()->GetLastItem(&text, &link);
    return text + "|" + link;
  };
  EXPECT_TRUE(ProcessEventsUntil([&] { return miniScroll() == Scroll() + "|" + ScrollLink(); }, 2000))
      << miniScroll().toStdString();
  dialog_->SetScrollText("News of the hour", "http://news.example/");
  EXPECT_TRUE(ProcessEventsUntil([&] { return miniScroll() == "News of the hour|http://news.example/"; }, 2000));

  // Hidden to the tray, a second start shows the mini window, not the main one.
  mini->hide();
  g_nWindowState = 3;
  SendMessage(dialog_.get(), UM_SHOW_AGAIN);
  EXPECT_TRUE(mini->isVisible());
  EXPECT_FALSE(dialog_->isVisible());
  EXPECT_EQ(g_nWindowState, 2);

  CMessageEvent skin(UM_MINI_APPLY_SKIN);
  skin.wText = "Radiola";
  SendMessage(mini, skin);
  ASSERT_EQ(g_strSkinName, "Radiola");
  mini->move(150, 90);
  SendMessage(mini, WM_SKINBUTTON, CMiniDlg::kMainId, 1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return mini.isNull() && dialog_->isVisible(); }, 3000));
  EXPECT_EQ(g_nWindowState, 0);
  EXPECT_EQ(dialog_->pos(), QPoint(150, 90));
  int width = 0, height = 0;
  ASSERT_TRUE(GetBitmapFileSize("./Skins/Radiola/main_bg.bmp", &width, &height));
  EXPECT_EQ(dialog_->size(), QSize(width, height)) << "the main window takes the skin chosen meanwhile";

  CMessageEvent back(UM_APPLY_SKIN);
  back.wText = "Tobri2";
  SendMessage(dialog_.get(), back);
}

TEST_F(MainDlgTest, ClosedInTheMiniWindowItStartsThereAgain) {
  ASSERT_NO_FATAL_FAILURE(Open());
  dialog_->OnCommand(cmd::kMini, 0);
  ASSERT_TRUE(dialog_->Mini());
  g_bScheduleOn = 0;
  SendMessage(dialog_->Mini(), WM_SKINBUTTON, CMiniDlg::kCloseId, 1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return dialog_->result() == QDialog::Accepted; }, 3000));
  dialog_.reset();
  TStoredEnd end = TStoredEnd::Read();
  ASSERT_TRUE(end.read);
  EXPECT_EQ(end.mini, 1);

  g_pService = new CServiceClient();
  dialog_ = std::make_unique<CMainDlg>();
  ASSERT_TRUE(ProcessEventsUntil([&] { return dialog_->Mini() && dialog_->Mini()->isVisible(); }, 5000));
  EXPECT_FALSE(dialog_->isVisible());
  EXPECT_EQ(g_nWindowState, 2);
  dialog_->OnCommand(cmd::kClose, 0);
  dialog_.reset();
  EXPECT_EQ(TStoredEnd::Read().mini, 1);
  ASSERT_TRUE(g_prefex.SetOptionMini(0));
}

// One mute state, whichever window's box or command changed it: both boxes
// show it, and the mini window's box goes on working after Play lifted it.
TEST_F(MainDlgTest, BothMuteBoxesShowTheOneMuteState) {
  ASSERT_NO_FATAL_FAILURE(Open());
  dialog_->OnCommand(cmd::kMini, 0);
  QPointer<CMiniDlg> mini = dialog_->Mini();
  ASSERT_TRUE(mini);
  CSkinButton* miniBox = mini->Button(CMiniDlg::kMuteId);
  auto shows = [&](bool muted) {
    int box = muted ? CSkinButton::kDown : CSkinButton::kUp;
    return bool(g_pPlayer->GetState() & CPlayerCtrl::PS_MUTED) == muted && miniBox->GetState() == box &&
           Button(cmd::kMute)->GetState() == box;
  };
  auto click = [](QWidget* control) {
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    QCoreApplication::processEvents();
  };
  struct {
    const char* step;
    int control;
    bool muted;
  } const steps[] = {
      {"the mini window's box down", CMiniDlg::kMuteId, true},
      {"Play lifts the mute", CMiniDlg::kPlayId, false},
      {"the box down again", CMiniDlg::kMuteId, true},
      {"and up", CMiniDlg::kMuteId, false},
  };
  for (const auto& s : steps) {
    click(mini->Button(s.control));
    EXPECT_TRUE(shows(s.muted)) << s.step;
  }
}

// The test's session bus address leads nowhere: the player runs as before
// and says once that remote controls cannot reach it.
TEST_F(MainDlgTest, WithoutASessionBusThePlayerRunsAndSaysSoOnce) {
  g_log.OpenNewFile();
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_NE(dialog_->Mpris(), nullptr);
  EXPECT_FALSE(dialog_->Mpris()->Registered());
  EXPECT_TRUE(g_pPlayer->GetState() & CPlayerCtrl::PS_CREATED);
  std::vector<std::string> lines = LogMessages(g_log.Path());
  auto fail = std::find_if(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.rfind("FAIL to join the session bus.", 0) == 0; });
  ASSERT_NE(fail, lines.end());
  EXPECT_EQ(*std::prev(fail), "TRY to join the session bus.") << "every FAIL answers its TRY";
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) { return line.find("session bus") != std::string::npos; }),
            2);
}

}  // namespace
