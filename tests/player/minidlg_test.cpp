// The mini window on the offscreen platform with the shipped skins and a
// stand-in for the main window that keeps every message it gets: what each
// control hands on and how, its options, its skin changes, its menu's place,
// its site area and its volume slider.
#include "minidlg.h"

#include "activitylog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>

#include <set>

#include <gtest/gtest.h>

#include "bitmaphelpers.h"
#include "boxanswerer.h"
#include "commands.h"
#include "files.h"
#include "globals.h"
#include "hostileskins.h"
#include "keyboardwalk.h"
#include "linkarea.h"
#include "linkhandler.h"
#include "maindlg.h"
#include "messageevent.h"
#include "messagerecorder.h"
#include "messages.h"
#include "playerctrl.h"
#include "qtapp.h"
#include "qtwait.h"
#include "scrollline.h"
#include "serviceconfig.h"
#include "skinbutton.h"
#include "skincheck.h"
#include "skinslider.h"
#include "stringtable.h"
#include "tempdir.h"

namespace {

namespace fs = std::filesystem;

// A player whose engine only keeps the volume and mute it is given.
class CQuietEngine : public IStreamEngine {
 public:
  void Open(const std::string&) override {}
  void Stop() override {}
  void SetVolume(int v) override { volume = v; }
  int Volume() const override { return volume; }
  void SetMute(bool) override {}
  bool IsPlaying() const override { return false; }
  std::string VersionText() const override { return "3.0.24 Vetinari"; }
  void SetVideoWindow(uint32_t) override {}
  bool VideoSize(unsigned*, unsigned*) const override { return false; }
  int volume = 40;
};

fs::path ShippedSkins() { return fs::path(std::getenv("TOBRI_BIN_DIR")) / "Skins"; }

// ./Skins: the shipped skins, "NoInfo" (Tobri2 without "[MINI_INFO]"),
// "NoMini" (NoInfo without the mini window's background) and "Fading" (a
// copy of Tobri2 whose files a test may take away).
void PrepareSkins() {
  fs::remove_all("Skins");
  fs::create_directories("Skins");
  for (const char* skin : {"Tobri2", "Radiola"})
    fs::create_directory_symlink(ShippedSkins() / skin, fs::path("Skins") / skin);
  for (const char* skin : {"NoInfo", "Fading"})
    fs::copy(ShippedSkins() / "Tobri2", fs::path("Skins") / skin, fs::copy_options::recursive);
  std::string layout = ReadFile(ShippedSkins() / "Tobri2" / "skininfo.ini");
  std::ofstream(fs::path("Skins") / "NoInfo" / "skininfo.ini", std::ios::binary)
      << std::regex_replace(layout, std::regex(R"(\[MINI_INFO\][^\r\n]*\r?\n)"), "");
  fs::copy(fs::path("Skins") / "NoInfo", fs::path("Skins") / "NoMini", fs::copy_options::recursive);
  fs::remove(fs::path("Skins") / "NoMini" / "mini_bg.bmp");
}

class MiniDlgTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureQtApp();
    QLocale::setDefault(QLocale(QLocale::English));
    PrepareSkins();
  }
  void SetUp() override {
    UseSkin("Tobri2");
    g_nWindowState = 0;
    owner_.move(200, 300);
    g_pPlayer = new CPlayerCtrl(&owner_, std::make_unique<CQuietEngine>());
  }
  void TearDown() override {
    delete mini_;
    delete g_pPlayer;
    g_pPlayer = nullptr;
  }
  static void UseSkin(const std::string& name) {
    g_strSkinName = name;
    ASSERT_TRUE(CSkinLayout::Read(name, &g_strSkinInfo));
  }
  void Open(bool info = true, bool view = true) {
    mini_ = new CMiniDlg(&owner_);
    mini_->SetOptions(false, info, view);
    ASSERT_TRUE(mini_->Create());
  }
  // Clicks `id` as the button itself reports it, and lets posted messages
  // arrive. The owner's messages before `handled_` came while the mini window
  // was still handling the click: they were sent, the later ones posted.
  void Press(int id, int state) {
    SendMessage(mini_, WM_SKINBUTTON, id, state);
    handled_ = owner_.messages.size();
    QCoreApplication::processEvents();
  }
  bool Sent(size_t index) const { return index < handled_; }
  CSkinButton* Button(int id) const { return mini_->Button(id); }

  // The main window's place.
  CMessageRecorder<QWidget> owner_;
  size_t handled_ = 0;
  QPointer<CMiniDlg> mini_;
};

