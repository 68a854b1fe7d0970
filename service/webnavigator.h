#pragma once
// A browser without a window: it loads a page, does not let the network
// layer follow redirects, and instead announces every hop through the
// before-navigate handler before following its Location itself. The first
// announcement of a Navigate call comes at once, inside the call, as a
// browser control raises it; later hops come from the event loop.

#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>

#include "httptransfer.h"
#include "redirectchain.h"

class CWebNavigator : public QObject {
  Q_OBJECT
 public:
  using BeforeNavigate = std::function<void(const std::string& url, const std::string& postData)>;
  explicit CWebNavigator(BeforeNavigate handler, QObject* parent = nullptr);
  ~CWebNavigator() override;

  void Navigate(const std::string& url);
  // Cancels the page being loaded and any hop still to come.
  void Stop();

  static constexpr int kMaxHops = CRedirectChain::kMaxHops;
  static constexpr int kPageTimeoutMs = 20000;
  static constexpr qint64 kMaxPageBytes = 1 << 20;

 private:
  void Visit(const QUrl& url, int hop, unsigned generation);
  void OnLoaded(int hop, unsigned generation);

  BeforeNavigate handler_;
  std::unique_ptr<CHttpTransfer> page_;
  // The session's cookies, as a browser window keeps its own.
  CHttpTransfer::CookieJar cookies_;
  unsigned generation_ = 0;
};
