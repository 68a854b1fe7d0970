/*
 * Edits a fixed set of timed entries, kScheduleEntries rows of a check box, an AM/PM list and
 * two-digit hour and minute fields, kept as a byte record of two bytes per entry. The caller gives
 * the record with SetRecord, then runs exec. exec opens the dialog on the skin's sch_bg.bmp to the
 * left of its owner, places the three buttons from the skin and decodes each entry into its row.
 * Only OK encodes the rows back into record_, which GetRecord then copies out. Hour and minute
 * fields are held to their limits when they lose the focus, through an event filter, and the
 * focused one is also held when OK is pressed.
 */
#include "scheduledlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <cstring>

#include "activitylog.h"
#include "bitmaphelpers.h"
#include "globals.h"
#include "messageevent.h"
#include "messages.h"
#include "serviceconfig.h"
#include "skinbutton.h"
#include "skinplacer.h"
#include "stringids.h"
#include "stringtable.h"
#include "taborder.h"

namespace {

const char* const kBackground = "/sch_bg.bmp";

// Where the program (not the skin) puts the rows: the skins draw their
// column heads over these places.
constexpr int kFirstRowTop = 66;
// Row r starts at 66 + 25 r pixels down. With 20-pixel rows this leaves a 5-pixel gap, so row 1
// spans 91 to 110 and row 2 starts at 116.
constexpr int kRowPitch = 25;
constexpr int kRowHeight = 20;
struct TColumn {
  int left, width;
};
// By CScheduleDlg::Column.
constexpr TColumn kColumns[] = {{24, 18}, {46, 62}, {116, 36}, {164, 36}};
constexpr int kFontPoints = 8;
// No time needs more digits than this.
constexpr int kFieldDigits = 2;

// A field's number as the dialog reads it: what is not a number counts as 0.
int FieldValue(const QLineEdit* field) {
  bool ok = false;
  // An empty field fails toInt and reads as 0. The validator and the two-digit limit keep a
  // field's text within 0 to 99.
  int value = field->text().toInt(&ok);
  return ok ? value : 0;
}

void SetFieldValue(QLineEdit* field, int value) { field->setText(QString::number(value)); }

QLineEdit* MakeField(QWidget* parent, int id) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(QString::number(id));
  field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  field->setMaxLength(kFieldDigits);
  // The pattern also accepts an empty field, so a cleared field is allowed while typing and counts
  // as 0.
  field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), field));
  return field;
}

}  // namespace

CScheduleDlg::CScheduleDlg(QWidget* owner)
    : CSkinDialog(owner),
      owner_(owner),
      okButton_(new CSkinButton(kOk, this)),
      cancelButton_(new CSkinButton(kCancel, this)),
      view_(new CSkinButton(kView, this)) {
  setWindowTitle("Tobri");
  setAccessibleName(LoadResString(str::kScheduledTimes));
  okButton_->setAccessibleName(LoadResString(str::kOk));
  cancelButton_->setAccessibleName(LoadResString(str::kCancel));
  view_->setAccessibleName(LoadResString(str::kSchedulePage));
  view_->SetLink(true);
  QFont small = font();
  small.setPointSize(kFontPoints);
  setFont(small);
  // Until SetRecord is called, record_ holds the same 0xFF fill that CollectRecord starts from, so
  // every row decodes as an unset entry.
  std::memset(record_, 0xFF, sizeof record_);
  for (int row = 0; row < kScheduleEntries; ++row) MakeRow(row);
  for (CSkinButton* button : {okButton_, cancelButton_, view_}) button->hide();
}

CScheduleDlg::~CScheduleDlg() = default;

QRect CScheduleDlg::Place(EColumn column, int row) {
  const TColumn& c = kColumns[column];
  return QRect(c.left, kFirstRowTop + row * kRowPitch, c.width, kRowHeight);
}

void CScheduleDlg::MakeRow(int row) {
  TRowControls& controls = rows_[row];
  controls.check = new QCheckBox(this);
  controls.check->setObjectName(QString::number(kFirstCheck + row));
  controls.check->setGeometry(Place(kCheckColumn, row));
  controls.half = new QComboBox(this);
  controls.half->setObjectName(QString::number(kFirstHalf + row));
  controls.half->addItems({"AM", "PM"});
  controls.half->setGeometry(Place(kHalfColumn, row));
  // Hour and minute IDs interleave from kFirstHour: row 3's hour is kFirstHour + 6 and its minute
  // is kFirstHour + 7.
  controls.hour = MakeField(this, kFirstHour + 2 * row);
  controls.hour->setGeometry(Place(kHourColumn, row));
  controls.minute = MakeField(this, kFirstHour + 2 * row + 1);
  controls.minute->setGeometry(Place(kMinuteColumn, row));
  const QString number = QString::number(row + 1);
  controls.check->setAccessibleName(LoadResString(str::kTimeN).arg(number));
  controls.half->setAccessibleName(LoadResString(str::kTimeNHalf).arg(number));
  controls.hour->setAccessibleName(LoadResString(str::kTimeNHour).arg(number));
  controls.minute->setAccessibleName(LoadResString(str::kTimeNMinute).arg(number));
  // Only the time fields are filtered; eventFilter uses their FocusOut to apply LimitField.
  for (QLineEdit* field : {controls.hour, controls.minute}) field->installEventFilter(this);
}

CSkinButton* CScheduleDlg::Button(int id) const {
  for (CSkinButton* button : {okButton_, cancelButton_, view_})
    if (button->GetDlgCtrlID() == id) return button;
  return nullptr;
}

