// The skin chooser on the offscreen platform, driven with mouse events: alone,
// with a stand-in owner, over the shipped skins and a few made-up folders
// under ./Skins; then opened by the main window's Change skin command, with
// the real player control and the demo station behind it.
#include "skindlg.h"

#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "boxanswerer.h"
#include "commands.h"
#include "globals.h"
#include "hostilefiles.h"
#include "keyboardwalk.h"
#include "maindlg.h"
#include "messageevent.h"
#include "messagerecorder.h"
#include "messages.h"
#include "playerctrl.h"
#include "qtapp.h"
#include "qtwait.h"
#include "resources.h"
#include "serviceclient.h"
#include "shapecheck.h"
#include "skinbutton.h"
#include "stationprocess.h"
#include "stringtable.h"
#include "tempdir.h"

namespace {

namespace fs = std::filesystem;
using tobri::test::CStationProcess;

fs::path Shipped(const std::string& skin) { return CStationProcess::BinDir() / "Skins" / skin; }

// ./Skins: the two shipped skins, a folder without any file ("plain": no
// picture, no background), one whose layout has no main window bitmaps
// ("Broken"), one with a background, a Cancel button and no other key
// ("Sparse"), and a file that is no skin.
const std::vector<QString> kListed = {"Broken", "plain", "Radiola", "Sparse", "Tobri2"};

void CopyFrom(const std::string& skin, const fs::path& to, std::initializer_list<const char*> files) {
  for (const char* file : files) fs::copy_file(Shipped(skin) / file, to / file, fs::copy_options::overwrite_existing);
}

class CChooserSkins : public ::testing::Environment {
 public:
  void SetUp() override {
    fs::create_directories("Skins/plain");
    for (const char* skin : {"Tobri2", "Radiola"})
      if (!fs::exists(fs::path("Skins") / skin)) fs::create_directory_symlink(Shipped(skin), fs::path("Skins") / skin);
    fs::create_directories("Skins/Broken");
    CopyFrom("Radiola", "Skins/Broken", {"skininfo.ini"});
    fs::create_directories("Skins/Sparse");
    CopyFrom("Tobri2", "Skins/Sparse", {"skin_bg.bmp", "skin_btn_cancel_up.bmp", "skin_btn_cancel_dn.bmp"});
    std::ofstream("Skins/Sparse/skininfo.ini", std::ios::binary) << "[SKIN_CANCEL]208,222\r\n";
    std::ofstream("Skins/notes.txt") << "not a skin\n";
    CPrefex();  // the settings key with its defaults, in this test's own store
  }
};
::testing::Environment* const kSkinFolders = ::testing::AddGlobalTestEnvironment(new CChooserSkins);

void UseSkin(const std::string& name) {
  g_strSkinName = name;
  g_strSkinInfo.clear();
  CSkinLayout::Read(name, &g_strSkinInfo);
}

// Values of a key of the current layout; empty when it is missing.
std::vector<int> Key(const char* key, int count) {
  std::vector<int> values(count);
  if (!CSkinLayout::GetKeyValues(g_strSkinInfo, key, values.data(), count)) return {};
  return values;
}

QSize ImageSize(const fs::path& file) { return QImage(QString::fromStdString(file.string())).size(); }
fs::path CurrentSkinFile(const char* file) { return fs::path("Skins") / g_strSkinName / file; }

// Where a chooser of `size` opens beside `owner`: at its right, on the screen.
QPoint BesideOwner(const QRect& owner, const QSize& size) {
  QRect screen = QGuiApplication::primaryScreen()->geometry();
  return {std::min(owner.x() + owner.width(), screen.width() - size.width()),
          std::min(owner.y(), screen.height() - size.height())};
}

// Calls `open`, which runs a chooser modally, and acts on that chooser from
// inside its loop; the chooser is cancelled if `act` leaves it open. Whether
// `act` ran (it does not when no chooser opened).
bool WhileOpen(const std::function<void()>& open, const std::function<void(CSkinDlg&)>& act) {
  bool ran = false;
  QTimer::singleShot(0, [&] {
    auto* chooser = qobject_cast<CSkinDlg*>(QApplication::activeModalWidget());
    if (!chooser) return;
    ran = true;
    act(*chooser);
    QCoreApplication::processEvents();  // a button's click notification
    if (chooser->isVisible()) chooser->reject();
  });
  open();
  return ran;
}

QListWidgetItem* Item(CSkinDlg& chooser, const QString& name) {
  QList<QListWidgetItem*> found = chooser.List()->findItems(name, Qt::MatchExactly);
  return found.isEmpty() ? nullptr : found.first();
}

QPoint Centre(CSkinDlg& chooser, const QString& name) {
  return chooser.List()->visualItemRect(Item(chooser, name)).center();
}

// A point of the list where there is no item.
QPoint Beside(CSkinDlg& chooser) {
  QWidget* viewport = chooser.List()->viewport();
  for (int y = viewport->height() - 2; y > 0; y -= 4)
    for (int x = viewport->width() - 2; x > 0; x -= 4)
      if (!chooser.List()->itemAt(x, y)) return {x, y};
  return {};
}

// Clicks a skin by name, or beside the items for an empty name.
void Click(CSkinDlg& chooser, const QString& name) {
  QPoint at = name.isEmpty() ? Beside(chooser) : Centre(chooser, name);
  QTest::mouseClick(chooser.List()->viewport(), Qt::LeftButton, {}, at);
}
// As a widget gets a double click: press, release, press, double click, release.
void DoubleClick(CSkinDlg& chooser, const QString& name) {
  QPoint at = name.isEmpty() ? Beside(chooser) : Centre(chooser, name);
  QWidget* viewport = chooser.List()->viewport();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
  QTest::mousePress(viewport, Qt::LeftButton, {}, at);
  QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
}
void Press(CSkinDlg& chooser, int button) {
  CSkinButton* b = chooser.Button(button);
  QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

std::vector<QString> Texts(CSkinDlg& chooser) {
  std::vector<QString> texts;
  for (int i = 0; i < chooser.List()->count(); ++i) texts.push_back(chooser.List()->item(i)->text());
  return texts;
}
std::vector<QString> Selected(CSkinDlg& chooser) {
  std::vector<QString> texts;
  for (QListWidgetItem* item : chooser.List()->selectedItems()) texts.push_back(item->text());
  return texts;
}

// Saves what the chooser shows when $TOBRI_TEST_SHOTS names a folder, to look at.
void Shoot(CSkinDlg& chooser, const char* name) {
  if (const char* shots = std::getenv("TOBRI_TEST_SHOTS")) chooser.grab().save(QString("%1/%2.png").arg(shots, name));
}

QImage Rgb(const QImage& image) { return image.convertToFormat(QImage::Format_RGB888); }

// What the chooser's layout must be for the current skin.
void ExpectLaidOutByCurrentSkin(CSkinDlg& chooser) {
  EXPECT_EQ(chooser.size(), ImageSize(CurrentSkinFile("skin_bg.bmp")));
  EXPECT_TRUE(chooser.IsTransparent());
  QImage background(QString::fromStdString(CurrentSkinFile("skin_bg.bmp").string()));
  EXPECT_EQ(PixelsShapedWrongly(chooser.mask(), background), 0) << "the shape is cut from this skin's background";
  std::vector<int> list = Key("[SKIN_LIST]", 4);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(chooser.List()->geometry(), QRect(list[0], list[1], list[2], list[3]));
  EXPECT_TRUE(chooser.List()->isVisible());
  std::vector<int> colour = Key("[SKIN_LIST_COL]", 3);
  ASSERT_EQ(colour.size(), 3u);
  EXPECT_EQ(chooser.List()->palette().color(QPalette::Base), QColor(colour[0], colour[1], colour[2]));
  struct {
    int id;
    const char* key;
    const char* image;
  } const buttons[] = {{CSkinDlg::kOk, "[SKIN_OK]", "skin_btn_ok_up.bmp"},
                       {CSkinDlg::kCancel, "[SKIN_CANCEL]", "skin_btn_cancel_up.bmp"}};
  for (const auto& b : buttons) {
    std::vector<int> xy = Key(b.key, 2);
    ASSERT_EQ(xy.size(), 2u) << b.key;
    CSkinButton* button = chooser.Button(b.id);
    EXPECT_EQ(button->geometry(), QRect(QPoint(xy[0], xy[1]), ImageSize(CurrentSkinFile(b.image)))) << b.key;
    EXPECT_TRUE(button->isVisible()) << b.key;
  }
}

// Makes a ./Skins of its own in a fresh folder and works there for one scope.
class CElsewhere {
 public:
  CElsewhere() {
    fs::create_directories(dir_ / "Skins");
    fs::current_path(dir_.path());
  }
  ~CElsewhere() { fs::current_path(home_); }
  fs::path Skins() const { return dir_ / "Skins"; }

 private:
  fs::path home_ = fs::current_path();
  CTempDir dir_;
};

class SkinChooser : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureQtApp();
    QLocale::setDefault(QLocale(QLocale::English));
  }
  void SetUp() override {
    UseSkin("Tobri2");
    owner_.setWindowFlag(Qt::FramelessWindowHint);  // like the main window: its frame is its face
    owner_.setGeometry(40, 30, 200, 120);
  }

