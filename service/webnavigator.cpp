#include "webnavigator.h"

CWebNavigator::CWebNavigator(BeforeNavigate handler, QObject* parent) : QObject(parent), handler_(std::move(handler)) {}

CWebNavigator::~CWebNavigator() = default;

void CWebNavigator::Navigate(const std::string& url) {
  Stop();
  Visit(QUrl(QString::fromStdString(url)), 0, generation_);
}

void CWebNavigator::Stop() {
  ++generation_;
  // Its connection is closed with it.
  page_.reset();
}

void CWebNavigator::Visit(const QUrl& url, int hop, unsigned generation) {
  const std::string address = url.toString(QUrl::FullyEncoded).toStdString();
  handler_(address, std::string());
  // The handler may have stopped or restarted navigation meanwhile.
  if (generation != generation_ || (url.scheme() != "http" && url.scheme() != "https")) return;
  CHttpTransfer::TOptions options;
  options.totalMs = kPageTimeoutMs;
  // The page itself is of no interest; only where it leads.
  options.maxBody = kMaxPageBytes;
  options.cookies = &cookies_;
  auto page = std::make_unique<CHttpTransfer>(address, options);
  auto discard = [](const char*, size_t) { return true; };
  if (page->Start(discard, [this, hop, generation] { OnLoaded(hop, generation); })) page_ = std::move(page);
}

void CWebNavigator::OnLoaded(int hop, unsigned generation) {
  // A stopped page never reports; this one is done and goes at the end of
  // this call, whatever the next hop's handler does meanwhile.
  if (generation != generation_ || !page_) return;
  std::unique_ptr<CHttpTransfer> loaded = std::move(page_);
  // A page longer than the limit was still loaded as far as its header.
  const int status = loaded->HeadersComplete() ? loaded->Status() : 0;
  QUrl next = CRedirectChain::NextHop(QUrl(QString::fromStdString(loaded->Url())), status,
                                      QByteArray::fromStdString(loaded->HeaderValue("Location")), hop);
  if (!next.isEmpty()) Visit(next, hop + 1, generation);
}
