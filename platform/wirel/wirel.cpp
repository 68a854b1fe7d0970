#include "wirel.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace {

// One manager for the program's requests, owned by the application object so
// that it goes away before Qt does.
QNetworkAccessManager* Manager() {
  static QNetworkAccessManager* manager = nullptr;
  if (!manager) {
    manager = new QNetworkAccessManager(QCoreApplication::instance());
    manager->setAutoDeleteReplies(false);
  }
  return manager;
}

// The requests under way, innermost last: a request can start while
// another waits, since waiting runs the thread's events.
struct TActive {
  QNetworkReply* reply;
  bool* cancelled;
};
std::vector<TActive> g_active;

}  // namespace

CWirel::CWirel() = default;

std::string CWirel::HeaderText(int status, const QByteArray& reason,
                               const QList<std::pair<QByteArray, QByteArray>>& headers) {
  // The text is read line by line: a stray CR or LF inside a field would
  // start a line of its own there.
  auto line = [](QByteArray field) { return field.replace('\r', ' ').replace('\n', ' '); };
  QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + " " + line(reason) + "\r\n";
  for (const auto& [name, value] : headers) {
    // Qt joins repeated headers; Set-Cookie ones with line feeds.
    for (const QByteArray& part : value.split('\n')) text += line(name) + ": " + line(part) + "\r\n";
  }
  return text.toStdString();
}

void CWirel::Cancel() {
  if (!reply_) return;
  cancelled_ = true;
  static_cast<QNetworkReply*>(reply_)->abort();
}

void CWirel::CancelAll() {
  for (const TActive& active : std::vector<TActive>(g_active)) {
    *active.cancelled = true;
    active.reply->abort();
  }
}

int CWirel::SendRequest(int method, const char* url, const std::string& body, std::string& responseHeaders,
                        std::string& responseBody) {
  responseHeaders.clear();
  responseBody.clear();
  if (!url || !QCoreApplication::instance()) return 0;
  QNetworkRequest request{QUrl(QString::fromUtf8(url))};
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  request.setTransferTimeout(timeoutMs_);
  QNetworkReply* reply;
  if (method == 1) {
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    reply = Manager()->post(request, QByteArray::fromStdString(body));
  } else {
    reply = Manager()->get(request);
  }

  QByteArray received;
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
    received += reply->read(kMaxBody - received.size());
    if (received.size() >= kMaxBody) reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  timedOut_ = false;
  cancelled_ = false;
  QTimer::singleShot(timeoutMs_, &loop, [this, reply] {
    timedOut_ = true;
    reply->abort();
  });
  g_active.push_back({reply, &cancelled_});
  reply_ = reply;
  if (!reply->isFinished()) loop.exec();
  reply_ = nullptr;
  g_active.erase(std::find_if(g_active.begin(), g_active.end(), [reply](const TActive& a) { return a.reply == reply; }));
  if (reply->isOpen()) received += reply->read(kMaxBody - received.size());

  bool answered = !cancelled_ && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
  if (reply->error() == QNetworkReply::OperationCanceledError && !answered && !cancelled_) timedOut_ = true;
  if (answered) {
    responseHeaders = HeaderText(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                                 reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(),
                                 reply->rawHeaderPairs());
    responseBody = received.toStdString();
  }
  reply->deleteLater();
  return answered ? 1 : 0;
}
