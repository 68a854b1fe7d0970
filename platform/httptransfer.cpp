#include "httptransfer.h"

#include <curl/curl.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>

#include "trustedcertificates.h"

namespace {

// What Qt's network layer sent, and what servers that look at the agent
// expect of a browser.
constexpr char kUserAgent[] = "Mozilla/5.0";
constexpr int kMsPerSecond = 1000;

// The sockets libcurl asked to watch, by descriptor: one notifier for each
// direction, switched on and off as libcurl asks.
struct TWatch {
  QSocketNotifier* read;
  QSocketNotifier* write;
};

struct TDriver {
  CURLM* multi = nullptr;
  QTimer* timer = nullptr;
  std::map<curl_socket_t, TWatch> watched;
};

// The thread's one driver; it lives as long as the process, like the
// handle it drives.
TDriver& Driver() {
  static TDriver driver;
  return driver;
}

// The notifier whose signal is being handled may be the one let go of.
void LetGo(QSocketNotifier* notifier) {
  notifier->setEnabled(false);
  notifier->deleteLater();
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") + 1 - first);
}

// A line of libcurl's cookie file: domain, tail match, path, secure,
// expiry, name, value, separated by tabs.
enum { kDomain, kTailMatch, kPath, kSecure, kExpiry, kName, kValue, kCookieFields };

std::vector<std::string> CookieFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t from = 0;
  for (size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
    fields.push_back(line.substr(from, tab - from));
  fields.push_back(line.substr(from));
  fields.resize(kCookieFields);
  return fields;
}

// One cookie per domain, path and name.
std::string CookieKey(const std::vector<std::string>& fields) {
  return fields[kDomain] + '\t' + fields[kPath] + '\t' + fields[kName];
}

// libcurl lists a cookie its server removed (by a past expiry or a
// Max-Age of 0) with that expiry until it cleans up; expiry 0 lasts the session.
bool Expired(const std::vector<std::string>& fields) {
  const long long expiry = std::atoll(fields[kExpiry].c_str());
  return expiry > 0 && expiry <= static_cast<long long>(std::time(nullptr));
}

std::string SystemBundle(CURL* easy) {
  char* path = nullptr;
  curl_easy_getinfo(easy, CURLINFO_CAINFO, &path);
  return path ? path : "";
}

}  // namespace

CHttpTransfer::CHttpTransfer(std::string url, Options options)
    : url_(std::move(url)), options_(std::move(options)) {}

CHttpTransfer::~CHttpTransfer() { Cancel(); }

void* CHttpTransfer::Multi() {
  TDriver& driver = Driver();
  if (!driver.multi) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    driver.multi = curl_multi_init();
    driver.timer = new QTimer;
    driver.timer->setSingleShot(true);
    QObject::connect(driver.timer, &QTimer::timeout, [] { Act(CURL_SOCKET_TIMEOUT, 0); });
    curl_multi_setopt(driver.multi, CURLMOPT_SOCKETFUNCTION, &CHttpTransfer::WatchSocket);
    curl_multi_setopt(driver.multi, CURLMOPT_TIMERFUNCTION, &CHttpTransfer::SetTimer);
  }
  return driver.multi;
}

int CHttpTransfer::WatchSocket(void*, int socket, int what, void*, void*) {
  std::map<curl_socket_t, TWatch>& watched = Driver().watched;
  auto found = watched.find(socket);
  if (what == CURL_POLL_REMOVE) {
    if (found != watched.end()) {
      LetGo(found->second.read);
      LetGo(found->second.write);
      watched.erase(found);
    }
    return 0;
  }
  if (found == watched.end()) {
    TWatch watch{new QSocketNotifier(socket, QSocketNotifier::Read), new QSocketNotifier(socket, QSocketNotifier::Write)};
    QObject::connect(watch.read, &QSocketNotifier::activated, [socket] { Act(socket, CURL_CSELECT_IN); });
    QObject::connect(watch.write, &QSocketNotifier::activated, [socket] { Act(socket, CURL_CSELECT_OUT); });
    found = watched.emplace(socket, watch).first;
  }
  found->second.read->setEnabled(what & CURL_POLL_IN);
  found->second.write->setEnabled(what & CURL_POLL_OUT);
  return 0;
}

