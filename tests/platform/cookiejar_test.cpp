// CCookieJar's rules, as a browser keeps them: which Set-Cookie fields are
// kept, for which hosts and paths, over which scheme and how long, and what
// a request then sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cookiejar.h"

namespace {

// 2026-12-08 00:00:00 UTC.
constexpr long long kNow = 1796688000;
// 86400 seconds; the lifetime cases count whole days with it, such as the 401 days past the
// 400-day cap.
constexpr long long kDay = 24 * 60 * 60;

struct TSet {
  std::string field;
  std::string host = "www.example.com";
  std::string path = "/";
  bool secure = false;
};

// The request that then asks the jar for its Cookie field.
struct TAsk {
  std::string host = "www.example.com";
  std::string path = "/";
  bool secure = false;
  long long later = 0;  // seconds after the cookies were set
};

// sent is the expected Cookie field, and an empty string when no cookie may go with the request.
struct TCase {
  const char* name;
  std::vector<TSet> sets;
  TAsk ask;
  std::string sent;
};

void PrintTo(const TCase& c, std::ostream* os) { *os << c.name; }

class Cookies : public ::testing::TestWithParam<TCase> {};

// Every field is taken at kNow, and the jar is asked later by ask.later seconds. The jar is const,
// since what it keeps lives in store, which it reaches through the pointer.
TEST_P(Cookies, AreSentWhereTheyBelong) {
  const TCase& c = GetParam();
  CCookieJar::Store store;
  const CCookieJar jar(&store);
  for (const TSet& set : c.sets) jar.Take(set.host, set.path, set.secure, set.field, kNow);
  EXPECT_EQ(jar.Field(c.ask.host, c.ask.path, c.ask.secure, kNow + c.ask.later), c.sent);
}

// Shorthands for the cases: At asks at another host, path or scheme, After asks later, Over sets
// from HTTPS or HTTP, From sets from another host or path.
TAsk At(std::string host, std::string path = "/", bool secure = false) {
  return {std::move(host), std::move(path), secure};
}
TAsk After(long long seconds) { return {"www.example.com", "/", false, seconds}; }
TSet Over(std::string field, bool secure) { return {std::move(field), "www.example.com", "/", secure}; }
TSet From(std::string field, std::string host, std::string path = "/") {
  return {std::move(field), std::move(host), std::move(path)};
}

INSTANTIATE_TEST_SUITE_P(
    Domains, Cookies,
    ::testing::Values(
        TCase{"HostOnlyToItsHost", {{"a=1"}}, At("www.example.com"), "a=1"},
        TCase{"HostOnlyNotToSubdomains", {From("a=1", "example.com")}, At("www.example.com"), ""},
        TCase{"HostOnlyNotToItsParent", {{"a=1"}}, At("example.com"), ""},
        TCase{"HostInAnyCase", {From("a=1", "WWW.Example.com")}, At("www.EXAMPLE.com"), "a=1"},
        TCase{"DomainToSiblings", {{"a=1; Domain=example.com"}}, At("mail.example.com"), "a=1"},
        TCase{"DomainToItself", {{"a=1; Domain=example.com"}}, At("example.com"), "a=1"},
        TCase{"DomainWithLeadingDotInAnyCase", {{"a=1; domain=.Example.COM"}}, At("x.y.example.com"), "a=1"},
        TCase{"DomainNotToLookAlikes", {{"a=1; Domain=example.com"}}, At("badexample.com"), ""},
        TCase{"ForeignDomainNotKept", {{"a=1; Domain=other.com"}}, At("other.com"), ""},
        TCase{"ForeignDomainNotKeptForItsHostEither", {{"a=1; Domain=other.com"}}, At("www.example.com"), ""},
        TCase{"TopLevelDomainNotKept", {From("a=1; Domain=com", "example.com")}, At("example.com"), ""},
        TCase{"NarrowerDomainNotKept", {From("a=1; Domain=www.example.com", "example.com")}, At("www.example.com"), ""},
        TCase{"EmptyDomainMeansHostOnly", {From("a=1; Domain=", "example.com")}, At("www.example.com"), ""},
        TCase{"AddressOnlyToItself", {From("a=1; Domain=127.0.0.1", "127.0.0.1")}, At("127.0.0.1"), "a=1"},
        TCase{"AddressNotCoveredByItsTail", {From("a=1; Domain=0.0.1", "127.0.0.1")}, At("127.0.0.1"), ""},
        TCase{"AddressNotAName", {From("a=1", "127.0.0.1")}, At("localhost"), ""}),
    [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.name); });