  // Stands in for the main window: applies the skins it is sent as the main
  // window does, and notes whether the chooser showed then.
  class COwner : public CMessageRecorder<QWidget> {
   public:
    bool chooserShown = false;

   protected:
    void OnMessage(CMessageEvent& m) override {
      if (m.Message() != UM_APPLY_SKIN) return;
      chooserShown = qobject_cast<CSkinDlg*>(QApplication::activeModalWidget()) != nullptr;
      if (m.wText.compare(QString::fromStdString(g_strSkinName), Qt::CaseInsensitive) != 0)
        UseSkin(m.wText.toStdString());
    }
  };

  COwner owner_;
};

TEST_F(SkinChooser, ListsEveryFolderSortedWithItsOwnPictureOrTheDefault) {
  QImage fallback = Rgb(CResources::Bitmap(IDB_SKIN_DEFAULT));
  ASSERT_EQ(fallback.size(), QSize(64, 64));
  CSkinDlg chooser(&owner_);
  ASSERT_TRUE(WhileOpen([&] { chooser.exec(); },
                        [&](CSkinDlg& dlg) {
    EXPECT_EQ(Texts(dlg), kListed) << "folders only, ordered by name whatever the case";
    ASSERT_EQ(dlg.Images().size(), kListed.size());
    for (int i = 0; i < dlg.List()->count(); ++i) {
      QString name = dlg.List()->item(i)->text();
      fs::path choice = fs::path("Skins") / name.toStdString() / "choice.bmp";
      QImage expected = fs::exists(choice) ? Rgb(QImage(QString::fromStdString(choice.string()))) : fallback;
      if (fs::exists(choice)) {
        EXPECT_NE(expected, fallback) << "a shipped picture must differ from the default";
      }
      int image = dlg.ImageOf(i);
      ASSERT_GE(image, 0) << name.toStdString();
      EXPECT_EQ(dlg.Images()[image], expected) << name.toStdString();
      EXPECT_EQ(Rgb(dlg.List()->item(i)->icon().pixmap(64, 64).toImage()), expected) << name.toStdString();
    }
    EXPECT_EQ(Selected(dlg), std::vector<QString>{"Tobri2"});
    EXPECT_EQ(dlg.List()->currentItem(), Item(dlg, "Tobri2")) << "the skin in use has the focus";
    Shoot(dlg, "skinchooser");
  }));
}

