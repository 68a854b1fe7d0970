#pragma once
// What the player control needs of a media engine: open a live stream,
// stop it, volume and mute, whether sound is coming, where video goes, and
// two notifications, delivered on the thread that owns the engine.

#include <cstdint>
#include <functional>
#include <string>

class IStreamEngine {
 public:
  virtual ~IStreamEngine() = default;

  virtual void Open(const std::string& url) = 0;
  virtual void Stop() = 0;
  virtual void SetVolume(int volume) = 0;  // 0..100
  virtual int Volume() const = 0;
  virtual void SetMute(bool on) = 0;
  virtual bool IsPlaying() const = 0;
  virtual std::string VersionText() const = 0;
  // Where video is drawn (an X11 window id); 0: nowhere.
  virtual void SetVideoWindow(uint32_t window) = 0;
  // The size of the video being shown, or false when there is none.
  virtual bool VideoSize(unsigned* width, unsigned* height) const = 0;

  std::function<void()> onPlaying;  // the stream started sounding
  std::function<void()> onError;    // the stream could not be opened, broke or ended
};
