#pragma once
// One HTTP request through libcurl's multi interface, driven by the event
// loop of the thread that runs it: a socket notifier per socket and one
// timer for libcurl's time-outs, so nothing spins and no thread is started.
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
// fails the request.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QTimer;

class CHttpTransfer {
 public:
  enum Outcome { kRunning, kDone, kFailed, kTimedOut, kStalled, kTooBig, kCancelled };
  using Header = std::pair<std::string, std::string>;
  // Cookies kept from one request to the next, as one browser session keeps
  // them: a line of libcurl's cookie file per cookie, by domain, path and name.
  using CookieJar = std::map<std::string, std::string>;

  struct Options {
    bool post = false;
    std::string body;               // the form data of a POST
    bool followRedirects = false;   // up to kMaxRedirects; an https address never leads to http
    int totalMs = 0;                // the whole request (kTimedOut); 0: no limit of its own
    int stallMs = 0;                // under a byte a second over this long (kStalled); 0: none
    long long maxBody = 8 << 20;    // the body is cut off there (kTooBig)
    CookieJar* cookies = nullptr;   // read at the start, brought up to date at the end
  };
  // Gets the body (of the last response) piece by piece as it arrives. It
  // runs inside libcurl's processing: it must not wait or cancel; false
  // ends the request (kFailed).
  using Sink = std::function<bool(const char* data, size_t size)>;
  // Called once when the request has ended by itself (not after Cancel),
  // from the event loop; the object may be deleted inside it.
  using Finished = std::function<void()>;

  CHttpTransfer(std::string url, Options options);
  ~CHttpTransfer();
  CHttpTransfer(const CHttpTransfer&) = delete;
  CHttpTransfer& operator=(const CHttpTransfer&) = delete;

  // False when it cannot start (no event loop, not an http or https address).
  bool Start(Sink sink, Finished finished);
  // Ends the request at once and closes its connection; no Finished follows.
  void Cancel();

  Outcome Result() const { return outcome_; }
  // Of the last response: its status line and header fields, once its header
  // section was complete (a 1xx one does not count).
  bool HeadersComplete() const { return headersComplete_; }
  int Status() const { return status_; }
  const std::string& Reason() const { return reason_; }
  const std::vector<Header>& Headers() const { return headers_; }
  // The first field of that name (any case), or "".
  std::string HeaderValue(const std::string& name) const;
  const std::string& Url() const { return url_; }

  static constexpr int kMaxRedirects = 5;
  // The header fields of every response of a request together; beyond this
  // the server is not answering but flooding.
  static constexpr int kMaxHeaderBytes = 64 << 10;


 private:
  // libcurl's multi handle of this thread, made on first use, and the
  // callbacks through which it is driven: curl's types are void* and int.
  static void* Multi();
  static int WatchSocket(void* easy, int socket, int what, void* multiData, void* socketData);
  static int SetTimer(void* multi, long ms, void* data);
  static void Act(int socket, int mask);
  static size_t HeaderLine(char* data, size_t size, size_t count, void* transfer);
  static size_t BodyPiece(char* data, size_t size, size_t count, void* transfer);

  bool Configure();
  void TakeLine(std::string line);
  void WatchForStall();
  void Received(size_t bytes);
  void EndWith(int code);
  void End(Outcome outcome);
  void Close();
  void LoadCookies();
  void KeepCookies();

  std::string url_;
  Options options_;
  Sink sink_;
  Finished finished_;
  void* easy_ = nullptr;
  void* requestHeaders_ = nullptr;
  std::shared_ptr<const std::string> authorities_;
  Outcome outcome_ = kRunning;
  bool headersComplete_ = false, headersTooLong_ = false, bodyTooLong_ = false;
  int status_ = 0;
  std::string reason_;
  std::vector<Header> headers_;
  long long headerBytes_ = 0, bodyBytes_ = 0;
  // Bytes since the stall timer last started again; it starts again each
  // time they make a byte for every second of the stall limit.
  std::unique_ptr<QTimer> stallTimer_;
  long long stallBytes_ = 0;
  std::vector<std::string> cookiesLoaded_;
};
