#include "minidlg.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMessageBox>

#include "bitmaphelpers.h"
#include "commands.h"
#include "globals.h"
#include "linkarea.h"
#include "maindlg.h"
#include "messageevent.h"
#include "messages.h"
#include "playerctrl.h"
#include "playermenu.h"
#include "prefex.h"
#include "scrollline.h"
#include "serviceconfig.h"
#include "skinbutton.h"
#include "skincheck.h"
#include "skinplacer.h"
#include "skinslider.h"
#include "stringids.h"
#include "stringtable.h"
#include "taborder.h"
#include "trayicon.h"
#include "windowtimers.h"

namespace {

constexpr int kSkinAppliedDelayMs = 100;

// Each button: its id, layout key, bitmaps, tool tip, and the main window's
// command of the same function (0 for the way back, which is the mini
// window's own). Close is posted: the main window ends the program with it,
// and that must not happen under this window's feet.
struct TMiniButton {
  int id;
  const char* key;
  const char* files;
  int tooltip;
  int command;
  bool posted;
};
constexpr TMiniButton kButtons[] = {
    {CMiniDlg::kMainId, "[MINI_MAIN]", "/mini_btn_main", str::kOriginal, 0, true},
    {CMiniDlg::kHideId, "[MINI_HIDE]", "/mini_btn_hide", str::kHide, cmd::kHide, false},
    {CMiniDlg::kCloseId, "[MINI_CLOSE]", "/mini_btn_close", str::kClose, cmd::kClose, true},
    {CMiniDlg::kInfoId, "[MINI_INFO]", "/mini_btn_info", str::kProgramInfo, cmd::kInfo, false},
    {CMiniDlg::kPlayId, "[MINI_PLAY]", "/mini_btn_play", str::kPlay, cmd::kPlay, false},
    {CMiniDlg::kStopId, "[MINI_STOP]", "/mini_btn_stop", str::kStop, cmd::kStop, false},
    {CMiniDlg::kMuteId, "[MINI_MUTE]", "/mini_btn_mute", str::kMute, cmd::kMute, false},
    {CMiniDlg::kViewId, "[MINI_VIEW]", "/mini_btn_view", str::kSeeingRadio, cmd::kView, false},
};

const TMiniButton* EntryOf(int id) {
  for (const TMiniButton& b : kButtons)
    if (b.id == id) return &b;
  return nullptr;
}

bool IsCurrentSkin(const QString& name) {
  return name.compare(QString::fromStdString(g_strSkinName), Qt::CaseInsensitive) == 0;
}

}  // namespace

CMiniDlg::CMiniDlg(QWidget* owner)
    : CSkinDialog(nullptr, Qt::Window | Qt::FramelessWindowHint),
      owner_(owner),
      timers_(new CWindowTimers(
          this,
          [this](int id) {
  if (id == kSkinAppliedTimer) OnSkinApplied();
          })),
scroll_(new CScrollLine(kScrollId, this)), volume_(new CSkinSlider(kVolumeId, this)),
linkArea_(new CLinkArea(LoadResString(str::kHomePage), this)) {
  setWindowTitle("Tobri");
  setAccessibleName(LoadResString(str::kMiniPlayer));
  SetPlayerWindow();
  scroll_->setAccessibleName(LoadResString(str::kNews));
  connect(linkArea_, &CLinkArea::Activated, this, &CMiniDlg::OpenSite);
  setAttribute(Qt::WA_DeleteOnClose);
  for (const TMiniButton& entry : kButtons) buttons_.push_back(CSkinPlacer::MakeButton(entry.id, entry.tooltip, this));
  volume_->setToolTip(LoadResString(str::kVolume));
  volume_->hide();
  scroll_->hide();
}

CMiniDlg::~CMiniDlg() = default;

CSkinButton* CMiniDlg::Button(int id) const { return CSkinPlacer::FindButton(buttons_, id); }

void CMiniDlg::SetOptions(bool topMost, bool infoShown, bool viewShown) {
  topMost_ = topMost;
  infoShown_ = infoShown;
  viewShown_ = viewShown;
}

void CMiniDlg::SetTopMost(bool topMost) {
  topMost_ = topMost;
  KeepOnTop(topMost);
}

