#pragma once
// An HTTP server on a free loopback port that misbehaves in one fixed way,
// run on its own thread, and that counts the connections its clients have
// not closed yet: a client that gives up on it must also hang up, which is
// seen here as the end of the connection.
//
// Its ways: a header that never ends (a field line after another, at a
// bounded pace), a body that trickles (a byte every few seconds of a long
// declared length), silence after the request, and a body cut short (the
// connection closed, as announced, after half of the declared length).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

class CMisbehavingServer {
 public:
  enum EKind { kEndlessHeader, kTricklingBody, kSilent, kShortBody };

  struct TPace {
    // The endless header: this many bytes of field lines a second.
    int headerBytesPerSecond = 1 << 20;
    // The trickling body: one byte this often, of this declared length
    // (the default never ends in any test's time).
    std::chrono::milliseconds trickleEvery{5000};
    int trickleLength = 1 << 20;
  };

  // What the short body declares and sends before it hangs up.
  static constexpr int kShortDeclared = 1000;
  static constexpr int kShortSent = kShortDeclared / 2;

  explicit CMisbehavingServer(EKind kind) : CMisbehavingServer(kind, TPace{}) {}
  CMisbehavingServer(EKind kind, TPace pace) : kind_(kind), pace_(pace) {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(listen_, 64) != 0 ||
        getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      return;
    port_ = ntohs(addr.sin_port);
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    thread_ = std::thread([this] { Serve(); });
  }
  ~CMisbehavingServer() {
    stop_ = true;
    if (thread_.joinable()) {
      char c = 0;
      (void)!write(wake_[1], &c, 1);
      thread_.join();
    }
    for (const TConnection& c : connections_) close(c.fd);
    for (int fd : {listen_, wake_[0], wake_[1]})
      if (fd >= 0) close(fd);
  }
  CMisbehavingServer(const CMisbehavingServer&) = delete;
  CMisbehavingServer& operator=(const CMisbehavingServer&) = delete;

  int Port() const { return port_; }
  std::string Url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Connections taken so far, and those the client has not closed yet.
  int Accepted() const { return accepted_; }
  int Open() const { return accepted_ - closed_; }
  // Bytes sent to clients so far, over every connection.
  long long Sent() const { return sent_; }

  // Waits (without events: the server runs on its own thread) until no
  // connection is open; whether none is.
  bool WaitUntilAllClosed(std::chrono::milliseconds limit) const {
    auto end = std::chrono::steady_clock::now() + limit;
    while (Open() > 0 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Open() == 0;
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr int kTick = 50;  // ms between rounds of the pace
  static constexpr int kLine = 1000;

  struct TConnection {
    int fd;
    Clock::time_point next;
    std::string pending;  // what is due to go out when the socket takes it
    int trickled = 0;
  };

  std::string Opening() const {
    switch (kind_) {
      case kEndlessHeader: return "HTTP/1.1 200 OK\r\n";
      case kTricklingBody:
        return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
               std::to_string(pace_.trickleLength) + "\r\n\r\n";
      case kShortBody:
        // Announcing the close is what made Qt's network layer take the
        // end of the connection for the end of the body.
        return "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
               std::to_string(kShortDeclared) + "\r\n\r\n" + std::string(kShortSent, 'x');
      case kSilent: break;
    }
    return {};
  }

  // What one connection is given at its next round of the pace.
  std::string Next(TConnection& c) const {
    if (kind_ == kTricklingBody) return c.trickled++ < pace_.trickleLength ? "x" : "";
    if (kind_ != kEndlessHeader) return {};
    std::string lines;
    const int perTick = pace_.headerBytesPerSecond * kTick / 1000;
    while (static_cast<int>(lines.size()) < perTick) lines += "X-Filler: " + std::string(kLine, 'a') + "\r\n";
    return lines;
  }
  Clock::duration Every() const {
    return kind_ == kTricklingBody ? Clock::duration(pace_.trickleEvery) : std::chrono::milliseconds(kTick);
  }

  void Serve() {
    while (!stop_) {
      std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listen_, POLLIN, 0}};
      for (const TConnection& c : connections_)
        fds.push_back({c.fd, static_cast<short>(POLLIN | POLLRDHUP | (c.pending.empty() ? 0 : POLLOUT)), 0});
      poll(fds.data(), fds.size(), kTick);
      if (fds[1].revents & POLLIN) Accept();
      std::vector<TConnection> kept;
      for (size_t i = 0; i < connections_.size(); ++i) {
        TConnection& c = connections_[i];
        // Accepted in this round: not polled yet.
        short events = i + 2 < fds.size() ? fds[i + 2].revents : 0;
        if (Step(c, events)) {
          kept.push_back(c);
        } else {
          close(c.fd);
          ++closed_;
        }
      }
      connections_.swap(kept);
    }
  }

  void Accept() {
    for (int fd; (fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) {
      connections_.push_back({fd, Clock::now() + Every(), Opening()});
      ++accepted_;
    }
  }

  // One round for one connection; false once it has ended.
  bool Step(TConnection& c, short events) {
    if (events & (POLLIN | POLLRDHUP | POLLHUP | POLLERR)) {
      char buffer[4096];
      ssize_t got = recv(c.fd, buffer, sizeof buffer, 0);
      if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) return false;
    }
    if (c.pending.empty() && Clock::now() >= c.next) {
      if (kind_ == kShortBody) return false;
      c.pending = Next(c);
      c.next = Clock::now() + Every();
    }
    if (!c.pending.empty()) {
      ssize_t put = send(c.fd, c.pending.data(), c.pending.size(), MSG_NOSIGNAL);
      if (put < 0 && errno != EAGAIN && errno != EINTR) return false;
      if (put > 0) {
        c.pending.erase(0, put);
        sent_ += put;
      }
    }
    return true;
  }

  EKind kind_;
  TPace pace_;
  int listen_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
  std::vector<TConnection> connections_;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0}, closed_{0};
  std::atomic<long long> sent_{0};
};
