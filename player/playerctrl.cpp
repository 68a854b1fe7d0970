/*
 * Plays a stream through an engine, by default a CVlcEngine when none is passed in, and shows its
 * picture in a frameless window of its own with the skin's background and close button. state_
 * holds flags: PS_CREATED is set only when an engine exists, so every method that checks it also
 * has an engine; PS_PLAYING runs from Play to a stop; PS_MUTED lasts across new streams; PS_SHOWN
 * is set while the view window is shown. On an engine error the stream stops and both a retry
 * timer and a CServerWatch start; whichever answers first posts a play request to the parent
 * window and calls off the other. g_pPlayer is the global instance other files read.
 */
#include "playerctrl.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include "bitmaphelpers.h"
#include "commands.h"
#include "skinbutton.h"

#include "globals.h"
#include "messageevent.h"
#include "messages.h"
#include "serverwatch.h"
#include "skinlayout.h"
#include "stringids.h"
#include "stringtable.h"
#include "vlcengine.h"

// Set elsewhere; the destructor clears it only when it still points at the object being destroyed.
CPlayerCtrl* g_pPlayer = nullptr;

CPlayerCtrl::CPlayerCtrl(QWidget* parent, std::unique_ptr<IStreamEngine> engine)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      engine_(std::move(engine)),
      retry_(new QTimer(this)),
      watch_(new CServerWatch(this)),
      video_(new QWidget(this)),
      close_(new CSkinButton(kCloseButtonId, this)) {
  setWindowTitle(QStringLiteral("Tobri"));
  setAccessibleName(LoadResString(str::kSeeingRadio));
  close_->setAccessibleName(LoadResString(str::kClose));
  video_->setGeometry(0, 0, kVideoWidth, kVideoHeight);
  // A native window gives the video area its own window id, which the engine needs to draw into.
  video_->setAttribute(Qt::WA_NativeWindow);
  video_->setAutoFillBackground(true);
  QPalette black = video_->palette();
  black.setColor(QPalette::Window, Qt::black);
  video_->setPalette(black);
  close_->hide();
  // A default engine is kept only when it reports itself ready; otherwise engine_ stays empty.
  if (!engine_) {
    auto vlc = std::make_unique<CVlcEngine>();
    if (vlc->Ready()) engine_ = std::move(vlc);
  }
  retry_->setSingleShot(true);
  connect(retry_, &QTimer::timeout, this, &CPlayerCtrl::AskForPlay);
  connect(watch_, &CServerWatch::Answered, this, &CPlayerCtrl::AskForPlay);
  // Without an engine the constructor stops here, so PS_CREATED is never set and Play, Stop,
  // ShowView and the volume calls only log or return.
  if (!engine_) return;
  // The engine draws into the video widget's own X11 window.
  if (QGuiApplication::platformName() == QLatin1String("xcb"))
    engine_->SetVideoWindow(static_cast<uint32_t>(video_->winId()));
  // The callbacks capture this, so they must not be called after the player is destroyed; the
  // destructor stops the engine first.
  engine_->onPlaying = [this] { OnPlaying(); };
  engine_->onError = [this] { OnError(); };
  state_ = PS_CREATED;
}

CPlayerCtrl::~CPlayerCtrl() {
  if (engine_) engine_->Stop();
  state_ = 0;
  // Leaves a global that points at another player untouched.
  if (g_pPlayer == this) g_pPlayer = nullptr;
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
  // The first two characters of the engine's version text, or an empty string with no engine.
  return engine_ ? engine_->VersionText().substr(0, 2) : std::string();
}

void CPlayerCtrl::Play(const std::string& url, bool keepMute) {
  g_log.Write("TRY to play.");
  if (!(state_ & PS_CREATED)) {
    g_log.Write("FAIL to play because the player have not been created.");
    return;
  }
  // A new stream clears the mute unless the caller asks to keep it.
  if (!keepMute && (state_ & PS_MUTED)) {
    state_ &= ~PS_MUTED;
    engine_->SetMute(false);
  }
  // A manual play calls off any pending retry or server watch, so only one play request comes out
  // of a failure.
  CancelRetry();
  url_ = url;
  // Cleared here and set by OnPlaying, so OnError can tell the watch whether this stream ever
  // played.
  played_ = false;
  engine_->Open(url);
  // PS_PLAYING is set once the engine is asked to open the stream, before it actually plays.
  state_ |= PS_PLAYING;
  g_log.Write("SUXES to play.");
  emit Changed();
}

void CPlayerCtrl::StopStream() {
  // StopStream skips the PS_CREATED check; its callers are Stop, after that check, and OnError,
  // which only an existing engine calls.
  engine_->Stop();
  state_ &= ~PS_PLAYING;
  emit Changed();
}

void CPlayerCtrl::Stop() {
  g_log.Write("TRY to stop.");
  if (!(state_ & PS_CREATED)) {
    g_log.Write("FAIL to stop because the player have not been created.");
    return;
  }
  // A stop by the user also calls off a retry still waiting.
  CancelRetry();
  StopStream();
  g_log.Write("SUXES to stop.");
}

long CPlayerCtrl::GetVolume() const { return (state_ & PS_CREATED) ? engine_->Volume() : 0; }

void CPlayerCtrl::SetVolume(long volume) {
  if (!(state_ & PS_CREATED)) return;
  engine_->SetVolume(static_cast<int>(volume));
  // The mute is set again after the new volume, so a muted player stays silent.
  if (state_ & PS_MUTED) engine_->SetMute(true);
  emit Changed();
}

