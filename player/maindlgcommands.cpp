// The main window's commands: from its buttons, the menus, the mini window
// and the tray.
#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <algorithm>
#include <iterator>

#include "aboutdlg.h"
#include "commands.h"
#include "globals.h"
#include "linkbuttons.h"
#include "maindlg.h"
#include "messageeditor.h"
#include "messageevent.h"
#include "messages.h"
#include "mprisservice.h"
#include "mprisstate.h"
#include "playerctrl.h"
#include "programend.h"
#include "programguide.h"
#include "programmedata.h"
#include "scrollline.h"
#include "serviceclient.h"
#include "skinbutton.h"
#include "skinslider.h"
#include "stringids.h"
#include "stringtable.h"
#include "trayicon.h"
#include "windowtimers.h"

namespace {

// What the service's answer to a post means to the user.
struct TPostAnswer {
  int result;
  int text;
};
constexpr TPostAnswer kPostAnswers[] = {{0, 129}, {-1, 125}, {2, 138}, {3, 139}, {4, 140}, {5, 141}};

// The commands that open a window which waits for an answer.
constexpr int kAskingCommands[] = {cmd::kSend, cmd::kMenuSkin, cmd::kMenuSettings, cmd::kMenuVersion,
                                   cmd::kSystemAbout};

bool IsAskingCommand(int id) {
  // Close asks only while scheduled play is on; otherwise it ends at once,
  // whatever is open.
  bool closeAsks = (id == cmd::kClose || id == cmd::kMenuClose) && g_bScheduleOn;
  return closeAsks ||
         std::find(std::begin(kAskingCommands), std::end(kAskingCommands), id) != std::end(kAskingCommands);
}

}  // namespace

// Requests from outside (the desktop's media keys and sound menu, the tray)
// may come while one of our windows waits for an answer. One that would open
// another such window inside it brings the waiting one forward instead: a
// thousand Quit calls give one close question.
void CMainDlg::OnCommand(int id, int state) {
  if (IsAskingCommand(id) && OtherModal()) {
    BringForward();
    return;
  }
  switch (id) {
    case cmd::kSend: SendText(); break;
    case cmd::kHide:
    case cmd::kMenuHide: ToggleHide(); break;
    case cmd::kPlay:
    case cmd::kMenuPlay: Play(state == CPlayerCtrl::kRetryPlay); break;
    case cmd::kStop:
    case cmd::kMenuStop: Stop(); break;
    case cmd::kMute:
      if (g_pPlayer) g_pPlayer->SetMute(state - 1);
      ShowMuteState();
      break;
    case cmd::kView:
    case cmd::kMenuView: ToggleView(); break;
    case cmd::kClose:
    case cmd::kMenuClose: Close(); break;
    case cmd::kSystemClose: reject(); break;
    case cmd::kMenuSkin: ChooseSkin(); break;
    case cmd::kMenuSettings: OpenSettings(); break;
    case cmd::kInfo: OpenInfo(); break;
    case cmd::kMini: OpenMini(); break;
    case cmd::kMenuVersion:
    case cmd::kSystemAbout: ShowAbout(); break;
    case cmd::kMenuSchedule: OpenLink(this, QString::fromStdString(TServiceConfig::Current().SchedulePageUrl())); break;
    default:
      if (links_->Owns(id)) OpenLink(this, QString::fromStdString(links_->LinkOf(id)));
      break;
  }
}

bool CMainDlg::ScrollShowsConnecting() const {
  QString text;
  scroll_->GetLastItem(&text);
  return text == LoadResString(str::kConnecting);
}

void CMainDlg::SetScrollText(const QString& text, const QString& link) {
  QString currentText, currentLink;
  scroll_->GetLastItem(&currentText, &currentLink);
  QString newText = text, newLink = link;
  bool change;
  if (text.compare(currentText, Qt::CaseInsensitive) == 0) {
    change = link != currentLink;
  } else if (text.isEmpty()) {
    bool ownScroll = !g_strProgScroll.isEmpty();
    newText = ownScroll ? g_strProgScroll : LoadResString(str::kWelcome);
    newLink = ownScroll ? QString::fromStdString(g_strProgScrollLink) : QString();
    change = newText != currentText;
  } else {
    change = true;
  }
  if (!change) return;
  scroll_->Clear();
  scroll_->AddItem(newText, newLink);
  scroll_->Start(true);
  if (MiniActive() && mini_) {
    auto* forward = new CMessageEvent(UM_SCROLL_TEXT);
    forward->wText = newText;
    forward->lText = newLink;
    PostMessage(mini_, forward);
  }
}

