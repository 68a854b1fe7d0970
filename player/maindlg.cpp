#include "maindlg.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

#include "bitmaphelpers.h"
#include "character.h"
#include "commands.h"
#include "globals.h"
#include "instancechannel.h"
#include "linkarea.h"
#include "linkbuttons.h"
#include "messageeditor.h"
#include "messageevent.h"
#include "messages.h"
#include "mprisservice.h"
#include "playerctrl.h"
#include "playermenu.h"
#include "programend.h"
#include "programguide.h"
#include "programmedata.h"
#include "resources.h"
#include "scrollline.h"
#include "serviceclient.h"
#include "skinbutton.h"
#include "skinplacer.h"
#include "skinslider.h"
#include "stringids.h"
#include "stringtable.h"
#include "taborder.h"
#include "trayicon.h"
#include "windowtimers.h"

int g_bSkinChanging = 0;

namespace {

constexpr int kMessageEditId = 1011;
constexpr int kCounterId = 1012;
constexpr int kScrollId = 1053;
constexpr int kDefaultVolume = 20;
constexpr COLORREF kTooltipColor = 0xE6FFFF;

// Each button of the window: its id, tooltip text and whether it is a check box.
struct TButtonEntry {
  int id;
  int tooltip;
  bool checkBox;
};
constexpr TButtonEntry kButtons[] = {
    {cmd::kMini, str::kMini, false},        {cmd::kHide, str::kHide, false},
    {cmd::kClose, str::kClose, false},      {cmd::kInfo, str::kProgramInfo, false},
    {cmd::kPlay, str::kPlay, false},        {cmd::kStop, str::kStop, false},
    {cmd::kMute, str::kMute, true},         {cmd::kView, str::kSeeingRadio, false},
    {cmd::kSend, str::kSendMessage, false},
};

std::string HomePage() { return TServiceConfig::Current().ServiceUrl(); }

}  // namespace

CMainDlg::CMainDlg(QWidget* parent)
    : CSkinDialog(parent, Qt::Window | Qt::FramelessWindowHint),
      timers_(new CWindowTimers(this, [this](int id) { OnTimer(id); })),
      message_(new CMessageEditor(kMessageEditId, kCounterId, this)),
      scroll_(new CScrollLine(kScrollId, this)),
      volume_(new CSkinSlider(cmd::kVolume, this)),
      links_(new CLinkButtons(this, cmd::kLink1)),
      character_(new CCharacter(this)),
      home_(new CLinkArea(LoadResString(str::kHomePage), this)) {
  // What the windows show before the guide's first files arrive.
  g_strProgCode.clear();
  g_strProgTitle.clear();
  g_strProgImage1Url.clear();
  g_strProgImage2Url.clear();
  g_strEventImageUrl.clear();
  g_strCharLink.clear();
  g_strProgScroll.clear();
  g_strProgScrollLink.clear();
  g_strProgLink1 = g_strProgLink2 = g_strEventLink = HomePage();
  g_anCharTime[0] = 1, g_anCharTime[1] = -1, g_anCharTime[2] = 0;
  g_bProgVideo = g_bProgLive = 0;
  g_strProgContents = LoadResString(str::kSeeHomePage);
  g_nWindowState = kMainShown;
  g_bScheduleOn = 0;

  for (const TButtonEntry& entry : kButtons) buttons_.push_back(CSkinPlacer::MakeButton(entry.id, entry.tooltip, this));
  volume_->setToolTip(LoadResString(str::kVolume));
  volume_->hide();
  scroll_->hide();
  scroll_->SetLinkHandler(this);
  scroll_->setAccessibleName(LoadResString(str::kNews));
  SetPlayerWindow();
  connect(home_, &CLinkArea::Activated, this, [this] { OpenLink(this, QString::fromStdString(HomePage())); });
  Initialise();
}

CMainDlg::~CMainDlg() {
  ShutDown();
  CProgramEnd::Clear();
}

CSkinButton* CMainDlg::Button(int id) const { return CSkinPlacer::FindButton(buttons_, id); }

