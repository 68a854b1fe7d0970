/*
 * Shows the three option check boxes and the schedule button over the skin background, tracking
 * checked options in optionBits_ and an edited copy of the schedule in schedule_. exec first runs
 * OnInitDialog, which resets the result, the bits and the copy of g_abSchedule, opens beside the
 * owner and places the controls, pressing down each check box whose stored option is on. Skin
 * button messages arrive through event and reach OnButton, which toggles a bit, opens the schedule
 * editor or ends the dialog. OK copies the working schedule into g_abSchedule only while the
 * scheduled-start bit is set.
 */
#include "settingsdlg.h"

#include <QKeyEvent>
#include <cstring>

#include "bitmaphelpers.h"
#include "globals.h"
#include "messageevent.h"
#include "messages.h"
#include "prefex.h"
#include "programmedata.h"
#include "scheduledlg.h"
#include "skinbutton.h"
#include "skinplacer.h"
#include "stringids.h"
#include "stringtable.h"
#include "taborder.h"

namespace {

const char* const kBackground = "/set_bg.bmp";

// One entry per skin control; a bit of 0 marks a push button, which PlaceControls never presses
// down and OnButton handles by id instead of by bit.
struct TControl {
  int id;
  const char* key;
  const char* files;
  int kind;
  uint8_t bit;  // the option a check box stands for
  int name;     // for screen readers
};
constexpr TControl kControls[] = {
    {CSettingsDlg::kAutoLogin, "[SET_AUTO]", "/set_chk_auto", CSkinButton::kCheckBox, CSettingsDlg::kAutoLoginBit,
     str::kAutoLogIn},
    {CSettingsDlg::kTopMost, "[SET_TOP]", "/set_chk_top", CSkinButton::kCheckBox, CSettingsDlg::kTopMostBit,
     str::kStayOnTop},
    {CSettingsDlg::kSchedule, "[SET_SCHEDULE]", "/set_chk_schedule", CSkinButton::kCheckBox, CSettingsDlg::kScheduleBit,
     str::kScheduledStart},
    {CSettingsDlg::kScheduleView, "[SET_SCHEVIEW]", "/set_btn_schedule", CSkinButton::kPushButton, 0,
     str::kScheduledTimes},
    {CSettingsDlg::kOk, "[SET_OK]", "/set_btn_ok", CSkinButton::kPushButton, 0, str::kOk},
    {CSettingsDlg::kCancel, "[SET_CANCEL]", "/set_btn_cancel", CSkinButton::kPushButton, 0, str::kCancel},
};

// The stored option a check box starts from; one that cannot be read is off.
bool StoredOption(uint8_t bit) {
  int on = 0;
  // Any bit other than auto log-in or top-most, 0 included, reads the scheduled-start option.
  bool read = bit == CSettingsDlg::kAutoLoginBit ? g_prefex.GetOptionAutoLogin(&on)
              : bit == CSettingsDlg::kTopMostBit ? g_prefex.GetOptionTopMost(&on)
                                                 : g_prefex.GetOptionSchedule(&on);
  return read && on != 0;
}

}  // namespace

CSettingsDlg::CSettingsDlg(QWidget* owner) : CSkinDialog(owner), owner_(owner) {
  setWindowTitle("Tobri");
  setAccessibleName(LoadResName(str::kSettings));
  for (const TControl& control : kControls) {
    buttons_.push_back(new CSkinButton(control.id, this));
    buttons_.back()->setAccessibleName(LoadResString(control.name));
    buttons_.back()->hide();
  }
  // Filled here as well as in OnInitDialog, so WorkingSchedule has a value before exec runs.
  std::memcpy(schedule_, g_abSchedule, sizeof schedule_);
}

CSettingsDlg::~CSettingsDlg() = default;

CSkinButton* CSettingsDlg::Button(int id) const { return CSkinPlacer::FindButton(buttons_, id); }

int CSettingsDlg::exec() {
  if (!OnInitDialog()) return Rejected;
  return CSkinDialog::exec();
}

bool CSettingsDlg::OnInitDialog() {
  result_ = 0;
  optionBits_ = 0;
  // Each opening starts again from the live schedule, so edits made in an earlier run that ended
  // in Cancel are dropped.
  std::memcpy(schedule_, g_abSchedule, sizeof schedule_);
  if (!OpenOnBackground(kBackground, owner_, kRightOfOwner)) return false;
  PlaceControls();
  return true;
}

// A check box the skin does not place counts as off, whatever is stored.
void CSettingsDlg::PlaceControls() {
  CSkinPlacer placer(g_strSkinName);
  for (const TControl& control : kControls) {
    CSkinButton* button = Button(control.id);
    // Push buttons are still placed here; only check boxes go on to the stored option.
    if (!placer.PlaceButton(button, control.key, control.files, control.kind, true) || !control.bit) continue;
    if (!StoredOption(control.bit)) continue;
    button->SetState(CSkinButton::kDown);
    optionBits_ |= control.bit;
  }
  SetReadingOrder(this);
}

void CSettingsDlg::OnButton(int id, int state) {
  for (const TControl& control : kControls) {
    // A check box only sets or clears its bit; with auto log-in and scheduled start down,
    // optionBits_ is 1 | 4 = 5.
    if (control.id != id || !control.bit) continue;
    if (state == CSkinButton::kDown)
      optionBits_ |= control.bit;
    else
      optionBits_ &= ~control.bit;
    return;
  }
  if (id == kScheduleView) {
    EditSchedule();
  } else if (id == kOk) {
    // With scheduled start unchecked, g_abSchedule stays untouched even when the schedule was
    // edited.
    if (optionBits_ & kScheduleBit) std::memcpy(g_abSchedule, schedule_, sizeof schedule_);
    result_ = 1;
    accept();
  } else if (id == kCancel) {
    result_ = 0;
    reject();
  }
}

// The schedule's own Cancel leaves the working copy as it was.
void CSettingsDlg::EditSchedule() {
  CScheduleDlg schedule(this);
  schedule.SetRecord(schedule_);
  schedule.exec();
  if (schedule.GetResult() == 1) schedule.GetRecord(schedule_);
}

bool CSettingsDlg::event(QEvent* e) {
  CMessageEvent* m = CMessageEvent::From(e);
  if (!m) return CSkinDialog::event(e);
  // Every message event is consumed; only WM_SKINBUTTON acts, with wParam as the control id and
  // lParam as its state.
  if (m->Message() == WM_SKINBUTTON) OnButton(static_cast<int>(m->wParam), static_cast<int>(m->lParam));
  return true;
}

// Enter ends the dialog as Escape does: only OK applies anything.
void CSettingsDlg::keyPressEvent(QKeyEvent* event) {
  if (!EndOnEnter(event, Rejected)) CSkinDialog::keyPressEvent(event);
}

void CSettingsDlg::paintEvent(QPaintEvent*) { PaintBitmapFile(this, SkinFilePath(kBackground)); }
