#include "downloader.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>

#include "trustedcertificates.h"
#include "waitloop.h"

namespace {

QNetworkAccessManager* Manager() {
  static QNetworkAccessManager* manager = nullptr;
  if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
  return manager;
}

}  // namespace

bool CDownloader::Download(const QString& url, const QString& path, const Limits& limits) {
  if (!QCoreApplication::instance() || CWaitLoop::Ending()) return false;
  QNetworkRequest request{QUrl(url)};
  QString scheme = request.url().scheme();
  if (!request.url().isValid() || (scheme != "http" && scheme != "https")) return false;
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(5);
  request.setTransferTimeout(limits.stallMs);
  CTrustedCertificates::BeforeRequest(request.url());

  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QNetworkReply* reply = Manager()->get(request);
  bool tooBig = false;
  CWaitLoop wait;
  // The handlers see this frame's locals: they are cut off before it ends.
  QMetaObject::Connection reading = QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
    if (file.size() + reply->bytesAvailable() > limits.maxBytes) {
      tooBig = true;
      reply->abort();
      return;
    }
    file.write(reply->readAll());
  });
  QMetaObject::Connection finishing =
      QObject::connect(reply, &QNetworkReply::finished, reply, [&] { wait.Done(); });
  if (reply->isFinished()) wait.Done();
  // The whole download's limit; the program's end cuts it short as well.
  CWaitLoop::Result waited = wait.Run(limits.totalMs);
  QObject::disconnect(reading);
  QObject::disconnect(finishing);
  if (waited != CWaitLoop::kDone) reply->abort();
  if (!tooBig && reply->bytesAvailable() && file.size() + reply->bytesAvailable() <= limits.maxBytes)
    file.write(reply->readAll());

  int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  bool ok = !tooBig && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
  reply->deleteLater();
  if (!ok) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}