int CHttpTransfer::SetTimer(void*, long ms, void*) {
  // libcurl must not be called back from inside itself: even "now" (0)
  // goes through the event loop.
  QTimer* timer = Driver().timer;
  if (ms < 0)
    timer->stop();
  else
    timer->start(static_cast<int>(ms));
  return 0;
}

void CHttpTransfer::Act(int socket, int mask) {
  CURLM* multi = Multi();
  int running = 0;
  curl_multi_socket_action(multi, socket, mask, &running);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    char* transfer = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
    // Anything may run inside End, further requests and waits included;
    // a request removed meanwhile leaves no message behind.
    reinterpret_cast<CHttpTransfer*>(transfer)->EndWith(message->data.result);
  }
}

bool CHttpTransfer::Start(Sink sink, Finished finished) {
  if (easy_ || outcome_ != kRunning || !QCoreApplication::instance()) return false;
  sink_ = std::move(sink);
  finished_ = std::move(finished);
  if (!Configure() || curl_multi_add_handle(Multi(), easy_) != CURLM_OK) {
    Close();
    finished_ = nullptr;
    outcome_ = kFailed;
    return false;
  }
  if (options_.stallMs > 0) WatchForStall();
  return true;
}

void CHttpTransfer::WatchForStall() {
  // libcurl's own low-speed check measures its speed once a second, on the
  // clock's second boundaries: against a limit of a few seconds it could
  // strike a second early.
  stallTimer_ = std::make_unique<QTimer>();
  stallTimer_->setSingleShot(true);
  // A coarse timer may strike up to a twentieth early.
  stallTimer_->setTimerType(Qt::PreciseTimer);
  QObject::connect(stallTimer_.get(), &QTimer::timeout, [this] { End(kStalled); });
  stallTimer_->start(options_.stallMs);
}

void CHttpTransfer::Received(size_t bytes) {
  if (!stallTimer_) return;
  stallBytes_ += static_cast<long long>(bytes);
  if (stallBytes_ * kMsPerSecond < options_.stallMs) return;
  stallBytes_ = 0;
  stallTimer_->start(options_.stallMs);
}

bool CHttpTransfer::Configure() {
  const std::string scheme = Lower(url_.substr(0, url_.find(':')));
  const bool secure = scheme == "https";
  if (!secure && scheme != "http") return false;
  CURL* easy = curl_easy_init();
  easy_ = easy;
  if (!easy) return false;
  curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  // A connection serves one request and is closed with it.
  curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  // As Qt's network layer did: no proxy unless the program sets one, and
  // never one from the environment.
  curl_easy_setopt(easy, CURLOPT_PROXY, "");
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
  // A form is sent at once, without waiting for a "100 Continue" first.
  requestHeaders_ = curl_slist_append(nullptr, "Expect:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, requestHeaders_);
  if (options_.post) {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(options_.body.size()));
    curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, options_.body.data());
  }
  if (options_.followRedirects) {
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));
  }
  if (options_.totalMs > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.totalMs));
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CHttpTransfer::HeaderLine);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CHttpTransfer::BodyPiece);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  if (secure || options_.followRedirects) {
    authorities_ = CTrustedCertificates::Bundle(SystemBundle(easy));
    if (authorities_) {
      curl_blob blob{const_cast<char*>(authorities_->data()), authorities_->size(), CURL_BLOB_NOCOPY};
      curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
    }
  }
  LoadCookies();
  return true;
}

size_t CHttpTransfer::HeaderLine(char* data, size_t size, size_t count, void* transfer) {
  auto* self = static_cast<CHttpTransfer*>(transfer);
  const size_t bytes = size * count;
  self->headerBytes_ += static_cast<long long>(bytes);
  self->Received(bytes);
  if (self->headerBytes_ > kMaxHeaderBytes) {
    self->headersTooLong_ = true;
    return 0;
  }
  self->TakeLine(std::string(data, bytes));
  return bytes;
}

