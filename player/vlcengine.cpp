#include "vlcengine.h"

#include "alsamessages.h"
#include "vlcinstance.h"

#include <vlc/vlc.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include <QMetaObject>
#include <QTimer>
#include <vector>

namespace {

const libvlc_event_e kEvents[] = {libvlc_MediaPlayerPlaying,    libvlc_MediaPlayerEncounteredError,
                                  libvlc_MediaPlayerEndReached, libvlc_MediaPlayerAudioVolume,
                                  libvlc_MediaPlayerMuted,      libvlc_MediaPlayerUnmuted};

// How often the stream's progress is looked at while it plays.
constexpr int kProgressCheckMs = 1000;

}  // namespace

CVlcEngine::CVlcEngine(const QStringList& extraArguments, QObject* parent)
    : QObject(parent), watchdog_(new QTimer(this)) {
  watchdog_->setInterval(kProgressCheckMs);
  connect(watchdog_, &QTimer::timeout, this, &CVlcEngine::CheckProgress);
  std::vector<std::string> extra;
  for (const QString& a : extraArguments) extra.push_back(a.toStdString());
  CAlsaMessages::Silence();
  vlc_ = extra.empty() ? CVlcInstance::Take() : CVlcInstance::Make(extra);
  if (!vlc_) return;
  player_ = libvlc_media_player_new(vlc_);
  if (!player_) return;
  libvlc_log_set(vlc_, &CVlcEngine::OnLog, this);
  libvlc_event_manager_t* events = libvlc_media_player_event_manager(player_);
  for (libvlc_event_e type : kEvents) libvlc_event_attach(events, type, &CVlcEngine::OnEvent, this);
}

CVlcEngine::~CVlcEngine() {
  if (player_) {
    libvlc_event_manager_t* events = libvlc_media_player_event_manager(player_);
    for (libvlc_event_e type : kEvents) libvlc_event_detach(events, type, &CVlcEngine::OnEvent, this);
    libvlc_media_player_stop(player_);
    libvlc_media_player_release(player_);
    libvlc_log_unset(vlc_);
  }
  if (vlc_) libvlc_release(vlc_);
}

// Runs on libVLC's threads.
void CVlcEngine::OnLog(void* self, int level, const vlc_log_t* context, const char* format, va_list args) {
  auto* engine = static_cast<CVlcEngine*>(self);
  if (level == LIBVLC_ERROR) {
    const char* type = nullptr;
    const char* header = nullptr;
    uintptr_t id = 0;
    libvlc_log_get_object(context, &type, &header, &id);
    if (type && std::strcmp(type, "audio output") == 0) ++engine->outputErrors_;
  }
  std::lock_guard lock(engine->sinkLock_);
  if (!engine->sink_) return;
  char text[1024];
  std::vsnprintf(text, sizeof text, format, args);
  engine->sink_(text);
}

void CVlcEngine::SetMessageSink(std::function<void(const std::string&)> sink) {
  std::lock_guard lock(sinkLock_);
  sink_ = std::move(sink);
}

std::string CVlcEngine::EngineUrl(const std::string& url) {
  if (url.rfind("mms://", 0) == 0) return "avio://mmsh://" + url.substr(6);
  if (url.rfind("mmsh://", 0) == 0) return "avio://" + url;
  return url;
}

// Runs on a libVLC thread: nothing of libVLC may be called from here.
void CVlcEngine::OnEvent(const libvlc_event_t* event, void* self) {
  auto* engine = static_cast<CVlcEngine*>(self);
  int type = event->type;
  unsigned generation = engine->generation_.load();
  QMetaObject::invokeMethod(
      engine, [engine, type, generation] { engine->Deliver(type, generation); }, Qt::QueuedConnection);
}