void CMainDlg::Initialise() {
  setWindowIcon(CResources::Icon(IDI_TOBRI));
  guide_ = new CProgramGuide(this, g_pService);
  if (!ApplySkin(g_strSkinName, kShowAtStoredPlace, false)) {
    SayFilesMissing(nullptr, kCannotOpen);
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    return;
  }
  QPalette tips = QToolTip::palette();
  tips.setColor(QPalette::ToolTipBase, CSkinLayout::ToQColor(kTooltipColor));
  tips.setColor(QPalette::ToolTipText, Qt::black);
  QToolTip::setPalette(tips);
  g_trayIcon.Create(this, UM_TRAY_NOTIFY, "Tobri", CResources::Icon(IDI_TOBRI_SMALL), CTrayIcon::kIconId);
  setWindowTitle("Tobri");
  // The socket a second start finds was claimed at start-up; from now on
  // this window answers it (UM_SHOW_AGAIN).
  instance_ = new CInstanceChannel(this, this);
  instance_->Listen();
  timers_->Set(kStartTimer, 10);
}

void CMainDlg::StartUp() {
  g_pPlayer = new CPlayerCtrl(this);
  CPlayerCtrl::ChooseUrls(g_pPlayer->GetVersionPrefix(), TServiceConfig::Current().streamingServer, &fmUrl_,
                          &visualFmUrl_);
  uint32_t volume = 0;
  if (!g_prefex.GetVolume(&volume) || volume < 1 || volume > 100) volume = kDefaultVolume;
  volume_->SetPos(static_cast<int>(volume));
  g_pPlayer->SetVolume(volume);
  mpris_ = new CMprisService(this);
  connect(g_pPlayer, &CPlayerCtrl::Changed, mpris_, &CMprisService::Refresh);
  connect(g_pPlayer, &CPlayerCtrl::Changed, this, &CMainDlg::AnnounceState);
  if (!g_bScheduledStart) {
    g_pPlayer->Play(fmUrl_, false);
    SetScrollText(LoadResString(str::kConnecting), QString());
    timers_->Set(kPlayingTimer, 500);
  }
  int mini = 0;
  if (g_prefex.GetOptionMini(&mini) && mini) SendMessage(this, WM_SKINBUTTON, cmd::kMini, 0);
  if (g_bScheduledStart) ToggleHide();
  int scheduleOn = 0;
  if (g_prefex.GetOptionSchedule(&scheduleOn)) g_bScheduleOn = scheduleOn;
  g_prefex.GetSchedule(g_abSchedule, kScheduleBytes);
}

void CMainDlg::OnTimer(int id) {
  switch (id) {
    case kStartTimer:
      timers_->Kill(id);
      StartUp();
      break;
    case kPlayingTimer:
    case kViewTimer:
      if (g_pPlayer && g_pPlayer->IsPlaying()) {
        timers_->Kill(id);
        OnPlaying(id == kViewTimer);
      }
      break;
    case kSkinAppliedTimer:
      timers_->Kill(id);
      OnSkinApplied();
      break;
    default: break;
  }
}

void CMainDlg::OnPlaying(bool showView) {
  if (showView) {
    QRect frame = PlayerWindow()->geometry();
    g_pPlayer->ShowView(frame.left(), frame.top() + frame.height());
  }
  SetScrollText(g_strProgScroll, QString::fromStdString(g_strProgScrollLink));
}

void CMainDlg::OnSkinApplied() {
  if (!g_pPlayer) return;
  volume_->SetPos(static_cast<int>(g_pPlayer->GetVolume()));
  repaint();
  ShowMuteState();
}

bool CMainDlg::event(QEvent* e) {
  if (CMessageEvent* m = CMessageEvent::From(e)) return OnMessage(m);
  return CSkinDialog::event(e);
}

