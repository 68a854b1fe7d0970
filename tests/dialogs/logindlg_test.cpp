// The log-in dialog on the offscreen platform, logging in through a real
// service client against the demo station, answering its message boxes as
// a user would.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include <gtest/gtest.h>
#include <httplib.h>

#include "qtapp.h"

#include "boxanswerer.h"
#include "files.h"
#include "globals.h"
#include "keyboardwalk.h"
#include "logindlg.h"
#include "serviceclient.h"
#include "skinbutton.h"
#include "skinlayout.h"
#include "stationtesting.h"
#include "tempdir.h"
#include "waitdlg.h"

namespace fs = std::filesystem;
using tobri::test::CStationProcess;

namespace {

// Drives the log-in dialog end to end: each test builds a CLoginDlg from the skin globals that
// UseSkin sets and a service client that UseStation binds to a station process, then checks
// layout, focus, stored settings, message boxes and log lines. One station is started for the
// whole suite, while the settings and download folders point at temporary directories owned by
// each test's fixture. Log checks look only at lines added since logStart_, which SetUp takes and
// which loops that build several dialogs take again. FirstTickDone is the gate used before typing
// or checking focus, because the update check runs on the dialog's first tick.
const char* const kSkin = "Tobri2";
// Choosing it makes the dialog use its fixed layout and fallback controls.
const char* const kBareSkin = "Bare";  // a skin folder without log-in bitmaps

// Reads the whole log file on every call, so callers compare sizes or slice from logStart_ rather
// than keeping iterators.
std::vector<std::string> LogLines() { return LogMessages(g_log.Path()); }

class LoginDialog : public ::testing::Test {
 protected:
  // Runs once before any test. A Qt application must exist before any widget is made, and the
  // English locale makes the message texts compare as the English strings below.
  static void SetUpTestSuite() {
    EnsureQtApp();
    QLocale::setDefault(QLocale(QLocale::English));
    // The program reads its skins from ./Skins.
    fs::create_directories("Skins/" + std::string(kBareSkin));
    // create_directory_symlink throws if the link already exists, so it is made only on the first
    // run in this working directory.
    if (!fs::exists(fs::path("Skins") / kSkin))
      fs::create_directory_symlink(CStationProcess::BinDir() / "Skins" / kSkin, fs::path("Skins") / kSkin);
    // One station serves every test that does not start its own; TearDownTestSuite stops and frees
    // it.
    station_ = new CStationProcess();
  }
  static void TearDownTestSuite() {
    station_->Stop(kQuickStop);
    delete station_;
    station_ = nullptr;
  }

  // The globals are cleared here so that a log-in from an earlier test cannot make a new dialog
  // look logged in already.
  void SetUp() override {
    CPrefex defaults;  // a fresh settings store holds the defaults only
    UseSkin(kSkin);
    UseStation(*station_);
    g_strUserId.clear();
    g_strPassword.clear();
    g_strUserName.clear();
    g_bLoggedIn = 0;
    // Taken after the skin and station are set up, so only lines from the test itself are counted.
    logStart_ = LogLines().size();
  }
  // Runs before the members are destroyed, so g_pService is cleared before service_ frees the
  // client it points at.
  void TearDown() override { g_pService = nullptr; }

