/*
 * Shows the programme's title and description in a skinned window beside its owner. The
 * constructor only makes the controls. Create reads the size of info_bg.bmp, places and shows the
 * window, lays the controls out from the skin's keys and starts a 10 ms timer. The timer's first
 * tick fills the texts once from the globals. End posts UM_INFO_CLOSED to the parent and ends the
 * dialog, and done stops the timers and schedules the object's deletion, so the object must not be
 * used after Create fails or after End.
 */
#include "infodlg.h"

#include <QKeyEvent>
#include <QMessageBox>

#include "bitmaphelpers.h"
#include "colorlabel.h"
#include "globals.h"
#include "messageevent.h"
#include "messages.h"
#include "programmedata.h"
#include "skinbutton.h"
#include "stringids.h"
#include "taborder.h"
#include "transparentedit.h"
#include "windowtimers.h"

namespace {

const char* const kBackground = "/info_bg.bmp";

}  // namespace

CInfoDlg::CInfoDlg(QWidget* parent)
    : CSkinDialog(parent),
      title_(new CColorLabel(kTitle, this)),
      description_(new CTransparentEdit(kDescription, this)),
      close_(new CSkinButton(kClose, this)),
      timers_(new CWindowTimers(this, [this](int) { Fill(); })) {
  setWindowTitle("Tobri");
  setAccessibleName(LoadResString(str::kProgramInfo));
  description_->setAccessibleName(LoadResString(str::kProgramDescription));
  close_->setAccessibleName(LoadResString(str::kClose));
  title_->setWordWrap(false);
}

bool CInfoDlg::Create() {
  // SetOwner is optional but must come before Create, because Place reads owner_ only here.
  if (!owner_) owner_ = parentWidget();
  int width = 0, height = 0;
  // The background bitmap's size is the window's size; without that file there is nothing to draw
  // on, so the window reports itself closed and deletes itself.
  if (!GetBitmapFileSize(SkinFilePath(kBackground), &width, &height)) {
    SayFilesMissing(parentWidget(), kCannotOpen);
    End();
    return false;
  }
  Place(QSize(width, height));
  SetTransparentColor(kKeyColor, true);
  LayOut();
  // The texts are not set here: Fill runs on the timer's first tick, after the window is already
  // showing.
  timers_->Set(kFillTimer, kFillMs);
  return true;
}

// Left of its owner, level with its top, kept on the screen.
void CInfoDlg::Place(const QSize& size) {
  PlaceBeside(owner_, size, kLeftOfOwner);
  show();
}

void CInfoDlg::LayOut() {
  int v[4];
  if (CSkinLayout::GetKeyValues(g_strSkinInfo, "[INFO_TITLE]", v, 4)) {
    title_->setGeometry(v[0], v[1], v[2], v[3]);
    title_->SetBkColor(CColorLabel::kTransparent);
    title_->show();
    title_->Refresh();
  }
  // LayOut runs before the timer starts, so the skin's title colour is already known when Fill
  // draws the title; a skin without this key leaves the colour at 0.
  if (CSkinLayout::GetKeyValues(g_strSkinInfo, "[INFO_TITLE_COL]", v, 3))
    titleColor_ = CSkinLayout::MakeColor(v[0], v[1], v[2]);
  if (CSkinLayout::GetKeyValues(g_strSkinInfo, "[INFO_EDIT]", v, 4)) {
    description_->setGeometry(v[0], v[1], v[2], v[3]);
    description_->show();
  }
  if (CSkinLayout::GetKeyValues(g_strSkinInfo, "[INFO_EDIT_COL]", v, 3))
    description_->SetBkColor(CSkinLayout::MakeColor(v[0], v[1], v[2]));
  if (CSkinLayout::GetKeyValues(g_strSkinInfo, "[INFO_CLOSE]", v, 2)) {
    close_->LoadBitmaps(SkinFilePath("/info_btn_close_up.bmp"), SkinFilePath("/info_btn_close_dn.bmp"), QString(),
                        CSkinButton::kPushButton, false);
    close_->SetTransparentColor(kKeyColor);
    close_->PlaceAt(v[0], v[1]);
  }
  SetReadingOrder(this);
}

void CInfoDlg::Fill() {
  // Killing the timer first makes the fill one-shot; without it, Fill would reset both texts every
  // 10 ms.
  timers_->Kill(kFillTimer);
  description_->SetText(g_strProgContents);
  title_->SetText(g_strProgTitle, 10, 700, false, "MS Sans Serif", titleColor_);
}

void CInfoDlg::End() {
  // The message is posted, not sent, so the main window forgets this dialog only after this call
  // has returned and the window has ended.
  PostMessage(parentWidget(), UM_INFO_CLOSED);
  done(Accepted);
}

// Ending hides the window; the object goes with the next turn of the event
// loop, after the main window has forgotten it.
void CInfoDlg::done(int result) {
  timers_->KillAll();
  CSkinDialog::done(result);
  deleteLater();
}

void CInfoDlg::paintEvent(QPaintEvent*) { PaintBitmapFile(this, SkinFilePath(kBackground)); }

bool CInfoDlg::event(QEvent* e) {
  CMessageEvent* m = CMessageEvent::From(e);
  if (!m) return CSkinDialog::event(e);
  if (m->Message() == WM_SKINBUTTON && m->wParam == kClose) End();
  return true;
}

// Neither Enter nor Escape ends this window; its close button does.
void CInfoDlg::keyPressEvent(QKeyEvent* event) {
  if (!SwallowDialogKeys(event)) CSkinDialog::keyPressEvent(event);
}
