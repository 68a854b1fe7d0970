#include "instancechannel.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLocalSocket>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "messageevent.h"
#include "messages.h"
#include "privatefolder.h"
#include "unixsocket.h"

namespace {

constexpr int kMaxLine = 64;
// A running player whose queue is full is busy, not gone: a second start
// waits this long for it and then ends anyway.
constexpr int kConnectSeconds = 2;

constexpr char kSocketName[] = "/tobri-instance";
constexpr char kLockName[] = "/tobri-instance.lock";

// What is at the socket's path. Only a socket of this user's is ever
// connected to or removed: whoever else put something there (a file, a
// link, a listener of their own) is neither told anything nor replaced.
enum class EFound { kNothing, kOwnSocket, kOther };

EFound Look(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? EFound::kNothing : EFound::kOther;
  return S_ISSOCK(st.st_mode) && st.st_uid == getuid() ? EFound::kOwnSocket : EFound::kOther;
}

// The socket this process listens on, from its claim until it is given up.
// It is not a QLocalServer: closing one removes the socket file by name,
// even when the file has since become another player's.
struct TListening {
  int fd = -1;
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;

  ~TListening() { Release(); }

  bool Open(const std::string& where) {
    int made = CUnixSocket::Listen(where);
    if (made < 0) return false;
    struct stat st {};
    if (lstat(where.c_str(), &st) != 0) {
      close(made);
      return false;
    }
    fd = made;
    path = where;
    device = st.st_dev;
    inode = st.st_ino;
    return true;
  }

  // The file goes before the socket closes: as long as it listens, a start
  // that looks finds it alive and does not put its own file in its place.
  void Release() {
    if (fd < 0) return;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && st.st_dev == device && st.st_ino == inode) unlink(path.c_str());
    close(fd);
    fd = -1;
  }
};

TListening s_listening;

bool SendLine(int fd, int message) {
  char line[kMaxLine];
  int n = std::snprintf(line, sizeof line, "%d 0 0\n", message);
  return send(fd, line, static_cast<size_t>(n), MSG_NOSIGNAL) == n;
}

// Two starts at the same moment must not both find no player and both
// listen: the look and the claim happen under a lock on a file beside the
// socket. A lock file that is a link or not this user's own is not used.
int LockBesideSocket(const std::string& folder) {
  int fd = open((folder + kLockName).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat st {};
  bool own = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid();
  while (own && flock(fd, LOCK_EX) != 0) own = errno == EINTR;
  if (own) return fd;
  close(fd);
  return -1;
}

CInstanceChannel::EClaim ClaimLocked(const std::string& path, int message) {
  EFound found = Look(path);
  if (found == EFound::kOther) return CInstanceChannel::kNoChannel;
  if (found == EFound::kOwnSocket) {
    int fd = CUnixSocket::Connect(path, kConnectSeconds);
    if (fd >= 0) {
      if (message) SendLine(fd, message);
      close(fd);
      return CInstanceChannel::kRunningElsewhere;
    }
    if (errno == EAGAIN) return CInstanceChannel::kRunningElsewhere;
    // Refused: the file of a player of ours that did not end cleanly.
    if (errno == ECONNREFUSED)
      unlink(path.c_str());
    else if (errno != ENOENT)
      return CInstanceChannel::kNoChannel;
  }
  return s_listening.Open(path) ? CInstanceChannel::kClaimed : CInstanceChannel::kNoChannel;
}

}  // namespace

std::string CInstanceChannel::SocketPath() {
  std::string folder = CPrivateFolder::Runtime();
  return folder.empty() ? std::string() : folder + kSocketName;
}

CInstanceChannel::EClaim CInstanceChannel::Claim(int message) {
  if (s_listening.fd >= 0) return kClaimed;
  std::string folder = CPrivateFolder::Runtime();
  if (folder.empty()) return kNoChannel;
  int lock = LockBesideSocket(folder);
  if (lock < 0) return kNoChannel;
  EClaim claim = ClaimLocked(folder + kSocketName, message);
  close(lock);
  return claim;
}

bool CInstanceChannel::NotifyRunning(int message) {
  std::string path = SocketPath();
  if (path.empty() || Look(path) != EFound::kOwnSocket) return false;
  int fd = CUnixSocket::Connect(path, kConnectSeconds);
  if (fd < 0) return false;
  bool sent = SendLine(fd, message);
  close(fd);
  return sent;
}

CInstanceChannel::CInstanceChannel(QObject* target, QObject* parent) : QObject(parent), target_(target) {}

CInstanceChannel::~CInstanceChannel() {
  if (!notifier_) return;
  delete notifier_;
  s_listening.Release();
}

bool CInstanceChannel::Listen() {
  if (notifier_) return true;
  if (Claim(0) != kClaimed) return false;
  // Starts that came while no window answered wait in the queue; they are
  // answered now.
  notifier_ = new QSocketNotifier(s_listening.fd, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &CInstanceChannel::OnConnection);
  return true;
}

void CInstanceChannel::OnConnection() {
  int fd;
  while ((fd = accept4(s_listening.fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0) Hold(fd);
}

void CInstanceChannel::Hold(int fd) {
  if (held_.size() >= static_cast<size_t>(kMaxHeld)) MakeRoom();
  auto* socket = new QLocalSocket(this);
  socket->setSocketDescriptor(fd);
  held_.push_back(socket);
  auto* idle = new QTimer(socket);
  idle->setSingleShot(true);
  idle->start(std::chrono::seconds(kIdleSeconds));
  connect(idle, &QTimer::timeout, this, [this, socket] { Drop(socket); });
  connect(socket, &QLocalSocket::disconnected, this, [this, socket] { Drop(socket); });
  connect(socket, &QLocalSocket::readyRead, this, [this, socket, idle] {
    idle->start();
    OnLine(socket);
  });
}

void CInstanceChannel::OnLine(QLocalSocket* socket) {
  while (socket->canReadLine()) {
    QByteArray line = socket->readLine(kMaxLine).trimmed();
    if (line.split(' ').value(0).toInt() == UM_SHOW_AGAIN) PostMessage(target_, UM_SHOW_AGAIN);
  }
  if (socket->bytesAvailable() > kMaxLine) Drop(socket);
}

// The oldest connection gives way rather than the new one: a second start
// is the newest when it sends its line, so however many idle connections
// a program keeps open, a start is never turned away. Refusing new ones
// instead would let a handful of idle connections turn every start away
// for kIdleSeconds. A line the oldest has sent already is still taken: in
// a burst of connections it may not have been read yet.
void CInstanceChannel::MakeRoom() {
  QLocalSocket* oldest = held_.front();
  oldest->waitForReadyRead(0);
  Drop(oldest);
}

void CInstanceChannel::Drop(QLocalSocket* socket) {
  auto it = std::find(held_.begin(), held_.end(), socket);
  if (it == held_.end()) return;
  held_.erase(it);
  socket->abort();
  socket->deleteLater();
}