  static void UseSkin(const std::string& name) {
    g_strSkinName = name;
    g_strSkinInfo = ReadFile(fs::path("Skins") / kSkin / "skininfo.ini");
  }
  // The global is cleared before service_ is replaced, so it never points at the old client while
  // that client is destroyed.
  void UseStation(const CStationProcess& station) {
    g_pService = nullptr;
    service_ = std::make_unique<CServiceClient>(ConfigOf(station));
    g_pService = service_.get();
  }
  // The std::min keeps the slice in range if the log now has fewer lines than logStart_; the
  // result is then empty.
  std::vector<std::string> NewLogLines() const {
    std::vector<std::string> lines = LogLines();
    return std::vector<std::string>(lines.begin() + std::min(logStart_, lines.size()), lines.end());
  }
  // Counts whole-line matches only; a line that merely contains the text does not count.
  int Count(const std::string& line) const {
    std::vector<std::string> lines = NewLogLines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  // The first tick is over once the update check has asked for its file.
  bool FirstTickDone() const { return Count("TRY to download the version info file.") > 0; }

  static QWidget* Focus(CLoginDlg& dlg) { return dlg.focusWidget(); }
  // Key clicks reach the dialog only once its window is active. A failed ASSERT here returns from
  // this helper only; ASSERT_NO_FATAL_FAILURE at the call site is what stops the test.
  static void Activate(CLoginDlg& dlg) {
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  }

  static CStationProcess* station_;
  CTempDir store_;
  // Members are built in declaration order, so store_ exists before its path is put into
  // XDG_CONFIG_HOME; the same holds for tmp_ and XDG_CACHE_HOME.
  CScopedEnv configHome_{"XDG_CONFIG_HOME", store_.str()};
  CTempDir tmp_;
  CScopedEnv cacheEnv_{"XDG_CACHE_HOME", tmp_.str()};  // the download folder
  std::unique_ptr<CServiceClient> service_;
  size_t logStart_ = 0;
};
// Out-of-class definition of the static pointer; the suite setup assigns it.
CStationProcess* LoginDialog::station_ = nullptr;

// Integer division rounds down: a 1024x768 screen and a 260x196 dialog give (382, 286). The
// screen's own offset is not added.
QPoint Centred(const QSize& size) {
  QRect screen = QGuiApplication::primaryScreen()->geometry();
  return QPoint((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2);
}

// In skin mode the background bitmap sets the dialog size, each field takes x, y, width and height
// from its key, and each button takes only x and y from its key, with its size from its up bitmap.
TEST_F(LoginDialog, SkinModeTakesEveryPlaceFromTheLayout) {
  CLoginDlg dlg;
  ASSERT_TRUE(dlg.SkinMode());
  QImage background(QString("Skins/%1/log_bg.bmp").arg(kSkin));
  ASSERT_FALSE(background.isNull());
  EXPECT_EQ(dlg.size(), background.size());
  EXPECT_EQ(dlg.pos(), Centred(background.size()));

  // Holds up to four values; field keys fill all four, button keys only the first two.
  int v[4];
  for (auto [field, key] : {std::pair{dlg.IdField(), "[LOG_ID]"}, {dlg.PasswordField(), "[LOG_PW]"}}) {
    ASSERT_TRUE(CSkinLayout::GetKeyValues(g_strSkinInfo, key, v, 4)) << key;
    EXPECT_EQ(field->geometry(), QRect(v[0], v[1], v[2], v[3])) << key;
    EXPECT_TRUE(field->isVisible()) << key;
  }
  struct {
    int id;
    const char* key;
    const char* image;
  } buttons[] = {{CLoginDlg::kOk, "[LOG_OK]", "log_btn_ok_up.bmp"},
                 {CLoginDlg::kCancel, "[LOG_CANCEL]", "log_btn_cancel_up.bmp"},
                 {CLoginDlg::kFind, "[LOG_FIND]", "log_btn_find_up.bmp"},
                 {CLoginDlg::kMember, "[LOG_MEMBER]", "log_btn_member_up.bmp"},
                 {CLoginDlg::kSaveId, "[LOG_SAVE]", "log_chk_save_up.bmp"}};
  for (const auto& b : buttons) {
    CSkinButton* button = dlg.Button(b.id);
    ASSERT_NE(button, nullptr) << b.key;
    ASSERT_TRUE(CSkinLayout::GetKeyValues(g_strSkinInfo, b.key, v, 2)) << b.key;
    EXPECT_EQ(button->pos(), QPoint(v[0], v[1])) << b.key;
    EXPECT_EQ(button->size(), QImage(QString("Skins/%1/%2").arg(kSkin, b.image)).size()) << b.key;
    EXPECT_TRUE(button->isVisible()) << b.key;
  }
  // The fallback controls are not made in skin mode.
  EXPECT_EQ(dlg.Button(CLoginDlg::kFallbackOk), nullptr);
  // SetUp's fresh store has no saved ID, so the save-ID box starts up.
  EXPECT_EQ(dlg.Button(CLoginDlg::kSaveId)->GetState(), CSkinButton::kUp);
}

// With no background bitmap in the skin folder, the dialog uses fixed sizes and places instead of
// any skin key.
TEST_F(LoginDialog, SkinWithoutBackgroundGetsTheFixedLayout) {
  UseSkin(kBareSkin);
  CLoginDlg dlg;
  ASSERT_FALSE(dlg.SkinMode());
  EXPECT_EQ(dlg.size(), QSize(260, 196));
  EXPECT_EQ(dlg.pos(), Centred(QSize(260, 196)));
  EXPECT_EQ(dlg.IdField()->geometry(), QRect(80, 79, 100, 16));
  EXPECT_EQ(dlg.PasswordField()->geometry(), QRect(80, 103, 100, 16));
  for (QLineEdit* field : {dlg.IdField(), dlg.PasswordField()}) {
    EXPECT_TRUE(field->isVisible());
    EXPECT_EQ(field->palette().color(QPalette::Base), QColor(Qt::white));
  }
  const struct {
    int id;
    QRect place;
  } controls[] = {{CLoginDlg::kFallbackOk, {191, 75, 52, 44}},
                  {CLoginDlg::kFallbackCancel, {146, 134, 38, 21}},
                  {CLoginDlg::kFallbackMember, {71, 133, 64, 22}},
                  {CLoginDlg::kFallbackFind, {22, 174, 116, 12}},
                  {CLoginDlg::kFallbackSaveId, {163, 172, 71, 15}}};
  for (const auto& c : controls) {
    CSkinButton* button = dlg.Button(c.id);
    ASSERT_NE(button, nullptr) << c.id;
    EXPECT_EQ(button->geometry(), c.place) << c.id;
    EXPECT_TRUE(button->isVisible()) << c.id;
  }
  EXPECT_EQ(dlg.Button(CLoginDlg::kOk), nullptr);
}

// The stored place wins; one that would leave the dialog past any edge of
// the screen is brought back onto it, and one on no screen at all gives way
// to the centre.
TEST_F(LoginDialog, StoredPositionWinsInBothLayoutsOnTheScreen) {
  // Worked example with a 1024-wide screen and a 260-wide dialog: x = 1014 would run past the
  // right edge and is pulled to 764. static_cast<uint32_t>(-100) is stored as 4294967196, and that
  // case expects (0, 0).
  QRect screen = QGuiApplication::primaryScreen()->geometry();
  for (const char* skin : {kSkin, kBareSkin}) {
    UseSkin(skin);
    // A throwaway dialog gives the size for this skin, since the two layouts differ.
    QSize size = CLoginDlg().size();
    const QPoint centred((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2);
    struct {
      uint32_t x, y;
      QPoint at;
    } const cases[] = {
        {17, 33, {17, 33}},
        {static_cast<uint32_t>(screen.width() - 10), 33, {screen.width() - size.width(), 33}},
        {17, static_cast<uint32_t>(screen.height() - 10), {17, screen.height() - size.height()}},
        {static_cast<uint32_t>(-100), static_cast<uint32_t>(-50), {0, 0}},
        {static_cast<uint32_t>(-100000), 33, centred},
        {5000, 33, centred},
    };
    for (const auto& c : cases) {
      // Set before the dialog is built, because the place is expected at construction with no
      // further event.
      ASSERT_TRUE(g_prefex.SetPosX(c.x));
      ASSERT_TRUE(g_prefex.SetPosY(c.y));
      CLoginDlg dlg;
      EXPECT_EQ(dlg.pos(), c.at) << skin << " " << c.x << "," << c.y;
    }
  }
}

TEST_F(LoginDialog, SavedIdFillsTheFieldAndThePasswordGetsTheFocus) {
  for (const char* skin : {kSkin, kBareSkin}) {
    for (const std::string saved : {"demo", ""}) {
      SCOPED_TRACE(std::string(skin) + " saved \"" + saved + "\"");
      ASSERT_TRUE(g_prefex.SetID(saved));
      UseSkin(skin);
      // Taken again for each dialog; otherwise the update-check line from the first pass would
      // make FirstTickDone true at once in later passes.
      logStart_ = LogLines().size();
      CLoginDlg dlg;
      CSkinButton* save = dlg.Button(dlg.SkinMode() ? CLoginDlg::kSaveId : CLoginDlg::kFallbackSaveId);
      EXPECT_EQ(dlg.IdField()->text().toStdString(), saved);
      EXPECT_EQ(save->GetState(), saved.empty() ? CSkinButton::kUp : CSkinButton::kDown);
      // Focus is checked only once the first tick has passed, and by then it is expected to settle
      // on the password when an ID is saved.
      ASSERT_TRUE(SpinUntil([&] { return FirstTickDone(); }));
      EXPECT_EQ(Focus(dlg), saved.empty() ? dlg.IdField() : dlg.PasswordField());
    }
  }
}

TEST_F(LoginDialog, AutoLogInWithoutAStoredPasswordDoesNotLogIn) {
  {
    ASSERT_TRUE(g_prefex.SetID("demo"));
    ASSERT_TRUE(g_prefex.SetOptionAutoLogin(1));
  }
  // A store that lost its password value altogether.
  fs::path file = store_ / "Tobri" / "HKCU.reg";
  std::string text = ReadFile(file);
  // Removes the whole password line, line break included; binary mode keeps the file's other bytes
  // as they were.
  text = std::regex_replace(text, std::regex("\"Value02\"=[^\n]*\n"), "");
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  std::string password;
  // Confirms the edit took effect before the dialog reads the store.
  ASSERT_FALSE(g_prefex.GetPW(&password));

  // Set beforehand so the test can see that the dialog clears a user ID it did not log in.
  g_strUserId = "someone";
  CLoginDlg dlg;
  ASSERT_TRUE(SpinUntil([&] { return FirstTickDone(); }));
  EXPECT_TRUE(g_strUserId.empty());
  EXPECT_EQ(Count("TRY to log-in."), 0);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_TRUE(dlg.PasswordField()->text().isEmpty());
}

TEST_F(LoginDialog, AutoLogInWithIdAndPasswordEndsTheDialogLoggedIn) {
  ASSERT_TRUE(g_prefex.SetID("demo"));
  ASSERT_TRUE(g_prefex.SetPW("demo1234"));
  ASSERT_TRUE(g_prefex.SetOptionAutoLogin(1));
  CBoxAnswerer boxes;
  CLoginDlg dlg;
  QPoint placed = dlg.pos();
  // Ends a hung modal loop after 20 seconds; parenting the timer to dlg drops it along with the
  // dialog.
  QTimer::singleShot(20000, &dlg, &QDialog::reject);
  dlg.exec();
  std::string id, password;
  EXPECT_EQ(dlg.GetResult(&id, &password), 1);
  EXPECT_EQ(id, "demo");
  EXPECT_EQ(password, "demo1234");
  // The position reported back is the one chosen at construction, since nothing moved the dialog.
  EXPECT_EQ(dlg.GetPosition(), placed);
  EXPECT_EQ(g_bLoggedIn, 1);
  EXPECT_EQ(g_strUserName, QString::fromUtf8("김토브리"));
  // A successful automatic log-in raises no message box at all.
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(Count("SUXES to log-in."), 1);
}

// A member whose password is Korean: typed as text, sent in the
// broadcaster's code page, and the station signs the member on.
TEST_F(LoginDialog, KoreanPasswordLogsIn) {
  // LogIn is called directly, with no key events, once the first tick has passed.
  CLoginDlg dlg;
  ASSERT_TRUE(SpinUntil([&] { return FirstTickDone(); }));
  dlg.IdField()->setText("hangul");
  dlg.PasswordField()->setText(QString::fromUtf8("비밀번호7"));
  dlg.LogIn();
  std::string id, password;
  EXPECT_EQ(dlg.GetResult(&id, &password), 1);
  EXPECT_EQ(g_strUserName, QString::fromUtf8("한글회원"));
}

// What the code page cannot hold is refused where it is typed or pasted;
// the text already there stays.
TEST_F(LoginDialog, FieldsTakeOnlyWhatTheCodePageHolds) {
  // The check holds for both fields, and the two failing inserts leave the text as it was before
  // them.
  CLoginDlg dlg;
  for (QLineEdit* field : {dlg.IdField(), dlg.PasswordField()}) {
    field->clear();
    field->insert("ab");
    field->insert(QString::fromUtf8("😀"));
    // One character the code page cannot hold rejects the whole insert, including the x and y
    // around it.
    field->insert(QString::fromUtf8("x\u0e01y"));
    EXPECT_EQ(field->text(), "ab") << field->objectName().toStdString();
    field->insert(QString::fromUtf8("한글"));
    EXPECT_EQ(field->text(), QString::fromUtf8("ab한글"));
  }
}

// Tab takes the ID to the password and goes on through the buttons (a
// person without a mouse reaches them too) and round to the ID again.
TEST_F(LoginDialog, TabGoesFromTheIdToThePasswordAndOnThroughTheButtons) {
  for (const char* skin : {kSkin, kBareSkin}) {
    SCOPED_TRACE(skin);
    UseSkin(skin);
    CLoginDlg dlg;
    ASSERT_TRUE(SpinUntil([&] { return FirstTickDone(); }));
    Activate(dlg);
    dlg.IdField()->setFocus();
    QTest::keyClick(dlg.IdField(), Qt::Key_Tab);
    EXPECT_EQ(Focus(dlg), dlg.PasswordField());
    QTest::keyClick(dlg.PasswordField(), Qt::Key_Tab);
    EXPECT_NE(qobject_cast<CSkinButton*>(Focus(dlg)), nullptr) << "from the password to a button";
    // The bound of eight presses ends a chain that never comes back; the EXPECT below then reports
    // it.
    for (int i = 0; i < 8 && Focus(dlg) != dlg.IdField(); ++i) QTest::keyClick(Focus(dlg), Qt::Key_Tab);
    EXPECT_EQ(Focus(dlg), dlg.IdField()) << "round to the ID";
  }
}

// Enter in either field logs in; on a button it presses that button, as
// Space does: OK logs in, the save-ID box toggles and nothing logs in.
TEST_F(LoginDialog, EnterLogsInFromAFieldAndPressesAFocusedButton) {
  const struct {
    const char* name;
    // The selector relies on kOk and kSaveId being neither 0 nor 1.
    int control;  // 0: the ID field, 1: the password field, else a button
    bool logsIn;
  } cases[] = {{"ID field", 0, true},
               {"password field", 1, true},
               {"OK button", CLoginDlg::kOk, true},
               {"save-ID box", CLoginDlg::kSaveId, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    logStart_ = LogLines().size();
    CBoxAnswerer boxes;
    CLoginDlg dlg;
    ASSERT_TRUE(SpinUntil([&] { return FirstTickDone(); }));
    Activate(dlg);
    dlg.IdField()->setText("demo");
    dlg.PasswordField()->setText("demo1234");
    // The static_cast gives the nested conditional a common QWidget* type across its three arms.
    QWidget* target = c.control == 0   ? dlg.IdField()
                      : c.control == 1 ? static_cast<QWidget*>(dlg.PasswordField())
                                       : dlg.Button(c.control);
    // Read before the key press, so only a toggle caused by this Enter is measured.
    const int saveBefore = dlg.Button(CLoginDlg::kSaveId)->GetState();
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return);
    // For the cases that do not log in, the dialog stays visible and this wait simply uses up its
    // three seconds.
    SpinUntil([&] { return !dlg.isVisible(); }, 3000);
    std::string id, password;
    EXPECT_EQ(dlg.GetResult(&id, &password), c.logsIn ? 1 : 0);
    EXPECT_EQ(dlg.isVisible(), !c.logsIn);
    EXPECT_EQ(Count("TRY to log-in."), c.logsIn ? 1 : 0);
    // Only the case aimed at the save-ID box may change its state.
    EXPECT_EQ(dlg.Button(CLoginDlg::kSaveId)->GetState() != saveBefore, c.control == CLoginDlg::kSaveId);
    EXPECT_TRUE(boxes.boxes.empty());
  }
}

TEST_F(LoginDialog, RefusedLogInStaysOpenWithoutAMessage) {
  CBoxAnswerer boxes;
  CLoginDlg dlg;
  ASSERT_TRUE(SpinUntil([&] { return FirstTickDone(); }));
  Activate(dlg);
  dlg.IdField()->setText("demo");
  dlg.PasswordField()->setText("wrong");
  dlg.PasswordField()->setFocus();
  QTest::keyClick(dlg.PasswordField(), Qt::Key_Return);
  EXPECT_EQ(Count("FAIL to log-in: INCORRECT."), 1);
  // The predicate is never true, so this is a plain 200 ms wait that keeps events flowing.
  SpinUntil([] { return false; }, 200);  // time for a box to come up, if one did
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_TRUE(dlg.isEnabled());
  EXPECT_EQ(dlg.IdField()->text(), "demo");
  EXPECT_EQ(dlg.PasswordField()->text(), "wrong");
  // After a refusal the focus stays in the field where Enter was pressed.
  EXPECT_EQ(Focus(dlg), dlg.PasswordField()) << "the user types again where he was";
  std::string id, password;
  EXPECT_EQ(dlg.GetResult(&id, &password), 0);
  EXPECT_EQ(g_bLoggedIn, 0);
}

// While the log-in runs the dialog is disabled under its wait window; the
// save-ID choice and the stored ID must come out of that unchanged.
TEST_F(LoginDialog, SaveIdSurvivesALogInAttempt) {
  for (const char* skin : {kSkin, kBareSkin}) {
    for (bool fromIdField : {true, false}) {
      SCOPED_TRACE(std::string(skin) + (fromIdField ? " Enter in the ID field" : " Enter in the password field"));
      ASSERT_TRUE(g_prefex.SetID("demo"));
      UseSkin(skin);
      logStart_ = LogLines().size();
      CLoginDlg dlg;
      ASSERT_TRUE(SpinUntil([&] { return FirstTickDone(); }));
      Activate(dlg);
      // The two layouts keep the save-ID box under different button ids.
      CSkinButton* save = dlg.Button(dlg.SkinMode() ? CLoginDlg::kSaveId : CLoginDlg::kFallbackSaveId);
      ASSERT_EQ(save->GetState(), CSkinButton::kDown);
      dlg.PasswordField()->setText("wrong");
      QLineEdit* field = fromIdField ? dlg.IdField() : dlg.PasswordField();
      field->setFocus();
      QTest::keyClick(field, Qt::Key_Return);
      ASSERT_EQ(Count("FAIL to log-in: INCORRECT."), 1);
      EXPECT_EQ(save->GetState(), CSkinButton::kDown);
      // Activation is taken again, since the attempt disabled the dialog under its wait window.
      Activate(dlg);
      dlg.IdField()->setFocus();
      ASSERT_EQ(Focus(dlg), dlg.IdField());
      dlg.PasswordField()->setFocus();  // the ID field lost the focus: the rule runs
      std::string stored;
      EXPECT_TRUE(g_prefex.GetID(&stored));
      EXPECT_EQ(stored, "demo");
    }
  }
}

// The config comes from a station that is already stopped, so the client cannot connect.
TEST_F(LoginDialog, StationDownShowsString136) {
  CStationProcess gone;
  gone.Stop();
  UseStation(gone);
  CBoxAnswerer boxes;
  CLoginDlg dlg;
  ASSERT_TRUE(SpinUntil([&] { return FirstTickDone(); }));
  Activate(dlg);
  dlg.IdField()->setText("demo");
  dlg.PasswordField()->setText("demo1234");
  dlg.IdField()->setFocus();
  QTest::keyClick(dlg.IdField(), Qt::Key_Return);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  // The text, title, icon and owner of the single box are all checked, and g_strMessage must hold
  // the same text.
  EXPECT_EQ(boxes.boxes[0].text, "Sorry for log-in fail. Please retry it. (2)");
  EXPECT_EQ(boxes.boxes[0].title, "Tobri");
  EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Critical);
  EXPECT_EQ(boxes.boxes[0].owner, &dlg);
  EXPECT_EQ(g_strMessage, boxes.boxes[0].text);
  EXPECT_EQ(Count("FAIL to log-in: NOTCONNECTED."), 1);
  EXPECT_TRUE(dlg.isVisible());
  // After the box the dialog is usable again, so the user can retry.
  EXPECT_TRUE(dlg.isEnabled());
}

TEST_F(LoginDialog, SilentServerShowsString135AfterTheLimitAndTheWindowsGoOn) {
  CStationProcess::TOptions o;
  // Starts a station that answers the log-in path slowly enough to pass the limit set below.
  o.args = {"--slow", "/subloginproc.asp"};
  CStationProcess silent(o);
  UseStation(silent);
  constexpr int kLimitMs = 1600;
  CBoxAnswerer boxes;
  CLoginDlg dlg;
  // Shortens the log-in limit so the test finishes in about a second and a half.
  dlg.SetLogInTimeout(kLimitMs);
  ASSERT_TRUE(SpinUntil([&] { return FirstTickDone(); }));
  Activate(dlg);
  dlg.IdField()->setText("demo");
  dlg.PasswordField()->setText("demo1234");
  dlg.PasswordField()->setFocus();

  int wait[4];
  ASSERT_TRUE(CSkinLayout::GetKeyValues(g_strSkinInfo, "[LOG_WAIT]", wait, 4));
  int ticks = 0, paints = 0, waitPosition = 0;
  QRect waitPlace;
  bool disabledMeanwhile = false;
  QTimer probe;
  // keyClick returns only once the log-in has ended, so this probe can tick only if events keep
  // flowing during the wait; ten ticks at 50 ms is about half a second of that.
  QObject::connect(&probe, &QTimer::timeout, [&] {
    ++ticks;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* waitDlg = qobject_cast<CWaitDlg*>(w);
      if (!waitDlg || !waitDlg->isVisible()) continue;
      waitPlace = waitDlg->geometry();
      // The largest position seen shows the wait bar advanced during the wait, not just where it
      // ended.
      waitPosition = std::max(waitPosition, waitDlg->Position());
    }
    disabledMeanwhile |= !dlg.isEnabled();
    QImage shot = dlg.grab().toImage();  // painting goes on
    if (!shot.isNull()) ++paints;
  });
  probe.start(50);
  QElapsedTimer elapsed;
  elapsed.start();
  QTest::keyClick(dlg.PasswordField(), Qt::Key_Return);
  probe.stop();

  // 50 ms of slack allows for timer granularity.
  EXPECT_GE(elapsed.elapsed(), kLimitMs - 50);
  ASSERT_EQ(boxes.Texts(), std::vector<QString>{"Sorry for log-in fail. Please retry it."});
  EXPECT_EQ(Count("FAIL to log-in: TIMEOVER."), 1);
  EXPECT_GE(ticks, 10);
  EXPECT_GE(paints, 10);
  EXPECT_GE(waitPosition, 2) << "the wait bar moved";
  // The wait window sits at the dialog's position plus the [LOG_WAIT] offset, with the size from
  // that key.
  EXPECT_EQ(waitPlace, QRect(dlg.pos() + QPoint(wait[0], wait[1]), QSize(wait[2], wait[3])));
  EXPECT_TRUE(disabledMeanwhile);
  EXPECT_TRUE(dlg.isEnabled());
  EXPECT_TRUE(dlg.isVisible());
  // No wait window remains as a top-level widget once the attempt is over.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<CWaitDlg*>(w), nullptr);
  silent.Stop(kQuickStop);
}

TEST_F(LoginDialog, FieldColoursComeFromTheLayoutWithBlueNeverZero) {
  const struct {
    const char* values;
    QRgb colour;
  } cases[] = {{"0,0,0", qRgb(0, 0, 1)}, {"10,20,0", qRgb(10, 20, 1)}, {"10,20,30", qRgb(10, 20, 30)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values);
    UseSkin(kSkin);
    // Replaces everything after the key up to the end of its line, whether lines end in CR LF or
    // LF.
    g_strSkinInfo = std::regex_replace(g_strSkinInfo, std::regex(R"(\[LOG_ID_COL\][^\r\n]*)"),
                                       std::string("[LOG_ID_COL]") + c.values);
    g_strSkinInfo = std::regex_replace(g_strSkinInfo, std::regex(R"(\[LOG_PW_COL\][^\r\n]*)"),
                                       std::string("[LOG_PW_COL]") + c.values);
    CLoginDlg dlg;
    for (QLineEdit* field : {dlg.IdField(), dlg.PasswordField()}) {
      QImage face = field->grab().toImage();
      ASSERT_FALSE(face.isNull());
      // The sample is taken two pixels in from the right edge at mid height, clear of the text;
      // the OR sets alpha to opaque so it compares equal to qRgb.
      EXPECT_EQ(face.pixel(face.width() - 2, face.height() / 2) | 0xFF000000, c.colour)
          << field->objectName().toStdString();
    }
  }
}

TEST_F(LoginDialog, SaveIdSwitchStoresAtOnce) {
  for (const char* skin : {kSkin, kBareSkin}) {
    SCOPED_TRACE(skin);
    ASSERT_TRUE(g_prefex.SetID("demo"));
    UseSkin(skin);
    std::string stored;
    {
      CLoginDlg dlg;
      CSkinButton* save = dlg.Button(dlg.SkinMode() ? CLoginDlg::kSaveId : CLoginDlg::kFallbackSaveId);
      ASSERT_EQ(save->GetState(), CSkinButton::kDown);
      QTest::mouseClick(save, Qt::LeftButton);
      // Delivers posted events before the state and the store are read.
      QCoreApplication::sendPostedEvents();
      EXPECT_EQ(save->GetState(), CSkinButton::kUp);
      ASSERT_TRUE(g_prefex.GetID(&stored));
      // Switching the box off clears the stored ID at once, with no log-in.
      EXPECT_EQ(stored, "");
    }
    {
      // The next run starts empty; switching on keeps what is typed.
      CLoginDlg dlg;
      CSkinButton* save = dlg.Button(dlg.SkinMode() ? CLoginDlg::kSaveId : CLoginDlg::kFallbackSaveId);
      EXPECT_TRUE(dlg.IdField()->text().isEmpty());
      EXPECT_EQ(save->GetState(), CSkinButton::kUp);
      dlg.IdField()->setText("guest");
      QTest::mouseClick(save, Qt::LeftButton);
      QCoreApplication::sendPostedEvents();
      EXPECT_EQ(save->GetState(), CSkinButton::kDown);
      ASSERT_TRUE(g_prefex.GetID(&stored));
      // Switching it on stores whatever is in the ID field at that moment.
      EXPECT_EQ(stored, "guest");
    }
  }
}

TEST_F(LoginDialog, FindAndJoinOpenTheMemberPages) {
  fs::path script = tmp_ / "browser.sh", opened = tmp_ / "opened.txt";
  // The script appends its arguments to opened.txt, so each page the dialog opens through BROWSER
  // shows up as one line.
  std::ofstream(script) << "#!/bin/sh\necho \"$@\" >> '" << opened.string() << "'\n";
  // owner_all makes the script executable.
  fs::permissions(script, fs::perms::owner_all);
  CScopedEnv browser("BROWSER", script.string());

  const std::string signOn = "http://" + station_->SignOnHost();
  const struct {
    const char* skin;
    int button;
    std::string page;
  } cases[] = {{kSkin, CLoginDlg::kFind, "/commonMember/id_find.jsp"},
               {kSkin, CLoginDlg::kMember, "/sso/ssoRegCheck.asp?siteType=Morvane"},
               {kBareSkin, CLoginDlg::kFallbackFind, "/commonMember/id_find.jsp"},
               {kBareSkin, CLoginDlg::kFallbackMember, "/sso/ssoRegCheck.asp?siteType=Morvane"}};
  // Counts the lines already checked, so each case looks only at the line its own click added.
  size_t seen = 0;
  httplib::Client web("127.0.0.1", station_->SignOnPort());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.skin) + " " + c.page);
    UseSkin(c.skin);
    CLoginDlg dlg;
    QTest::mouseClick(dlg.Button(c.button), Qt::LeftButton);
    ASSERT_TRUE(SpinUntil([&] { return ReadLines(opened).size() > seen; }, 5000));
    std::vector<std::string> lines = ReadLines(opened);
    ASSERT_EQ(lines.size(), seen + 1);
    EXPECT_EQ(lines[seen], signOn + c.page);
    seen = lines.size();
    // Fetches the page straight from the station to show that the opened address exists there.
    auto page = web.Get(c.page);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200) << "the station serves the page";
    EXPECT_TRUE(dlg.isVisible());
  }
}

