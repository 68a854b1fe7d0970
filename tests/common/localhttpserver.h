#pragma once
// A small HTTP server on a free loopback port, run on its own thread, for
// tests that need precise misbehaviour (silence, huge bodies) from a peer.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

class CLocalHttpServer {
 public:
  CLocalHttpServer() = default;
  ~CLocalHttpServer() { Stop(); }

  httplib::Server& server() { return server_; }

  // Starts serving; returns the port.
  int Start() {
    // One request per connection, so stopping never waits for idle clients.
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port_;
  }
  void Stop() {
    released_ = true;
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }
  // Handlers that play a silent server wait on this until the test ends.
  void WaitUntilReleased(std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!released_ && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  std::thread thread_;
  std::atomic<bool> released_{false};
  int port_ = 0;
};
