#pragma once
// One HTTP/1.1 response read off a connection, bytes as they come in pieces
// of any size: interim (1xx) responses are passed over, the status line and
// header fields of the final one are kept, and its body is framed by
// Transfer-Encoding: chunked, Content-Length or the end of the connection,
// and handed on piece by piece as it arrives.
//
// A server is trusted with nothing it does not have to be: the header
// section (trailers included) has a byte budget, a chunk-size line a cap of
// its own, a malformed frame breaks the response, and so does an end of the
// connection before the body's declared end.

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CHttpResponse {
 public:
  using Header = std::pair<std::string, std::string>;
  // A piece of the body; false stops the reading (kStopped).
  using BodyPiece = std::function<bool(const char* data, size_t size)>;
  // The final header section is complete; false stops the reading before
  // any of the body is handed on (kStopped).
  using HeaderDone = std::function<bool()>;

  enum EState { kReading, kComplete, kBroken, kHeaderTooLong, kStopped };

  CHttpResponse() = default;
  // `headerBudget`: the bytes the header sections (every interim one, the
  // final one and the trailer) may take together.
  CHttpResponse(long long headerBudget, HeaderDone headerDone, BodyPiece body);

  // Takes the next bytes of the connection. Once the response has ended
  // (any state but kReading) further bytes are not looked at.
  void Take(const char* data, size_t size);
  // The connection has ended: a body read to its end is complete, anything
  // else that was still to come breaks the response.
  void TakeEnd();

  EState state() const { return state_; }
  // The final response's status line and header fields, once its header
  // section was complete.
  bool HeadersComplete() const { return headersComplete_; }
  int Status() const { return status_; }
  const std::string& Reason() const { return reason_; }
  const std::vector<Header>& Headers() const { return headers_; }
  // Every value of the fields of that name (any case), in their order.
  std::vector<std::string> Values(const std::string& name) const;
  long long HeaderBytes() const { return headerBytes_; }
  long long BodyBytes() const { return bodyBytes_; }

  // A chunk-size line (size, extensions, line end) longer than this is no
  // chunk-size line.
  static constexpr size_t kMaxChunkLine = 4096;

 private:
  enum EStep { kStatusLine, kFields, kSized, kChunkSize, kChunkData, kChunkEnd, kTrailer, kToClose, kEnded };

  size_t TakeHeaderBytes(const char* data, size_t size);
  size_t TakeChunkLine(const char* data, size_t size);
  size_t TakeBody(const char* data, size_t size);
  size_t TakeChunkEnd(const char* data, size_t size);
  // Appends to line_ up to its line feed; whether the line is whole.
  bool Gather(const char* data, size_t size, size_t* used);
  void HeaderLine(std::string line);
  void StatusLine(const std::string& line);
  void FieldLine(const std::string& line);
  void EndOfHeader();
  void Frame();
  void ChunkSize(const std::string& line);
  void End(EState state);

  long long headerBudget_ = 0;
  HeaderDone headerDone_;
  BodyPiece body_;
  EState state_ = kReading;
  EStep step_ = kStatusLine;
  std::string line_;
  bool headersComplete_ = false;
  int status_ = 0;
  std::string reason_;
  std::vector<Header> headers_;
  long long headerBytes_ = 0, bodyBytes_ = 0;
  // What is left of a sized body or of the current chunk.
  long long left_ = 0;
};
