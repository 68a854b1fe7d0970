#pragma once
// Local stream sockets named by a file path, in plain POSIX: the player uses
// them before the toolkit starts (to find a running copy, to see whether a
// Wayland compositor answers).

#include <string>

class CUnixSocket {
 public:
  // Connects to the socket file `path`. The descriptor (close-on-exec), or -1
  // with errno saying why: ENOENT no file, ECONNREFUSED nobody listens,
  // EAGAIN the listener's queue stayed full for `waitSeconds`,
  // ENAMETOOLONG the path does not fit a socket address.
  static int Connect(const std::string& path, int waitSeconds);
  // Makes the socket file `path` (it must not exist yet), mode 0600, and
  // listens on it. The descriptor (non-blocking, close-on-exec) or -1.
  static int Listen(const std::string& path);
};