TEST_F(SkinChooser, TheFirstFolderMatchingTheSkinInUseWithoutRegardToCaseIsSelected) {
  CElsewhere elsewhere;
  for (const char* name : {"tobri2", "TOBRI2", "Radiola"})
    fs::create_directory_symlink(Shipped(name == std::string("Radiola") ? "Radiola" : "Tobri2"),
                                 elsewhere.Skins() / name);
  UseSkin("tobri2");
  CSkinDlg chooser(&owner_);
  ASSERT_TRUE(WhileOpen([&] { chooser.exec(); },
                        [&](CSkinDlg& dlg) {
    EXPECT_EQ(Texts(dlg), (std::vector<QString>{"Radiola", "TOBRI2", "tobri2"}));
    EXPECT_EQ(Selected(dlg), std::vector<QString>{"TOBRI2"});
  }));
}

TEST_F(SkinChooser, OpensBesideItsOwnerAndTakesEveryPlaceFromTheSkin) {
  QRect screen = QGuiApplication::primaryScreen()->geometry();
  struct {
    const char* skin;
    QRect owner;
  } const cases[] = {{"Tobri2", {40, 30, 200, 120}},
                     {"Radiola", {60, 10, 150, 90}},
                     {"Radiola", {screen.width() - 100, screen.height() - 50, 100, 40}}};  // kept on the screen
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skin);
    UseSkin(c.skin);
    owner_.setGeometry(c.owner);
    QPoint expected = BesideOwner(c.owner, ImageSize(CurrentSkinFile("skin_bg.bmp")));
    ASSERT_EQ(expected.x() == c.owner.x() + c.owner.width(), c.owner.x() < screen.width() / 2);
    CSkinDlg chooser(&owner_);
    ASSERT_TRUE(WhileOpen([&] { chooser.exec(); },
                          [&](CSkinDlg& dlg) {
      EXPECT_EQ(dlg.pos(), expected);
      ExpectLaidOutByCurrentSkin(dlg);
    }));
  }
}

