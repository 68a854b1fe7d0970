// The main window's side of the mini window: going there and back, and the
// window the person currently sees the player in.
#include "bitmaphelpers.h"
#include "commands.h"
#include "globals.h"
#include "maindlg.h"
#include "messageevent.h"
#include "messages.h"
#include "scrollline.h"
#include "skinbutton.h"
#include "trayicon.h"
#include "windowtimers.h"

bool CMainDlg::MiniActive() { return IsMiniState(g_nWindowState); }

QWidget* CMainDlg::PlayerWindow() {
  if (MiniActive() && mini_) return mini_;
  return this;
}

// The mini window records state 2 itself once it stands; when it cannot,
// this window stays as it is.
void CMainDlg::OpenMini() {
  if (mini_) return;
  mini_ = new CMiniDlg(this);
  mini_->SetOptions(topMost_, Button(cmd::kInfo)->isVisible(), viewAvailable_);
  if (!mini_->Create()) return;
  // A news item's link and the site's area open signed in, from either window.
  mini_->ScrollLine()->SetLinkHandler(this);
  mini_->SetLinkHandler(this);
  auto* text = new CMessageEvent(UM_SCROLL_TEXT);
  scroll_->GetLastItem(&text->wText, &text->lText);
  PostMessage(mini_, text);
  hide();
}

void CMainDlg::ReturnFromMini(const QRect& miniFrame, bool skinChanged) {
  int x = 0, y = 0;
  ClampToScreen(miniFrame.left(), miniFrame.top(), &x, &y, width(), height());
  move(x, y);
  g_nWindowState = kMainShown;
  show();
  BringForward();
  g_trayIcon.SetOwner(this);
  if (skinChanged) {
    PostMessage(this, UM_PROGRAM_INFO);
    PostMessage(this, UM_PROGRAM_IMAGES);
    ApplySkin(g_strSkinName, kKeepPlace, false);
  }
  timers_->Set(kSkinAppliedTimer, kSkinAppliedDelayMs);
}
