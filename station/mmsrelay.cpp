#include "mmsrelay.h"

#include "mmsrequest.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>

namespace station {

namespace {
using Clock = std::chrono::steady_clock;

constexpr size_t kMaxRequest = 16 * 1024;
// A listener this far behind has stopped reading; dropping it keeps the
// station's memory bounded.
constexpr size_t kMaxBacklog = 8 * 1024 * 1024;
constexpr auto kRequestTimeout = std::chrono::seconds(30);
constexpr int kBacklog = 64;

int BoundPort(int fd) {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  return ntohs(addr.sin_port);
}

void SetReuseAddress(int fd, int on) { setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on); }
}  // namespace

struct CMmsRelay::TClient {
  enum class EState { kReading, kStreaming, kFinishing, kHeld };
  struct TPending {
    std::shared_ptr<const std::string> bytes;
    size_t offset = 0;
    Clock::time_point due;  // not sent before
  };
  int fd = -1;
  EState state = EState::kReading;
  std::string request;
  Clock::time_point accepted;
  CLiveChannel* channel = nullptr;
  uint64_t nextSequence = 0;
  std::deque<TPending> out;
  size_t queued = 0;
  bool closed = false;
  CPacketJitter jitter{std::chrono::milliseconds(0)};

  bool Due(Clock::time_point now) const { return !out.empty() && out.front().due <= now; }
};

CMmsRelay::CMmsRelay(const CStationClock& clock, const CFaultPolicy& faults, std::chrono::milliseconds jitter)
    : clock_(clock), faults_(faults), jitter_(jitter) {
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

CMmsRelay::~CMmsRelay() {
  Stop();
  if (listenFd_ >= 0) close(listenFd_);
  if (wakeFd_ >= 0) close(wakeFd_);
}

void CMmsRelay::AddChannel(std::unique_ptr<CLiveChannel> channel) { channels_.push_back(std::move(channel)); }

bool CMmsRelay::Listen(const std::string& host, int port, std::string& error) {
  host_ = host;
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) {
    error = std::strerror(errno);
    return false;
  }
  SetReuseAddress(listenFd_, 1);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) {
    error = "bad address " + host;
    return false;
  }
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd_, kBacklog) != 0) {
    error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
    close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  port_ = BoundPort(listenFd_);
  return true;
}

// A broadcaster's encoder runs on while its server restarts: the channels
// come on air a burst's length in the past, so the first listener after a
// start gets the burst at once like any later one, instead of waiting in
// real time for the seconds a player buffers before it sounds.
void CMmsRelay::Start() {
  const Clock::time_point now = Clock::now();
  for (auto& channel : channels_) channel->Start(now - channel->Burst());
  Serve();
}

void CMmsRelay::Serve() {
  stopping_ = false;
  thread_ = std::thread([this] { Run(); });
}

void CMmsRelay::Stop() {
  if (!thread_.joinable()) return;
  stopping_ = true;
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
  thread_.join();
  // Drained, or a serving thread started again would never sleep.
  uint64_t count = 0;
  n = read(wakeFd_, &count, sizeof count);
}

// The serving thread ends by closing every listener's connection; the
// channels catch up with the clock when it runs again. The socket stops
// listening, so connections are refused, but keeps a port it was given by
// number: without SO_REUSEADDR no other server on the machine may bind it
// meanwhile (the player's port is fixed and shared by every test run).
void CMmsRelay::TakeOffAir() {
  Stop();
  SetReuseAddress(listenFd_, 0);
  shutdown(listenFd_, SHUT_RD);
}

bool CMmsRelay::PutOnAir(std::string& error) {
  if (thread_.joinable()) return true;
  SetReuseAddress(listenFd_, 1);
  if (listen(listenFd_, kBacklog) != 0 || BoundPort(listenFd_) != port_) {
    // Bound to any free port (0), the socket let go of it on stopping
    // and listens on another now: the first is bound again.
    close(listenFd_);
    if (!Listen(host_, port_, error)) return false;
  }
  Serve();
  return true;
}