TEST_F(SkinChooser, MissingKeysHideTheirControls) {
  UseSkin("Sparse");
  CSkinDlg chooser(&owner_);
  int ended = -1;
  ASSERT_TRUE(WhileOpen([&] { ended = chooser.exec(); },
                        [&](CSkinDlg& dlg) {
    EXPECT_FALSE(dlg.List()->isVisible());
    EXPECT_FALSE(dlg.Button(CSkinDlg::kOk)->isVisible());
    EXPECT_EQ(dlg.Button(CSkinDlg::kCancel)->pos(), QPoint(208, 222));
    EXPECT_TRUE(dlg.Button(CSkinDlg::kCancel)->isVisible());
    Press(dlg, CSkinDlg::kCancel);
  }));
  EXPECT_EQ(ended, QDialog::Rejected);
  EXPECT_EQ(chooser.GetResult(), 0);
}

// The chooser is the way back from any skin: a skin without its own chooser
// gets the program's, laid out by the program's own layout, and another
// skin can be chosen from it.
TEST_F(SkinChooser, WithoutItsBackgroundItOpensInTheProgramsOwnLook) {
  UseSkin("plain");
  CBoxAnswerer boxes;
  CSkinDlg chooser(&owner_);
  int ended = -1;
  ASSERT_TRUE(WhileOpen([&] { ended = chooser.exec(); },
                        [&](CSkinDlg& dlg) {
    EXPECT_TRUE(dlg.BuiltIn());
    EXPECT_EQ(dlg.size(), CResources::Bitmap(IDB_SKIN_BG).size());
    int list[4];
    ASSERT_TRUE(CSkinLayout::GetKeyValues(CResources::FallbackLayout(), "[SKIN_LIST]", list, 4));
    EXPECT_EQ(dlg.List()->geometry(), QRect(list[0], list[1], list[2], list[3]));
    EXPECT_TRUE(dlg.List()->isVisible());
    for (int id : {CSkinDlg::kOk, CSkinDlg::kCancel}) {
      EXPECT_TRUE(dlg.Button(id)->isVisible()) << id;
      EXPECT_FALSE(dlg.Button(id)->size().isEmpty()) << id;
    }
    EXPECT_EQ(Texts(dlg), kListed);
    Click(dlg, "Radiola");
    Press(dlg, CSkinDlg::kOk);
  }));
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(ended, QDialog::Accepted);
  EXPECT_EQ(chooser.GetResult(), 1);
  EXPECT_EQ(chooser.GetChosenName(), "Radiola");
}

// Tab to the list, an arrow to the next skin, Enter: chosen; Escape cancels.
TEST_F(SkinChooser, TheKeyboardChoosesASkinOrCancels) {
  struct {
    Qt::Key last;
    int ended, result;
    std::string chosen;
  } const cases[] = {{Qt::Key_Return, QDialog::Accepted, 1, "Sparse"}, {Qt::Key_Escape, QDialog::Rejected, 0, ""}};
  for (const auto& c : cases) {
    CSkinDlg chooser(&owner_);
    int ended = -1;
    ASSERT_TRUE(WhileOpen([&] { ended = chooser.exec(); },
                          [&](CSkinDlg& dlg) {
      QApplication::setActiveWindow(&dlg);
      dlg.List()->setFocus(Qt::TabFocusReason);
      QTest::keyClick(dlg.List(), Qt::Key_Left);  // from Tobri2, the last, to the one before
      QTest::keyClick(dlg.List(), c.last);        // the list passes both on to the chooser
    }));
    EXPECT_EQ(ended, c.ended);
    EXPECT_EQ(chooser.GetResult(), c.result);
    EXPECT_EQ(chooser.GetChosenName(), c.chosen);
  }
}

