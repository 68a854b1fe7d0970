// The streaming server: MMS over HTTP on one port, one thread, non-blocking
// sockets. It paces every channel against the clock and hands the same
// framed chunks to all listeners of a channel, so listeners hear the same
// moment and a slow or vanished one never holds up the others. With a
// jitter, each listener's data chunks are held back irregularly (see
// CPacketJitter), as a busy network between them would.
#pragma once

#include "faultpolicy.h"
#include "livechannel.h"
#include "packetjitter.h"
#include "stationclock.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace station {

class CMmsRelay {
 public:
  CMmsRelay(const CStationClock& clock, const CFaultPolicy& faults,
            std::chrono::milliseconds jitter = std::chrono::milliseconds(0));
  ~CMmsRelay();
  CMmsRelay(const CMmsRelay&) = delete;
  CMmsRelay& operator=(const CMmsRelay&) = delete;

  void AddChannel(std::unique_ptr<CLiveChannel> channel);
  // Binds and listens; port 0 takes any free port.
  bool Listen(const std::string& host, int port, std::string& error);
  int Port() const { return port_; }
  // Puts the channels on air and serves on a thread of its own.
  void Start();
  void Stop();
  // Takes the stream off the air as a failing server does: the port stops
  // listening (connections are refused) and every listener is dropped,
  // while the channels' clock runs on. Back on air, the same port listens
  // again (false with `error` when it cannot).
  void TakeOffAir();
  bool PutOnAir(std::string& error);

 private:
  struct TClient;
  void Serve();
  void Run();
  void AdvanceChannels();
  int PollTimeoutMs() const;
  void FlushDue();
  void AcceptAll();
  void Read(TClient& client);
  void Answer(TClient& client);
  void Reply(TClient& client, const std::string& status, const std::string& body);
  void Feed(TClient& client);
  void Flush(TClient& client);
  void Enqueue(TClient& client, std::shared_ptr<const std::string> bytes, CPacketJitter::Clock::time_point due = {});
  std::string ResponseHead(const std::string& contentType);

  const CStationClock& clock_;
  const CFaultPolicy& faults_;
  const std::chrono::milliseconds jitter_;
  std::vector<std::unique_ptr<CLiveChannel>> channels_;
  std::vector<std::unique_ptr<TClient>> clients_;
  int listenFd_ = -1;
  int wakeFd_ = -1;
  std::string host_;
  int port_ = 0;
  uint32_t nextClientId_ = 1;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace station
