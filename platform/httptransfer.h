#pragma once
// One HTTP request over a socket of its own (QTcpSocket, QSslSocket for
// https), driven by the event loop of the thread that runs it, so nothing
// spins and no thread of ours is started. HTTP/1.1 with "Connection: close":
// the response is read by CHttpResponse, cookies are kept by CCookieJar.
//
// Qt's network layer (6.4) could not be made to let go of a connection: a
// server that sends a header without end keeps its HTTP thread reading, so
// an abort, deleting the reply or even the manager never reaches the socket,
// and every retry holds one more connection and its growing header. Here a
// connection belongs to one request (none is reused) and is closed when the
// request ends, however it ends: success, failure, a limit, Cancel, or the
// object's deletion. A header section is capped as well.
//
// Only http and https, redirects included, without any proxy; TLS peers are
// verified against the system's authorities and those SSL_CERT_FILE and
// SSL_CERT_DIR name (CTrustedCertificates), and a certificate that fails
// fails the request. Qt loads its TLS backend (and with it the TLS
// library) only when the first https request is made.

#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "httpresponse.h"

class QObject;
class QTcpSocket;
class QTimer;

class CHttpTransfer {
 public:
  enum EOutcome { kRunning, kDone, kFailed, kTimedOut, kStalled, kTooBig, kCancelled };
  using Header = std::pair<std::string, std::string>;
  // Cookies kept from one request to the next, as one browser session keeps
  // them: a line of text per cookie, by domain, path and name (CCookieJar).
  using CookieJar = std::map<std::string, std::string>;

  struct TOptions {
    bool post = false;
    std::string body;              // the form data of a POST
    bool followRedirects = false;  // up to kMaxRedirects; an https address never leads to http
    int totalMs = 0;               // the whole request (kTimedOut); 0: no limit of its own
    int stallMs = 0;               // under a byte a second over this long (kStalled); 0: none
    long long maxBody = 8 << 20;   // the body is cut off there (kTooBig)
    CookieJar* cookies = nullptr;  // read by every request sent, brought up to date by every answer
  };
  // Gets the body (of the last response) piece by piece as it arrives. It
  // runs inside the reading of the socket: it must not wait or cancel;
  // false ends the request (kFailed).
  using Sink = std::function<bool(const char* data, size_t size)>;
  // Called once when the request has ended by itself (not after Cancel),
  // from the event loop; the object may be deleted inside it.
  using Finished = std::function<void()>;

  CHttpTransfer(std::string url, TOptions options);
  ~CHttpTransfer();
  CHttpTransfer(const CHttpTransfer&) = delete;
  CHttpTransfer& operator=(const CHttpTransfer&) = delete;

  // False when it cannot start (no event loop, not an http or https
  // address with a host). The connection is made from the event loop.
  bool Start(Sink sink, Finished finished);
  // Ends the request at once and closes its connection; no Finished follows.
  void Cancel();

  EOutcome Result() const { return outcome_; }
  // Of the last response: its status line and header fields, once its header
  // section was complete (a 1xx one does not count).
  bool HeadersComplete() const { return response_.HeadersComplete(); }
  int Status() const { return response_.Status(); }
  const std::string& Reason() const { return response_.Reason(); }
  const std::vector<Header>& Headers() const { return response_.Headers(); }
  // The first field of that name (any case), or "".
  std::string HeaderValue(const std::string& name) const;
  const std::string& Url() const { return url_; }

  static constexpr int kMaxRedirects = 5;
  // The header fields of every response of a request together; beyond this
  // the server is not answering but flooding.
  static constexpr int kMaxHeaderBytes = 64 << 10;

 private:
  // Qt's objects of a request go through the event loop: the one whose
  // signal ends the request must outlive the signal.
  struct TLetGo {
    void operator()(QObject* object) const;
  };
  template <class T>
  using Owned = std::unique_ptr<T, TLetGo>;

  void Open();
  void Send();
  bool Read();
  void PeerClosed();
  bool Settled();
  bool HeaderDone();
  bool TakeBody(const char* data, size_t size);
  void KeepCookies();
  void Follow();
  std::string Request() const;
  void WatchForStall();
  void Received(size_t bytes);
  void End(EOutcome outcome);
  void Close();

  std::string url_;
  TOptions options_;
  Sink sink_;
  Finished finished_;
  EOutcome outcome_ = kRunning;
  bool started_ = false;
  // The address asked now (a redirect's target after a redirect), whether
  // it sends the form, and the redirects followed so far.
  QUrl hop_;
  bool post_ = false;
  bool wasSecure_ = false;
  int redirects_ = 0;
  // Where the response being read leads, when it is a redirect to follow.
  std::unique_ptr<QUrl> next_;
  // Why the reading of the body stopped short.
  EOutcome stop_ = kFailed;
  CHttpResponse response_;
  // The header bytes of the responses before this one.
  long long headerBytes_ = 0, bodyBytes_ = 0;
  Owned<QTcpSocket> socket_;
  // Opens the connection from the event loop, never from inside Start or
  // inside the reading of the answer before.
  Owned<QTimer> opener_;
  Owned<QTimer> totalTimer_;
  // Bytes since the stall timer last started again; it starts again each
  // time they make a byte for every second of the stall limit.
  Owned<QTimer> stallTimer_;
  long long stallBytes_ = 0;
};
