#include "downloader.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>

namespace {

QNetworkAccessManager* Manager() {
  static QNetworkAccessManager* manager = nullptr;
  if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
  return manager;
}

}  // namespace

bool CDownloader::Download(const QString& url, const QString& path, const Limits& limits) {
  if (!QCoreApplication::instance()) return false;
  QNetworkRequest request{QUrl(url)};
  if (!request.url().isValid() || request.url().scheme() != "http") return false;
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setMaximumRedirectsAllowed(5);
  request.setTransferTimeout(limits.stallMs);

  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QNetworkReply* reply = Manager()->get(request);
  bool tooBig = false;
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
    if (file.size() + reply->bytesAvailable() > limits.maxBytes) {
      tooBig = true;
      reply->abort();
      return;
    }
    file.write(reply->readAll());
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(limits.totalMs, &loop, [reply] { reply->abort(); });
  if (!reply->isFinished()) loop.exec();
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
