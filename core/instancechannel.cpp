#include "instancechannel.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "messageevent.h"
#include "messages.h"

namespace {
constexpr int kMaxLine = 64;
}

std::string CInstanceChannel::SocketPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  if (runtime && *runtime == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
    return std::string(runtime) + "/tobri-instance";
  return "/tmp/tobri-instance-" + std::to_string(getuid());
}

bool CInstanceChannel::NotifyRunning(int message) {
  std::string path = SocketPath();
  sockaddr_un addr {};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);

  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool sent = false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    char line[kMaxLine];
    int n = std::snprintf(line, sizeof line, "%d 0 0\n", message);
    sent = send(fd, line, static_cast<size_t>(n), MSG_NOSIGNAL) == n;
  }
  close(fd);
  return sent;
}

CInstanceChannel::CInstanceChannel(QObject* target, QObject* parent)
    : QObject(parent), target_(target), server_(new QLocalServer(this)) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &CInstanceChannel::OnConnection);
}

CInstanceChannel::~CInstanceChannel() { server_->close(); }

bool CInstanceChannel::Listen() {
  QString path = QString::fromStdString(SocketPath());
  if (server_->listen(path)) return true;
  // Nobody answered there (this start already tried), so the socket file is
  // a leftover of a player that did not end cleanly.
  QLocalServer::removeServer(path);
  return server_->listen(path);
}

void CInstanceChannel::OnConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      while (socket->canReadLine()) {
        QByteArray line = socket->readLine(kMaxLine).trimmed();
        if (line.split(' ').value(0).toInt() == UM_SHOW_AGAIN) PostMessage(target_, UM_SHOW_AGAIN);
      }
      if (socket->bytesAvailable() > kMaxLine) socket->abort();
    });
  }
}