bool CMainDlg::OnMessage(CMessageEvent* m) {
  switch (m->Message()) {
    case UM_TRAY_NOTIFY: g_trayIcon.OnNotify(static_cast<int>(m->wParam), static_cast<int>(m->lParam)); break;
    case UM_SHOW_AGAIN: ShowAgain(); break;
    case UM_RETURN_FROM_MINI: ReturnFromMini(m->rect, m->wParam == 1); break;
    case UM_APPLY_SKIN:
      if (m->wText.compare(QString::fromStdString(g_strSkinName), Qt::CaseInsensitive) != 0)
        ChangeSkin(m->wText.toStdString());
      break;
    case UM_COMMAND:
    case WM_SKINBUTTON: OnCommand(static_cast<int>(m->wParam), static_cast<int>(m->lParam)); break;
    case UM_ACTIVATE:
      // While a window of ours waits for an answer, hiding would strand it.
      if (IsHiddenState(g_nWindowState) && !OtherModal())
        ToggleHide();
      else
        BringForward();
      break;
    case UM_PROGRAM_INFO:
      OnProgramInfo();
      character_->OnProgramInfo();
      RefreshMpris();
      break;
    case UM_PROGRAM_IMAGES:
      links_->Place(g_strSkinInfo);
      SetReadingOrder(this);
      RefreshMpris();
      break;
    case UM_NO_PROGRAM:
      OnNoProgram();
      RefreshMpris();
      break;
    case UM_SET_VOLUME: SetVolume(static_cast<int>(m->lParam)); break;
    case UM_HIDE_LINKS: links_->Hide(); break;
    case UM_SET_SCROLL:
      if (!ScrollShowsConnecting()) SetScrollText(m->wText, m->lText);
      break;
    case UM_SCHEDULED_START: OnScheduledStart(); break;
    case UM_INFO_CLOSED: info_ = nullptr; break;
    case WM_SKINSLIDER_MOVING:
    case WM_SKINSLIDER_MOVED:
      if (g_pPlayer) g_pPlayer->SetVolume(static_cast<long>(m->lParam));
      break;
    default: return false;
  }
  return true;
}

void CMainDlg::paintEvent(QPaintEvent*) {
  PaintBitmap(this, background_);
  QPainter painter(this);
  character_->Paint(painter);
}

// A press on the character or the home-page area is a click there, and
// then, as anywhere, the start of moving the window.
void CMainDlg::mousePressEvent(QMouseEvent* event) {
  QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton && !character_->Press(at) && homeArea_.contains(at))
    OpenLink(this, QString::fromStdString(HomePage()));
  CSkinDialog::mousePressEvent(event);
}

bool CMainDlg::OverLink(const QPoint& point) const {
  return homeArea_.contains(point) || character_->OverFigure(point);
}

void CMainDlg::contextMenuEvent(QContextMenuEvent* event) {
  int command = TrackPlayerMenu(this, *event);
  update();
  if (command) OnCommand(command, 0);
}

void CMainDlg::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape would end a dialog; this one ends only by Close.
  if (!SwallowDialogKeys(event)) CSkinDialog::keyPressEvent(event);
}

// The hand-off waits up to 8 s for the browser. It runs from the event
// loop, not inside the handler of the control that was clicked: that control
// (the mini window's news line, say) may be gone by the time the wait ends.
// This window lives until the program's last loop has returned.
void CMainDlg::OpenLink(QWidget*, const QString& link) {
  if (link.isEmpty()) return;
  std::string url = link.toStdString();
  QMetaObject::invokeMethod(
      this,
      [this, url] { CActivityLog::OpenSiteLoggedIn(this, url.c_str(), g_strUserId.c_str(), g_strPassword.c_str()); },
      Qt::QueuedConnection);
}

// The program ends with this window, whatever ended it: Close, Alt+F4, the
// tray, a signal. It may come from inside a wait further down the stack (a
// post, a download, the skin chooser), so the waits end first, and the
// window stores its state and deletes the guide and the service only when
// it is destroyed, back in the outermost loop (ShutDown).
void CMainDlg::done(int result) {
  CProgramEnd::Request();
  timers_->KillAll();
  character_->Halt();
  if (mini_) mini_->hide();
  if (guide_) guide_->Halt();
  CSkinDialog::done(result);
}

void CMainDlg::ShutDown() {
  timers_->KillAll();
  if (g_pPlayer) g_pPlayer->Stop();
  g_trayIcon.Remove();
  delete guide_;
  guide_ = nullptr;
  delete mini_;
  delete g_pService;
  g_pService = nullptr;
  if (placed_) {
    g_prefex.SetPosX(static_cast<uint32_t>(x()));
    g_prefex.SetPosY(static_cast<uint32_t>(y()));
  }
  if (IsKnownState(g_nWindowState)) g_prefex.SetOptionMini(IsMiniState(g_nWindowState));
  if (g_pPlayer) g_prefex.SetVolume(static_cast<uint32_t>(g_pPlayer->GetVolume()));
  g_prefex.SetSkin(g_strSkinName);
}
