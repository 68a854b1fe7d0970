// The settings and schedule dialogs on the offscreen platform, driven with
// mouse and keyboard events: the schedule record and the field limits, what
// the dialogs show from the store and from the record, and what they hand
// back. The shipped skins, one ("Bare") without any bitmap, and one
// ("Partial") that lacks [SET_TOP] and [SCH_OK].
#include "settingsdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <functional>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "keyboardwalk.h"
#include "prefex.h"
#include "programmedata.h"
#include "scheduledlg.h"
#include "schedulerow.h"
#include "skinbutton.h"
#include "skinnedwindowtesting.h"
#include "stringtable.h"

namespace {

using namespace skintest;

using TRecord = std::array<uint8_t, kScheduleBytes>;

// Folder name under ./Skins of the skin that PreparePartialSkin builds; tests pass it to UseSkin
// like the shipped skin names.
constexpr const char* kPartialSkin = "Partial";

// Every byte 0xFF. The tests read each such pair back as an empty row: unchecked, AM, 0:00.
TRecord Empty() {
  TRecord record;
  record.fill(0xFF);
  return record;
}

// Tobri2's settings and schedule bitmaps with a layout lacking two keys.
void PreparePartialSkin() {
  fs::path partial = fs::path("Skins") / kPartialSkin;
  fs::create_directories(partial);
  // Only files whose names begin with set_ or sch_ are copied. Existing files are skipped because
  // copy_file with default options fails on an existing target. The inherited SetUpTestSuite also
  // runs for SettingsDlgTest, so this runs more than once over the same folder.
  for (const auto& entry : fs::directory_iterator(ShippedSkins() / "Tobri2")) {
    std::string name = entry.path().filename().string();
    if ((name.rfind("set_", 0) == 0 || name.rfind("sch_", 0) == 0) && !fs::exists(partial / name))
      fs::copy_file(entry.path(), partial / name);
  }
  std::string layout = ReadFile(ShippedSkins() / "Tobri2" / "skininfo.ini");
  // Removes each of the two key lines from its bracket up to, but not including, its line end. An
  // empty line stays in its place, and every other key is kept as written.
  layout = std::regex_replace(layout, std::regex(R"(\[(SET_TOP|SCH_OK)\][^\r\n]*)"), "");
  // Binary mode writes the text back byte for byte, so line ends are not translated.
  std::ofstream(partial / "skininfo.ini", std::ios::binary) << layout;
}

// Runs `dialog` modally; `act` runs once the dialog is up, and the dialog is
// cancelled if `act` leaves it open. Returns what exec returned.
template <typename Dialog>
int RunModal(Dialog& dialog, const std::function<void(Dialog&)>& act) {
  // A zero-delay single shot fires only once exec's event loop is running, so `act` meets the
  // dialog already shown as the modal widget.
  QTimer::singleShot(0, [&] {
    // When the dialog refused to open, for example with no background bitmap, no modal widget of
    // this type exists. Nothing runs then, and exec has already returned on its own.
    auto* shown = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (!shown) return;
    shown->activateWindow();
    // Key events from QTest go to the focus widget, which needs an active window.
    EXPECT_TRUE(QTest::qWaitForWindowActive(shown));
    act(*shown);
    QCoreApplication::processEvents();  // a button's click notification
    // Without this reject, a test that leaves the dialog open would hang in exec.
    if (shown->isVisible()) shown->reject();
  });
  return dialog.exec();
}

// The button is driven by a real mouse press and release at its centre, as a person would click
// it.
void Press(CSkinButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }

// A field as a person fills it: a click into it, everything selected, typing.
void TypeInto(QLineEdit* field, const QString& text) {
  field->setFocus(Qt::MouseFocusReason);
  // With everything selected, the typed text replaces the old value instead of being added to it.
  field->selectAll();
  QTest::keyClicks(field, text);
}

// Home picks the first entry and End the last. In these tests, 0 gives AM and 1 gives PM.
void ChooseHalf(QComboBox* half, int index) {
  half->setFocus(Qt::MouseFocusReason);
  QTest::keyClick(half, index == 0 ? Qt::Key_Home : Qt::Key_End);
}

// ---------------------------------------------------------------------------
// The record and the limits

TEST(ScheduleRow, EntriesBecomeRowsAndBack) {
  // Each pair is checked both ways, so FromEntry and ToEntry must undo each other. The first byte
  // holds the check in its top bit and the 24-hour hour below it. For example, 0x93 = 0x80 + 19 is
  // a checked PM 7, and 0x0B is an unchecked AM 11. The second byte is the minute.
  struct {
    uint8_t entry[2];
    TScheduleRow row;
  } const cases[] = {
      {{0x93, 0x05}, {true, TScheduleRow::kPm, 7, 5}},    {{0x80, 0x1E}, {true, TScheduleRow::kAm, 0, 30}},
      {{0x8C, 0x00}, {true, TScheduleRow::kPm, 12, 0}},  // noon
      {{0x0B, 0x3B}, {false, TScheduleRow::kAm, 11, 59}}, {{0x97, 0x3B}, {true, TScheduleRow::kPm, 11, 59}},
      {{0x00, 0x00}, {false, TScheduleRow::kAm, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.entry[0]) << " " << int(c.entry[1]));
    EXPECT_EQ(TScheduleRow::FromEntry(c.entry), c.row);
    uint8_t back[2];
    c.row.ToEntry(back);
    EXPECT_EQ(back[0], c.entry[0]);
    EXPECT_EQ(back[1], c.entry[1]);
  }
}

TEST(ScheduleRow, EntriesOutsideTheDayAreEmptyRows) {
  // These are rejected: an hour part of 24 (0x98, 0x18), a minute of 60 (0x3C), a first byte of
  // 0x7F, and a minute of 0xFF. Each becomes the default row.
  const uint8_t cases[][2] = {{0xFF, 0xFF}, {0x98, 0x00}, {0x18, 0x00}, {0x85, 0x3C}, {0x7F, 0x10}, {0x81, 0xFF}};
  for (const auto& entry : cases) EXPECT_EQ(TScheduleRow::FromEntry(entry), TScheduleRow()) << int(entry[0]);
}

// PM 1 becomes hour 13, so the byte is 0x80 + 13 = 0x8D. PM 12 stays 12. A row with no half chosen
// is written as the empty 0xFF pair even when it is checked.
TEST(ScheduleRow, RowsStoreTheirTwentyFourHourTime) {
  struct {
    TScheduleRow row;
    uint8_t entry[2];
  } const cases[] = {
      {{true, TScheduleRow::kPm, 12, 0}, {0x8C, 0x00}},  // PM 12 is noon, not 24
      {{false, TScheduleRow::kPm, 12, 15}, {0x0C, 0x0F}},
      {{true, TScheduleRow::kPm, 1, 0}, {0x8D, 0x00}},
      {{true, TScheduleRow::kNone, 7, 5}, {0xFF, 0xFF}},  // nothing chosen
  };
  for (const auto& c : cases) {
    uint8_t entry[2];
    c.row.ToEntry(entry);
    EXPECT_EQ(entry[0], c.entry[0]) << c.row.hour;
    EXPECT_EQ(entry[1], c.entry[1]) << c.row.hour;
  }
}

TEST(ScheduleRow, FieldLimits) {
  struct {
    int value, half, hour;
  } const hours[] = {
      {0, TScheduleRow::kAm, 0},     {11, TScheduleRow::kAm, 11}, {12, TScheduleRow::kAm, 11},
      {99, TScheduleRow::kAm, 11},   {0, TScheduleRow::kPm, 1},   {1, TScheduleRow::kPm, 1},
      {12, TScheduleRow::kPm, 12},   {13, TScheduleRow::kPm, 12}, {0, TScheduleRow::kNone, 1},
      {40, TScheduleRow::kNone, 12},
  };
  // The hour is clamped by half: AM to 0..11, and PM or no half to 1..12. For example, AM 12
  // becomes 11 and PM 0 becomes 1.
  for (const auto& c : hours) EXPECT_EQ(TScheduleRow::LimitHour(c.value, c.half), c.hour) << c.value << " " << c.half;
  const int minutes[][2] = {{0, 0}, {59, 59}, {60, 59}, {99, 59}};
  // Minutes are clamped to 0..59.
  for (const auto& m : minutes) EXPECT_EQ(TScheduleRow::LimitMinute(m[0]), m[1]);
}

// ---------------------------------------------------------------------------
// The schedule dialog

class ScheduleDlgTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SetUpSkinnedWindowTests();
    PreparePartialSkin();
  }
  void SetUp() override {
    // Each test starts from Tobri2 and this owner geometry. The placement tests derive their
    // expected positions from these values.
    UseSkin("Tobri2");
    owner_.setGeometry(500, 140, 260, 200);
  }

  // Opens the dialog over `record`, lets `act` use it, and gives back the
  // result and the record the dialog hands out.
  int Run(const TRecord& record, const std::function<void(CScheduleDlg&)>& act, TRecord* out = nullptr) {
    CScheduleDlg dialog(&owner_);
    // The record is set before exec, so the rows are filled from it when the dialog opens.
    dialog.SetRecord(record.data());
    RunModal<CScheduleDlg>(dialog, act);
    // The record is read after exec returns, whatever closed the dialog. The cancel test expects
    // it unchanged.
    if (out) dialog.GetRecord(out->data());
    // The tests expect 1 after OK and 0 after Cancel, Enter, Escape, or a refusal to open.
    return dialog.GetResult();
  }

  // The window the dialogs place themselves against. Tests move it with setGeometry before
  // opening.
  QWidget owner_;
};

