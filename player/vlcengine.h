#pragma once
// The media engine on libVLC. libVLC reports from its own threads; every
// notification is handed over to the engine's thread before it is told.

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <atomic>
#include <cstdarg>
#include <functional>
#include <mutex>
#include <string>

#include "outputwatch.h"
#include "streamengine.h"

struct libvlc_instance_t;
struct libvlc_media_player_t;
struct libvlc_event_t;
struct vlc_log_t;
class QTimer;

class CVlcEngine : public QObject, public IStreamEngine {
  Q_OBJECT
 public:
  // Plays on the instance the program prepared (see CVlcInstance), or, with
  // `extraArguments` after ours, on one of its own (tests send the sound to
  // a file).
  explicit CVlcEngine(const QStringList& extraArguments = {}, QObject* parent = nullptr);
  ~CVlcEngine() override;

  bool Ready() const { return player_ != nullptr; }

  void Open(const std::string& url) override;
  void Stop() override;
  void SetVolume(int volume) override;
  int Volume() const override { return volume_; }
  void SetMute(bool on) override;
  bool IsPlaying() const override;
  std::string VersionText() const override;
  void SetVideoWindow(uint32_t window) override;
  bool VideoSize(unsigned* width, unsigned* height) const override;

  // What libVLC is asked to open for a stream address. libVLC speaks MMS
  // over TCP for "mms://" and waits long before it falls back; our
  // broadcaster's streams are served over HTTP, so ask for that. And not
  // through libVLC's own MMS-over-HTTP access: its blocks pass a stream cache
  // that keeps everything read, up to 48 MiB a stream, though a live stream
  // is never read back, so a radio left playing grew by its whole bit rate.
  // FFmpeg's client (libVLC's "avio" access) reads through libVLC's bounded
  // read cache instead: a few MiB, reached within minutes, then flat.
  static std::string EngineUrl(const std::string& url);
  // libVLC's level for the player's volume 0..100.
  static int OutputLevel(int volume);

  // A server that takes the stream's request and never answers, or that
  // stops sending mid-stream with the connection open, leaves libVLC
  // waiting for ever without an error of its own. The engine reports one
  // when the stream's time has not moved on for this long (after what was
  // buffered has played).
  static constexpr int kStallMs = 15000;
  void SetStallLimit(int ms) { stallMs_ = ms; }

  // Errors libVLC's sound output has reported so far; the engine starts the
  // stream anew when they go on (COutputWatch).
  int OutputErrors() const { return outputErrors_.load(); }

  // Every message of libVLC's, as text, on libVLC's threads (to see what it
  // chose); empty: none. Not called once this returns.
  void SetMessageSink(std::function<void(const std::string&)> sink);

 private:
  static void OnEvent(const libvlc_event_t* event, void* self);
  static void OnLog(void* self, int level, const vlc_log_t* context, const char* format, va_list args);
  void StartAnew();
  void ApplyAudio();
  void KeepAudio();
  void Deliver(int type, unsigned generation);
  void CheckProgress();

  libvlc_instance_t* vlc_ = nullptr;
  libvlc_media_player_t* player_ = nullptr;
  int volume_ = 50;
  bool muted_ = false;
  QTimer* watchdog_ = nullptr;
  QElapsedTimer progress_;  // since the stream's time last moved on
  int64_t lastTime_ = -1;
  int stallMs_ = kStallMs;
  std::atomic<unsigned> generation_{0};  // events of an older stream are not told
  std::atomic<int> outputErrors_{0};
  COutputWatch outputWatch_;
  std::mutex sinkLock_;
  std::function<void(const std::string&)> sink_;
};