// Copies sizeof record_ bytes, so the caller's array must hold at least kScheduleBytes bytes.
void CScheduleDlg::SetRecord(const uint8_t record[kScheduleBytes]) { std::memcpy(record_, record, sizeof record_); }

int CScheduleDlg::GetRecord(uint8_t record[kScheduleBytes]) const {
  std::memcpy(record, record_, sizeof record_);
  // Always reports success; after Cancel the record is whatever was last set or collected.
  return 1;
}

int CScheduleDlg::exec() {
  // result_ is reset on every run, so a dialog that fails to open, or is cancelled, reports 0.
  result_ = 0;
  if (!OnInitDialog()) return Rejected;
  return CSkinDialog::exec();
}

bool CScheduleDlg::OnInitDialog() {
  // Without the skin's background the dialog never shows and exec returns Rejected.
  if (!OpenOnBackground(kBackground, owner_, kLeftOfOwner)) return false;
  PlaceButtons();
  FillRows();
  return true;
}

void CScheduleDlg::PlaceButtons() {
  CSkinPlacer placer(g_strSkinName);
  placer.PlaceButton(okButton_, "[SCH_OK]", "/sch_btn_ok", CSkinButton::kPushButton, true);
  placer.PlaceButton(cancelButton_, "[SCH_CANCEL]", "/sch_btn_cancel", CSkinButton::kPushButton, true);
  placer.PlaceButton(view_, "[SCH_VIEW]", "/sch_btn_view", CSkinButton::kPushButton, true);
  SetReadingOrder(this);
}

void CScheduleDlg::FillRows() {
  // Row r reads the two bytes that start at record_[2 r].
  for (int row = 0; row < kScheduleEntries; ++row) ShowRow(row, TScheduleRow::FromEntry(&record_[2 * row]));
}

void CScheduleDlg::ShowRow(int row, const TScheduleRow& shown) {
  const TRowControls& controls = rows_[row];
  controls.check->setChecked(shown.enabled);
  controls.half->setCurrentIndex(shown.half);
  SetFieldValue(controls.hour, shown.hour);
  SetFieldValue(controls.minute, shown.minute);
}

TScheduleRow CScheduleDlg::ReadRow(int row) const {
  const TRowControls& controls = rows_[row];
  TScheduleRow read;
  read.enabled = controls.check->isChecked();
  read.half = controls.half->currentIndex();
  read.hour = FieldValue(controls.hour);
  read.minute = FieldValue(controls.minute);
  return read;
}

// Holds a field to what its row allows; an hour's limits depend on AM or PM.
void CScheduleDlg::LimitField(QLineEdit* field) {
  // Every row is scanned to find the one that owns the field. An hour is limited by its own row's
  // AM/PM choice, and a field that belongs to no row is left as it is.
  for (const TRowControls& controls : rows_) {
    if (field == controls.hour)
      SetFieldValue(field, TScheduleRow::LimitHour(FieldValue(field), controls.half->currentIndex()));
    else if (field == controls.minute)
      SetFieldValue(field, TScheduleRow::LimitMinute(FieldValue(field)));
  }
}

// Every row with AM or PM chosen becomes an entry, enabled or not, its fields
// as they stand. A field is held to its limits when it loses the focus, so
// only the one that still has it is held first; one never visited keeps what
// it shows (PM chosen over an hour of 0 is 12 o'clock, noon).
void CScheduleDlg::CollectRecord() {
  // Other fields were already limited when they lost the focus; the focused one has not lost it
  // yet when OK is pressed.
  if (auto* field = qobject_cast<QLineEdit*>(focusWidget())) LimitField(field);
  // The whole record is refilled before the rows write their entries, so no bytes from the earlier
  // record survive.
  std::memset(record_, 0xFF, sizeof record_);
  for (int row = 0; row < kScheduleEntries; ++row) ReadRow(row).ToEntry(&record_[2 * row]);
}

void CScheduleDlg::OnButton(int id) {
  if (id == kOk) {
    CollectRecord();
    result_ = 1;
    accept();
  } else if (id == kCancel) {
    result_ = 0;
    reject();
  } else if (id == kView) {
    // The schedule page opens while the dialog stays open, and the entries are left untouched.
    std::string page = TServiceConfig::Current().SchedulePageUrl();
    CActivityLog::OpenSiteLoggedIn(this, page.c_str(), g_strUserId.c_str(), g_strPassword.c_str());
  }
}

bool CScheduleDlg::event(QEvent* e) {
  CMessageEvent* m = CMessageEvent::From(e);
  if (!m) return CSkinDialog::event(e);
  // Only the button's ID matters here; the state carried in lParam is not used.
  if (m->Message() == WM_SKINBUTTON) OnButton(static_cast<int>(m->wParam));
  return true;
}

bool CScheduleDlg::eventFilter(QObject* watched, QEvent* event) {
  // The filter is installed only on the hour and minute fields, and the cast skips any other
  // watched object.
  if (event->type() == QEvent::FocusOut)
    if (auto* field = qobject_cast<QLineEdit*>(watched)) LimitField(field);
  return CSkinDialog::eventFilter(watched, event);
}

// Enter ends the dialog as Escape does: only OK takes the times.
void CScheduleDlg::keyPressEvent(QKeyEvent* event) {
  if (!EndOnEnter(event, Rejected)) CSkinDialog::keyPressEvent(event);
}

void CScheduleDlg::paintEvent(QPaintEvent*) { PaintBitmapFile(this, SkinFilePath(kBackground)); }