void CPlayerCtrl::SetMute(bool on) {
  if (!(state_ & PS_CREATED)) return;
  if (on)
    state_ |= PS_MUTED;
  else
    state_ &= ~PS_MUTED;
  // Unlike SetVolume, this emits no Changed signal.
  engine_->SetMute(on);
}

bool CPlayerCtrl::IsPlaying() const { return (state_ & PS_CREATED) && engine_->IsPlaying(); }

void CPlayerCtrl::OnPlaying() {
  // Each new stream gets the stored mute again, and the retry delay starts over from the first
  // step.
  engine_->SetMute(state_ & PS_MUTED);
  retryMs_ = kFirstRetryMs;
  played_ = true;
}

void CPlayerCtrl::OnError() {
  HideView();
  g_log.Write("TRY to stop.");
  StopStream();
  g_log.Write("SUXES to stop.");
  // Each failed attempt waits twice as long as the one before, up to half a
  // minute; a stream that plays starts the count again. A server that comes
  // back meanwhile is tried at once, and so is one still there when a stream
  // that played broke.
  retry_->start(retryMs_);
  // The next delay doubles, e.g. from kFirstRetryMs to twice that, until it stops at
  // kLongestRetryMs.
  retryMs_ = std::min(retryMs_ * 2, kLongestRetryMs);
  watch_->Start(url_, played_);
}

void CPlayerCtrl::AskForPlay() {
  CancelRetry();
  // kRetryPlay in the last parameter marks the play request as a retry rather than a button press.
  PostMessage(parentWidget(), WM_SKINBUTTON, cmd::kPlay, kRetryPlay);
}

void CPlayerCtrl::CancelRetry() {
  retry_->stop();
  watch_->Stop();
}

void CPlayerCtrl::ShowView(int x, int y) {
  g_log.Write("TRY to show.");
  if (!(state_ & PS_CREATED)) {
    g_log.Write("FAIL to show because the player have not been created.");
    return;
  }
  if (state_ & PS_MUTED) engine_->SetMute(true);
  int width = 0, height = 0;
  // A skin with a view background gets a window the size of that picture; without one, the window
  // takes the video's own size.
  if (GetBitmapFileSize(SkinFilePath("/view_bg.bmp"), &width, &height))
    PlaceSkinnedView(x, y, QSize(width, height));
  else
    PlaceBareView(x, y);
  // PS_SHOWN is set even when the skinned layout lacks its [VIEW_VIEWER] entry.
  state_ |= PS_SHOWN;
  g_log.Write("SUXES to show.");
}

void CPlayerCtrl::PlaceSkinnedView(int x, int y, const QSize& background) {
  // The position goes through ClampToScreen with the window's size before the move.
  ClampToScreen(x, y, &x, &y, background.width(), background.height());
  setFixedSize(background);
  move(x, y);
  show();
  int xy[2];
  // Without a [VIEW_VIEWER] entry, the video area stays at the window's corner and the close
  // button keeps its previous state.
  if (!CSkinLayout::GetKeyValues(g_strSkinInfo, "[VIEW_VIEWER]", xy, 2)) {
    video_->setGeometry(0, 0, kVideoWidth, kVideoHeight);
    return;
  }
  video_->setGeometry(xy[0], xy[1], kVideoWidth, kVideoHeight);
  video_->show();
  if (CSkinLayout::GetKeyValues(g_strSkinInfo, "[VIEW_CLOSE]", xy, 2)) {
    close_->LoadBitmaps(SkinFilePath("/view_btn_close_up.bmp"), SkinFilePath("/view_btn_close_dn.bmp"), QString(),
                        CSkinButton::kPushButton, false);
    close_->SetTransparentColor(kKeyColor);
    close_->PlaceAt(xy[0], xy[1]);
  } else {
    close_->hide();
  }
}

// Without a skin background the window is just the picture, at its own size.
void CPlayerCtrl::PlaceBareView(int x, int y) {
  unsigned width = kVideoWidth, height = kVideoHeight;
  // Starts from the default video size; the engine may replace it with the stream's real size.
  engine_->VideoSize(&width, &height);
  int w = static_cast<int>(width), h = static_cast<int>(height);
  ClampToScreen(x, y, &x, &y, w, h);
  setFixedSize(w, h);
  move(x, y);
  show();
  video_->setGeometry(0, 0, w, h);
}

void CPlayerCtrl::HideView() {
  if (!(state_ & PS_CREATED)) return;
  hide();
  state_ &= ~PS_SHOWN;
}

bool CPlayerCtrl::event(QEvent* e) {
  CMessageEvent* m = CMessageEvent::From(e);
  if (!m) return QWidget::event(e);
  // Pressing the close button posts the view command to the parent; every message event is
  // consumed here, whether or not it was handled.
  if (m->Message() == WM_SKINBUTTON && m->wParam == kCloseButtonId)
    PostMessage(parentWidget(), WM_SKINBUTTON, cmd::kView, 0);
  return true;
}

void CPlayerCtrl::paintEvent(QPaintEvent*) { PaintBitmapFile(this, SkinFilePath("/view_bg.bmp")); }

// Pressed anywhere, the point stays under the cursor while the window moves.
void CPlayerCtrl::mousePressEvent(QMouseEvent* event) {
  // The press point inside the window is kept, e.g. (10, 5).
  if (event->button() == Qt::LeftButton) dragOffset_ = event->position().toPoint();
}

void CPlayerCtrl::mouseMoveEvent(QMouseEvent* event) {
  // With the cursor at global (300, 200), the window moves to (290, 195).
  if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - dragOffset_);
}

void CPlayerCtrl::keyPressEvent(QKeyEvent* event) {
  // Neither Enter nor Escape closes the view window.
  event->accept();
}
