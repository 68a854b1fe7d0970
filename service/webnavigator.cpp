#include "webnavigator.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "trustedcertificates.h"

CWebNavigator::CWebNavigator(BeforeNavigate handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), manager_(new QNetworkAccessManager(this)) {}

void CWebNavigator::Navigate(const std::string& url) {
  Stop();
  Visit(QUrl(QString::fromStdString(url)), 0, generation_);
}

void CWebNavigator::Stop() {
  ++generation_;
  if (reply_) {
    reply_->abort();
    reply_ = nullptr;
  }
}

void CWebNavigator::Visit(const QUrl& url, int hop, unsigned generation) {
  handler_(url.toString(QUrl::FullyEncoded).toStdString(), std::string());
  // The handler may have stopped or restarted navigation meanwhile.
  if (generation != generation_ || (url.scheme() != "http" && url.scheme() != "https")) return;
  CTrustedCertificates::BeforeRequest(url);
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(kPageTimeoutMs);
  QNetworkReply* reply = manager_->get(request);
  reply_ = reply;
  connect(reply, &QNetworkReply::readyRead, reply, [reply] {
    // The page itself is of no interest; only where it leads.
    reply->read(kMaxPageBytes);
  });
  connect(reply, &QNetworkReply::finished, this,
          [this, reply, hop, generation] { OnLoaded(reply, hop, generation); });
}

void CWebNavigator::OnLoaded(QNetworkReply* reply, int hop, unsigned generation) {
  reply->deleteLater();
  if (generation != generation_) return;
  reply_ = nullptr;
  QUrl next = CRedirectChain::NextHop(reply->url(),
                                      reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                                      reply->rawHeader("Location"), hop);
  if (!next.isEmpty()) Visit(next, hop + 1, generation);
}

