#include "unixsocket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool Address(const std::string& path, sockaddr_un* addr) {
  *addr = sockaddr_un{};
  addr->sun_family = AF_UNIX;
  if (path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Closes `fd` without losing the errno of what failed before.
int CloseFailed(int fd) {
  int error = errno;
  close(fd);
  errno = error;
  return -1;
}

}  // namespace

int CUnixSocket::Connect(const std::string& path, int waitSeconds) {
  sockaddr_un addr;
  if (!Address(path, &addr)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // A listener whose queue is full keeps connect() waiting; the send time
  // limit is what bounds that wait on a local socket.
  timeval limit{waitSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return CloseFailed(fd);
  return fd;
}

int CUnixSocket::Listen(const std::string& path) {
  sockaddr_un addr;
  if (!Address(path, &addr)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  // Linux makes the socket file with the mode of the socket itself (less the
  // umask), so the file is 0600 from its first moment, not after a chmod.
  fchmod(fd, S_IRUSR | S_IWUSR);
  if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return CloseFailed(fd);
  if (listen(fd, SOMAXCONN) != 0) {
    unlink(path.c_str());
    return CloseFailed(fd);
  }
  return fd;
}