// Path /a covers /a and /a/b but not /ab or /. Without a Path, the default is the request path up
// to its last slash: "/dir/page" gives "/dir", and "/page" gives "/". A relative Path such as "x"
// falls back to that default, so "/x" gets nothing. Longer paths are sent first.
INSTANTIATE_TEST_SUITE_P(
    Paths, Cookies,
    ::testing::Values(
        TCase{"PathToItself", {{"a=1; Path=/a"}}, At("www.example.com", "/a"), "a=1"},
        TCase{"PathToItsFolder", {{"a=1; Path=/a"}}, At("www.example.com", "/a/b"), "a=1"},
        TCase{"PathNotToLookAlikes", {{"a=1; Path=/a"}}, At("www.example.com", "/ab"), ""},
        TCase{"PathNotToItsParent", {{"a=1; Path=/a"}}, At("www.example.com", "/"), ""},
        TCase{"PathEndingInASlash", {{"a=1; Path=/a/"}}, At("www.example.com", "/a/b"), "a=1"},
        TCase{"PathEndingInASlashNotToItsName", {{"a=1; Path=/a/"}}, At("www.example.com", "/a"), ""},
        TCase{"DefaultPathIsTheFolder",
              {From("a=1", "www.example.com", "/dir/page")},
              At("www.example.com", "/dir/x"),
              "a=1"},
        TCase{"DefaultPathNotToOtherFolders",
              {From("a=1", "www.example.com", "/dir/page")},
              At("www.example.com", "/other"),
              ""},
        TCase{"DefaultPathOfATopPageIsTheRoot",
              {From("a=1", "www.example.com", "/page")},
              At("www.example.com", "/x/y"),
              "a=1"},
        TCase{"RelativePathIsTheDefault",
              {From("a=1; Path=x", "www.example.com", "/dir/page")},
              At("www.example.com", "/x"),
              ""},
        TCase{"EmptyRequestPathIsTheRoot", {{"a=1"}}, At("www.example.com", ""), "a=1"},
        TCase{"LongestPathFirst", {{"a=1; Path=/"}, {"b=2; Path=/x"}}, At("www.example.com", "/x/y"), "b=2; a=1"},
        TCase{"SameNameOnTwoPaths", {{"a=1; Path=/"}, {"a=2; Path=/x"}}, At("www.example.com", "/x"), "a=2; a=1"}),
    [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.name); });

