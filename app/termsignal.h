#pragma once
// Turns SIGTERM and SIGINT (a session ending, a service manager, Ctrl+C)
// into a Qt signal on the user-interface thread, so the player can end the
// way the Close command does: stop, store its settings and write its log.

#include <QObject>

class QSocketNotifier;

class CTermSignal : public QObject {
  Q_OBJECT
 public:
  explicit CTermSignal(QObject* parent = nullptr);
  ~CTermSignal() override;

 signals:
  void Terminate();

 private:
  static void OnSignal(int number);
  QSocketNotifier* notifier_ = nullptr;
};
