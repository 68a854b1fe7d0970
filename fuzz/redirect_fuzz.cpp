// The service's redirect chain: wherever a Location points, the next hop
// is a web address (http or https, with a host) or none, and no chain runs
// past its hop limit.
//
// Input: a status byte, a hop byte, the address that answered, a line
// feed, and the Location header's bytes.
#include "fuzzcheck.h"
#include "qtbytes.h"
#include "redirectchain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  int status = 290 + data[0] % 120;
  int hop = data[1] % (CRedirectChain::kMaxHops + 2);
  std::string_view rest = AsText(data + 2, size - 2);
  QUrl current = QUrl::fromEncoded(Bytes(TakeUntil(&rest, '\n')));
  // Only a web address is ever loaded, so only its answer can redirect.
  if ((current.scheme() != "http" && current.scheme() != "https") || current.host().isEmpty()) return 0;
  QByteArray location = Bytes(rest);

  QUrl next = CRedirectChain::NextHop(current, status, location, hop);
  if (next.isEmpty()) return 0;
  FUZZ_CHECK(status >= 300 && status <= 399);
  FUZZ_CHECK(hop + 1 < CRedirectChain::kMaxHops);
  FUZZ_CHECK(next.isValid());
  FUZZ_CHECK(next.scheme() == "http" || next.scheme() == "https");
  FUZZ_CHECK(!next.host().isEmpty());
  return 0;
}
