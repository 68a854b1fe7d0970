#pragma once
// A server on a free loopback port, run on its own thread, that answers
// each request with the bytes a test's script gives for it: piece after
// piece with a pause between (so that the client reads them apart), then
// it hangs up or keeps the connection until the client closes it. It keeps
// every request as it arrived and counts the connections not closed yet,
// so a test sees whether the client hung up.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CCannedServer {
 public:
  struct TAnswer {
    std::vector<std::string> pieces;
    bool hangUp = false;  // closes the connection once every piece is out
  };
  using Script = std::function<TAnswer(const std::string& request)>;

  static constexpr std::chrono::milliseconds kPieceGap{30};

  explicit CCannedServer(Script script) : script_(std::move(script)) {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(listen_, 16) != 0 ||
        getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      return;
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  // The same answer to every request.
  explicit CCannedServer(TAnswer answer) : CCannedServer([answer](const std::string&) { return answer; }) {}
  ~CCannedServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (const TConnection& c : connections_) close(c.fd);
    if (listen_ >= 0) close(listen_);
  }
  CCannedServer(const CCannedServer&) = delete;
  CCannedServer& operator=(const CCannedServer&) = delete;

  int Port() const { return port_; }
  std::string Url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int Accepted() const { return accepted_; }
  int Open() const { return accepted_ - closed_; }
  std::vector<std::string> Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  // Waits (without events: the server runs on its own thread) until no
  // connection is open; whether none is.
  bool WaitUntilAllClosed(std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (Open() > 0 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Open() == 0;
  }

 private:
  using Clock = std::chrono::steady_clock;

  struct TConnection {
    int fd = -1;
    std::string received;
    bool answered = false, hangUp = false;
    std::deque<std::string> pieces;
    Clock::time_point next;
  };

  // Whether `text` holds a whole request: its header and as much body as
  // its Content-Length says.
  static bool Whole(const std::string& text) {
    const size_t end = text.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    std::string header = text.substr(0, end);
    std::transform(header.begin(), header.end(), header.begin(), [](unsigned char c) { return std::tolower(c); });
    const size_t field = header.find("\r\ncontent-length:");
    const size_t length = field == std::string::npos ? 0 : std::stoul(header.substr(field + 17));
    return text.size() >= end + 4 + length;
  }

  void Serve() {
    constexpr int kTickMs = 10;
    while (!stop_) {
      std::vector<pollfd> fds{{listen_, POLLIN, 0}};
      for (const TConnection& c : connections_) fds.push_back({c.fd, POLLIN, 0});
      poll(fds.data(), fds.size(), kTickMs);
      if (fds[0].revents & POLLIN) Accept();
      std::vector<TConnection> kept;
      for (size_t i = 0; i < connections_.size(); ++i) {
        const short events = i + 1 < fds.size() ? fds[i + 1].revents : 0;
        if (Step(connections_[i], events)) {
          kept.push_back(std::move(connections_[i]));
        } else {
          close(connections_[i].fd);
          ++closed_;
        }
      }
      connections_.swap(kept);
    }
  }

  void Accept() {
    for (int fd; (fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) {
      TConnection connection;
      connection.fd = fd;
      connections_.push_back(std::move(connection));
      ++accepted_;
    }
  }

  // One round for one connection; false once it has ended.
  bool Step(TConnection& c, short events) {
    if (events & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[4096];
      const ssize_t got = recv(c.fd, buffer, sizeof buffer, 0);
      if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) return false;
      if (got > 0 && !c.answered) c.received.append(buffer, static_cast<size_t>(got));
    }
    if (!c.answered && Whole(c.received)) {
      c.answered = true;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(c.received);
      }
      TAnswer answer = script_(c.received);
      c.pieces.assign(answer.pieces.begin(), answer.pieces.end());
      c.hangUp = answer.hangUp;
      c.next = Clock::now();
    }
    if (!c.pieces.empty() && Clock::now() >= c.next) {
      const ssize_t put = send(c.fd, c.pieces.front().data(), c.pieces.front().size(), MSG_NOSIGNAL);
      if (put < 0 && errno != EAGAIN && errno != EINTR) return false;
      if (put > 0) c.pieces.front().erase(0, static_cast<size_t>(put));
      if (c.pieces.front().empty()) {
        c.pieces.pop_front();
        c.next = Clock::now() + kPieceGap;
      }
    }
    return !(c.answered && c.pieces.empty() && c.hangUp);
  }

  Script script_;
  int listen_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::vector<TConnection> connections_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0}, closed_{0};
};