TEST_F(LoginDialog, UpdateOfferedAtTheFirstTickAndDeclinedLetsTheLogInGoOn) {
  CStationProcess::TOptions o;
  // The station offers a newer version, so the first tick finds an update.
  o.args = {"--setup-version", "2.02"};
  CStationProcess newer(o);
  UseStation(newer);
  ASSERT_TRUE(g_prefex.SetID("demo"));
  ASSERT_TRUE(g_prefex.SetPW("demo1234"));
  ASSERT_TRUE(g_prefex.SetOptionAutoLogin(1));
  // Every box is answered No, which declines the upgrade.
  CBoxAnswerer boxes(QMessageBox::No);
  CLoginDlg dlg;
  QTimer::singleShot(20000, &dlg, &QDialog::reject);
  dlg.exec();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "The new version is released. Are you sure to upgrade this program?");
  EXPECT_EQ(boxes.boxes[0].owner, &dlg);
  EXPECT_EQ(boxes.boxes[0].icon, QMessageBox::Question);
  // The installer is downloaded in full before the question, and it matches the station's file
  // byte for byte.
  EXPECT_EQ(ReadFile(tmp_ / "Tobri" / "mavel_dx" / "setup.exe"), ReadFile(newer.DataDir() / "download" / "setup.exe"));
  std::string id, password;
  EXPECT_EQ(dlg.GetResult(&id, &password), 1) << "declined, the log-in went on";
  // The order shows that the whole update check comes before the log-in, and that both downloads
  // succeed.
  EXPECT_EQ(NewLogLines(),
            (std::vector<std::string>{"TRY to download the version info file.",
                                      "SUXES to download the version info file.", "TRY to download the setup file.",
                                      "SUXES to download the setup file.", "TRY to log-in.", "SUXES to log-in."}));
  newer.Stop(kQuickStop);
}

