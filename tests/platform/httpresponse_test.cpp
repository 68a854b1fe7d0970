// CHttpResponse, the reader of what a server answers: each response of the
// table is read whole, a byte at a time and cut in two at every place, and
// must come out the same each way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "httpresponse.h"

namespace {

// 1048576 bytes, far beyond any header in the table, so only the budget cases ever reach the cap.
constexpr long long kRoomy = 1 << 20;

// Everything a read can be seen to produce. The defaulted == lets a whole read and a piecewise
// read be compared in a single check.
struct TRead {
  CHttpResponse::EState state;
  int status;
  std::string reason;
  bool headersComplete;
  std::string body;
  std::vector<CHttpResponse::Header> headers;

  bool operator==(const TRead&) const = default;
};

// Reads `pieces` one after the other, then the end of the connection when
// `ended`.
TRead Read(const std::vector<std::string>& pieces, bool ended, long long budget = kRoomy) {
  std::string body;
  // No header callback is given, and the sink always returns true, so reading never stops early.
  // The body is collected as handed over.
  CHttpResponse response(budget, nullptr, [&body](const char* data, size_t size) {
    body.append(data, size);
    return true;
  });
  for (const std::string& piece : pieces) response.Take(piece.data(), piece.size());
  // TakeEnd is called only for cases where the server hangs up. Without it a length-less or short
  // body stays kReading.
  if (ended) response.TakeEnd();
  return {response.state(), response.Status(), response.Reason(), response.HeadersComplete(), body, response.Headers()};
}

// Splits text into one-character strings, for example "ab" becomes {"a", "b"}.
std::vector<std::string> Bytes(const std::string& text) {
  std::vector<std::string> bytes;
  for (char c : text) bytes.emplace_back(1, c);
  return bytes;
}

struct TCase {
  const char* name;
  std::string input;
  bool ended;  // the server closes the connection after the input
  CHttpResponse::EState state;
  int status;
  std::string body;
  // Both fields are left empty when no header field needs checking.
  std::string field = {}, value = {};  // a field the response must have ("" for none)
  // The header byte budget passed to the constructor.
  long long budget = kRoomy;
};

void PrintTo(const TCase& c, std::ostream* os) { *os << c.name; }

const std::string kOk = "HTTP/1.1 200 OK\r\n";
const std::string kChunked = kOk + "Transfer-Encoding: chunked\r\n\r\n";
// Its Content-Length of 2 is met exactly by "ok". Its length of 38 bytes is what the budget cases
// measure against.
const std::string kSmallHeader = kOk + "Content-Length: 2\r\n\r\n";

class Responses : public ::testing::TestWithParam<TCase> {};

TEST_P(Responses, ReadTheSameInAnyPieces) {
  const TCase& c = GetParam();
  // The read of the input as a single piece is the reference that every other split must equal.
  const TRead whole = Read({c.input}, c.ended, c.budget);
  EXPECT_EQ(whole.state, c.state);
  EXPECT_EQ(whole.body, c.body);
  // A status of 0 in a case means the status is not checked at all.
  if (c.status) {
    EXPECT_TRUE(whole.headersComplete);
    EXPECT_EQ(whole.status, c.status);
  }
  if (!c.field.empty()) {
    bool found = false;
    // A match needs both the exact name and the exact value on the same field.
    for (const auto& [name, value] : whole.headers) found = found || (name == c.field && value == c.value);
    EXPECT_TRUE(found) << c.field << ": " << c.value;
  }
  EXPECT_EQ(Read(Bytes(c.input), c.ended, c.budget), whole) << "a byte at a time";
  // Each cut from 1 to size-1 leaves both pieces non-empty. ASSERT stops at the first cut that
  // differs, instead of reporting every later one.
  for (size_t cut = 1; cut < c.input.size(); ++cut)
    ASSERT_EQ(Read({c.input.substr(0, cut), c.input.substr(cut)}, c.ended, c.budget), whole) << "cut at " << cut;
}

using R = CHttpResponse;

// SameLengthTwice accepts repeated equal lengths, including "2, 2" in one field.
// ChunkedBeforeLength shows chunked framing taking precedence over Content-Length.
// ChunkLongerThanItsSize hands over "ok" before it breaks on the extra bytes.
// ChunkSizeLineWithoutEnd sends "5;" plus kMaxChunkLine 'x' characters and never ends the line. In
// InterimCountsAgainstTheBudget, the 25-byte 100 Continue plus the 38-byte final header is 63
// bytes, against a budget of 48. In LineWithoutEndPastTheBudget, 17 + 200 bytes pass 100 before
// any line end arrives.
INSTANTIATE_TEST_SUITE_P(
    Table, Responses,
    ::testing::Values(
        // Framed by its length: what follows is not looked at, and the
        // connection need not end.
        TCase{"SizedBody", kOk + "Content-Length: 5\r\n\r\nhelloEXTRA", false, R::kComplete, 200, "hello"},
        TCase{"SizedBodyCutShort", kOk + "Content-Length: 10\r\n\r\nhello", true, R::kBroken, 200, "hello"},
        TCase{"SizedBodyStillComing", kOk + "Content-Length: 10\r\n\r\nhello", false, R::kReading, 200, "hello"},
        TCase{"SameLengthTwice", kOk + "Content-Length: 2, 2\r\nContent-Length: 2\r\n\r\nok", false, R::kComplete, 200,
              "ok"},
        TCase{"ConflictingLengths", kOk + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nok", false, R::kBroken, 200,
              ""},
        TCase{"NegativeLength", kOk + "Content-Length: -1\r\n\r\nok", false, R::kBroken, 200, ""},
        TCase{"LengthNotANumber", kOk + "Content-Length: 1e3\r\n\r\nok", false, R::kBroken, 200, ""},
        TCase{"LengthTooLong", kOk + "Content-Length: 1234567890123456789\r\n\r\nok", false, R::kBroken, 200, ""},
        TCase{"EmptyBody", kOk + "Content-Length: 0\r\n\r\n", false, R::kComplete, 200, ""},
        // Without a length, the end of the connection ends the body.
        TCase{"ReadToTheEnd", "HTTP/1.0 200 OK\r\n\r\nhello", true, R::kComplete, 200, "hello"},
        TCase{"ReadToTheEndStillComing", "HTTP/1.0 200 OK\r\n\r\nhello", false, R::kReading, 200, "hello"},
        TCase{"OtherCodingReadToTheEnd", kOk + "Transfer-Encoding: gzip\r\n\r\nabc", true, R::kComplete, 200, "abc"},
        TCase{"NoContentHasNoBody", "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n", false, R::kComplete, 204,
              ""},
        TCase{"NotModifiedHasNoBody", "HTTP/1.1 304 Not Modified\r\n\r\n", false, R::kComplete, 304, ""},
        // Chunked: the last chunk ends it, without the connection's end.
        TCase{"Chunked", kChunked + "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", false, R::kComplete, 200, "hello world"},
        TCase{"ChunkedBeforeLength",
              kOk + "Content-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", false,
              R::kComplete, 200, "hello"},
        TCase{"ChunkedLastOfSeveralCodings", kOk + "Transfer-Encoding: gzip, Chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n",
              false, R::kComplete, 200, "ok"},
        TCase{"ChunkExtensions", kChunked + "5;name=value;flag\r\nhello\r\n0 ; last=\"y\"\r\n\r\n", false, R::kComplete,
              200, "hello"},
        TCase{"ChunkSizesInHexAnyCase", kChunked + "a\r\n0123456789\r\nA\r\nabcdefghij\r\n0\r\n\r\n", false,
              R::kComplete, 200, "0123456789abcdefghij"},
        TCase{"ChunkSizeWithLeadingZeros", kChunked + "0000000000000000005\r\nhello\r\n000\r\n\r\n", false,
              R::kComplete, 200, "hello"},
        TCase{"TrailerReadPast", kChunked + "2\r\nok\r\n0\r\nX-Trailer: 1\r\nX-More: 2\r\n\r\n", false, R::kComplete,
              200, "ok"},
        TCase{"ChunkedWithBareLineFeeds", kChunked + "2\nok\n0\n\n", false, R::kComplete, 200, "ok"},
        TCase{"ChunkSizeNotHex", kChunked + "g\r\nhello\r\n0\r\n\r\n", false, R::kBroken, 200, ""},
        TCase{"ChunkSizeMissing", kChunked + "\r\nhello\r\n0\r\n\r\n", false, R::kBroken, 200, ""},
        TCase{"ChunkSizeNegative", kChunked + "-5\r\nhello\r\n0\r\n\r\n", false, R::kBroken, 200, ""},
        TCase{"ChunkSizeWithJunk", kChunked + "5x\r\nhello\r\n0\r\n\r\n", false, R::kBroken, 200, ""},
        TCase{"ChunkSizePrefixed", kChunked + "0x5\r\nhello\r\n0\r\n\r\n", false, R::kBroken, 200, ""},
        TCase{"ChunkSizeBeyondAnyBody", kChunked + "10000000000000000\r\nhello\r\n", false, R::kBroken, 200, ""},
        TCase{"ChunkLongerThanItsSize", kChunked + "2\r\nokay\r\n0\r\n\r\n", false, R::kBroken, 200, "ok"},
        TCase{"ChunkSizeLineWithoutEnd", kChunked + "5;" + std::string(R::kMaxChunkLine, 'x'), false, R::kBroken, 200,
              ""},
        TCase{"ChunkedCutShort", kChunked + "5\r\nhel", true, R::kBroken, 200, "hel"},
        TCase{"ChunkedWithoutItsLastLine", kChunked + "2\r\nok\r\n0\r\n", true, R::kBroken, 200, "ok"},
        // Header sections.
        TCase{"InterimResponsesPassedOver",
              "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n" + kSmallHeader + "ok",
              false, R::kComplete, 200, "ok"},
        TCase{"InterimResponseOnly", "HTTP/1.1 100 Continue\r\nX-A: 1\r\n\r\n", true, R::kBroken, 0, ""},
        TCase{"FoldedField", kOk + "X-Long: one\r\n two\r\n\tthree\r\nContent-Length: 0\r\n\r\n", false, R::kComplete,
              200, "", "X-Long", "one two three"},
        TCase{"FoldedLineOfBlanksPassedOver", kOk + "X-A: one\r\n\t\r   \r\nContent-Length: 0\r\n\r\n", false,
              R::kComplete, 200, "", "X-A", "one"},
        TCase{"FieldTrimmed", kOk + "X-Spaced: \t value \t\r\nContent-Length: 0\r\n\r\n", false, R::kComplete, 200, "",
              "X-Spaced", "value"},
        TCase{"LineWithoutColonPassedOver", kOk + "no colon here\r\nX-A: 1\r\nContent-Length: 0\r\n\r\n", false,
              R::kComplete, 200, "", "X-A", "1"},
        TCase{"BareLineFeeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", false, R::kComplete, 200, "ok"},
        TCase{"StatusWithoutReason", "HTTP/1.1 404\r\nContent-Length: 0\r\n\r\n", false, R::kComplete, 404, ""},
        TCase{"VersionWithoutMinor", "HTTP/2 200 OK\r\nContent-Length: 0\r\n\r\n", false, R::kComplete, 200, ""},
        TCase{"NoStatusLine", "hello\r\n\r\n", false, R::kBroken, 0, ""},
        TCase{"AnotherProtocol", "ICY 200 OK\r\n\r\n", false, R::kBroken, 0, ""},
        TCase{"StatusOfTwoDigits", "HTTP/1.1 20 OK\r\n\r\n", false, R::kBroken, 0, ""},
        TCase{"StatusOfFourDigits", "HTTP/1.1 2000 OK\r\n\r\n", false, R::kBroken, 0, ""},
        TCase{"StatusBelowHundred", "HTTP/1.1 099 Odd\r\n\r\n", false, R::kBroken, 0, ""},
        TCase{"HeaderCutShort", kOk + "Content-Len", true, R::kBroken, 0, ""},
        TCase{"NothingAtAll", "", true, R::kBroken, 0, ""},
        // The budget covers every header section and the trailer.
        TCase{"HeaderJustWithinItsBudget", kSmallHeader + "ok", false, R::kComplete, 200, "ok", "", "",
              static_cast<long long>(kSmallHeader.size())},
        TCase{"HeaderPastItsBudget", kSmallHeader + "ok", false, R::kHeaderTooLong, 0, "", "", "",
              static_cast<long long>(kSmallHeader.size()) - 1},
        TCase{"InterimCountsAgainstTheBudget", "HTTP/1.1 100 Continue\r\n\r\n" + kSmallHeader + "ok", false,
              R::kHeaderTooLong, 0, "", "", "", static_cast<long long>(kSmallHeader.size()) + 10},
        TCase{"TrailerCountsAgainstTheBudget", kChunked + "2\r\nok\r\n0\r\n" + std::string(100, 'x') + "\r\n\r\n",
              false, R::kHeaderTooLong, 200, "ok", "", "", static_cast<long long>(kChunked.size()) + 50},
        TCase{"LineWithoutEndPastTheBudget", kOk + std::string(200, 'x'), false, R::kHeaderTooLong, 0, "", "", "",
              100}),
    [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.name); });