TEST_F(ScheduleDlgTest, RowsShowTheRecord) {
  TRecord record = Empty();
  // 0x0C 0x2D is an unchecked PM 12:45. 0x98 (hour 24) and 0x85 0x3C (minute 60) are invalid, so
  // their rows show empty.
  const uint8_t entries[][2] = {{0x93, 0x05}, {0x80, 0x1E}, {0x0C, 0x2D}, {0x98, 0x00}, {0x85, 0x3C}};
  // Row i occupies bytes 2i and 2i+1. Six rows are checked here, and row 5 keeps Empty's 0xFF
  // pair.
  for (size_t i = 0; i < std::size(entries); ++i) std::memcpy(&record[2 * i], entries[i], 2);
  struct {
    bool checked;
    QString half, hour, minute;
  } const shown[] = {
      {true, "PM", "7", "5"},  {true, "AM", "0", "30"}, {false, "PM", "12", "45"},
      {false, "AM", "0", "0"}, {false, "AM", "0", "0"}, {false, "AM", "0", "0"},
  };
  Run(record, [&](CScheduleDlg& dialog) {
    for (size_t row = 0; row < std::size(shown); ++row) {
      SCOPED_TRACE(row);
      EXPECT_EQ(dialog.Check(row)->isChecked(), shown[row].checked);
      EXPECT_EQ(dialog.Half(row)->currentText(), shown[row].half);
      EXPECT_EQ(dialog.Hour(row)->text(), shown[row].hour);
      EXPECT_EQ(dialog.Minute(row)->text(), shown[row].minute);
    }
  });
}

