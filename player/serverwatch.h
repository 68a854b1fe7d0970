#pragma once
// Between the player control's retries, whether the stream server answers
// again: every half second a TCP connection to its port, dropped as soon as
// it is made and never logged. A server that refused (or did not answer
// within the half second) and then answers is told with Answered(), so that
// playing is tried again at once rather than after the rest of a retry wait
// that has grown long. After a failed attempt, a server that answers from
// the start is not watched further: then the stream itself failed, and the
// retry's growing wait is what keeps the server from being hammered. After
// a stream that played broke, an answer is enough: one attempt at once.

#include <QObject>
#include <QString>
#include <string>

class QTcpSocket;
class QTimer;

class CServerWatch : public QObject {
  Q_OBJECT
 public:
  static constexpr int kIntervalMs = 500;
  static constexpr quint16 kHttpPort = 80;
  static constexpr quint16 kMmsTcpPort = 1755;

  explicit CServerWatch(QObject* parent = nullptr);

  // Starts watching the server of the stream `url` afresh, after a stream
  // that `played` or after a failed attempt; an address without a host is
  // not watched.
  void Start(const std::string& url, bool played);
  void Stop();

  // The host and port a stream address is fetched from: its own port, else
  // MMS's for "mmst://" and HTTP's for the rest ("mms://" goes over HTTP).
  static bool ServerOf(const std::string& url, QString* host, quint16* port);

 signals:
  void Answered();

 private:
  void Probe();
  void OnConnected();

  QTimer* timer_;
  QTcpSocket* socket_;
  QString host_;
  quint16 port_ = 0;
  bool refused_ = false;
  bool played_ = false;
};