// A response is finished once it is complete: later bytes, even a whole new status line, and the
// connection's end change nothing.
TEST(Response, EndedResponseTakesNothingMore) {
  std::string body;
  CHttpResponse response(kRoomy, nullptr, [&body](const char* data, size_t size) {
    body.append(data, size);
    return true;
  });
  const std::string input = kSmallHeader + "ok";
  response.Take(input.data(), input.size());
  ASSERT_EQ(response.state(), CHttpResponse::kComplete);
  const std::string more = "HTTP/1.1 500 No\r\n\r\nmore";
  response.Take(more.data(), more.size());
  response.TakeEnd();
  EXPECT_EQ(response.state(), CHttpResponse::kComplete);
  EXPECT_EQ(response.Status(), 200);
  EXPECT_EQ(body, "ok");
  // The counts stay those of the first response: 38 header bytes and 2 body bytes.
  EXPECT_EQ(response.HeaderBytes(), static_cast<long long>(kSmallHeader.size()));
  EXPECT_EQ(response.BodyBytes(), 2);
}

// The header is looked at before any of the body is handed on; either
// side can stop the reading.
TEST(Response, HeaderDoneSeesTheHeaderFirstAndCanStop) {
  // Runs once with a header callback that lets reading go on and once with one that stops it.
  for (bool go : {true, false}) {
    std::string body, seenStatus;
    // The callback needs the response it belongs to. self is filled in after construction, which
    // works because the callback runs only inside Take.
    CHttpResponse* self = nullptr;
    CHttpResponse response(
        kRoomy,
        [&] {
      // The name "x-a" finds the field sent as "X-A". A body size of 0 proves the callback ran
      // before any body was handed over.
      seenStatus = std::to_string(self->Status()) + " " + self->Values("x-a").at(0) + " " + std::to_string(body.size());
      return go;
        },
        [&body](const char* data, size_t size) {
      body.append(data, size);
      return true;
    });
    self = &response;
    const std::string input = kOk + "X-A: 1\r\nContent-Length: 2\r\n\r\nok";
    response.Take(input.data(), input.size());
    EXPECT_EQ(seenStatus, "200 1 0");
    // When the header callback returns false, the state is kStopped and no body byte is ever
    // delivered.
    EXPECT_EQ(response.state(), go ? CHttpResponse::kComplete : CHttpResponse::kStopped);
    EXPECT_EQ(body, go ? "ok" : "");
  }
}

