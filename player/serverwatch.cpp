/*
 * Probes a stream server with repeated TCP connects and signals when it answers after a refusal or
 * after a played stream. Start parses the host and probes at once, then every kIntervalMs; the
 * first connect ends the watch through Stop.
 */
#include "serverwatch.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

CServerWatch::CServerWatch(QObject* parent) : QObject(parent), timer_(new QTimer(this)), socket_(new QTcpSocket(this)) {
  timer_->setInterval(kIntervalMs);
  connect(timer_, &QTimer::timeout, this, &CServerWatch::Probe);
  connect(socket_, &QTcpSocket::connected, this, &CServerWatch::OnConnected);
  connect(socket_, &QTcpSocket::errorOccurred, this, [this] { refused_ = true; });
}

bool CServerWatch::ServerOf(const std::string& url, QString* host, quint16* port) {
  QUrl parsed(QString::fromStdString(url));
  if (!parsed.isValid() || parsed.host().isEmpty()) return false;
  *host = parsed.host();
  *port = static_cast<quint16>(parsed.port(parsed.scheme() == QLatin1String("mmst") ? kMmsTcpPort : kHttpPort));
  return true;
}

void CServerWatch::Start(const std::string& url, bool played) {
  // Stop aborts any earlier probe and clears refused_, so a new watch never inherits the last
  // one's refusal.
  Stop();
  if (!ServerOf(url, &host_, &port_)) return;
  played_ = played;
  timer_->start();
  Probe();
}

void CServerWatch::Stop() {
  timer_->stop();
  socket_->abort();
  refused_ = false;
}

void CServerWatch::Probe() {
  // Still connecting after a whole interval: as good as refused.
  if (socket_->state() != QAbstractSocket::UnconnectedState) {
    refused_ = true;
    socket_->abort();
  }
  socket_->connectToHost(host_, port_);
}

void CServerWatch::OnConnected() {
  // Read before Stop clears refused_; a first connect with neither flag set ends the watch
  // silently.
  bool tryNow = refused_ || played_;
  Stop();
  if (tryNow) emit Answered();
}