// A Play the person asks for lifts mute and starts the retries' waits
// afresh; one a retry asks for after a stream error keeps both as they are.
void CMainDlg::Play(bool retry) {
  if (!g_pPlayer) return;
  if (!retry) g_pPlayer->RestartRetryWaits();
  bool lifted = !retry && (g_pPlayer->GetState() & CPlayerCtrl::PS_MUTED);
  if (!(g_pPlayer->GetState() & CPlayerCtrl::PS_PLAYING)) {
    ReloadGuideWithoutProgramme();
    bool view = g_pPlayer->GetState() & CPlayerCtrl::PS_SHOWN;
    // FM from here on: a View still waiting for its stream is cancelled.
    if (!view) timers_->Kill(kViewTimer);
    g_pPlayer->Play(view ? visualFmUrl_ : fmUrl_, retry);
    SetScrollText(LoadResString(str::kConnecting), QString());
    timers_->Set(kPlayingTimer, 500);
  }
  if (lifted) {
    g_pPlayer->SetMute(false);
    ShowMuteState();
  }
}

// A guide that has told no programme yet is asked again, at most once a
// minute: a stream that keeps failing presses Play after every retry.
void CMainDlg::ReloadGuideWithoutProgramme() {
  if (programmeKnown_ || (guideReloaded_.isValid() && !guideReloaded_.hasExpired(kGuideReloadSpacingMs))) return;
  PostMessage(guide_, UM_RELOAD_GUIDE);
  guideReloaded_.start();
}

// Either window's box may have changed the one mute state; both show it.
void CMainDlg::ShowMuteState() {
  bool muted = g_pPlayer && (g_pPlayer->GetState() & CPlayerCtrl::PS_MUTED);
  Button(cmd::kMute)->SetState(muted ? CSkinButton::kDown : CSkinButton::kUp);
  if (mini_) mini_->ShowMuteState();
}

void CMainDlg::Stop() {
  if (!g_pPlayer) return;
  timers_->Kill(kViewTimer);
  g_pPlayer->Stop();
  g_pPlayer->HideView();
  if (ScrollShowsConnecting()) SetScrollText(g_strProgScroll, QString::fromStdString(g_strProgScrollLink));
}

void CMainDlg::ToggleView() {
  if (!g_pPlayer) return;
  uint8_t state = g_pPlayer->GetState();
  if (state & CPlayerCtrl::PS_SHOWN) {
    timers_->Kill(kViewTimer);
    g_pPlayer->HideView();
    g_pPlayer->Stop();
    g_pPlayer->Play(fmUrl_, true);
    timers_->Set(kPlayingTimer, 500);
  } else if (state & CPlayerCtrl::PS_PLAYING) {
    g_pPlayer->Stop();
    g_pPlayer->Play(visualFmUrl_, true);
    timers_->Set(kViewTimer, 500);
  } else if (state & CPlayerCtrl::PS_CREATED) {
    g_pPlayer->Play(visualFmUrl_, true);
    timers_->Set(kViewTimer, 500);
  } else {
    return;
  }
  SetScrollText(LoadResString(str::kConnecting), QString());
}

void CMainDlg::ToggleHide() {
  if (!g_trayIcon.enabled) return;
  switch (g_nWindowState) {
    case kMainShown: hide(), g_nWindowState = kMainHidden; break;
    case kMainHidden: show(), g_nWindowState = kMainShown; break;
    case kMiniShown:
      if (mini_) mini_->hide(), g_nWindowState = kMiniHidden;
      break;
    case kMiniHidden:
      if (mini_) mini_->show(), g_nWindowState = kMiniShown;
      break;
    default: break;
  }
}

// In the mini window's states the window to bring forward is the mini window.
void CMainDlg::BringForward() {
  QWidget* window = OtherModal() ? OtherModal() : PlayerWindow();
  window->raise();
  window->activateWindow();
}

QWidget* CMainDlg::OtherModal() const {
  QWidget* modal = QApplication::activeModalWidget();
  return modal == this ? nullptr : modal;
}

