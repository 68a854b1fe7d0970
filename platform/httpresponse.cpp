/*
 * Parses an HTTP/1.x response that arrives in pieces. Take hands each piece to the helper for the
 * current step_; each helper uses what it can and may move step_ on. The steps run from the status
 * line and fields, to the framing Frame picks (chunked, Content-Length or to the connection's
 * end), to body bytes passed to body_. headerDone_ runs once the final header is read and body_
 * with each body piece; either returning false stops parsing. Once End sets a final state_,
 * further bytes are ignored.
 */
#include "httpresponse.h"

#include <algorithm>
#include <cstring>

#include "httptext.h"

namespace {

using httptext::IsDigit;
using httptext::Lower;
using httptext::Trimmed;

// More hexadecimal digits than this (leading zeros aside) would not fit
// the count of a body's bytes.
constexpr size_t kMaxChunkDigits = 15;
// Eighteen decimal digits stay below the long long limit, so stoll cannot overflow.
constexpr size_t kMaxLengthDigits = 18;
constexpr int kStatusDigits = 3;
constexpr int kFirstFinalStatus = 200;
constexpr int kFirstStatus = 100;
// The line end of a chunk's data: CR LF, or a bare LF.
constexpr size_t kMaxChunkEnd = 2;

// The line without its line end: LF, or CR LF.
std::string Unended(std::string line) {
  if (!line.empty() && line.back() == '\n') line.pop_back();
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// The members of comma-separated lists spread over several fields.
std::vector<std::string> Members(const std::vector<std::string>& values) {
  std::vector<std::string> members;
  for (const std::string& value : values) {
    size_t from = 0;
    // The loop runs up to and including the end, so the last member is taken too. Empty members
    // are dropped: "a, ,b" gives "a" and "b".
    for (size_t comma; from <= value.size(); from = comma + 1) {
      comma = value.find(',', from);
      if (comma == std::string::npos) comma = value.size();
      std::string member = Trimmed(value.substr(from, comma - from));
      if (!member.empty()) members.push_back(std::move(member));
    }
  }
  return members;
}

// "HTTP/1.1 200 OK": the version, three digits, and a reason phrase that
// may be missing.
bool ParseStatusLine(const std::string& line, int* status, std::string* reason) {
  // Needs a one-digit major version with an optional one-digit minor, one or more spaces, exactly
  // three digits, then a space, a tab or the end. "HTTP/1.1 404 Not Found" gives 404 and "Not
  // Found"; codes under 100 are refused.
  if (line.compare(0, 5, "HTTP/") != 0) return false;
  size_t at = 5;
  if (at >= line.size() || !IsDigit(line[at++])) return false;
  if (at < line.size() && line[at] == '.') {
    if (++at >= line.size() || !IsDigit(line[at++])) return false;
  }
  if (at >= line.size() || line[at] != ' ') return false;
  at = line.find_first_not_of(' ', at);
  if (at == std::string::npos || line.size() - at < kStatusDigits) return false;
  int code = 0;
  for (int i = 0; i < kStatusDigits; ++i, ++at) {
    if (!IsDigit(line[at])) return false;
    code = code * 10 + (line[at] - '0');
  }
  if (at < line.size() && line[at] != ' ' && line[at] != '\t') return false;
  if (code < kFirstStatus) return false;
  *status = code;
  *reason = at < line.size() ? Trimmed(line.substr(at)) : std::string();
  return true;
}

// Every member of every Content-Length field must name the same decimal
// number; -1 when they do not.
long long ContentLength(const std::vector<std::string>& members) {
  for (const std::string& member : members) {
    // "5, 5" gives 5; "5, 6", a sign or more than 18 digits give -1.
    if (member != members.front() || member.size() > kMaxLengthDigits) return -1;
    if (!std::all_of(member.begin(), member.end(), IsDigit)) return -1;
  }
  return std::stoll(members.front());
}

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

CHttpResponse::CHttpResponse(long long headerBudget, HeaderDone headerDone, BodyPiece body)
    : headerBudget_(headerBudget), headerDone_(std::move(headerDone)), body_(std::move(body)) {}

void CHttpResponse::Take(const char* data, size_t size) {
  // Each helper uses at least one byte of a non-empty input, and one piece may span several steps.
  // So the loop runs until the bytes run out or parsing ends.
  while (size > 0 && state_ == kReading) {
    size_t used = 0;
    switch (step_) {
      case kStatusLine:
      case kFields:
      case kTrailer: used = TakeHeaderBytes(data, size); break;
      case kChunkSize: used = TakeChunkLine(data, size); break;
      case kSized:
      case kChunkData:
      case kToClose: used = TakeBody(data, size); break;
      case kChunkEnd: used = TakeChunkEnd(data, size); break;
      case kEnded: return;
    }
    data += used;
    size -= used;
  }
}

void CHttpResponse::TakeEnd() {
  // At the connection's end, only a body framed by the close is whole; any other step means the
  // response was cut short.
  if (state_ == kReading) End(step_ == kToClose ? kComplete : kBroken);
}

std::vector<std::string> CHttpResponse::Values(const std::string& name) const {
  // Names compare without regard to case; values come in the order their fields arrived.
  const std::string wanted = Lower(name);
  std::vector<std::string> values;
  for (const Header& header : headers_)
    if (Lower(header.first) == wanted) values.push_back(header.second);
  return values;
}

bool CHttpResponse::Gather(const char* data, size_t size, size_t* used) {
  // Takes bytes up to and including the first LF into line_, so one line may span several calls.
  // Returns whether the line is complete.
  const void* feed = std::memchr(data, '\n', size);
  *used = feed ? static_cast<size_t>(static_cast<const char*>(feed) - data) + 1 : size;
  line_.append(data, *used);
  return feed != nullptr;
}

size_t CHttpResponse::TakeHeaderBytes(const char* data, size_t size) {
  size_t used = 0;
  const bool whole = Gather(data, size, &used);
  // headerBytes_ only grows, so interim responses, the final header and the trailer share one
  // budget.
  headerBytes_ += static_cast<long long>(used);
  if (headerBytes_ > headerBudget_) {
    End(kHeaderTooLong);
  } else if (whole) {
    HeaderLine(Unended(std::move(line_)));
    line_.clear();
  }
  return used;
}

void CHttpResponse::HeaderLine(std::string line) {
  if (step_ == kStatusLine) return StatusLine(line);
  if (!line.empty()) {
    // Trailer fields are read past: nothing here needs them.
    if (step_ == kFields) FieldLine(line);
    return;
  }
  // An empty line ends the header or, in the trailer, the whole response.
  if (step_ == kTrailer) return End(kComplete);
  EndOfHeader();
}

void CHttpResponse::StatusLine(const std::string& line) {
  // No status line, no HTTP/1.x response (an HTTP/0.9 answer is refused).
  if (!ParseStatusLine(line, &status_, &reason_)) return End(kBroken);
  // Drops the fields of any interim response read before.
  headers_.clear();
  step_ = kFields;
}

void CHttpResponse::FieldLine(const std::string& line) {
  if (line[0] == ' ' || line[0] == '\t') {
    // An old-style continuation of the field above.
    const std::string more = Trimmed(line);
    if (headers_.empty() || more.empty()) return;
    std::string& value = headers_.back().second;
    // "X: a" followed by "  b" gives the value "a b".
    value += value.empty() ? more : ' ' + more;
    return;
  }
  const size_t colon = line.find(':');
  if (colon != std::string::npos) headers_.emplace_back(line.substr(0, colon), Trimmed(line.substr(colon + 1)));
}

void CHttpResponse::EndOfHeader() {
  if (status_ < kFirstFinalStatus) {
    // An interim response: the real one follows on the same connection.
    step_ = kStatusLine;
    return;
  }
  headersComplete_ = true;
  if (headerDone_ && !headerDone_()) return End(kStopped);
  Frame();
}

void CHttpResponse::Frame() {
  constexpr int kNoContent = 204, kNotModified = 304;
  if (status_ == kNoContent || status_ == kNotModified) return End(kComplete);
  // Transfer-Encoding overrules any Content-Length: "gzip, chunked" is read as chunked, while
  // "chunked, gzip" runs to the close.
  const std::vector<std::string> codings = Members(Values("Transfer-Encoding"));
  if (!codings.empty()) {
    // Any other coding last runs to the connection's end.
    step_ = Lower(codings.back()) == "chunked" ? kChunkSize : kToClose;
    return;
  }
  const std::vector<std::string> lengths = Members(Values("Content-Length"));
  if (lengths.empty()) {
    step_ = kToClose;
    return;
  }
  left_ = ContentLength(lengths);
  if (left_ < 0) return End(kBroken);
  if (left_ == 0) return End(kComplete);
  step_ = kSized;
}

size_t CHttpResponse::TakeChunkLine(const char* data, size_t size) {
  size_t used = 0;
  const bool whole = Gather(data, size, &used);
  // line_ counts its line end and is capped at kMaxChunkLine, so a size line that never ends
  // cannot grow without bound.
  if (line_.size() > kMaxChunkLine) {
    End(kBroken);
  } else if (whole) {
    ChunkSize(Unended(std::move(line_)));
    line_.clear();
  }
  return used;
}

void CHttpResponse::ChunkSize(const std::string& line) {
  // Leading zeros are skipped and do not count toward the digit limit. "1a;x=y" gives 26 and "000"
  // gives 0, which moves on to the trailer; "" and "0x10" are broken.
  size_t at = 0;
  while (at < line.size() && line[at] == '0') ++at;
  const bool zeros = at > 0;
  long long size = 0;
  size_t digits = 0;
  for (int value; at < line.size() && (value = HexValue(line[at])) >= 0; ++at) {
    if (++digits > kMaxChunkDigits) return End(kBroken);
    size = size * 16 + value;
  }
  if (!zeros && digits == 0) return End(kBroken);
  // White space, then any chunk extensions, which nothing here needs.
  at = std::min(line.find_first_not_of(" \t", at), line.size());
  if (at < line.size() && line[at] != ';') return End(kBroken);
  left_ = size;
  step_ = size == 0 ? kTrailer : kChunkData;
}

size_t CHttpResponse::TakeBody(const char* data, size_t size) {
  // Sized and chunked bodies take at most left_ bytes and leave the rest for the next step; a body
  // read to the close takes everything.
  const size_t piece = step_ == kToClose ? size : static_cast<size_t>(std::min<long long>(left_, size));
  bodyBytes_ += static_cast<long long>(piece);
  if (body_ && !body_(data, piece)) {
    End(kStopped);
    return piece;
  }
  if (step_ == kToClose) return piece;
  left_ -= static_cast<long long>(piece);
  // A sized body ends with its last byte, but a chunk's data must still be followed by its line
  // end.
  if (left_ == 0) {
    if (step_ == kSized)
      End(kComplete);
    else
      step_ = kChunkEnd;
  }
  return piece;
}

size_t CHttpResponse::TakeChunkEnd(const char* data, size_t size) {
  size_t used = 0;
  const bool whole = Gather(data, size, &used);
  // Anything but CR LF or LF right after the chunk's data breaks the response: "\r\n" passes,
  // "x\n" fails.
  if (line_.size() > kMaxChunkEnd || (whole && !Unended(line_).empty())) {
    End(kBroken);
  } else if (whole) {
    line_.clear();
    step_ = kChunkSize;
  }
  return used;
}

void CHttpResponse::End(EState state) {
  // Setting step_ to kEnded and dropping any half-gathered line makes later Take and TakeEnd calls
  // do nothing.
  state_ = state;
  step_ = kEnded;
  line_.clear();
}