void CVlcEngine::Deliver(int type, unsigned generation) {
  if (type == libvlc_MediaPlayerAudioVolume || type == libvlc_MediaPlayerMuted || type == libvlc_MediaPlayerUnmuted) {
    KeepAudio();
    return;
  }
  if (generation != generation_) return;
  if (type == libvlc_MediaPlayerPlaying) {
    ApplyAudio();
    if (onPlaying) onPlaying();
  } else {
    watchdog_->stop();
    // A live stream has no end: an end is a broken stream.
    if (onError) onError();
  }
}

void CVlcEngine::Open(const std::string& url) {
  if (!player_) return;
  ++generation_;
  libvlc_media_t* media = libvlc_media_new_location(vlc_, EngineUrl(url).c_str());
  if (!media) return;
  libvlc_media_player_set_media(player_, media);
  libvlc_media_release(media);
  libvlc_media_player_play(player_);
  lastTime_ = -1;
  progress_.start();
  outputWatch_.Start(outputErrors_.load());
  watchdog_->start();
}

// The same stream from the start, with a new sound output, without telling
// anybody: the stream itself is fine.
void CVlcEngine::StartAnew() {
  libvlc_media_player_stop(player_);
  libvlc_media_player_play(player_);
  lastTime_ = -1;
  progress_.restart();
}

void CVlcEngine::CheckProgress() {
  if (outputWatch_.Check(outputErrors_.load())) {
    StartAnew();
    return;
  }
  const int64_t time = libvlc_media_player_get_time(player_);
  if (time > 0 && time != lastTime_) {
    lastTime_ = time;
    progress_.restart();
    return;
  }
  if (progress_.elapsed() < stallMs_) return;
  // Told once; the player control stops this stream before it tries again.
  watchdog_->stop();
  if (onError) onError();
}

void CVlcEngine::Stop() {
  if (!player_) return;
  watchdog_->stop();
  ++generation_;
  libvlc_media_player_stop(player_);
}

void CVlcEngine::ApplyAudio() {
  if (!player_) return;
  libvlc_audio_set_volume(player_, OutputLevel(volume_));
  libvlc_audio_set_mute(player_, muted_ ? 1 : 0);
}

// libVLC's sound output starts every new stream at full volume and unmuted
// after a stop, sometimes after the playing event was told: whenever the
// output reports a level or mute that is not ours, ours is set again.
void CVlcEngine::KeepAudio() {
  if (!player_) return;
  int volume = libvlc_audio_get_volume(player_);
  if (volume < 0) return;  // no output at the moment
  if (volume != OutputLevel(volume_) || (libvlc_audio_get_mute(player_) == 1) != muted_) ApplyAudio();
}

// The sound server turns libVLC's level into loudness by its cube, so 20 on
// the slider would be 42 dB down and all but silent. The player's scale is
// meant the way a volume knob is heard: its square root goes to libVLC,
// giving 20 about -21 dB, 50 about -9 dB and 100 full loudness.
int CVlcEngine::OutputLevel(int volume) {
  return static_cast<int>(std::lround(100.0 * std::sqrt(std::clamp(volume, 0, 100) / 100.0)));
}

void CVlcEngine::SetVolume(int volume) {
  volume_ = std::clamp(volume, 0, 100);
  ApplyAudio();
}

void CVlcEngine::SetMute(bool on) {
  muted_ = on;
  ApplyAudio();
}

bool CVlcEngine::IsPlaying() const { return player_ && libvlc_media_player_get_state(player_) == libvlc_Playing; }

std::string CVlcEngine::VersionText() const { return libvlc_get_version(); }

void CVlcEngine::SetVideoWindow(uint32_t window) {
  if (!player_) return;
  libvlc_media_player_set_xwindow(player_, window);
  // The window's own mouse and keys: the view window is dragged by its video.
  libvlc_video_set_mouse_input(player_, 0);
  libvlc_video_set_key_input(player_, 0);
}

bool CVlcEngine::VideoSize(unsigned* width, unsigned* height) const {
  return player_ && libvlc_video_get_size(player_, 0, width, height) == 0 && *width && *height;
}
