#include "downloader.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QUrl>
#include <algorithm>
#include <vector>

#include "httptransfer.h"
#include "waitloop.h"

namespace {

// The downloads under way, innermost last: the guide's timer can start one
// while another waits.
struct TActive {
  CHttpTransfer* transfer;
  CWaitLoop* wait;
  bool* cancelled;
};
std::vector<TActive> g_active;

CHttpTransfer::CookieJar g_cookies;

}  // namespace

void CDownloader::CancelAll() {
  for (const TActive& active : std::vector<TActive>(g_active)) {
    *active.cancelled = true;
    active.transfer->Cancel();
    active.wait->Done();
  }
}

bool CDownloader::Download(const QString& url, const QString& path, const TLimits& limits) {
  if (!QCoreApplication::instance() || CWaitLoop::Ending()) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  CHttpTransfer::TOptions options;
  options.followRedirects = true;
  options.stallMs = limits.stallMs;
  options.maxBody = limits.maxBytes;
  options.cookies = &g_cookies;
  // Only http and https addresses start.
  CHttpTransfer transfer(QUrl(url).toString(QUrl::FullyEncoded).toStdString(), options);
  CWaitLoop wait;
  bool written = true, cancelled = false;
  auto write = [&](const char* data, size_t size) {
    written = file.write(data, static_cast<qint64>(size)) == static_cast<qint64>(size);
    return written;
  };
  if (!transfer.Start(write, [&wait] { wait.Done(); })) return false;
  g_active.push_back({&transfer, &wait, &cancelled});
  // The whole download's limit; the program's end cuts it short as well.
  const CWaitLoop::EResult waited = wait.Run(limits.totalMs);
  g_active.erase(std::find_if(g_active.begin(), g_active.end(),
                              [&transfer](const TActive& a) { return a.transfer == &transfer; }));
  // Ended by the limit or the program's end: its connection goes with it.
  transfer.Cancel();

  // A body shorter than its declared length ends the transfer as a failure
  // too: the file is whole or it is not there.
  const int status = transfer.Status();
  const bool ok = !cancelled && waited == CWaitLoop::kDone && transfer.Result() == CHttpTransfer::kDone && written &&
                  status >= 200 && status < 300;
  if (!ok) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}
