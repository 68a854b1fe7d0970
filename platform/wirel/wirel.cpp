#include "wirel.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <vector>

#include "httptransfer.h"

namespace {

// The requests under way, innermost last: a request can start while
// another waits, since waiting runs the thread's events.
struct TActive {
  CHttpTransfer* transfer;
  QEventLoop* loop;
  bool* cancelled;
};
std::vector<TActive> g_active;

// Cookies live as long as the program, shared by all its requests, as a
// browser's session keeps them.
CHttpTransfer::CookieJar g_cookies;

void End(const TActive& active) {
  *active.cancelled = true;
  active.transfer->Cancel();
  active.loop->quit();
}

}  // namespace

CWirel::CWirel() = default;

std::string CWirel::HeaderText(int status, const QByteArray& reason,
                               const QList<std::pair<QByteArray, QByteArray>>& headers) {
  // The text is read line by line: a stray CR or LF inside a field would
  // start a line of its own there.
  auto line = [](QByteArray field) { return field.replace('\r', ' ').replace('\n', ' '); };
  QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + " " + line(reason) + "\r\n";
  for (const auto& [name, value] : headers) {
    // A value may hold several joined by line feeds (as Qt's network layer
    // joins Set-Cookie fields): each goes on a line of its own.
    for (const QByteArray& part : value.split('\n')) text += line(name) + ": " + line(part) + "\r\n";
  }
  return text.toStdString();
}

void CWirel::Cancel() {
  for (const TActive& active : g_active)
    if (active.transfer == reply_) return End(active);
}

void CWirel::CancelAll() {
  for (const TActive& active : std::vector<TActive>(g_active)) End(active);
}

int CWirel::SendRequest(int method, const char* url, const std::string& body, std::string& responseHeaders,
                        std::string& responseBody) {
  responseHeaders.clear();
  responseBody.clear();
  timedOut_ = false;
  cancelled_ = false;
  if (!url || !QCoreApplication::instance()) return 0;
  CHttpTransfer::TOptions options;
  options.post = method == 1;
  if (options.post) options.body = body;
  options.totalMs = timeoutMs_;
  options.maxBody = kMaxBody;
  options.cookies = &g_cookies;
  CHttpTransfer transfer(url, options);
  std::string received;
  QEventLoop loop;
  auto keep = [&received](const char* data, size_t size) {
    received.append(data, size);
    return true;
  };
  if (!transfer.Start(keep, [&loop] { loop.quit(); })) return 0;
  g_active.push_back({&transfer, &loop, &cancelled_});
  reply_ = &transfer;
  loop.exec();
  reply_ = nullptr;
  g_active.erase(std::find_if(g_active.begin(), g_active.end(),
                              [&transfer](const TActive& a) { return a.transfer == &transfer; }));

  timedOut_ = transfer.Result() == CHttpTransfer::kTimedOut;
  // A response whose body was cut short (by the limit, or beyond kMaxBody)
  // is still a response: its header has arrived whole.
  const bool answered = !cancelled_ && transfer.HeadersComplete();
  if (!answered) return 0;
  QList<std::pair<QByteArray, QByteArray>> headers;
  for (const auto& [name, value] : transfer.Headers())
    headers.append({QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
  responseHeaders = HeaderText(transfer.Status(), QByteArray::fromStdString(transfer.Reason()), headers);
  responseBody = std::move(received);
  return 1;
}
