#pragma once
// How a second start finds the running player: a per-user local socket,
// tobri-instance in the user's private runtime folder ($XDG_RUNTIME_DIR
// when it is the user's own, else a 0700 folder in the user's cache; never
// the shared /tmp). The player claims it at start-up, before any window
// exists; connections wait in the socket's queue until the main window
// answers them. A second start connects and sends UM_SHOW_AGAIN as one line
// "<message> <wParam> <lParam>\n". A socket that answers is never taken
// over, and a file there that is not this user's socket is never used.
// A connection that says nothing for kIdleSeconds is closed, and at most
// kMaxHeld are held at once: a new one makes the oldest give way.

#include <QObject>
#include <deque>
#include <string>

class QLocalSocket;
class QSocketNotifier;

class CInstanceChannel : public QObject {
  Q_OBJECT
 public:
  enum EClaim {
    kClaimed,           // this process listens on the socket now
    kRunningElsewhere,  // a live player answered and was sent the message
    kNoChannel,         // neither: no private folder, something not ours
                        // at the socket's place, or the socket could not be made
  };

  // Empty when the user has no private folder for it.
  static std::string SocketPath();

  // Start-up: makes this process the one a second start finds, or tells
  // `message` to the player that already is. The process keeps the socket
  // until a channel gives it up or the process ends. `message` 0: the
  // running player is told nothing.
  static EClaim Claim(int message);
  // Second start: true when a running player took the message.
  static bool NotifyRunning(int message);

  // Running player: posts each message that arrives on the claimed socket
  // to `target` as a CMessageEvent. Only UM_SHOW_AGAIN is accepted from
  // outside. Giving the channel up gives up the socket with it.
  explicit CInstanceChannel(QObject* target, QObject* parent = nullptr);
  ~CInstanceChannel() override;
  // Claims the socket first when this process has not done so yet.
  bool Listen();

  // A second start sends its line as soon as it connects and ends; a
  // connection quiet for this long is no second start.
  static constexpr int kIdleSeconds = 5;
  // Connections held at once: far more than starts that can come together,
  // few enough that a program that opens connections and sits on them
  // cannot take the player's descriptors.
  static constexpr int kMaxHeld = 16;

 private:
  void OnConnection();
  void Hold(int fd);
  void OnLine(QLocalSocket* socket);
  void MakeRoom();
  void Drop(QLocalSocket* socket);

  QObject* target_;
  QSocketNotifier* notifier_ = nullptr;
  std::deque<QLocalSocket*> held_;  // oldest first
};