void CMmsRelay::Run() {
  std::vector<pollfd> fds;
  while (!stopping_) {
    AdvanceChannels();
    fds.clear();
    fds.push_back({wakeFd_, POLLIN, 0});
    fds.push_back({listenFd_, POLLIN, 0});
    const Clock::time_point polled = Clock::now();
    for (auto& c : clients_) fds.push_back({c->fd, static_cast<short>(POLLIN | (c->Due(polled) ? POLLOUT : 0)), 0});
    const int ready = poll(fds.data(), fds.size(), PollTimeoutMs());
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0) {
      if (fds[1].revents & POLLIN) AcceptAll();
      for (size_t i = 2; i < fds.size(); ++i) {
        TClient& c = *clients_[i - 2];
        if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) Read(c);
        if (!c.closed && (fds[i].revents & POLLOUT)) Flush(c);
      }
    }
    FlushDue();
    const Clock::time_point now = Clock::now();
    for (auto& c : clients_)
      if (c->state == TClient::EState::kReading && now - c->accepted > kRequestTimeout) c->closed = true;
    std::erase_if(clients_, [](const std::unique_ptr<TClient>& c) {
      if (c->closed) close(c->fd);
      return c->closed;
    });
  }
  for (auto& c : clients_) close(c->fd);
  clients_.clear();
}

void CMmsRelay::AdvanceChannels() {
  const Clock::time_point now = Clock::now();
  for (auto& channel : channels_) {
    if (channel->Advance(now) == 0) continue;
    for (auto& c : clients_)
      if (c->channel == channel.get() && c->state == TClient::EState::kStreaming) Feed(*c);
  }
}

// Chunks held back by the jitter go out when their time comes; a socket
// that is full then asks for POLLOUT as usual.
void CMmsRelay::FlushDue() {
  const Clock::time_point now = Clock::now();
  for (auto& c : clients_)
    if (!c->closed && c->Due(now)) Flush(*c);
}

int CMmsRelay::PollTimeoutMs() const {
  Clock::time_point next = Clock::now() + std::chrono::seconds(1);
  for (const auto& channel : channels_) next = std::min(next, channel->NextDue());
  for (const auto& c : clients_)
    if (!c->out.empty()) next = std::min(next, c->out.front().due);
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
  return static_cast<int>(std::max<int64_t>(0, wait));
}

void CMmsRelay::AcceptAll() {
  for (;;) {
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    auto client = std::make_unique<TClient>();
    client->fd = fd;
    client->accepted = Clock::now();
    client->jitter = CPacketJitter(jitter_);
    clients_.push_back(std::move(client));
  }
}

void CMmsRelay::Read(TClient& client) {
  char buf[4096];
  for (;;) {
    const ssize_t n = recv(client.fd, buf, sizeof buf, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      client.closed = true;
      return;
    }
    if (n < 0) return;
    if (client.state != TClient::EState::kReading) continue;  // anything a listener sends after its request is ignored
    client.request.append(buf, static_cast<size_t>(n));
    if (client.request.find("\r\n\r\n") != std::string::npos) {
      Answer(client);
      if (client.closed) return;
    } else if (client.request.size() > kMaxRequest) {
      client.closed = true;
      return;
    }
  }
}

std::string CMmsRelay::ResponseHead(const std::string& contentType) {
  // These pragmas are what both libVLC's and ffmpeg's mmsh clients look
  // for; HTTP/1.0 and Connection: close because the stream ends only when
  // the connection does.
  return "HTTP/1.0 200 OK\r\n"
         "Server: tobri-station\r\n"
         "Date: " +
         CStationClock::HttpDate(clock_.Now()) +
         "\r\n"
         "Content-Type: " +
         contentType +
         "\r\n"
         "Pragma: no-cache\r\n"
         "Pragma: client-id=" +
         std::to_string(nextClientId_++) +
         "\r\n"
         "Pragma: features=\"broadcast\"\r\n"
         "Cache-Control: no-cache\r\n"
         "Connection: close\r\n\r\n";
}