// The installer comes slowly or not at all: the person may log in
// meanwhile, and then the check gives way so that the main window can come,
// instead of the dialog closing onto nothing until the download ends.
TEST_F(LoginDialog, ALogInTypedWhileTheInstallerDownloadsEndsTheCheck) {
  CStationProcess::TOptions o;
  // The station offers a newer version and serves the installer slowly.
  o.args = {"--setup-version", "2.02", "--slow", "/download/setup.exe"};
  CStationProcess newer(o);
  UseStation(newer);
  CBoxAnswerer boxes(QMessageBox::No);
  CLoginDlg dlg;
  QTimer::singleShot(20000, &dlg, &QDialog::reject);
  // Types once the download is under way, from inside its wait.
  QElapsedTimer elapsed;
  QTimer typist;
  // Polls every 50 ms until the installer download has begun, then types and clicks OK once, from
  // inside that wait.
  QObject::connect(&typist, &QTimer::timeout, [&] {
    if (Count("TRY to download the setup file.") == 0) return;
    typist.stop();
    dlg.IdField()->setText("demo");
    dlg.PasswordField()->setText("demo1234");
    elapsed.start();
    QTest::mouseClick(dlg.Button(CLoginDlg::kOk), Qt::LeftButton);
  });
  typist.start(50);
  dlg.exec();
  std::string id, password;
  EXPECT_EQ(dlg.GetResult(&id, &password), 1);
  // Timed from the click, so the dialog must return well before the slow download would end.
  EXPECT_LT(elapsed.elapsed(), 5000) << "the dialog's loop returned soon after the log-in";
  EXPECT_TRUE(boxes.boxes.empty()) << "no question about an installer that never came";
  // The log-in succeeds while the download is still pending; its failure is logged last, once the
  // check gives way.
  EXPECT_EQ(NewLogLines(),
            (std::vector<std::string>{"TRY to download the version info file.",
                                      "SUXES to download the version info file.", "TRY to download the setup file.",
                                      "TRY to log-in.", "SUXES to log-in.", "FAIL to download the setup file."}));
  // A download cut short leaves no installer file behind.
  EXPECT_FALSE(fs::exists(tmp_ / "Tobri" / "mavel_dx" / "setup.exe"));
  newer.Stop(kQuickStop);
}

