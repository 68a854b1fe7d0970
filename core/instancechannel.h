#pragma once
// How a second start finds the running player: the main window listens on a
// per-user local socket ($XDG_RUNTIME_DIR/tobri-instance, or a uid-named one
// in /tmp); a second start connects and sends it UM_SHOW_AGAIN as one line
// "<message> <wParam> <lParam>\n".

#include <QObject>
#include <string>

class QLocalServer;

class CInstanceChannel : public QObject {
  Q_OBJECT
 public:
  static std::string SocketPath();

  // Second start: true when a running player took the message.
  static bool NotifyRunning(int message);

  // Running player: listens and posts each message that arrives to `target`
  // as a CMessageEvent. Only UM_SHOW_AGAIN is accepted from outside.
  explicit CInstanceChannel(QObject* target, QObject* parent = nullptr);
  ~CInstanceChannel() override;
  bool Listen();

 private:
  void OnConnection();
  QObject* target_;
  QLocalServer* server_;
};