TEST_F(MiniDlgTest, ButtonsGoToTheMainWindowAsItsCommands) {
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(g_nWindowState, 2);
  struct {
    int button, state;
    int command;
    qintptr lParam;
    bool sent;
  } const cases[] = {
      {CMiniDlg::kHideId, 1, cmd::kHide, 0, true}, {CMiniDlg::kInfoId, 1, cmd::kInfo, 0, true},
      {CMiniDlg::kPlayId, 1, cmd::kPlay, 0, true}, {CMiniDlg::kStopId, 1, cmd::kStop, 0, true},
      {CMiniDlg::kMuteId, 2, cmd::kMute, 2, true}, {CMiniDlg::kMuteId, 1, cmd::kMute, 1, true},
      {CMiniDlg::kViewId, 1, cmd::kView, 0, true}, {CMiniDlg::kCloseId, 1, cmd::kClose, 0, false},
  };
  for (const auto& c : cases) {
    owner_.Clear();
    Press(c.button, c.state);
    ASSERT_EQ(owner_.messages.size(), 1u) << c.button;
    EXPECT_EQ(owner_.messages[0].message, UM_COMMAND) << c.button;
    EXPECT_EQ(owner_.messages[0].wParam, c.command) << c.button;
    EXPECT_EQ(owner_.messages[0].lParam, c.lParam) << c.button;
    EXPECT_EQ(Sent(0), c.sent) << c.button;
  }
  EXPECT_TRUE(mini_->isVisible());

  // The way back: posted with the window's place, and the window goes.
  owner_.Clear();
  mini_->move(150, 120);
  QRect frame = mini_->frameGeometry();
  Press(CMiniDlg::kMainId, 1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return mini_.isNull(); }, 2000));
  ASSERT_EQ(owner_.messages.size(), 1u);
  EXPECT_EQ(owner_.messages[0].message, UM_RETURN_FROM_MINI);
  EXPECT_FALSE(Sent(0));
  EXPECT_EQ(owner_.messages[0].wParam, 0);
  EXPECT_EQ(owner_.messages[0].rect, frame);
}

TEST_F(MiniDlgTest, InfoAndViewShowOnlyWhereTheOptionsAndTheSkinSaySo) {
  struct {
    const char* skin;
    bool info, view;
  } const cases[] = {{"Tobri2", true, false}, {"Tobri2", false, true}, {"Radiola", true, true}, {"NoInfo", true, true}};
  for (const auto& c : cases) {
    ASSERT_NO_FATAL_FAILURE(UseSkin(c.skin));
    ASSERT_NO_FATAL_FAILURE(Open(c.info, c.view));
    bool skinHasInfo = std::string(c.skin) != "NoInfo";
    EXPECT_EQ(Button(CMiniDlg::kInfoId)->isVisible(), c.info && skinHasInfo) << c.skin;
    EXPECT_EQ(Button(CMiniDlg::kViewId)->isVisible(), c.view) << c.skin;
    for (int id : {CMiniDlg::kPlayId, CMiniDlg::kStopId, CMiniDlg::kMainId, CMiniDlg::kCloseId})
      EXPECT_TRUE(Button(id)->isVisible()) << c.skin << " " << id;
    // News from the main window later: still only where the skin places the button.
    mini_->ShowInfoButton(true);
    EXPECT_EQ(Button(CMiniDlg::kInfoId)->isVisible(), skinHasInfo) << c.skin;
    delete mini_;
  }
}

TEST_F(MiniDlgTest, ToolTipsSpeakTheUsersLanguage) {
  struct {
    int id;
    const char* english;
    const char* korean;
  } const tips[] = {{CMiniDlg::kMainId, "Original", "원래 크기로"},
                    {CMiniDlg::kHideId, "Hide", "감추기"},
                    {CMiniDlg::kCloseId, "Close", "종료"},
                    {CMiniDlg::kInfoId, "Program Info", "방송 정보"},
                    {CMiniDlg::kPlayId, "Play", "재생"},
                    {CMiniDlg::kStopId, "Stop", "정지"},
                    {CMiniDlg::kMuteId, "Mute", "음소거"},
                    {CMiniDlg::kViewId, "Seeing Radio", "보는 라디오"},
                    {CMiniDlg::kVolumeId, "Volume", "음량 조절"}};
  for (bool korean : {false, true}) {
    QLocale::setDefault(QLocale(korean ? QLocale::Korean : QLocale::English));
    ASSERT_NO_FATAL_FAILURE(Open());
    for (const auto& t : tips) {
      QWidget* control = t.id == CMiniDlg::kVolumeId ? static_cast<QWidget*>(mini_->VolumeSlider()) : Button(t.id);
      EXPECT_EQ(control->toolTip(), QString::fromUtf8(korean ? t.korean : t.english)) << t.id;
    }
    delete mini_;
  }
  QLocale::setDefault(QLocale(QLocale::English));
}