// The first row as typed: AM/PM, the hour, the minute, then a click on the
// check box (the fields lose the focus on the way), then OK.
TEST_F(ScheduleDlgTest, TypedTimesAreHeldToTheirLimitsAndStored) {
  // Trace of {0, "12", "30"}: AM holds hour 12 to 11, so 0x80 + 11 = 0x8B. The top bit is set by
  // the check box click. {1, "0", "75"} becomes PM 1:59, stored as 0x8D 0x3B, and an empty minute
  // becomes 0.
  struct {
    int half;
    const char *hour, *minute;
    const char *shownHour, *shownMinute;
    uint8_t entry[2];
  } const cases[] = {
      {1, "7", "5", "7", "5", {0x93, 0x05}},     {1, "12", "0", "12", "0", {0x8C, 0x00}},
      {0, "12", "30", "11", "30", {0x8B, 0x1E}}, {0, "0", "30", "0", "30", {0x80, 0x1E}},
      {1, "0", "75", "1", "59", {0x8D, 0x3B}},   {1, "99", "", "12", "0", {0x8C, 0x00}},
      {0, "x7", "5y", "7", "5", {0x87, 0x05}},  // letters never get in
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.hour) + ":" + c.minute);
    TRecord out{};
    int result = Run(
        Empty(),
        [&](CScheduleDlg& dialog) {
      ChooseHalf(dialog.Half(0), c.half);
      TypeInto(dialog.Hour(0), c.hour);
      TypeInto(dialog.Minute(0), c.minute);
      // Moving the focus first makes the minute field lose it, so it is held to its limits before
      // the shown text is checked. The click then checks the row, which starts unchecked.
      dialog.Check(0)->setFocus(Qt::MouseFocusReason);
      QTest::mouseClick(dialog.Check(0), Qt::LeftButton, {}, dialog.Check(0)->rect().center());
      EXPECT_EQ(dialog.Hour(0)->text(), c.shownHour);
      EXPECT_EQ(dialog.Minute(0)->text(), c.shownMinute);
      Press(dialog.Button(CScheduleDlg::kOk));
        },
        &out);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out[0], c.entry[0]);
    EXPECT_EQ(out[1], c.entry[1]);
  }
}