void CMainDlg::ShowAgain() {
  if (g_nWindowState == kMainHidden) {
    show();
    g_nWindowState = kMainShown;
  }
  if (g_nWindowState == kMiniHidden && mini_) {
    mini_->show();
    g_nWindowState = kMiniShown;
  }
  if (g_nWindowState == kMainShown || g_nWindowState == kMiniShown) BringForward();
}

void CMainDlg::OnScheduledStart() {
  if (IsHiddenState(g_nWindowState)) ToggleHide();
  if (g_pPlayer && !(g_pPlayer->GetState() & CPlayerCtrl::PS_PLAYING)) Play();
}

void CMainDlg::SetVolume(int volume) {
  if (!g_pPlayer) return;
  g_pPlayer->SetVolume(volume);
  volume_->SetPos(volume);
  if (mini_) mini_->VolumeSlider()->SetPos(volume);
}

void CMainDlg::RefreshMpris() {
  if (mpris_) mpris_->Refresh();
  AnnounceState();
}

void CMainDlg::AnnounceState() {
  const TMprisState state = TMprisState::Current();
  const bool playing = state.playbackStatus == "Playing";
  const QString title = state.metadata.value("xesam:title").toString();
  const QString said = LoadResString(playing ? str::kPlaying : str::kStopped) + ": " + title;
  // Qt tells screen readers of a new description itself.
  if (said != accessibleDescription()) setAccessibleDescription(said);
}

void CMainDlg::OnProgramInfo() {
  programmeKnown_ = true;
  CSkinButton* view = Button(cmd::kView);
  viewAvailable_ = g_bProgVideo != 0;
  view->setVisible(viewAvailable_);
  if (!ScrollShowsConnecting()) SetScrollText(g_strProgScroll, QString::fromStdString(g_strProgScrollLink));
  Button(cmd::kInfo)->show();
  if (MiniActive() && mini_) {
    mini_->ShowViewButton(viewAvailable_);
    mini_->ShowInfoButton(true);
  }
}

void CMainDlg::OnNoProgram() {
  programmeKnown_ = false;
  g_strProgLink1 = g_strProgLink2 = g_strEventLink = TServiceConfig::Current().ServiceUrl();
  g_strMessage = LoadResString(str::kWelcome);
  SetScrollText(g_strMessage, QString());
  Button(cmd::kInfo)->hide();
  Button(cmd::kView)->hide();
  viewAvailable_ = false;
  if (MiniActive() && mini_) {
    mini_->ShowInfoButton(false);
    mini_->ShowViewButton(false);
  }
}

// One information window at a time; a second press leaves the open one be.
void CMainDlg::OpenInfo() {
  if (info_) return;
  info_ = new CInfoDlg(this);
  info_->SetOwner(PlayerWindow());
  info_->Create();
  update();
}

void CMainDlg::ShowAbout() {
  CAboutDlg about(this);
  about.exec();
  update();
}

void CMainDlg::ShowBox(const QString& text, int icon) {
  g_strMessage = text;
  QMessageBox box(static_cast<QMessageBox::Icon>(icon), "Tobri", text, QMessageBox::Ok, this);
  box.exec();
}

void CMainDlg::SendText() {
  g_strMessage = message_->Text();
  if (message_->IsEmptyOrPrompt()) {
    ShowBox(LoadResString(str::kMessageEmpty), QMessageBox::Warning);
    message_->Clear();
    message_->Edit()->setFocus();
    return;
  }
  QByteArray bytes = CCodePage(TServiceConfig::Current().codePage).FromUnicode(g_strMessage);
  int result =
      g_pService ? g_pService->PostMessageText(g_strProgCode.c_str(), bytes.constData(), CServiceClient::kPostTimeoutMs)
                 : -1;
  // Closed while the post waited: nobody is there to read an answer.
  if (CProgramEnd::Requested()) return;
  for (const TPostAnswer& answer : kPostAnswers) {
    if (answer.result != result) continue;
    ShowBox(LoadResString(answer.text), result == 0 ? QMessageBox::NoIcon : QMessageBox::Warning);
    if (result == 0) message_->Clear();
    return;
  }
}

void CMainDlg::Close() {
  if (g_bScheduleOn && !CProgramEnd::Requested() &&
      QMessageBox::warning(this, "Tobri", LoadResString(str::kQuitWithSchedule), QMessageBox::Yes | QMessageBox::No) !=
          QMessageBox::Yes)
    return;
  accept();
}