// A preview that is a named pipe, or a header that promises 5500 x 5500
// pixels in a few bytes, shows the default picture, without waiting on the
// pipe or decoding the promise; a folder whose name is not UTF-8 is no skin.
TEST_F(SkinChooser, HostilePreviewsShowTheDefaultAndOddNamesAreLeftOut) {
  CElsewhere elsewhere;
  fs::create_directory_symlink(Shipped("Tobri2"), elsewhere.Skins() / "Tobri2");
  for (const char* skin : {"Piped", "Hollow", "\xb1\xe8\xc4\xa1"}) fs::create_directory(elsewhere.Skins() / skin);
  ASSERT_TRUE(tobri::test::MakePipe(elsewhere.Skins() / "Piped" / "choice.bmp"));
  tobri::test::WriteHollowBmp(elsewhere.Skins() / "Hollow" / "choice.bmp", 5500, 5500);
  tobri::test::CLatePipeWriter late(elsewhere.Skins() / "Piped" / "choice.bmp", std::chrono::seconds(2));
  QImage fallback = Rgb(CResources::Bitmap(IDB_SKIN_DEFAULT));
  CSkinDlg chooser(&owner_);
  ASSERT_TRUE(WhileOpen([&] { chooser.exec(); },
                        [&](CSkinDlg& dlg) {
    EXPECT_FALSE(late.Wrote()) << "the chooser waited for the pipe";
    EXPECT_EQ(Texts(dlg), (std::vector<QString>{"Hollow", "Piped", "Tobri2"}));
    for (const char* skin : {"Hollow", "Piped"}) {
      int item = dlg.List()->row(Item(dlg, skin));
      EXPECT_EQ(dlg.Images()[dlg.ImageOf(item)], fallback) << skin;
    }
  }));
}