void CMmsRelay::Reply(TClient& client, const std::string& status, const std::string& body) {
  Enqueue(client,
          std::make_shared<const std::string>(
              "HTTP/1.0 " + status + "\r\nServer: tobri-station\r\nDate: " + CStationClock::HttpDate(clock_.Now()) +
              "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
              "\r\nConnection: close\r\n\r\n" + body));
  client.state = TClient::EState::kFinishing;
  Flush(client);
}

void CMmsRelay::Answer(TClient& client) {
  const TMmsRequest request = TMmsRequest::Parse(client.request);
  if (!request.valid) {
    Reply(client, "400 Bad Request", "bad request\n");
    return;
  }
  const std::string& path = request.path;
  const bool play = request.play;

  const CFaultPolicy::EFault fault = faults_.For(path);
  if (fault == CFaultPolicy::EFault::kSlow) {
    client.state = TClient::EState::kHeld;
    return;
  }
  if (fault == CFaultPolicy::EFault::kFail) {
    Reply(client, "500 Internal Server Error", "failure requested for " + path + "\n");
    return;
  }
  if (request.method != "GET") {
    Reply(client, "405 Method Not Allowed", "only GET\n");
    return;
  }
  auto it = std::find_if(channels_.begin(), channels_.end(), [&](const auto& c) { return c->Path() == path; });
  if (it == channels_.end()) {
    Reply(client, "404 Not Found", "no such channel: " + path + "\n");
    return;
  }
  client.channel = it->get();
  if (!play) {
    // The first request only describes the stream: the header, then the
    // connection ends.
    Enqueue(client, std::make_shared<const std::string>(ResponseHead("application/vnd.ms.wms-hdr.asfv1")));
    Enqueue(client, client.channel->HeaderChunk());
    client.state = TClient::EState::kFinishing;
  } else {
    Enqueue(client, std::make_shared<const std::string>(ResponseHead("application/x-mms-framed")));
    Enqueue(client, client.channel->HeaderChunk());
    client.nextSequence = client.channel->JoinSequence();
    client.state = TClient::EState::kStreaming;
    Feed(client);
    if (fault == CFaultPolicy::EFault::kCloseEarly) client.state = TClient::EState::kFinishing;  // header and burst only
  }
  Flush(client);
}

void CMmsRelay::Feed(TClient& client) {
  const uint64_t end = client.channel->EndSequence();
  for (; client.nextSequence < end; ++client.nextSequence) {
    const CLiveChannel::TChunk* chunk = client.channel->Find(client.nextSequence);
    if (chunk) Enqueue(client, chunk->bytes, client.jitter.Release(Clock::now()));
  }
  if (client.queued > kMaxBacklog) client.closed = true;
}

void CMmsRelay::Enqueue(TClient& client, std::shared_ptr<const std::string> bytes, Clock::time_point due) {
  client.queued += bytes->size();
  client.out.push_back({std::move(bytes), 0, due});
}

void CMmsRelay::Flush(TClient& client) {
  while (!client.out.empty()) {
    TClient::TPending& front = client.out.front();
    if (front.due > Clock::now()) return;  // held back by the jitter
    const ssize_t n = send(client.fd, front.bytes->data() + front.offset, front.bytes->size() - front.offset,
                           MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) client.closed = true;
      return;
    }
    front.offset += static_cast<size_t>(n);
    client.queued -= static_cast<size_t>(n);
    if (front.offset < front.bytes->size()) return;
    client.out.pop_front();
  }
  if (client.state == TClient::EState::kFinishing) {
    shutdown(client.fd, SHUT_WR);
    client.closed = true;
  }
}

}  // namespace station