TEST_F(LoginDialog, EscapeAndCancelEndWithoutLogIn) {
  for (bool escape : {true, false}) {
    CLoginDlg dlg;
    ASSERT_TRUE(SpinUntil([&] { return FirstTickDone(); }));
    Activate(dlg);
    dlg.IdField()->setFocus();
    if (escape)
      QTest::keyClick(dlg.IdField(), Qt::Key_Escape);
    else
      QTest::mouseClick(dlg.Button(CLoginDlg::kCancel), Qt::LeftButton);
    // Delivers posted events before visibility and the result are read.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(dlg.isVisible()) << escape;
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    std::string id, password;
    // Neither way out gives a log-in result.
    EXPECT_EQ(dlg.GetResult(&id, &password), 0);
  }
}

}  // namespace

namespace {

// Without a mouse: every control of both layouts is named and Tab goes
// round them in reading order, the ID field before the password.
TEST_F(LoginDialog, EveryControlIsNamedAndTabGoesInReadingOrder) {
  for (const char* skin : {kSkin, kBareSkin}) {
    SCOPED_TRACE(skin);
    UseSkin(skin);
    CLoginDlg dlg;
    ASSERT_NO_FATAL_FAILURE(Activate(dlg));
    // queryAccessibleInterface needs a live widget; the dialog itself must carry the name "Log
    // in".
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&dlg)->text(QAccessible::Name), "Log in");
    EXPECT_EQ(tobri::test::UnnamedControls(&dlg), std::vector<std::string>{});
    std::vector<QWidget*> round = tobri::test::TabRound(&dlg);
    const std::set<QWidget*> reachable = tobri::test::ReachableControls(&dlg);
    // The Tab round must reach exactly the controls that can take focus, with none left out and
    // none extra.
    EXPECT_EQ(std::set<QWidget*>(round.begin(), round.end()), reachable);
    // An empty string means the round never breaks reading order.
    EXPECT_EQ(tobri::test::ReadingOrderBreak(round), "");
    // Gives a control's index in the round, or the round's size if the control is absent.
    auto at = [&](QWidget* w) { return std::find(round.begin(), round.end(), w) - round.begin(); };
    EXPECT_EQ(QAccessible::queryAccessibleInterface(dlg.PasswordField())->text(QAccessible::Name), "Password");
    // Adding the size keeps the difference nonnegative before the modulo: in a round of seven with
    // the ID at 6 and the password at 0, (0 - 6 + 7) % 7 = 1.
    EXPECT_EQ((at(dlg.PasswordField()) - at(dlg.IdField()) + static_cast<long>(round.size())) %
                  static_cast<long>(round.size()),
              1)
        << "the password comes next after the ID";
  }
}

}  // namespace
