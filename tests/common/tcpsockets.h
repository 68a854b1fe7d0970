#pragma once
// This process's TCP sockets as the kernel lists them: its descriptors that
// are sockets (/proc/self/fd), matched by inode with the connections of
// /proc/net/tcp and tcp6.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

// Sockets of this process connected to `remotePort` on any host, or every
// TCP socket of it (listening ones too) when `remotePort` is 0. A socket
// that lost its connection (TIME_WAIT) is no longer the process's.
inline int OwnTcpSockets(int remotePort = 0) {
  std::set<std::string> inodes;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the column names
    while (std::getline(in, line)) {
      // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
      std::istringstream fields(line);
      std::string sl, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      fields >> sl >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
      const int port = static_cast<int>(std::stoul(remote.substr(remote.find(':') + 1), nullptr, 16));
      if (remotePort == 0 || port == remotePort) inodes.insert(inode);
    }
  }
  int count = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator fd("/proc/self/fd", ec), end; !ec && fd != end; fd.increment(ec)) {
    std::string target = std::filesystem::read_symlink(fd->path(), ec).string();
    // "socket:[12345]"
    if (target.rfind("socket:[", 0) == 0 && inodes.count(target.substr(8, target.size() - 9))) ++count;
  }
  return count;
}