TEST_F(SkinChooser, OkHandsBackTheSelectedSkinAndCancelNothing) {
  struct {
    const char* what;
    std::vector<QString> clicks;  // skins by name; "" clicks beside the items
    int button;
    int ended, result;
    std::string chosen;
  } const cases[] = {
      {"the skin in use as it opened", {}, CSkinDlg::kOk, QDialog::Accepted, 1, "Tobri2"},
      {"another skin", {"Radiola"}, CSkinDlg::kOk, QDialog::Accepted, 1, "Radiola"},
      {"a folder without a picture", {"plain"}, CSkinDlg::kOk, QDialog::Accepted, 1, "plain"},
      {"a first click on the skin in use unselects it", {"Tobri2"}, CSkinDlg::kOk, QDialog::Accepted, 0, ""},
      {"a later click on the skin in use selects it",
       {"Radiola", "Tobri2"},
       CSkinDlg::kOk,
       QDialog::Accepted,
       1,
       "Tobri2"},
      {"a click beside the items", {""}, CSkinDlg::kOk, QDialog::Accepted, 0, ""},
      {"cancel", {"Radiola"}, CSkinDlg::kCancel, QDialog::Rejected, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CSkinDlg chooser(&owner_);
    int ended = -1;
    ASSERT_TRUE(WhileOpen([&] { ended = chooser.exec(); },
                          [&](CSkinDlg& dlg) {
      for (const QString& name : c.clicks) Click(dlg, name);
      Press(dlg, c.button);
    }));
    EXPECT_EQ(ended, c.ended);
    EXPECT_EQ(chooser.GetResult(), c.result);
    EXPECT_EQ(chooser.GetChosenName(), c.chosen);
    EXPECT_FALSE(owner_.Has(UM_APPLY_SKIN)) << "only a double click applies a skin";
    EXPECT_EQ(g_strSkinName, "Tobri2");
  }
}

TEST_F(SkinChooser, DoubleClickSendsTheNameAtOnceAndReSkinsTheChooser) {
  CSkinDlg chooser(&owner_);
  ASSERT_TRUE(WhileOpen([&] { chooser.exec(); },
                        [&](CSkinDlg& dlg) {
    QPoint placed = dlg.pos();
    DoubleClick(dlg, "Radiola");
    ASSERT_EQ(owner_.WTexts(UM_APPLY_SKIN), std::vector<QString>{"Radiola"}) << "sent, not posted";
    EXPECT_TRUE(owner_.chooserShown) << "applied while the chooser is open";
    EXPECT_EQ(g_strSkinName, "Radiola");
    ExpectLaidOutByCurrentSkin(dlg);
    Shoot(dlg, "skinchooser_radiola");
    EXPECT_EQ(dlg.pos(), placed);
    EXPECT_EQ(Texts(dlg), kListed) << "the list is not filled again";
    EXPECT_EQ(Selected(dlg), std::vector<QString>{"Radiola"});

    DoubleClick(dlg, "");
    EXPECT_EQ(owner_.Count(UM_APPLY_SKIN), 1) << "nothing selected, nothing sent";
    Press(dlg, CSkinDlg::kCancel);
  }));
  EXPECT_EQ(chooser.GetResult(), 0);
  EXPECT_EQ(chooser.GetChosenName(), "Radiola");
  EXPECT_EQ(g_strSkinName, "Radiola") << "Cancel does not undo a double click";
}

TEST_F(SkinChooser, ScrollsDownByTheListHeightOnceASecondAfterOpening) {
  CElsewhere elsewhere;
  fs::create_directory_symlink(Shipped("Tobri2"), elsewhere.Skins() / "Tobri2");
  for (int i = 10; i < 40; ++i) fs::create_directory(elsewhere.Skins() / ("Wave" + std::to_string(i)));
  CSkinDlg chooser(&owner_);
  ASSERT_TRUE(WhileOpen([&] { chooser.exec(); },
                        [&](CSkinDlg& dlg) {
    QScrollBar* bar = dlg.List()->verticalScrollBar();
    int height = Key("[SKIN_LIST]", 4).at(3);
    ASSERT_TRUE(ProcessEventsUntil([&] { return bar->maximum() > height; }, 500))
        << "thirty-one skins fill more than one list height";
    EXPECT_EQ(bar->value(), 0) << "the skin in use is the first item";
    EXPECT_TRUE(ProcessEventsUntil([&] { return bar->value() != 0; }, 5000));
    EXPECT_EQ(bar->value(), height);
  }));
}

TEST_F(SkinChooser, WithoutAnySkinFolderTheListIsEmptyAndOkChoosesNothing) {
  CElsewhere elsewhere;
  // The skin in use lives outside ./Skins; the folder holds only a file.
  fs::create_directory_symlink(Shipped("Tobri2"), elsewhere.Skins() / ".." / "Look");
  std::ofstream(elsewhere.Skins() / "readme.txt") << "no skins\n";
  UseSkin("../Look");
  CSkinDlg chooser(&owner_);
  int ended = -1;
  ASSERT_TRUE(WhileOpen([&] { ended = chooser.exec(); },
                        [&](CSkinDlg& dlg) {
    EXPECT_EQ(dlg.List()->count(), 0);
    EXPECT_TRUE(dlg.Images().empty());
    Press(dlg, CSkinDlg::kOk);
  }));
  EXPECT_EQ(ended, QDialog::Accepted);
  EXPECT_EQ(chooser.GetResult(), 0);
}

// The main window's Change skin command with the real main window as owner.
class ChangeSkinCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureQtApp();
    QLocale::setDefault(QLocale(QLocale::English));
    station_ = new CStationProcess();
    std::ofstream("service.ini") << "service_host=" << station_->ServiceHost()
                                 << "\nsignon_host=" << station_->SignOnHost()
                                 << "\ndomain=127.0.0.1\nstreaming_server=127.0.0.1\ncode_page=CP949\n";
  }
  static void TearDownTestSuite() {
    delete station_;
    station_ = nullptr;
  }
  void SetUp() override {
    UseSkin("Tobri2");
    g_prefex.SetSkin("Tobri2");
    g_ptStartPos = TPoint{-1, -1};
    g_nWindowState = 0;
    g_pService = new CServiceClient();
    main_ = std::make_unique<CMainDlg>();
    ASSERT_TRUE(ProcessEventsUntil([] { return g_pPlayer != nullptr; }, 5000));
  }
  void TearDown() override { main_.reset(); }

  // Runs the command and acts on the chooser it opens.
  void ChangeSkin(const std::function<void(CSkinDlg&)>& act) {
    ASSERT_TRUE(WhileOpen([&] { main_->OnCommand(cmd::kMenuSkin, 0); }, act)) << "no chooser opened";
  }
  static std::string Stored() {
    std::string skin;
    CPrefex().GetSkin(&skin);
    return skin;
  }
  static QSize MainBackground(const std::string& skin) { return ImageSize(fs::path("Skins") / skin / "main_bg.bmp"); }

  static CStationProcess* station_;
  std::unique_ptr<CMainDlg> main_;
};
CStationProcess* ChangeSkinCommand::station_ = nullptr;