TEST_F(MiniDlgTest, ASkinChangeReskinsKeepsThePlaceAndIsReportedOnTheWayBack) {
  ASSERT_NO_FATAL_FAILURE(Open());
  CBoxAnswerer boxes;
  QPoint place = mini_->pos();
  g_pPlayer->SetVolume(63);
  g_pPlayer->SetMute(true);

  // The current skin, named in other letters: nothing happens.
  CMessageEvent same(UM_MINI_APPLY_SKIN);
  same.wText = "TOBRI2";
  SendMessage(mini_, same);
  EXPECT_FALSE(mini_->SkinChanged());

  CMessageEvent change(UM_APPLY_SKIN);
  change.wText = "Radiola";
  SendMessage(mini_, change);
  EXPECT_TRUE(mini_->SkinChanged());
  EXPECT_EQ(g_strSkinName, "Radiola");
  int width = 0, height = 0;
  ASSERT_TRUE(GetBitmapFileSize("./Skins/Radiola/mini_bg.bmp", &width, &height));
  EXPECT_EQ(mini_->size(), QSize(width, height));
  EXPECT_EQ(mini_->pos(), place);
  // The shape is cut from the new background: its key pixels and no others.
  QImage radiola("./Skins/Radiola/mini_bg.bmp");
  QRegion shape = mini_->mask();
  int wrong = 0;
  for (int y = 0; y < radiola.height(); ++y)
    for (int x = 0; x < radiola.width(); ++x)
      if (((radiola.pixel(x, y) & 0xFFFFFF) == 0x0000FF) == shape.contains(QPoint(x, y))) ++wrong;
  EXPECT_EQ(wrong, 0);
  std::string stored;
  ASSERT_TRUE(g_prefex.GetSkin(&stored));
  EXPECT_EQ(stored, "Radiola");
  // A moment later the controls show the player again.
  EXPECT_TRUE(ProcessEventsUntil([&] { return mini_->VolumeSlider()->GetPos() == 63; }, 2000));
  EXPECT_EQ(Button(CMiniDlg::kMuteId)->GetState(), CSkinButton::kDown);
  EXPECT_TRUE(boxes.Texts().empty());

  Press(CMiniDlg::kMainId, 1);
  ASSERT_FALSE(owner_.messages.empty());
  EXPECT_EQ(owner_.messages.back().message, UM_RETURN_FROM_MINI);
  EXPECT_EQ(owner_.messages.back().wParam, 1);
}

// The skin asked for is missing or has no mini window: the current skin is
// applied again, which counts as a skin applied here, and a moment later the
// slider and the mute box show the player again. When the current skin's own
// files have gone too, nothing is applied and the window stays as it was.
TEST_F(MiniDlgTest, ASkinThatCannotBeShownIsToldOnceAndTheWindowStays) {
  struct {
    const char* chosen;
    bool currentGone;
    bool applied;
  } const cases[] = {{"NoSuchSkin", false, true}, {"NoMini", false, true}, {"NoMini", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.chosen) + (c.currentGone ? ", current skin gone" : ""));
    ASSERT_NO_FATAL_FAILURE(UseSkin("Fading"));
    g_pPlayer->SetVolume(63);
    g_pPlayer->SetMute(true);
    ASSERT_NO_FATAL_FAILURE(Open());
    std::string layout = g_strSkinInfo;
    QSize size = mini_->size();
    if (c.currentGone) fs::remove(fs::path("Skins") / "Fading" / "mini_bg.bmp");
    CBoxAnswerer boxes;
    CMessageEvent change(UM_MINI_APPLY_SKIN);
    change.wText = c.chosen;
    SendMessage(mini_, change);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], LoadResString(106));
    EXPECT_EQ(boxes.Icons()[0], QMessageBox::Warning);
    EXPECT_EQ(g_strSkinName, "Fading");
    EXPECT_EQ(g_strSkinInfo, layout);
    EXPECT_EQ(mini_->size(), size);
    EXPECT_EQ(mini_->SkinChanged(), c.applied);
    EXPECT_TRUE(mini_->isVisible());
    auto showsThePlayer = [&] {
      return mini_->VolumeSlider()->GetPos() == 63 && Button(CMiniDlg::kMuteId)->GetState() == CSkinButton::kDown;
    };
    EXPECT_TRUE(ProcessEventsUntil(showsThePlayer, 2000)) << mini_->VolumeSlider()->GetPos();
    delete mini_;
  }
  fs::copy_file(ShippedSkins() / "Tobri2" / "mini_bg.bmp", fs::path("Skins") / "Fading" / "mini_bg.bmp");
}