// OK pressed while a field still has the focus stores what the limits allow.
TEST_F(ScheduleDlgTest, OkHoldsTheFieldStillBeingTypedIn) {
  TRecord out{};
  Run(
      Empty(),
      [&](CScheduleDlg& dialog) {
    // Row 2 lives at bytes 4 and 5. It is never checked, so the stored hour 11 (0x0B) has no top
    // bit. Its minute 88 is held to 59.
    ChooseHalf(dialog.Half(2), 0);
    TypeInto(dialog.Hour(2), "12");
    TypeInto(dialog.Minute(2), "88");
    ASSERT_TRUE(dialog.Minute(2)->hasFocus());
    Press(dialog.Button(CScheduleDlg::kOk));
      },
      &out);
  EXPECT_EQ(out[4], 0x0B);
  EXPECT_EQ(out[5], 59);
}

// A field is held to its limits when it loses the focus; at OK the others
// are taken as they stand. Rows whose AM/PM alone changed: PM over an hour of
// 0 is noon, and AM over 12 stays 12 (noon) too.
TEST_F(ScheduleDlgTest, OkTakesFieldsNeverFocusedAsTheyStand) {
  // Row 1 sits at bytes 2 and 3. When only the half is changed, the hour field never takes or
  // loses the focus. AM over 12 therefore keeps 12 (0x8C), unlike LimitHour, which gives 11. An
  // unchecked AM 7:45 made PM becomes 0x13 = 19.
  struct {
    uint8_t entry[2];
    int half;
    uint8_t stored[2];
  } const cases[] = {
      {{0x80, 0x1E}, 1, {0x8C, 0x1E}},  // AM 0:30 made PM: 12:30
      {{0x8C, 0x00}, 0, {0x8C, 0x00}},  // PM 12:00 made AM
      {{0x07, 0x2D}, 1, {0x13, 0x2D}},  // AM 7:45 made PM: 19:45
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.entry[0]) << " " << int(c.entry[1]));
    TRecord record = Empty(), out{};
    std::memcpy(&record[2], c.entry, 2);
    Run(
        record,
        [&](CScheduleDlg& dialog) {
      ChooseHalf(dialog.Half(1), c.half);
      Press(dialog.Button(CScheduleDlg::kOk));
        },
        &out);
    EXPECT_EQ(out[2], c.stored[0]);
    EXPECT_EQ(out[3], c.stored[1]);
    // Row 0 came in as the 0xFF pair and comes out as 0x00 0x00.
    EXPECT_EQ(out[0], 0x00) << "an untouched empty row: AM 0:00";
    EXPECT_EQ(out[1], 0x00);
  }
}