bool CMiniDlg::Create() {
  setWindowFlag(Qt::WindowStaysOnTopHint, topMost_);
  if (!ApplySkin(g_strSkinName, kShowAtOwner, false)) {
    SayFilesMissing(nullptr, kCannotOpen);
    deleteLater();
    return false;
  }
  g_trayIcon.SetOwner(this);
  skinChanged_ = false;
  g_nWindowState = kMiniShown;
  if (g_pPlayer) volume_->SetPos(static_cast<int>(g_pPlayer->GetVolume()));
  return true;
}

bool CMiniDlg::ApplySkin(const std::string& name, EPlacement placement, bool reload) {
  if (reload && !CSkinLayout::Read(name, &g_strSkinInfo)) return false;
  layoutSkin_ = name;
  int width = 0, height = 0;
  if (!GetBitmapFileSize(CSkinPlacer(name).Path("/mini_bg.bmp"), &width, &height)) return false;
  setFixedSize(width, height);
  // A new skin keeps the window where it stands, as far as the new size lets
  // it stay on the screen.
  QPoint at = placement == kShowAtOwner && owner_ ? owner_->pos() : pos();
  move(KeepOnScreen(at, size()));
  if (placement == kShowAtOwner) show();
  raise();
  SetTransparentColor(kKeyColor, true);
  PlaceControls();
  return true;
}

void CMiniDlg::PlaceControls() {
  CSkinPlacer placer(layoutSkin_);
  CSkinPlacer::PlaceScroll(scroll_, "[MINI_SCR]", "[MINI_SCR_COL]");
  for (const TMiniButton& b : kButtons) {
    bool checkBox = b.id == kMuteId;
    bool show = b.id == kInfoId ? infoShown_ : b.id == kViewId ? viewShown_ : true;
    bool placed = placer.PlaceButton(Button(b.id), b.key, b.files,
                                     checkBox ? CSkinButton::kCheckBox : CSkinButton::kPushButton, show);
    if (b.id == kInfoId) infoPlaced_ = placed;
    if (b.id == kViewId) viewPlaced_ = placed;
    if (checkBox) ShowMuteState();
  }
  placer.PlaceSlider(volume_, "[MINI_VOLM]", "/mini_sld_vol");
  int v[4];
  if (CSkinLayout::GetKeyValues(g_strSkinInfo, "[MINI_LINK]", v, 4)) linkRect_ = QRect(v[0], v[1], v[2], v[3]);
  linkArea_->PlaceAt(linkRect_ & rect());
  SetReadingOrder(this);
}

void CMiniDlg::ShowMuteState() {
  bool muted = g_pPlayer && (g_pPlayer->GetState() & CPlayerCtrl::PS_MUTED);
  Button(kMuteId)->SetState(muted ? CSkinButton::kDown : CSkinButton::kUp);
}

void CMiniDlg::ShowInfoButton(bool shown) {
  infoShown_ = shown;
  Button(kInfoId)->setVisible(shown && infoPlaced_);
}

void CMiniDlg::ShowViewButton(bool shown) {
  viewShown_ = shown;
  Button(kViewId)->setVisible(shown && viewPlaced_);
}

bool CMiniDlg::event(QEvent* e) {
  if (CMessageEvent* m = CMessageEvent::From(e)) return OnMessage(m);
  return CSkinDialog::event(e);
}

bool CMiniDlg::OnMessage(CMessageEvent* m) {
  switch (m->Message()) {
    case WM_SKINBUTTON: OnButton(static_cast<int>(m->wParam), static_cast<int>(m->lParam)); break;
    // Dragging sets the volume at once; the release and the arrow keys
    // (WM_SKINSLIDER_MOVED) change nothing.
    case WM_SKINSLIDER_MOVING:
      if (g_pPlayer) g_pPlayer->SetVolume(static_cast<long>(m->lParam));
      break;
    case UM_MINI_APPLY_SKIN:
    case UM_APPLY_SKIN: ChangeSkin(m->wText); break;
    case UM_SCROLL_TEXT:
      scroll_->Clear();
      scroll_->AddItem(m->wText, m->lText);
      scroll_->Start(true);
      break;
    default: return false;
  }
  return true;
}

