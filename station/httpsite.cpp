/*
 * Wraps a cpp-httplib server, HTTPS when given a TTls, with the station's shared behaviour: a
 * larger worker pool, a short keep-alive, the Date and Server headers, a small HTML error page,
 * and the faults from CFaultPolicy. Listen must bind before Start runs the accept loop on its own
 * thread. Slow-faulted requests block their worker on the condition variable until Stop wakes
 * them; the server is then stopped and the thread joined. A second Stop, as from the destructor,
 * finds the thread already joined.
 */
#include "httpsite.h"

#include "codepage.h"

#include <memory>

namespace station {

namespace {
// Slow requests each hold a worker until the station stops, so the pool is
// larger than cpp-httplib's default.
constexpr size_t kWorkers = 24;
constexpr time_t kKeepAliveSeconds = 1;
}  // namespace

namespace {
std::unique_ptr<httplib::Server> MakeServer(const CHttpSite::TTls* tls) {
  if (!tls) return std::make_unique<httplib::Server>();
  return std::make_unique<httplib::SSLServer>(tls->certFile.c_str(), tls->keyFile.c_str());
}
}  // namespace

CHttpSite::CHttpSite(const CStationClock& clock, const CFaultPolicy& faults, const TTls* tls)
    : clock_(clock), faults_(faults), server_(MakeServer(tls)) {
  server_->new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  // An idle keep-alive connection holds its worker until this runs out, and
  // stopping the station waits for every worker: keep it short.
  server_->set_keep_alive_timeout(kKeepAliveSeconds);
  // cpp-httplib's default also sets SO_REUSEPORT, which would let a second
  // station share a busy port silently instead of failing to start.
  server_->set_socket_options([](socket_t sock) {
    int one = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  });
  server_->set_pre_routing_handler(
      [this](const httplib::Request& req, httplib::Response& res) { return BeforeRouting(req, res); });
  // Runs after the handler, so Date always comes from the station's clock, which may be offset or
  // frozen. A Server header set by a handler is kept.
  server_->set_post_routing_handler([this](const httplib::Request&, httplib::Response& res) {
    res.set_header("Date", CStationClock::HttpDate(clock_.Now()));
    if (!res.has_header("Server")) res.set_header("Server", "tobri-station");
  });
  server_->set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    // A body the handler already set is left alone. Otherwise a 404 reads "404 Not Found" and a
    // 503 reads "503 Error", with the path HTML-escaped.
    if (!res.body.empty()) return;
    const std::string what = res.status == 404 ? "404 Not Found" : std::to_string(res.status) + " Error";
    res.set_content("<html><head><title>" + what + "</title></head><body><p>" + what + ": " +
                        CCodePage::HtmlEscape(req.path) + "</p></body></html>\n",
                    "text/html");
  });
}

CHttpSite::~CHttpSite() { Stop(); }

bool CHttpSite::Listen(const std::string& host, int port, std::string& error) {
  if (port == 0) {
    port_ = server_->bind_to_any_port(host);
    if (port_ > 0) return true;
  } else if (server_->bind_to_port(host, port)) {
    port_ = port;
    return true;
  }
  error = "cannot listen on " + host + ":" + std::to_string(port);
  return false;
}

void CHttpSite::Start() {
  thread_ = std::thread([this] { server_->listen_after_bind(); });
}

void CHttpSite::Stop() {
  {
    std::lock_guard lock(mutex_);
    // The flag is set under the mutex before notifying, so a slow request that is just about to
    // wait cannot miss the wake-up. Releasing those requests first lets the server's stop finish
    // waiting for its workers.
    stopping_ = true;
  }
  released_.notify_all();
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

httplib::Server::HandlerResponse CHttpSite::BeforeRouting(const httplib::Request& req, httplib::Response& res) {
  switch (faults_.For(req.path)) {
    case CFaultPolicy::EFault::kSlow: {
      std::unique_lock lock(mutex_);
      released_.wait(lock, [this] { return stopping_; });
      res.status = 503;
      res.set_header("Connection", "close");
      return httplib::Server::HandlerResponse::Handled;
    }
    case CFaultPolicy::EFault::kFail:
      res.status = 500;
      res.set_content("failure requested for " + req.path + "\n", "text/plain");
      return httplib::Server::HandlerResponse::Handled;
    default: return httplib::Server::HandlerResponse::Unhandled;
  }
}

void CHttpSite::Send(const httplib::Request& req, httplib::Response& res, std::string body,
                     const std::string& type) const {
  if (body.empty()) {
    res.set_content(body, type);
    return;
  }
  auto shared = std::make_shared<const std::string>(std::move(body));
  // A close-early fault keeps Content-Length at the full size but sends only half. For 1000 bytes,
  // the provider writes up to offset 500 and then returns false, ending the connection.
  const size_t limit = faults_.For(req.path) == CFaultPolicy::EFault::kCloseEarly ? shared->size() / 2 : shared->size();
  res.set_content_provider(shared->size(), type,
                           [shared, limit](size_t offset, size_t length, httplib::DataSink& sink) {
    if (offset >= limit) return false;  // ends the connection short of Content-Length
    sink.write(shared->data() + offset, std::min(length, limit - offset));
    return true;
  });
}

}  // namespace station
