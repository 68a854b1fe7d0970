// Where a redirect may lead the headless browser, and the header text
// Wirel hands the service.
#include <gtest/gtest.h>

#include "redirectchain.h"
#include "wirel.h"

namespace {

// One redirect: its Location value, and the address the chain goes to next, empty where it stops.
struct THopCase {
  const char* location;
  const char* next;  // empty: the chain ends
  friend void PrintTo(const THopCase& c, std::ostream* os) { *os << c.location; }
};

class RedirectHops : public ::testing::TestWithParam<THopCase> {};

TEST_P(RedirectHops, OnlyWebAddressesAreFollowed) {
  QUrl from("http://127.0.0.1:8080/subloginproc.asp?userid=a");
  // Every row is a 302 at hop 0 from the same page, so only Location decides. A relative path
  // keeps the page's host and port.
  EXPECT_EQ(CRedirectChain::NextHop(from, 302, GetParam().location, 0).toString(), GetParam().next);
}

// Only http and https with a host are followed. file, an unknown scheme, about:blank and a
// host-less http address all end the chain.
INSTANTIATE_TEST_SUITE_P(Locations, RedirectHops,
                         ::testing::Values(THopCase{"/empty.asp", "http://127.0.0.1:8080/empty.asp"},
                                           THopCase{"https://127.0.0.1:8443/secure", "https://127.0.0.1:8443/secure"},
                                           THopCase{"file:///etc/passwd", ""},
                                           THopCase{"ht4p://127.0.0.1/empty.asp", ""}, THopCase{"about:blank", ""},
                                           THopCase{"http:///nohost", ""}));

TEST(RedirectChain, EndsWithoutARedirectOrAfterTheLastHop) {
  QUrl from("http://127.0.0.1/a");
  EXPECT_TRUE(CRedirectChain::NextHop(from, 200, "/b", 0).isEmpty());
  EXPECT_TRUE(CRedirectChain::NextHop(from, 302, "", 0).isEmpty());
  // Hops count from zero: hop kMaxHops - 2 still yields a next address, hop kMaxHops - 1 does not.
  // A 200 status or an empty Location ends the chain too.
  EXPECT_TRUE(CRedirectChain::NextHop(from, 302, "/b", CRedirectChain::kMaxHops - 1).isEmpty());
  EXPECT_FALSE(CRedirectChain::NextHop(from, 302, "/b", CRedirectChain::kMaxHops - 2).isEmpty());
}

TEST(WirelHeaderText, EveryHeaderOnALineOfItsOwn) {
  std::string text = CWirel::HeaderText(302, "Found\r", {{"Location", "/a\rDate: x"}, {"Set-Cookie", "a=1\nb=2"}});
  // A carriage return, in the reason text or a header value, becomes a space. A line feed in the
  // Set-Cookie value splits it into two Set-Cookie headers. Either way, no value can start a
  // header line of its own.
  EXPECT_EQ(text, "HTTP/1.1 302 Found \r\nLocation: /a Date: x\r\nSet-Cookie: a=1\r\nSet-Cookie: b=2\r\n");
}

}  // namespace