void CMiniDlg::OnButton(int id, int state) {
  if (id == kMainId) return ReturnToMain();
  const TMiniButton* entry = EntryOf(id);
  if (!entry || !owner_) return;
  qintptr lParam = id == kMuteId ? state : 0;
  if (entry->posted)
    PostMessage(owner_, UM_COMMAND, entry->command, lParam);
  else
    SendMessage(owner_, UM_COMMAND, entry->command, lParam);
}

// The main window takes the place from its own copy of the rectangle; this
// window is gone by the time it reads it.
void CMiniDlg::ReturnToMain() {
  auto* back = new CMessageEvent(UM_RETURN_FROM_MINI, skinChanged_ ? 1 : 0);
  back->rect = frameGeometry();
  PostMessage(owner_, back);
  close();
}

// The new skin is checked as a whole first (CSkinCheck): one that fails is
// never read into the window, nor stored. A failed change applies the
// current skin again, which lays the slider and the mute box out afresh (at
// 0 and up) like any applied skin: the timer puts the player's volume and
// mute back on every path. The current skin applied again counts as a skin
// applied here, as the new one would.
void CMiniDlg::ChangeSkin(const QString& name) {
  if (IsCurrentSkin(name)) return;
  const std::string layout = g_strSkinInfo;
  g_bSkinChanging = 1;
  std::string applied = name.toStdString();
  bool shown = CSkinCheck::Usable(applied) && ApplySkin(applied, kKeepPlace, true);
  if (!shown) {
    layoutSkin_ = g_strSkinName;
    SayFilesMissing(this, kSkinStays);
    applied = g_strSkinName;
    shown = ApplyCurrentSkinAgain(layout);
  }
  if (shown) {
    skinChanged_ = true;
    g_prefex.SetSkin(applied);
    g_strSkinName = applied;
  }
  timers_->Set(kSkinAppliedTimer, kSkinAppliedDelayMs);
  g_bSkinChanging = 0;
  update();
}

// Going back to the current skin normally works; when even that fails
// (its files went missing meanwhile) it is tried once more and then left:
// asking again and again would only stack up the same message. The window
// then keeps its size, place and controls, and the layout text of the
// current skin (`layout`) is put back, in case the failed skin's was read.
bool CMiniDlg::ApplyCurrentSkinAgain(const std::string& layout) {
  for (int attempt = 0; attempt < 2; ++attempt)
    if (ApplySkin(g_strSkinName, kKeepPlace, true)) return true;
  g_strSkinInfo = layout;
  layoutSkin_ = g_strSkinName;
  return false;
}

void CMiniDlg::OnSkinApplied() {
  timers_->Kill(kSkinAppliedTimer);
  if (!g_pPlayer) return;
  volume_->SetPos(static_cast<int>(g_pPlayer->GetVolume()));
  ShowMuteState();
}

// The skin being applied: during a change the shape is cut from the new
// background before its name becomes the current one.
void CMiniDlg::paintEvent(QPaintEvent*) { PaintBitmapFile(this, CSkinPlacer(layoutSkin_).Path("/mini_bg.bmp")); }

// A press on the site's area opens the home page signed in and still moves
// the window, as a press anywhere else on its body does.
void CMiniDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && linkRect_.contains(event->position().toPoint())) OpenSite();
  CSkinDialog::mousePressEvent(event);
}

void CMiniDlg::OpenSite() {
  if (linkHandler_) linkHandler_->OpenLink(this, QString::fromStdString(TServiceConfig::Current().ServiceUrl()));
}

// The main window's menu; its commands are the main window's to carry out.
void CMiniDlg::contextMenuEvent(QContextMenuEvent* event) {
  activateWindow();
  setFocus();
  int command = TrackPlayerMenu(this, *event);
  repaint();
  if (command && owner_) PostMessage(owner_, UM_COMMAND, command, 0);
}

void CMiniDlg::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape would end a dialog; this one ends only by its buttons.
  if (!SwallowDialogKeys(event)) CSkinDialog::keyPressEvent(event);
}

// Closed by the desktop (Alt+F4, the window's menu): the person means the
// program, and it ends as when the desktop closes the main window, without
// the schedule question; only this window's own ways out close it alone.
void CMiniDlg::closeEvent(QCloseEvent* event) {
  if (!event->spontaneous()) return CSkinDialog::closeEvent(event);
  event->ignore();
  if (owner_) PostMessage(owner_, UM_COMMAND, cmd::kSystemClose, 0);
}