// kNow is exactly the 00:00:00 of the Expires dates. A cookie lasts while the time is before its
// end, so an end one second ahead holds at After(0) and is gone at After(1). Max-Age wins over
// Expires in either order. Lifetimes stop at 400 days. Unreadable dates fall back to a session
// cookie. A lifetime of zero, less than zero, or an Expires in the past removes a kept cookie of
// that host, path and name, leaving any other path's.
INSTANTIATE_TEST_SUITE_P(
    SecureAndLifetime, Cookies,
    ::testing::Values(
        TCase{"SecureOverHttps", {Over("a=1; Secure", true)}, At("www.example.com", "/", true), "a=1"},
        TCase{"SecureNeverOverHttp", {Over("a=1; Secure", true)}, At("www.example.com", "/", false), ""},
        TCase{"SecureFromHttpNotKept", {Over("a=1; Secure", false)}, At("www.example.com", "/", true), ""},
        TCase{"PlainOverHttps", {{"a=1"}}, At("www.example.com", "/", true), "a=1"},
        TCase{"SessionCookieLasts", {{"a=1"}}, After(1000 * kDay), "a=1"},
        TCase{"ExpiresASecondAhead", {{"a=1; Expires=Tue, 08 Dec 2026 00:00:01 GMT"}}, After(0), "a=1"},
        TCase{"ExpiresAtItsTime", {{"a=1; Expires=Tue, 08 Dec 2026 00:00:01 GMT"}}, After(1), ""},
        TCase{"ExpiresNow", {{"a=1; Expires=Tue, 08 Dec 2026 00:00:00 GMT"}}, After(0), ""},
        TCase{"ExpiresOldStyleYear", {{"a=1; expires=Tuesday, 08-Dec-26 00:00:01 GMT"}}, After(0), "a=1"},
        TCase{"ExpiresAsctime", {{"a=1; Expires=Tue Dec  8 00:00:01 2026"}}, After(0), "a=1"},
        TCase{"ExpiresAsctimePast", {{"a=1; Expires=Mon Dec  7 23:59:59 2026"}}, After(0), ""},
        TCase{"ExpiresCappedAt400Days", {{"a=1; Expires=Fri, 01 Jan 2100 00:00:00 GMT"}}, After(401 * kDay), ""},
        TCase{"UnreadableExpiresIsTheSession", {{"a=1; Expires=tomorrow"}}, After(1000 * kDay), "a=1"},
        TCase{"NoSuchDayIsTheSession", {{"a=1; Expires=30 Feb 2020 00:00:00"}}, After(0), "a=1"},
        TCase{"MaxAgeLasts", {{"a=1; Max-Age=60"}}, After(59), "a=1"},
        TCase{"MaxAgeEnds", {{"a=1; Max-Age=60"}}, After(60), ""},
        TCase{"MaxAgeBeforeExpires", {{"a=1; Max-Age=60; Expires=Thu, 01 Jan 2015 00:00:00 GMT"}}, After(0), "a=1"},
        TCase{"MaxAgeBeforeALaterExpires", {{"a=1; Expires=Fri, 01 Jan 2027 00:00:00 GMT; Max-Age=60"}}, After(61), ""},
        TCase{"HugeMaxAgeCapped", {{"a=1; Max-Age=99999999999999999999"}}, After(401 * kDay), ""},
        TCase{"UnreadableMaxAgeIgnored", {{"a=1; Max-Age=soon"}}, After(1000 * kDay), "a=1"},
        TCase{"MaxAgeZeroRemoves", {{"a=1"}, {"b=2"}, {"a=x; Max-Age=0"}}, After(0), "b=2"},
        TCase{"NegativeMaxAgeRemoves", {{"a=1"}, {"a=x; Max-Age=-5"}}, After(0), ""},
        TCase{"PastExpiresRemoves", {{"a=1"}, {"a=; Expires=Thu, 01 Jan 1970 00:00:00 GMT"}}, After(0), ""},
        TCase{"RemovalOnlyOfItsPath", {{"a=1; Path=/"}, {"a=1; Path=/x; Max-Age=0"}}, After(0), "a=1"}),
    [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.name); });

// Name and value are trimmed of spaces and kept with quotes and any later '='. A field without '='
// or without a name is dropped, and so is a control character, tab or line break in the value.
// With the one-letter name, a value of kMaxCookieBytes - 1 bytes is kept and one byte more is
// refused. A second cookie of the same name replaces the first, and unknown attributes change
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Fields, Cookies,
    ::testing::Values(
        TCase{"NameAndValueTrimmed", {{" a = 1 ;path=/"}}, At("www.example.com"), "a=1"},
        TCase{"QuotesKept", {{"a=\"x y\""}}, At("www.example.com"), "a=\"x y\""},
        TCase{"EqualsInTheValueKept", {{"a=b=c"}}, At("www.example.com"), "a=b=c"},
        TCase{"EmptyValueKept", {{"a="}}, At("www.example.com"), "a="},
        TCase{"NoEqualsNotKept", {{"novalue"}}, At("www.example.com"), ""},
        TCase{"EmptyNameNotKept", {{"=1"}}, At("www.example.com"), ""},
        TCase{"ControlCharacterNotKept", {{"a=1\x01"}}, At("www.example.com"), ""},
        TCase{"LineBreakNotKept", {{"a=1\r\nX-Evil: 1"}}, At("www.example.com"), ""},
        TCase{"TabInTheValueNotKept", {{"a=b\tc"}}, At("www.example.com"), ""},
        TCase{"ControlInTheRequestPathNotKept",
              {From("a=1", "www.example.com", "/d\x01/page")},
              At("www.example.com", "/d\x01/x"),
              ""},
        TCase{"ControlInTheRequestPathBesideAPath",
              {From("a=1; Path=/", "www.example.com", "/d\x01/page")},
              At("www.example.com", "/x"),
              "a=1"},
        TCase{"TabBesideAnAttributeIsSpace", {{"a=1;\tPath=/x"}}, At("www.example.com", "/x"), "a=1"},
        TCase{"LastOfAnAttributeCounts", {{"a=1; Path=/x; Path=/y"}}, At("www.example.com", "/y"), "a=1"},
        TCase{"TooLongNotKept", {{"a=" + std::string(CCookieJar::kMaxCookieBytes, 'v')}}, At("www.example.com"), ""},
        TCase{"LongestKept",
              {{"a=" + std::string(CCookieJar::kMaxCookieBytes - 1, 'v')}},
              At("www.example.com"),
              "a=" + std::string(CCookieJar::kMaxCookieBytes - 1, 'v')},
        TCase{"SameNameReplaced", {{"a=1"}, {"a=2"}}, At("www.example.com"), "a=2"},
        TCase{"UnknownAttributesIgnored",
              {{"a=1; HttpOnly; SameSite=Lax; Priority=High"}},
              At("www.example.com"),
              "a=1"}),
    [](const ::testing::TestParamInfo<TCase>& info) { return std::string(info.param.name); });