void CHttpTransfer::TakeLine(std::string line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.rfind("HTTP/", 0) == 0) {
    // A new response: an interim one (1xx) or a redirect's next hop.
    headers_.clear();
    headersComplete_ = false;
    const size_t code = line.find(' ');
    const size_t reason = code == std::string::npos ? code : line.find(' ', code + 1);
    status_ = code == std::string::npos ? 0 : std::atoi(line.c_str() + code + 1);
    reason_ = reason == std::string::npos ? "" : line.substr(reason + 1);
  } else if (line.empty()) {
    headersComplete_ = status_ >= 200;
  } else if ((line[0] == ' ' || line[0] == '\t') && !headers_.empty()) {
    // An old-style continuation of the field above.
    headers_.back().second += ' ' + Trimmed(line);
  } else if (const size_t colon = line.find(':'); colon != std::string::npos) {
    headers_.emplace_back(line.substr(0, colon), Trimmed(line.substr(colon + 1)));
  }
}

size_t CHttpTransfer::BodyPiece(char* data, size_t size, size_t count, void* transfer) {
  auto* self = static_cast<CHttpTransfer*>(transfer);
  const size_t bytes = size * count;
  self->Received(bytes);
  const size_t room = static_cast<size_t>(std::max(0LL, self->options_.maxBody - self->bodyBytes_));
  const size_t taken = std::min(bytes, room);
  if (taken && self->sink_ && !self->sink_(data, taken)) return 0;
  self->bodyBytes_ += static_cast<long long>(taken);
  if (taken < bytes) {
    self->bodyTooLong_ = true;
    return 0;
  }
  return bytes;
}

void CHttpTransfer::EndWith(int code) {
  switch (code) {
    case CURLE_OK:
      return End(kDone);
    case CURLE_OPERATION_TIMEDOUT:
      return End(kTimedOut);
    case CURLE_WRITE_ERROR:
      return End(bodyTooLong_ ? kTooBig : kFailed);
    default:
      return End(kFailed);
  }
}

void CHttpTransfer::End(Outcome outcome) {
  outcome_ = outcome;
  Close();
  Finished finished = std::move(finished_);
  finished_ = nullptr;
  // Nothing of this object is touched from here on: it may be deleted inside.
  if (finished) finished();
}

void CHttpTransfer::Cancel() {
  if (!easy_) return;
  outcome_ = kCancelled;
  finished_ = nullptr;
  Close();
}

void CHttpTransfer::Close() {
  if (easy_) {
    KeepCookies();
    // Removing a request that has not finished closes its connection; one
    // that has finished closed it already (none is kept for reuse).
    curl_multi_remove_handle(Multi(), easy_);
    curl_easy_cleanup(easy_);
    easy_ = nullptr;
  }
  if (stallTimer_) {
    // Its own timeout may be what ended the request: it goes from the
    // event loop, not from under its signal.
    stallTimer_->stop();
    stallTimer_.release()->deleteLater();
  }
  curl_slist_free_all(static_cast<curl_slist*>(requestHeaders_));
  requestHeaders_ = nullptr;
}

void CHttpTransfer::LoadCookies() {
  if (!options_.cookies) return;
  // An empty name switches libcurl's cookie engine on without a file.
  curl_easy_setopt(easy_, CURLOPT_COOKIEFILE, "");
  for (const auto& [key, line] : *options_.cookies) {
    curl_easy_setopt(easy_, CURLOPT_COOKIELIST, line.c_str());
    cookiesLoaded_.push_back(key);
  }
}

void CHttpTransfer::KeepCookies() {
  if (!options_.cookies) return;
  curl_slist* list = nullptr;
  curl_easy_getinfo(easy_, CURLINFO_COOKIELIST, &list);
  // A cookie this request took along and no longer has was removed (or
  // expired) by its answers.
  for (const std::string& key : cookiesLoaded_) options_.cookies->erase(key);
  for (curl_slist* cookie = list; cookie; cookie = cookie->next) {
    const std::vector<std::string> fields = CookieFields(cookie->data);
    if (!Expired(fields)) (*options_.cookies)[CookieKey(fields)] = cookie->data;
  }
  curl_slist_free_all(list);
}

std::string CHttpTransfer::HeaderValue(const std::string& name) const {
  const std::string wanted = Lower(name);
  for (const Header& header : headers_)
    if (Lower(header.first) == wanted) return header.second;
  return {};
}
