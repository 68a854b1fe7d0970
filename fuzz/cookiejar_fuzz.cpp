// The cookie jar: whatever Set-Cookie fields a server sends, every line it
// keeps reads back as the cookie of a domain that covers the answering
// host, under its own key, with a path, no control character and a lifetime
// still to come; it stays within its caps, and a Cookie field it sends is
// one line.
//
// Input: the answering host, a line feed, the request's path, a line feed,
// then Set-Cookie fields, one a line.
#include <string>
#include <vector>

#include "cookiejar.h"
#include "fuzzcheck.h"
#include "httptext.h"

namespace {

using httptext::Lower;
using httptext::Split;

constexpr long long kNow = 1796688000;

bool HasControl(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest = AsText(data, size);
  const std::string host(TakeUntil(&rest, '\n'));
  const std::string path(TakeUntil(&rest, '\n'));
  if (host.empty() || HasControl(host)) return 0;
  CCookieJar::Store store;
  const CCookieJar jar(&store);
  for (bool secure = false; !rest.empty(); secure = !secure)
    jar.Take(host, path, secure, std::string(TakeUntil(&rest, '\n')), kNow);

  FUZZ_CHECK(store.size() <= CCookieJar::kMaxCookies);
  const std::string lowerHost = Lower(host);
  for (const auto& [key, line] : store) {
    const std::vector<std::string> fields = Split(line, '\t');
    FUZZ_CHECK(fields.size() == 7);
    const std::string& domain = fields[0];
    FUZZ_CHECK(key == domain + '\t' + fields[2] + '\t' + fields[5]);
    FUZZ_CHECK(domain == lowerHost || (lowerHost.ends_with("." + domain) && domain.find('.') != std::string::npos));
    FUZZ_CHECK(fields[2].starts_with('/'));
    const long long expiry = std::stoll(fields[4]);
    FUZZ_CHECK(expiry == 0 || (expiry > kNow && expiry <= kNow + CCookieJar::kMaxLifetimeSeconds));
    FUZZ_CHECK(!fields[5].empty() && fields[5].size() + fields[6].size() <= CCookieJar::kMaxCookieBytes);
    for (const std::string& field : fields) FUZZ_CHECK(!HasControl(field));
  }
  for (bool secure : {false, true}) {
    const std::string sent = jar.Field(host, path, secure, kNow);
    FUZZ_CHECK(!HasControl(sent));
  }
  return 0;
}
