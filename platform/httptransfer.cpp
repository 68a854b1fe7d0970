#include "httptransfer.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <ctime>

#include "cookiejar.h"
#include "trustedcertificates.h"

namespace {

// What Qt's network layer sent, and what servers that look at the agent
// expect of a browser.
constexpr char kUserAgent[] = "Mozilla/5.0";
constexpr int kMsPerSecond = 1000;
constexpr quint16 kHttpPort = 80, kHttpsPort = 443;
// What Qt reads off a socket ahead of us, and what one read takes: a
// server that floods costs no more than this between two looks.
constexpr qint64 kReadBufferBytes = 64 << 10;
constexpr size_t kReadPieceBytes = 16 << 10;

bool IsSecure(const QUrl& url) { return url.scheme() == "https"; }

bool IsWebAddress(const QUrl& url) {
  return url.isValid() && (url.scheme() == "http" || IsSecure(url)) && !url.host().isEmpty();
}

// The redirects a browser follows by their Location.
bool IsRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// 303, and 301 and 302 as browsers (and libraries) have always taken them,
// turn a form's POST into a GET; 307 and 308 keep it.
bool KeepsMethod(int status) { return status == 307 || status == 308; }

QTcpSocket* SecureSocket() {
  auto* socket = new QSslSocket;
  socket->setPeerVerifyMode(QSslSocket::VerifyPeer);
  const QList<QSslCertificate> authorities = CTrustedCertificates::Authorities();
  if (!authorities.isEmpty()) {
    QSslConfiguration configuration = socket->sslConfiguration();
    configuration.setCaCertificates(authorities);
    socket->setSslConfiguration(configuration);
  }
  return socket;
}

}  // namespace

void CHttpTransfer::TLetGo::operator()(QObject* object) const {
  if (!object) return;
  QObject::disconnect(object, nullptr, nullptr, nullptr);
  if (auto* socket = qobject_cast<QAbstractSocket*>(object)) socket->abort();
  if (auto* timer = qobject_cast<QTimer*>(object)) timer->stop();
  object->deleteLater();
}

CHttpTransfer::CHttpTransfer(std::string url, TOptions options) : url_(std::move(url)), options_(std::move(options)) {}

CHttpTransfer::~CHttpTransfer() { Cancel(); }

bool CHttpTransfer::Start(Sink sink, Finished finished) {
  if (started_ || outcome_ != kRunning || !QCoreApplication::instance()) return false;
  const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(url_));
  if (!IsWebAddress(url)) {
    outcome_ = kFailed;
    return false;
  }
  started_ = true;
  sink_ = std::move(sink);
  finished_ = std::move(finished);
  hop_ = url;
  post_ = options_.post;
  opener_.reset(new QTimer);
  opener_->setSingleShot(true);
  QObject::connect(opener_.get(), &QTimer::timeout, [this] { Open(); });
  opener_->start(0);
  if (options_.totalMs > 0) {
    totalTimer_.reset(new QTimer);
    totalTimer_->setSingleShot(true);
    totalTimer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(totalTimer_.get(), &QTimer::timeout, [this] { End(kTimedOut); });
    totalTimer_->start(options_.totalMs);
  }
  if (options_.stallMs > 0) WatchForStall();
  return true;
}

void CHttpTransfer::WatchForStall() {
  stallTimer_.reset(new QTimer);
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

void CHttpTransfer::Open() {
  const bool secure = IsSecure(hop_);
  wasSecure_ = wasSecure_ || secure;
  response_ = CHttpResponse(
      kMaxHeaderBytes - headerBytes_, [this] { return HeaderDone(); },
      [this](const char* data, size_t size) { return TakeBody(data, size); });
  next_.reset();
  bodyBytes_ = 0;
  QTcpSocket* socket = secure ? SecureSocket() : new QTcpSocket;
  socket_.reset(socket);
  // As Qt's network layer did: no proxy unless the program sets one, and
  // never one from the environment.
  socket->setProxy(QNetworkProxy::NoProxy);
  socket->setReadBufferSize(kReadBufferBytes);
  QObject::connect(socket, &QTcpSocket::readyRead, [this] { Read(); });
  QObject::connect(socket, &QTcpSocket::disconnected, [this] { PeerClosed(); });
  QObject::connect(socket, &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError error) {
    if (error == QAbstractSocket::RemoteHostClosedError) return PeerClosed();
    // What came before the error may still end the response well.
    if (Read()) End(kFailed);
  });
  // Anything may happen inside the connect (a refusal ends the request at
  // once): nothing of this object is touched after it.
  const QString host = hop_.host(QUrl::FullyEncoded);
  if (secure) {
    auto* tls = static_cast<QSslSocket*>(socket);
    QObject::connect(tls, &QSslSocket::encrypted, [this] { Send(); });
    tls->connectToHostEncrypted(host, static_cast<quint16>(hop_.port(kHttpsPort)));
  } else {
    QObject::connect(socket, &QTcpSocket::connected, [this] { Send(); });
    socket->connectToHost(host, static_cast<quint16>(hop_.port(kHttpPort)));
  }
}