TEST_F(ScheduleDlgTest, OkOverAnEmptyRecordWritesNineRealEntries) {
  // `out` starts as all 0xFF, so an all-zero result shows every empty row was written as an
  // unchecked AM 0:00.
  TRecord out = Empty();
  EXPECT_EQ(Run(
                Empty(), [](CScheduleDlg& dialog) { Press(dialog.Button(CScheduleDlg::kOk)); }, &out),
            1);
  TRecord zeros{};
  EXPECT_EQ(out, zeros);
}

TEST_F(ScheduleDlgTest, CancelEnterAndEscapeKeepTheRecord) {
  TRecord record = Empty();
  record[0] = 0x93;
  record[1] = 0x05;
  // All three ways close with result 0, including Return in a field. The edits to row 0 (hour 3,
  // unchecked) must not reach the record handed back.
  const std::function<void(CScheduleDlg&)> ways[] = {
      [](CScheduleDlg& d) { Press(d.Button(CScheduleDlg::kCancel)); },
      [](CScheduleDlg& d) { QTest::keyClick(d.Minute(0), Qt::Key_Return); },
      [](CScheduleDlg& d) { QTest::keyClick(d.Hour(0), Qt::Key_Escape); },
  };
  for (size_t i = 0; i < std::size(ways); ++i) {
    const auto& way = ways[i];
    SCOPED_TRACE(i);
    TRecord out{};
    bool closed = false;
    int result = Run(
        record,
        [&](CScheduleDlg& dialog) {
      TypeInto(dialog.Hour(0), "3");
      dialog.Check(0)->setChecked(false);
      way(dialog);
      // Lets a close queued by the click or key take effect before visibility is read.
      QCoreApplication::processEvents();
      closed = !dialog.isVisible();
        },
        &out);
    EXPECT_TRUE(closed);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(out, record);
  }
}

TEST_F(ScheduleDlgTest, OpensAgainstTheOwnersLeftEdgeOnTheScreen) {
  // The expected size is that of the current skin's schedule background bitmap.
  QSize size = QImage(QString::fromStdString(SkinFile("sch_bg.bmp").string())).size();
  // Where the owner's frame stands: the dialog's right edge meets its left
  // edge, pulled onto the screen when there is no room.
  struct {
    QRect owner;
    bool roomAtLeft;
  } const cases[] = {{QRect(500, 140, 260, 200), true}, {QRect(100, 30, 260, 200), false}};
  for (const auto& c : cases) {
    owner_.setGeometry(c.owner);
    QRect frame = owner_.frameGeometry();
    // With the owner at x 500 there is room, so the dialog's left edge is frame.left() minus its
    // width. With the owner at x 100 there is no room, so x is 0.
    QPoint at(c.roomAtLeft ? frame.left() - size.width() : 0, frame.top());
    Run(Empty(), [&](CScheduleDlg& dialog) {
      EXPECT_EQ(dialog.pos(), at);
      EXPECT_EQ(dialog.size(), size);
      EXPECT_TRUE(dialog.IsTransparent());
    });
  }
}

TEST_F(ScheduleDlgTest, ButtonsFollowTheSkinAndAMissingKeyHidesOne) {
  struct {
    const char* skin;
    bool ok;
  } const cases[] = {{"Tobri2", true}, {"Radiola", true}, {kPartialSkin, false}};
  for (const auto& c : cases) {
    UseSkin(c.skin);
    Run(Empty(), [&](CScheduleDlg& dialog) {
      // A button is shown only if its key is in the layout, and it is placed at the key's first
      // two values.
      for (auto [id, key] : {std::pair{CScheduleDlg::kOk, "[SCH_OK]"},
                             {CScheduleDlg::kCancel, "[SCH_CANCEL]"},
                             {CScheduleDlg::kView, "[SCH_VIEW]"}}) {
        std::optional<std::vector<int>> place = Key(key);
        EXPECT_EQ(dialog.Button(id)->isVisible(), place.has_value()) << c.skin << key;
        if (place) {
          EXPECT_EQ(dialog.Button(id)->pos(), QPoint((*place)[0], (*place)[1])) << c.skin << key;
        }
      }
      // Partial has no [SCH_OK], so OK is hidden there.
      EXPECT_EQ(dialog.Button(CScheduleDlg::kOk)->isVisible(), c.ok);
    });
  }
}

