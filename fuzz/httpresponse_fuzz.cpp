// The HTTP response reader: however the bytes of a response come in pieces,
// it reads the same; it never hands on more body than its framing allows,
// nor any before a whole header section; a header past its budget always
// ends it; and a body sent chunked, with any chunk sizes and extensions,
// comes out as it went in.
//
// Input: a mode byte, a byte that cuts the rest into pieces (and picks the
// header budget), then the bytes of a response (mode even) or of a body to
// send chunked (mode odd).
#include <algorithm>
#include <string>
#include <vector>

#include "fuzzcheck.h"
#include "httpresponse.h"

namespace {

struct TRead {
  CHttpResponse::EState state;
  int status;
  bool headersComplete;
  std::string reason, body;
  std::vector<CHttpResponse::Header> headers;
  long long headerBytes;
  bool bodyBeforeHeader = false;
};

TRead Read(std::string_view input, size_t pieceSize, long long budget, bool ended) {
  TRead read{};
  CHttpResponse* self = nullptr;
  CHttpResponse response(budget, nullptr, [&](const char* data, size_t size) {
    read.bodyBeforeHeader = read.bodyBeforeHeader || !self->HeadersComplete();
    read.body.append(data, size);
    return true;
  });
  self = &response;
  for (size_t at = 0; at < input.size(); at += pieceSize)
    response.Take(input.data() + at, std::min(pieceSize, input.size() - at));
  if (ended) response.TakeEnd();
  read.state = response.state();
  read.status = response.Status();
  read.headersComplete = response.HeadersComplete();
  read.reason = response.Reason();
  read.headers = response.Headers();
  read.headerBytes = response.HeaderBytes();
  FUZZ_CHECK(response.BodyBytes() == static_cast<long long>(read.body.size()));
  return read;
}

// Past its budget a header is cut wherever the piece that crossed it ended.
bool Same(const TRead& a, const TRead& b) {
  const bool cut = a.state == CHttpResponse::kHeaderTooLong;
  return a.state == b.state && a.status == b.status && a.headersComplete == b.headersComplete && a.reason == b.reason &&
         a.body == b.body && a.headers == b.headers && (cut || a.headerBytes == b.headerBytes);
}

void CheckResponse(std::string_view input, size_t pieceSize, long long budget) {
  for (bool ended : {false, true}) {
    const TRead whole = Read(input, input.size() + 1, budget, ended);
    FUZZ_CHECK(Same(whole, Read(input, pieceSize, budget, ended)));
    FUZZ_CHECK(!whole.bodyBeforeHeader);
    if (ended) FUZZ_CHECK(whole.state != CHttpResponse::kReading);
    if (whole.state == CHttpResponse::kHeaderTooLong)
      FUZZ_CHECK(whole.headerBytes > budget);
    else
      FUZZ_CHECK(whole.headerBytes <= budget);
    if (whole.headersComplete) FUZZ_CHECK(whole.status >= 200 && whole.status <= 999);
    for (const auto& [name, value] : whole.headers) {
      FUZZ_CHECK(name.find('\n') == std::string::npos && value.find('\n') == std::string::npos);
      FUZZ_CHECK(value.empty() || (value.front() != ' ' && value.back() != ' '));
    }
  }
}

// The body sent chunked: chunk sizes taken from the body's own bytes, and
// an extension now and then.
void CheckChunked(std::string_view body, size_t pieceSize) {
  std::string wire = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  char hex[32];
  for (size_t at = 0, i = 0; at < body.size(); ++i) {
    const size_t size = std::min<size_t>(body.size() - at, 1 + static_cast<unsigned char>(body[at]) % 64);
    std::snprintf(hex, sizeof hex, i % 2 ? "%zx" : "%zX", size);
    wire += hex;
    if (i % 3 == 1) wire += ";ext=" + std::to_string(i);
    wire += "\r\n";
    wire.append(body.substr(at, size));
    wire += "\r\n";
    at += size;
  }
  wire += "0\r\n\r\n";
  const TRead read = Read(wire, pieceSize, 1 << 20, false);
  FUZZ_CHECK(read.state == CHttpResponse::kComplete);
  FUZZ_CHECK(read.body == body);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t pieceSize = 1 + data[1] % 16;
  const long long budget = 16 + (data[1] >> 4) * 64;
  const std::string_view rest = AsText(data + 2, size - 2);
  if (data[0] % 2)
    CheckChunked(rest, pieceSize);
  else
    CheckResponse(rest, pieceSize, budget);
  return 0;
}
