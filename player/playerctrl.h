#pragma once
// The player control: plays and stops the broadcaster's channels through a
// media engine, keeps volume and mute, and keeps a state byte the windows
// test. When a stream cannot be opened or breaks, it stops and asks its
// parent (the main window) to press Play again, waiting a little longer
// after each failed attempt so that a dead server is not hammered; while it
// waits, a cheap check of whether the server answers again cuts the wait
// short when it does.
// The same widget, when shown, is the view window of the video channel.

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "streamengine.h"

class CServerWatch;
class CSkinButton;
class QTimer;

class CPlayerCtrl : public QWidget {
  Q_OBJECT
 public:
  enum EStateFlag : uint8_t { PS_CREATED = 1, PS_PLAYING = 2, PS_SHOWN = 4, PS_MUTED = 8 };
  // The Play command's (cmd::kPlay) lParam when a retry asks for it, not
  // the person: push buttons send 0, check boxes 1 or 2.
  static constexpr int kRetryPlay = 3;
  static constexpr int kCloseButtonId = 1095;
  static constexpr int kVideoWidth = 320;
  static constexpr int kVideoHeight = 240;
  static constexpr int kFirstRetryMs = 1000;
  static constexpr int kLongestRetryMs = 30000;

  // Without an engine, libVLC's is made.
  explicit CPlayerCtrl(QWidget* parent, std::unique_ptr<IStreamEngine> engine = nullptr);
  ~CPlayerCtrl() override;

  void Play(const std::string& url, bool keepMute);
  // A Play the person asked for: the waits between retries start again
  // from the first.
  void RestartRetryWaits() { retryMs_ = kFirstRetryMs; }
  void Stop();
  long GetVolume() const;
  void SetVolume(long volume);
  void SetMute(bool on);
  bool IsPlaying() const;
  uint8_t GetState() const { return state_; }
  std::string GetVersionPrefix() const;

 signals:
  // The state byte or the volume may have changed.
  void Changed();

 public:
  // The FM and visual FM addresses for an engine whose version text starts
  // with `versionPrefix`: up to version 10 "mmst://server/...", later ones
  // "mms://server:8080/...".
  static void ChooseUrls(const std::string& versionPrefix, const std::string& server, std::string* fm,
                         std::string* visualFm);

  // The view window: shown with its top-left corner at (x, y) on the
  // screen, kept on the screen, skinned from the current skin.
  void ShowView(int x, int y);
  void HideView();
  QWidget* Video() const { return video_; }

  int NextRetryMs() const { return retryMs_; }

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void PlaceSkinnedView(int x, int y, const QSize& background);
  void PlaceBareView(int x, int y);
  void OnPlaying();
  void OnError();
  void StopStream();
  void AskForPlay();
  void CancelRetry();

  std::unique_ptr<IStreamEngine> engine_;
  uint8_t state_ = 0;
  int retryMs_ = kFirstRetryMs;
  bool played_ = false;  // the stream asked for last has sounded
  std::string url_;
  QTimer* retry_;
  CServerWatch* watch_;
  QWidget* video_;
  CSkinButton* close_;
  QPoint dragOffset_;
};

// The one player control, made by the main window.
extern CPlayerCtrl* g_pPlayer;