TEST_F(ScheduleDlgTest, WithoutItsBackgroundItSaysFilesAreMissing) {
  // Bare has no bitmap at all. The dialog shows one message box and returns 0 without ever
  // becoming the modal widget.
  UseSkin(kBareSkin);
  CBoxAnswerer boxes;
  EXPECT_EQ(Run(Empty(), [](CScheduleDlg&) { ADD_FAILURE() << "the dialog opened"; }), 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, LoadResString(106));
  EXPECT_EQ(boxes.boxes[0].title, "Tobri");
}

// The schedule page carries no password on any command line: it opens
// through a private page, and the dialog stays open.
TEST_F(ScheduleDlgTest, ViewOpensTheSchedulePageSignedIn) {
  CBrowserRecorder browser;
  // The password is set so the test can confirm it appears nowhere in the first opened address.
  g_strUserId = "demo";
  g_strPassword = "demo1234";
  bool open = false;
  Run(Empty(), [&](CScheduleDlg& dialog) {
    Press(dialog.Button(CScheduleDlg::kView));
    QCoreApplication::processEvents();
    open = dialog.isVisible();
  });
  EXPECT_TRUE(open);
  std::vector<std::string> opened = browser.Opened(2);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].rfind("file://", 0), 0u) << opened[0];
  EXPECT_EQ(opened[0].find("demo1234"), std::string::npos);
  EXPECT_NE(opened[1].find("/Schedule/Schedule_List.asp?category=004"), std::string::npos) << opened[1];
}

// ---------------------------------------------------------------------------
// The settings dialog

class SettingsDlgTest : public ScheduleDlgTest {
 protected:
  void SetUp() override {
    ScheduleDlgTest::SetUp();
    // The live schedule starts with every byte 0xFF and all three stored options off, so each test
    // starts from a known store.
    std::memset(g_abSchedule, 0xFF, kScheduleBytes);
    Store(0, 0, 0);
  }
  static void Store(int autoLogin, int topMost, int schedule) {
    ASSERT_TRUE(g_prefex.SetOptionAutoLogin(autoLogin));
    ASSERT_TRUE(g_prefex.SetOptionTopMost(topMost));
    ASSERT_TRUE(g_prefex.SetOptionSchedule(schedule));
  }
  struct TOutcome {
    // -1 and 0xFF mark an outcome that was never read.
    int result = -1;
    uint8_t bits = 0xFF;
  };
  TOutcome Run(const std::function<void(CSettingsDlg&)>& act) {
    CSettingsDlg dialog(&owner_);
    RunModal<CSettingsDlg>(dialog, act);
    // Both values are read after exec returns, so they reflect how the dialog closed.
    return {dialog.GetResult(), dialog.GetOptionBits()};
  }
  // Runs the schedule dialog from the settings' button and acts in it.
  static void InSchedule(CSettingsDlg& settings, const std::function<void(CScheduleDlg&)>& act) {
    bool acted = false;
    // The schedule dialog may open within the click or on a later event. A repeating 10 ms timer
    // looks for it instead of a single shot, and `acted` keeps it from acting twice.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* schedule = qobject_cast<CScheduleDlg*>(QApplication::activeModalWidget());
      if (!schedule || acted) return;
      acted = true;
      schedule->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(schedule));
      act(*schedule);
      QCoreApplication::processEvents();
      if (schedule->isVisible()) schedule->reject();
    });
    poll.start(10);
    Press(settings.Button(CSettingsDlg::kScheduleView));
    // Waits up to 5 seconds for the schedule dialog to close and the settings dialog to be the
    // modal widget again.
    EXPECT_TRUE(ProcessEventsUntil([&] { return acted && QApplication::activeModalWidget() == &settings; }, 5000));
  }
};

