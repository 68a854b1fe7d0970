#include "playerctrl.h"

#include <QTimer>

#include "globals.h"
#include "messageevent.h"
#include "messages.h"
#include "skinlayout.h"
#include "vlcengine.h"

CPlayerCtrl* g_pPlayer = nullptr;

CPlayerCtrl::CPlayerCtrl(QWidget* parent, std::unique_ptr<IStreamEngine> engine)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), engine_(std::move(engine)), retry_(new QTimer(this)) {
  if (!engine_) {
    auto vlc = std::make_unique<CVlcEngine>();
    if (vlc->Ready()) engine_ = std::move(vlc);
  }
  retry_->setSingleShot(true);
  connect(retry_, &QTimer::timeout, this, [this] { PostMessage(parentWidget(), WM_SKINBUTTON, kPlayCommand, 0); });
  if (!engine_) return;
  engine_->onPlaying = [this] { OnPlaying(); };
  engine_->onError = [this] { OnError(); };
  state_ = PS_CREATED;
}

CPlayerCtrl::~CPlayerCtrl() {
  if (engine_) engine_->Stop();
  state_ = 0;
}

void CPlayerCtrl::ChooseUrls(const std::string& versionPrefix, const std::string& server, std::string* fm,
                             std::string* visualFm) {
  int major = 0;
  StringToInt(versionPrefix, &major);
  std::string base = major <= 10 ? "mmst://" + server : "mms://" + server + ":8080";
  *fm = base + "/L-FM_300k";
  *visualFm = base + "/L-VFM_300k";
}

std::string CPlayerCtrl::GetVersionPrefix() const {
  return engine_ ? engine_->VersionText().substr(0, 2) : std::string();
}

void CPlayerCtrl::Play(const std::string& url, bool keepMute) {
  g_log.Write("TRY to play.");
  if (!(state_ & PS_CREATED)) {
    g_log.Write("FAIL to play because the player have not been created.");
    return;
  }
  if (!keepMute && (state_ & PS_MUTED)) {
    state_ &= ~PS_MUTED;
    engine_->SetMute(false);
  }
  retry_->stop();
  engine_->Open(url);
  state_ |= PS_PLAYING;
  g_log.Write("SUXES to play.");
}

void CPlayerCtrl::StopStream() {
  engine_->Stop();
  state_ &= ~PS_PLAYING;
}

void CPlayerCtrl::Stop() {
  g_log.Write("TRY to stop.");
  if (!(state_ & PS_CREATED)) {
    g_log.Write("FAIL to stop because the player have not been created.");
    return;
  }
  // A stop by the user also calls off a retry still waiting.
  retry_->stop();
  StopStream();
  g_log.Write("SUXES to stop.");
}

long CPlayerCtrl::GetVolume() const { return (state_ & PS_CREATED) ? engine_->Volume() : 0; }

void CPlayerCtrl::SetVolume(long volume) {
  if (!(state_ & PS_CREATED)) return;
  engine_->SetVolume(static_cast<int>(volume));
  if (state_ & PS_MUTED) engine_->SetMute(true);
}

void CPlayerCtrl::SetMute(bool on) {
  if (!(state_ & PS_CREATED)) return;
  if (on)
    state_ |= PS_MUTED;
  else
    state_ &= ~PS_MUTED;
  engine_->SetMute(on);
}

bool CPlayerCtrl::IsPlaying() const { return (state_ & PS_CREATED) && engine_->IsPlaying(); }

void CPlayerCtrl::OnPlaying() {
  engine_->SetMute(state_ & PS_MUTED);
  retryMs_ = kFirstRetryMs;
}

void CPlayerCtrl::OnError() {
  hide();
  state_ &= ~PS_SHOWN;
  g_log.Write("TRY to stop.");
  StopStream();
  g_log.Write("SUXES to stop.");
  // Each failed attempt waits twice as long as the one before, up to half a
  // minute; a stream that plays starts the count again.
  retry_->start(retryMs_);
  retryMs_ = std::min(retryMs_ * 2, kLongestRetryMs);
}
