#pragma once
// The player on the session bus as an MPRIS 2 media player
// ("org.mpris.MediaPlayer2.tobri"), so that media keys, desktop sound menus
// and other remote controls work it. Requests become the main window's own
// commands, posted to it: a request never waits for a message box or a
// stream. Refresh() compares what the controls see with what they were
// last told and announces the difference (PropertiesChanged).
//
// Without a session bus the player runs as before; the log says so once.

#include <QObject>

#include "mprisstate.h"

class CMprisService : public QObject {
  Q_OBJECT
 public:
  static constexpr const char* kServiceName = "org.mpris.MediaPlayer2.tobri";
  static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";

  // `owner` (the main window) receives the commands.
  explicit CMprisService(QObject* owner);
  ~CMprisService() override;

  // False when there is no session bus or the object could not be put on it.
  bool Registered() const { return registered_; }
  // What the controls see now (announcing any change first).
  const TMprisState& Now();

  // The main window's commands for the controls' requests.
  void Raise();
  void Quit();
  void Play();
  void Stop();
  void PlayPause();
  void SetVolume(double volume);

 public slots:
  void Refresh();

 private:
  bool Register();
  void Post(int message, int command = 0);
  void AnnounceChanges(const TMprisState& now);

  QObject* owner_;
  TMprisState state_;
  QString serviceName_;
  bool registered_ = false;
};