TEST_F(SettingsDlgTest, CheckBoxesStartFromTheStoredOptions) {
  struct {
    const char* skin;
    int autoLogin, topMost, schedule;
    uint8_t bits;
  } const cases[] = {
      {"Tobri2", 0, 0, 0, 0}, {"Tobri2", 1, 0, 1, 5},     {"Radiola", 0, 1, 0, 2},
      {"Tobri2", 1, 1, 1, 7}, {kPartialSkin, 1, 1, 1, 5},  // no [SET_TOP]: off, whatever is stored
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skin);
    UseSkin(c.skin);
    Store(c.autoLogin, c.topMost, c.schedule);
    TOutcome outcome = Run([&](CSettingsDlg& dialog) {
      EXPECT_EQ(dialog.GetOptionBits(), c.bits);
      for (auto [id, bit] :
           {std::pair{CSettingsDlg::kAutoLogin, 1}, {CSettingsDlg::kTopMost, 2}, {CSettingsDlg::kSchedule, 4}}) {
        CSkinButton* box = dialog.Button(id);
        // Hidden boxes have no state to compare, so they are skipped.
        if (!box->isVisible()) continue;
        EXPECT_EQ(box->GetState(), (c.bits & bit) ? CSkinButton::kDown : CSkinButton::kUp) << id;
      }
      EXPECT_EQ(dialog.Button(CSettingsDlg::kTopMost)->isVisible(), std::string(c.skin) != kPartialSkin);
      Press(dialog.Button(CSettingsDlg::kOk));
    });
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.bits, c.bits);
  }
}

TEST_F(SettingsDlgTest, ClicksTurnTheOptionsOnAndOff) {
  // From auto login on, one click each turns auto login off and top most on. Three clicks leave
  // scheduled start on.
  Store(1, 0, 0);
  TOutcome outcome = Run([](CSettingsDlg& dialog) {
    Press(dialog.Button(CSettingsDlg::kAutoLogin));
    Press(dialog.Button(CSettingsDlg::kTopMost));
    Press(dialog.Button(CSettingsDlg::kSchedule));
    Press(dialog.Button(CSettingsDlg::kSchedule));
    Press(dialog.Button(CSettingsDlg::kSchedule));
    QCoreApplication::processEvents();
    Press(dialog.Button(CSettingsDlg::kOk));
  });
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.bits, CSettingsDlg::kTopMostBit | CSettingsDlg::kScheduleBit);
  int stored = -1;
  g_prefex.GetOptionAutoLogin(&stored);
  // Only the bits are handed back. The stored auto login value stays 1.
  EXPECT_EQ(stored, 1) << "the dialog itself stores nothing";
}