TEST(Response, BodyPieceCanStop) {
  int pieces = 0;
  // The sink returns true for the first piece (1<2) and false for the second (2<2). Reading stops
  // there, so the third chunk never reaches it.
  CHttpResponse response(kRoomy, nullptr, [&pieces](const char*, size_t) { return ++pieces < 2; });
  const std::string input = kChunked + "2\r\nok\r\n2\r\nok\r\n2\r\nok\r\n0\r\n\r\n";
  response.Take(input.data(), input.size());
  EXPECT_EQ(response.state(), CHttpResponse::kStopped);
  EXPECT_EQ(pieces, 2);
}

TEST(Response, ValuesOfEveryFieldOfAName) {
  // No callbacks at all. Only the header fields are examined.
  CHttpResponse response(kRoomy, nullptr, nullptr);
  const std::string input = kOk + "Set-Cookie: a=1\r\nX-B: 2\r\nset-cookie: b=2\r\nContent-Length: 0\r\n\r\n";
  response.Take(input.data(), input.size());
  // Fields named differently only in letter case count as one name, and their values come back in
  // the order received. The unrelated X-B field in between is skipped.
  EXPECT_EQ(response.Values("SET-COOKIE"), (std::vector<std::string>{"a=1", "b=2"}));
  // A name that never appears yields an empty list, not an error.
  EXPECT_TRUE(response.Values("X-C").empty());
}

}  // namespace