TEST_F(ChangeSkinCommand, OkOnAnotherSkinReSkinsTheMainWindowUnlessItIsBroken) {
  ASSERT_NE(MainBackground("Tobri2"), MainBackground("Radiola"));
  struct {
    const char* skin;
    std::string after;
    bool box;
  } const cases[] = {{"Radiola", "Radiola", false}, {"Broken", "Tobri2", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skin);
    UseSkin("Tobri2");
    g_prefex.SetSkin("Tobri2");
    ASSERT_TRUE(main_->ApplySkin("Tobri2", CMainDlg::kKeepPlace, true));
    QRect mainAt = main_->frameGeometry();
    CBoxAnswerer boxes;
    ChangeSkin([&](CSkinDlg& dlg) {
      EXPECT_EQ(dlg.pos(), BesideOwner(mainAt, ImageSize(CurrentSkinFile("skin_bg.bmp"))));
      Click(dlg, c.skin);
      Press(dlg, CSkinDlg::kOk);
    });
    EXPECT_EQ(main_->size(), MainBackground(c.after));
    EXPECT_EQ(main_->pos(), mainAt.topLeft()) << "the window stays where it was";
    EXPECT_EQ(g_strSkinName, c.after);
    EXPECT_EQ(Stored(), c.after);
    ASSERT_EQ(boxes.boxes.size(), c.box ? 1u : 0u);
    if (c.box) {
      EXPECT_EQ(boxes.boxes[0].text, LoadResString(106));
      EXPECT_EQ(boxes.boxes[0].title, "Tobri");
    }
  }
}

TEST_F(ChangeSkinCommand, DoubleClickReSkinsAtOnceAndCancelKeepsIt) {
  ChangeSkin([&](CSkinDlg& dlg) {
    DoubleClick(dlg, "Radiola");
    EXPECT_EQ(main_->size(), MainBackground("Radiola"));
    EXPECT_EQ(g_strSkinName, "Radiola");
    EXPECT_EQ(Stored(), "Radiola");
    ExpectLaidOutByCurrentSkin(dlg);
    Press(dlg, CSkinDlg::kCancel);
  });
  EXPECT_EQ(main_->size(), MainBackground("Radiola"));
  EXPECT_EQ(g_strSkinName, "Radiola");
  EXPECT_EQ(Stored(), "Radiola");
}

TEST_F(ChangeSkinCommand, DoubleClickOnTheSkinInUseChangesNothing) {
  g_prefex.SetSkin("stored before");
  CBoxAnswerer boxes;
  ChangeSkin([&](CSkinDlg& dlg) {
    DoubleClick(dlg, "Tobri2");
    EXPECT_EQ(dlg.GetChosenName(), "Tobri2");
    ExpectLaidOutByCurrentSkin(dlg);
    Press(dlg, CSkinDlg::kOk);
  });
  EXPECT_EQ(main_->size(), MainBackground("Tobri2"));
  EXPECT_EQ(g_strSkinName, "Tobri2");
  EXPECT_EQ(Stored(), "stored before") << "no skin change took place";
  EXPECT_TRUE(boxes.boxes.empty());
}

// Without a mouse: the chooser, its list and its buttons are named, and
// Tab goes round them in reading order.
TEST_F(SkinChooser, IsReadAndWalkedByTheKeyboardAlone) {
  CSkinDlg chooser(&owner_);
  ASSERT_TRUE(WhileOpen([&] { chooser.exec(); },
                        [&](CSkinDlg& dlg) {
    QApplication::setActiveWindow(&dlg);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&dlg)->text(QAccessible::Name), "Change skin");
    EXPECT_EQ(tobri::test::UnnamedControls(&dlg), std::vector<std::string>{});
    std::vector<QWidget*> round = tobri::test::TabRound(&dlg);
    EXPECT_EQ(std::set<QWidget*>(round.begin(), round.end()), tobri::test::ReachableControls(&dlg));
    EXPECT_EQ(round.size(), 3u) << "the list, OK and Cancel";
    EXPECT_EQ(tobri::test::ReadingOrderBreak(round), "");
  }));
}
}  // namespace