// Every hostile skin chosen in the mini window is either refused as a whole
// (string 106, the skin in force and the stored one stay) or applied and
// stored; none is stored without being applied, whichever window's files
// it lacks.
class MiniHostileSkins : public MiniDlgTest, public ::testing::WithParamInterface<tobri::test::THostileSkin> {};

TEST_P(MiniHostileSkins, AreRefusedAsAWholeOrAppliedAndStored) {
  const tobri::test::THostileSkin& skin = GetParam();
  const fs::path made = fs::path("Skins") / "made";
  std::string folder = skin.make(made, ShippedSkins() / "Tobri2");
  fs::rename(made / folder, fs::path("Skins") / folder);
  ASSERT_TRUE(g_prefex.SetSkin("Tobri2"));
  ASSERT_NO_FATAL_FAILURE(Open());
  CBoxAnswerer boxes;
  CMessageEvent change(UM_MINI_APPLY_SKIN);
  change.wText = QString::fromStdString(folder);
  SendMessage(mini_, change);
  bool applied = skin.outcome == tobri::test::EOutcome::kApplied;
  std::string stored;
  ASSERT_TRUE(g_prefex.GetSkin(&stored));
  EXPECT_EQ(g_strSkinName, applied ? folder : "Tobri2");
  EXPECT_EQ(stored, applied ? folder : "Tobri2");
  EXPECT_EQ(boxes.Texts().size(), applied ? 0u : 1u);
  EXPECT_TRUE(mini_->isVisible());
  EXPECT_GE(mini_->width(), CSkinCheck::kMinSide);
  delete mini_;
  fs::remove_all(fs::path("Skins") / folder);
  fs::remove_all(made);
  UseSkin("Tobri2");
}

INSTANTIATE_TEST_SUITE_P(Skins, MiniHostileSkins, ::testing::ValuesIn(tobri::test::HostileSkins()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MiniDlgTest, TheMenuOpensAboveTheClickOrTheWindowCorner) {
  ASSERT_NO_FATAL_FAILURE(Open());
  mini_->move(200, 300);
  QPoint corner = mini_->mapToGlobal(QPoint(0, 0));
  struct {
    QContextMenuEvent::Reason reason;
    QPoint local;
    QPoint expected;
  } const cases[] = {
      {QContextMenuEvent::Keyboard, QPoint(50, 20), corner + QPoint(10, 10 - 180)},
      {QContextMenuEvent::Mouse, QPoint(50, 20), corner + QPoint(50, 20 - 180)},
  };
  for (const auto& c : cases) {
    QPoint opened(-1, -1);
    int items = 0;
    QTimer::singleShot(50, [&] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        opened = menu->pos();
        for (QAction* a : menu->actions()) items += a->isSeparator() ? 0 : 1;
        menu->close();
      }
    });
    QContextMenuEvent event(c.reason, c.local, mini_->mapToGlobal(c.local));
    QApplication::sendEvent(mini_, &event);
    EXPECT_EQ(opened, c.expected) << c.reason;
    EXPECT_EQ(items, 9) << c.reason;
  }
}