TEST_F(SettingsDlgTest, CancelEnterAndEscapeApplyNothing) {
  const std::function<void(CSettingsDlg&)> ways[] = {
      [](CSettingsDlg& d) { Press(d.Button(CSettingsDlg::kCancel)); },
      [](CSettingsDlg& d) { QTest::keyClick(&d, Qt::Key_Return); },
      [](CSettingsDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); },
  };
  for (size_t i = 0; i < std::size(ways); ++i) {
    const auto& way = ways[i];
    SCOPED_TRACE(i);
    bool closed = false;
    TOutcome outcome = Run([&](CSettingsDlg& dialog) {
      // Turns scheduled start on and accepts the schedule before closing, so only the settings'
      // close decides.
      Press(dialog.Button(CSettingsDlg::kSchedule));
      InSchedule(dialog, [](CScheduleDlg& schedule) { Press(schedule.Button(CScheduleDlg::kOk)); });
      way(dialog);
      QCoreApplication::processEvents();
      closed = !dialog.isVisible();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(g_abSchedule[0], 0xFF) << "the live schedule is untouched";
  }
}

// The schedule edited in the schedule dialog becomes the live one only by
// the settings' OK with scheduled start checked.
TEST_F(SettingsDlgTest, TheLiveScheduleChangesOnlyByOkWithScheduledStart) {
  struct {
    bool scheduleOk;
    bool scheduleChecked;
    uint8_t first;
  } const cases[] = {
      {true, true, 0x93},   // the new time
      {false, true, 0x81},  // Cancel in the schedule: the old one stored again
      {true, false, 0x81},  // scheduled start off: the edit is dropped
  };
  for (const auto& c : cases) {
    std::memset(g_abSchedule, 0xFF, kScheduleBytes);
    // The live schedule starts with row 0 as a checked AM 1:00 (0x81 0x00), and scheduled start is
    // stored on.
    g_abSchedule[0] = 0x81;
    g_abSchedule[1] = 0x00;
    Store(0, 0, 1);
    TOutcome outcome = Run([&](CSettingsDlg& dialog) {
      InSchedule(dialog, [&](CScheduleDlg& schedule) {
        EXPECT_EQ(schedule.Hour(0)->text(), "1") << "the working copy fills the rows";
        ChooseHalf(schedule.Half(0), 1);
        TypeInto(schedule.Hour(0), "7");
        TypeInto(schedule.Minute(0), "5");
        Press(schedule.Button(c.scheduleOk ? CScheduleDlg::kOk : CScheduleDlg::kCancel));
      });
      // Scheduled start is stored on, so this click turns it off.
      if (!c.scheduleChecked) Press(dialog.Button(CSettingsDlg::kSchedule));
      Press(dialog.Button(CSettingsDlg::kOk));
    });
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(g_abSchedule[0], c.first) << c.scheduleOk << c.scheduleChecked;
  }
}

TEST_F(SettingsDlgTest, OpensAgainstTheOwnersRightEdgeAndTheScheduleAtItsLeft) {
  owner_.setGeometry(300, 120, 200, 150);
  Run([](CSettingsDlg& dialog) {
    // The owner spans x 300 to 500, so the settings dialog opens at its right edge, 500, level
    // with its top.
    EXPECT_EQ(dialog.pos(), QPoint(500, 120));
    EXPECT_EQ(dialog.size(), QImage(QString::fromStdString(SkinFile("set_bg.bmp").string())).size());
    // The schedule dialog's owner is the settings dialog, so its right edge meets x 500.
    InSchedule(dialog, [&](CScheduleDlg& schedule) { EXPECT_EQ(schedule.pos(), QPoint(500 - schedule.width(), 120)); });
  });
}

TEST_F(SettingsDlgTest, WithoutItsBackgroundItSaysFilesAreMissing) {
  UseSkin(kBareSkin);
  CBoxAnswerer boxes;
  TOutcome outcome = Run([](CSettingsDlg&) { ADD_FAILURE() << "the dialog opened"; });
  EXPECT_EQ(outcome.result, 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, LoadResString(106));
}

// Without a mouse: both dialogs name every control (each time row says
// which row it is) and Tab goes round them in reading order.
TEST_F(SettingsDlgTest, BothDialogsAreReadAndWalkedByTheKeyboardAlone) {
  // Checks the dialog's accessible name and that no control is unnamed. It also checks that Tab
  // visits exactly the controls reachable by keyboard, and that they come in reading order, where
  // an empty string means no break.
  auto walk = [](QWidget& dialog, const QString& name) {
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&dialog)->text(QAccessible::Name), name);
    EXPECT_EQ(tobri::test::UnnamedControls(&dialog), std::vector<std::string>{});
    std::vector<QWidget*> round = tobri::test::TabRound(&dialog);
    const std::set<QWidget*> reachable = tobri::test::ReachableControls(&dialog);
    EXPECT_EQ(std::set<QWidget*>(round.begin(), round.end()), reachable);
    EXPECT_EQ(tobri::test::ReadingOrderBreak(round), "");
  };
  Run([&](CSettingsDlg& settings) {
    walk(settings, "Settings");
    // The top most skin button is reported to assistive tools as a check box.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(settings.Button(CSettingsDlg::kTopMost))->role(),
              QAccessible::CheckBox);
  });
  ScheduleDlgTest::Run(Empty(), [&](CScheduleDlg& schedule) {
    walk(schedule, "Scheduled times");
    // Row index 2 is named as time 3, because rows are numbered from 1 in their names.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(schedule.Minute(2))->text(QAccessible::Name), "Time 3, minute");
  });
}

}  // namespace