std::string CHttpTransfer::Request() const {
  const bool secure = IsSecure(hop_);
  QByteArray target = hop_.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
  if (!target.startsWith('/')) target.prepend('/');
  QByteArray host = hop_.host(QUrl::FullyEncoded).toUtf8();
  if (host.contains(':')) host = '[' + host + ']';
  const int port = hop_.port();
  if (port >= 0 && port != (secure ? kHttpsPort : kHttpPort)) host += ':' + QByteArray::number(port);
  std::string request = (post_ ? "POST " : "GET ") + target.toStdString() + " HTTP/1.1\r\n";
  request += "Host: " + host.toStdString() + "\r\n";
  request += std::string("User-Agent: ") + kUserAgent + "\r\nAccept: */*\r\nConnection: close\r\n";
  if (options_.cookies) {
    const std::string cookies = CCookieJar(options_.cookies)
                                    .Field(hop_.host(QUrl::FullyEncoded).toStdString(),
                                           hop_.path(QUrl::FullyEncoded).toStdString(), secure, std::time(nullptr));
    if (!cookies.empty()) request += "Cookie: " + cookies + "\r\n";
  }
  if (post_) {
    request += "Content-Type: application/x-www-form-urlencoded\r\n";
    request += "Content-Length: " + std::to_string(options_.body.size()) + "\r\n";
  }
  request += "\r\n";
  if (post_) request += options_.body;
  return request;
}

void CHttpTransfer::Send() {
  const std::string request = Request();
  socket_->write(request.data(), static_cast<qint64>(request.size()));
}

bool CHttpTransfer::Read() {
  char buffer[kReadPieceBytes];
  // A socket that never connected has nothing to read and must not be read.
  for (qint64 got; socket_->bytesAvailable() > 0 && (got = socket_->read(buffer, sizeof buffer)) > 0;) {
    Received(static_cast<size_t>(got));
    response_.Take(buffer, static_cast<size_t>(got));
    if (Settled()) return false;
  }
  return true;
}

void CHttpTransfer::PeerClosed() {
  // What came before the end is read first.
  if (!Read()) return;
  response_.TakeEnd();
  Settled();
}

bool CHttpTransfer::Settled() {
  switch (response_.state()) {
    case CHttpResponse::kReading: return false;
    case CHttpResponse::kComplete: End(kDone); break;
    case CHttpResponse::kStopped:
      if (next_)
        Follow();
      else
        End(stop_);
      break;
    case CHttpResponse::kBroken:
    case CHttpResponse::kHeaderTooLong: End(kFailed); break;
  }
  return true;
}

bool CHttpTransfer::HeaderDone() {
  KeepCookies();
  if (!options_.followRedirects || !IsRedirect(response_.Status())) return true;
  const std::vector<std::string> locations = response_.Values("Location");
  // A redirect without a Location is an answer as it stands.
  if (locations.empty() || locations.front().empty()) return true;
  next_ = std::make_unique<QUrl>(hop_.resolved(QUrl::fromEncoded(QByteArray::fromStdString(locations.front()))));
  // Its body is of no interest: its connection goes before the next opens.
  return false;
}

void CHttpTransfer::KeepCookies() {
  if (!options_.cookies) return;
  const CCookieJar jar(options_.cookies);
  const std::string host = hop_.host(QUrl::FullyEncoded).toStdString();
  const std::string path = hop_.path(QUrl::FullyEncoded).toStdString();
  for (const std::string& field : response_.Values("Set-Cookie"))
    jar.Take(host, path, IsSecure(hop_), field, std::time(nullptr));
}

bool CHttpTransfer::TakeBody(const char* data, size_t size) {
  const size_t room = static_cast<size_t>(std::max(0LL, options_.maxBody - bodyBytes_));
  const size_t taken = std::min(size, room);
  if (taken && sink_ && !sink_(data, taken)) {
    stop_ = kFailed;
    return false;
  }
  bodyBytes_ += static_cast<long long>(taken);
  if (taken < size) {
    stop_ = kTooBig;
    return false;
  }
  return true;
}

void CHttpTransfer::Follow() {
  const QUrl next = *next_;
  socket_.reset();
  // An address reached over TLS never hands the request on to plain http.
  if (++redirects_ > kMaxRedirects || !IsWebAddress(next) || (wasSecure_ && !IsSecure(next))) return End(kFailed);
  if (!KeepsMethod(response_.Status())) post_ = false;
  headerBytes_ += response_.HeaderBytes();
  hop_ = next;
  opener_->start(0);
}

void CHttpTransfer::End(EOutcome outcome) {
  outcome_ = outcome;
  Close();
  Finished finished = std::move(finished_);
  finished_ = nullptr;
  // Nothing of this object is touched from here on: it may be deleted inside.
  if (finished) finished();
}

void CHttpTransfer::Cancel() {
  if (!started_ || outcome_ != kRunning) return;
  outcome_ = kCancelled;
  finished_ = nullptr;
  Close();
}

void CHttpTransfer::Close() {
  // The socket is aborted here, its descriptor closed at once.
  socket_.reset();
  opener_.reset();
  totalTimer_.reset();
  stallTimer_.reset();
}

std::string CHttpTransfer::HeaderValue(const std::string& name) const {
  const std::vector<std::string> values = response_.Values(name);
  return values.empty() ? std::string() : values.front();
}