TEST_F(MiniDlgTest, TheSitesAreaOpensTheHomePageAndStillMovesTheWindow) {
  ASSERT_NO_FATAL_FAILURE(Open());
  QRect link = mini_->LinkRect();
  ASSERT_FALSE(link.isEmpty());
  CTempDir dir;
  fs::path opened = dir / "opened.txt", script = dir / "browser.sh";
  std::ofstream(script) << "#!/bin/sh\necho \"$@\" >> '" << opened.string() << "'\n";
  fs::permissions(script, fs::perms::owner_all);
  CScopedEnv browser("BROWSER", script.string());
  CScopedEnv display("DISPLAY", "");
  g_strUserId = "demo";
  g_strPassword = "demo1234";
  // The main window's part: the site, signed in.
  struct CSignedInLinks : ILinkHandler {
    void OpenLink(QWidget* from, const QString& link) override {
      CActivityLog::OpenSiteLoggedIn(from, link.toStdString().c_str(), g_strUserId.c_str(), g_strPassword.c_str());
    }
  } links;
  mini_->SetLinkHandler(&links);

  QPoint start = mini_->pos();
  QTest::mousePress(mini_, Qt::LeftButton, {}, link.center());
  QMouseEvent drag(QEvent::MouseMove, QPointF(link.center() + QPoint(30, 25)),
                   QPointF(mini_->mapToGlobal(link.center() + QPoint(30, 25))), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(mini_, &drag);
  QTest::mouseRelease(mini_, Qt::LeftButton, {}, link.center() + QPoint(30, 25));
  EXPECT_EQ(mini_->pos(), start + QPoint(30, 25));

  auto lines = [&] {
    std::ifstream in(opened);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
  };
  ASSERT_TRUE(ProcessEventsUntil([&] { return lines().size() >= 2; }, 15000));
  // The sign-on address carries the password: it goes through a private
  // page; then the home page itself.
  EXPECT_EQ(lines()[0].rfind("file://", 0), 0u) << lines()[0];
  EXPECT_EQ(lines()[0].find("demo1234"), std::string::npos);
  EXPECT_EQ(lines()[1], TServiceConfig::Current().ServiceUrl());

  // Outside the area a press only moves the window.
  fs::remove(opened);
  QTest::mouseClick(mini_, Qt::LeftButton, {}, link.bottomRight() + QPoint(5, 30));
  QTest::qWait(300);
  EXPECT_FALSE(fs::exists(opened));
}

TEST_F(MiniDlgTest, DraggingTheSliderSetsTheVolumeAndKeysDoNot) {
  ASSERT_NO_FATAL_FAILURE(Open());
  CSkinSlider* slider = mini_->VolumeSlider();
  EXPECT_EQ(slider->GetPos(), 40);

  QPoint thumb(slider->CentreOf(slider->GetPos()), slider->height() / 2);
  QPoint to(slider->CentreOf(80), thumb.y());
  QTest::mousePress(slider, Qt::LeftButton, {}, thumb);
  QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(slider->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(slider, &move);
  ASSERT_TRUE(ProcessEventsUntil([&] { return g_pPlayer->GetVolume() != 40; }, 2000));
  int dragged = g_pPlayer->GetVolume();
  EXPECT_NEAR(dragged, 80, 2);
  QTest::mouseRelease(slider, Qt::LeftButton, {}, to);

  slider->setFocus();
  for (int i = 0; i < 5; ++i) QTest::keyClick(slider, Qt::Key_Left);
  QCoreApplication::processEvents();
  EXPECT_LT(slider->GetPos(), dragged);
  EXPECT_EQ(g_pPlayer->GetVolume(), dragged);
}

// Without a mouse: every control of the mini window is named, Tab goes
// round them in reading order, and the site's area is a link that Enter
// opens as a click does.
TEST_F(MiniDlgTest, IsReadAndWalkedByTheKeyboardAlone) {
  struct CLinks : ILinkHandler {
    void OpenLink(QWidget*, const QString& link) override { opened.push_back(link); }
    std::vector<QString> opened;
  } links;
  for (const char* skin : {"Tobri2", "Radiola"}) {
    SCOPED_TRACE(skin);
    UseSkin(skin);
    ASSERT_NO_FATAL_FAILURE(Open());
    mini_->SetLinkHandler(&links);
    QApplication::setActiveWindow(mini_);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(mini_.data())->text(QAccessible::Name), "Mini player");
    EXPECT_EQ(tobri::test::UnnamedControls(mini_), std::vector<std::string>{});
    std::vector<QWidget*> round = tobri::test::TabRound(mini_);
    EXPECT_EQ(std::set<QWidget*>(round.begin(), round.end()), tobri::test::ReachableControls(mini_));
    EXPECT_EQ(tobri::test::ReadingOrderBreak(round), "");
    auto* site = mini_->findChild<CLinkArea*>();
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->geometry(), mini_->LinkRect() & mini_->rect());
    links.opened.clear();
    site->setFocus(Qt::TabFocusReason);
    QTest::keyClick(site, Qt::Key_Return);
    EXPECT_EQ(links.opened.size(), 1u);
    delete mini_;
  }
}

}  // namespace