// A jar never grows past its caps, however many cookies a site sets; a
// cookie already kept can still be changed, and an expired one makes room.
TEST(CookieJar, KeepsWithinItsCaps) {
  // After kMaxPerDomain + 10 different names from one domain, only kMaxPerDomain are kept.
  CCookieJar::Store store;
  const CCookieJar jar(&store);
  for (size_t i = 0; i < CCookieJar::kMaxPerDomain + 10; ++i)
    jar.Take("a.example", "/", false, "n" + std::to_string(i) + "=1", kNow);
  EXPECT_EQ(store.size(), CCookieJar::kMaxPerDomain);
  // Changing a cookie already kept still works at the cap, and another domain still has room.
  jar.Take("a.example", "/", false, "n0=changed", kNow);
  EXPECT_NE(jar.Field("a.example", "/", false, kNow).find("n0=changed"), std::string::npos);
  jar.Take("b.example", "/", false, "other=1", kNow);
  EXPECT_EQ(jar.Field("b.example", "/", false, kNow), "other=1");

  // n1 now ends at kNow + 5, so by kNow + 10 it has expired, and its place lets "late" in despite
  // the cap.
  jar.Take("a.example", "/", false, "n1=1; Max-Age=5", kNow);
  jar.Take("a.example", "/", false, "late=1", kNow + 10);
  EXPECT_NE(jar.Field("a.example", "/", false, kNow + 10).find("late=1"), std::string::npos);

  // New hosts, one cookie each, fill the jar only up to kMaxCookies in all.
  for (size_t i = 0; i < CCookieJar::kMaxCookies; ++i)
    jar.Take("host" + std::to_string(i) + ".example", "/", false, "x=1", kNow);
  EXPECT_EQ(store.size(), CCookieJar::kMaxCookies);
}

// What the jar keeps reads back the same, and lines it cannot read (not of
// its own making) are never sent.
TEST(CookieJar, SendsOnlyLinesItCanRead) {
  // The key joins host, path and name with tabs. The line holds host, FALSE for a host-only
  // cookie, path, TRUE for Secure, the end time kNow + 100, then name and value.
  CCookieJar::Store store;
  const CCookieJar jar(&store);
  jar.Take("example.com", "/", true, "a=1; Secure; Path=/p; Max-Age=100", kNow);
  ASSERT_EQ(store.size(), 1u);
  EXPECT_EQ(store.begin()->first, "example.com\t/p\ta");
  EXPECT_EQ(store.begin()->second, "example.com\tFALSE\t/p\tTRUE\t" + std::to_string(kNow + 100) + "\ta\t1");
  // Neither added line shows in the Cookie field; only the cookie the jar took itself is sent.
  store["junk"] = "not a cookie line";
  store["junk2"] = "example.com\tFALSE\t/\tFALSE\t-1\tb\t2";
  EXPECT_EQ(jar.Field("example.com", "/p", true, kNow), "a=1");
}

}  // namespace
