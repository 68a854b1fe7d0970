#include "wirel.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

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

std::string HeaderText(const QNetworkReply* reply) {
  int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  QByteArray reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
  QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\n";
  for (const auto& [name, value] : reply->rawHeaderPairs()) {
    // Qt joins repeated headers; Set-Cookie ones with line feeds.
    for (const QByteArray& part : value.split('\n')) text += name + ": " + part + "\r\n";
  }
  return text.toStdString();
}

}  // namespace

CWirel::CWirel() = default;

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
  QTimer::singleShot(timeoutMs_, &loop, [this, reply] {
    timedOut_ = true;
    reply->abort();
  });
  if (!reply->isFinished()) loop.exec();
  if (reply->isOpen()) received += reply->read(kMaxBody - received.size());

  bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
  if (reply->error() == QNetworkReply::OperationCanceledError && !answered) timedOut_ = true;
  if (answered) {
    responseHeaders = HeaderText(reply);
    responseBody = received.toStdString();
  }
  reply->deleteLater();
  return answered ? 1 : 0;
}
