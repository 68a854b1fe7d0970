/*
 * Parses Set-Cookie fields into tab-separated lines kept in the caller's map, and builds Cookie
 * fields from those lines. Take runs a field through ParseSetCookie, checks its Domain against the
 * host and works out the expiry with ExpiryOf. It then either erases the cookie's key or, when
 * HasRoomFor allows, stores its line. Field reads each stored line back with FromLine and keeps
 * those whose domain, path, security and expiry fit the request. Every key starts with the domain
 * and a tab, so one domain's keys sit together in the map's order, which Fits relies on.
 */
#include "cookiejar.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "httptext.h"

namespace {

using httptext::IsDigit;
using httptext::Lower;
using httptext::Split;
using httptext::Trimmed;

// Positions of the fields in a stored line, in the order Line writes them; kFields is their count,
// seven.
enum { kDomain, kSubdomains, kPath, kSecure, kExpiry, kName, kValue, kFields };

constexpr char kYes[] = "TRUE", kNo[] = "FALSE";
constexpr long long kSecondsPerDay = 24 * 60 * 60;
// Twelve digits stay far inside long long, so stoll never overflows on a checked expiry or
// Max-Age.
constexpr int kMaxNumberDigits = 12;

struct TCookie {
  std::string domain;
  bool subdomains = false;
  std::string path;
  bool secure = false;
  long long expiry = 0;  // 0: the session
  std::string name, value;
};

// A field with a control character other than a tab is not a cookie to
// any browser.
bool HasControl(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; });
}

bool HasTab(const std::string& text) { return text.find('\t') != std::string::npos; }

// Domain, path and name identify a cookie: a new one with the same three replaces the old line.
std::string Key(const TCookie& c) { return c.domain + '\t' + c.path + '\t' + c.name; }

std::string Line(const TCookie& c) {
  return c.domain + '\t' + (c.subdomains ? kYes : kNo) + '\t' + c.path + '\t' + (c.secure ? kYes : kNo) + '\t' +
         std::to_string(c.expiry) + '\t' + c.name + '\t' + c.value;
}

// A line is unreadable unless it has exactly seven fields, a non-empty domain, a path starting
// with '/' and a digits-only expiry of at most twelve digits. Any flag text other than TRUE reads
// as false.
std::optional<TCookie> FromLine(const std::string& line) {
  const std::vector<std::string> fields = Split(line, '\t');
  if (fields.size() != kFields || fields[kDomain].empty() || !fields[kPath].starts_with('/') ||
      fields[kExpiry].empty() || fields[kExpiry].size() > kMaxNumberDigits ||
      !std::all_of(fields[kExpiry].begin(), fields[kExpiry].end(), IsDigit))
    return std::nullopt;
  return TCookie{fields[kDomain],         fields[kSubdomains] == kYes, fields[kPath],
                 fields[kSecure] == kYes, std::stoll(fields[kExpiry]), fields[kName],
                 fields[kValue]};
}

bool Expired(const TCookie& c, long long now) { return c.expiry != 0 && c.expiry <= now; }

// A host holding a colon, or made only of digits and dots, counts as an address, and an address
// matches only exactly.
bool IsAddress(const std::string& host) {
  return host.find(':') != std::string::npos ||
         std::all_of(host.begin(), host.end(), [](char c) { return IsDigit(c) || c == '.'; });
}

bool DomainMatch(const std::string& host, const std::string& domain) {
  if (host == domain) return true;
  return !IsAddress(host) && host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

// Cookie path "/docs" matches "/docs" and "/docs/a" but not "/docsx". Cookie path "/docs/" matches
// "/docs/a" through its own trailing slash.
bool PathMatch(const std::string& path, const std::string& cookiePath) {
  if (!path.starts_with(cookiePath)) return false;
  return path.size() == cookiePath.size() || cookiePath.back() == '/' || path[cookiePath.size()] == '/';
}

// The folder of the request's path: a cookie without a Path of its own
// belongs there.
std::string DefaultPath(const std::string& path) {
  // "/a/b" gives "/a"; "/a", "" and a path not starting with '/' give "/".
  const size_t last = path.rfind('/');
  if (path.empty() || path[0] != '/' || last == 0) return "/";
  return path.substr(0, last);
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
long long DaysFromCivil(long long year, int month, int day) {
  // Counting years from March puts the leap day last. For 1970-01-01: year 1969, era 4, yearOfEra
  // 369, dayOfYear 306, dayOfEra 135080, and 4 * 146097 + 135080 - 719468 is 0.
  year -= month <= 2;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const long long yearOfEra = year - era * 400;
  const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

int DaysInMonth(long long year, int month) {
  static constexpr std::array<int, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Letters, digits and ':' are not delimiters, so "07:28:00" stays one token for ParseTime.
bool IsDateDelimiter(unsigned char c) {
  return c == 0x09 || (c >= 0x20 && c <= 0x2f) || (c >= 0x3b && c <= 0x40) || (c >= 0x5b && c <= 0x60) ||
         (c >= 0x7b && c <= 0x7e);
}

// The leading digits of a token, when there are `least` to `most` of them
// and no digit follows; -1 otherwise.
int LeadingNumber(const std::string& token, size_t least, size_t most, size_t* end = nullptr) {
  size_t digits = 0;
  while (digits < token.size() && IsDigit(token[digits])) ++digits;
  if (digits < least || digits > most) return -1;
  if (end) *end = digits;
  return std::stoi(token.substr(0, digits));
}

bool ParseTime(const std::string& token, int* hms) {
  std::string rest = token;
  for (int part = 0; part < 3; ++part) {
    size_t end = 0;
    const int value = LeadingNumber(rest, 1, 2, &end);
    // Each part is one or two digits. The first two must be followed by ':'; the third may be
    // followed by anything.
    if (value < 0 || (part < 2 && (end >= rest.size() || rest[end] != ':'))) return false;
    hms[part] = value;
    rest = rest.substr(std::min(end + 1, rest.size()));
  }
  return true;
}

int MonthOf(const std::string& token) {
  static constexpr std::array<const char*, 12> kMonths{"jan", "feb", "mar", "apr", "may", "jun",
                                                       "jul", "aug", "sep", "oct", "nov", "dec"};
  const std::string prefix = Lower(token.substr(0, 3));
  for (size_t i = 0; i < kMonths.size(); ++i)
    if (prefix == kMonths[i]) return static_cast<int>(i) + 1;
  return -1;
}

// A cookie date as browsers read one (RFC 6265, 5.1.1): the time, the day,
// the month and the year found among its words in any order.
std::optional<long long> ParseDate(const std::string& text) {
  int hms[3] = {-1, -1, -1}, day = -1, month = -1, year = -1;
  std::string token;
  // The loop runs one past the end, so the last token is judged too.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !IsDateDelimiter(static_cast<unsigned char>(text[i]))) {
      token += text[i];
      continue;
    }
    if (token.empty()) continue;
    // Each token fills the first still-missing part it fits, tried as time, day, month, then year.
    // A failed try stores -1, so that part stays open. In "Wed, 21 Oct 2015 07:28:00 GMT", "Wed"
    // and "GMT" fill nothing, 21 is the day, Oct is month 10, 2015 is the year and 07:28:00 is the
    // time.
    if (hms[0] < 0 && ParseTime(token, hms)) {
    } else if (day < 0 && (day = LeadingNumber(token, 1, 2)) >= 0) {
    } else if (month < 0 && (month = MonthOf(token)) >= 0) {
    } else if (year < 0) {
      year = LeadingNumber(token, 2, 4);
    }
    token.clear();
  }
  // Two-digit years: 70 to 99 mean the 1900s and 0 to 69 the 2000s, so "15" becomes 2015.
  if (year >= 70 && year <= 99) year += 1900;
  if (year >= 0 && year <= 69) year += 2000;
  constexpr int kFirstYear = 1601, kLastHour = 23, kLastMinute = 59;
  // The date is refused if a part is missing, the hour is past 23, the minute or second is past
  // 59, the year is before 1601 or the day is past its month's length.
  if (hms[0] < 0 || day < 1 || month < 1 || year < kFirstYear || hms[0] > kLastHour || hms[1] > kLastMinute ||
      hms[2] > kLastMinute || day > DaysInMonth(year, month))
    return std::nullopt;
  return DaysFromCivil(year, month, day) * kSecondsPerDay + hms[0] * 3600LL + hms[1] * 60LL + hms[2];
}

// Max-Age: an optional minus and digits; a huge number is as good as the
// longest lifetime.
std::optional<long long> ParseMaxAge(const std::string& text) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::string digits = text.substr(negative ? 1 : 0);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsDigit)) return std::nullopt;
  // Any negative age counts as 0, which ExpiryOf turns into removal.
  if (negative) return 0;
  // Leading zeros do not count toward the twelve-digit limit, so "0000000000005" is 5.
  const size_t significant = std::min(digits.find_first_not_of('0'), digits.size());
  if (digits.size() - significant > kMaxNumberDigits) return CCookieJar::kMaxLifetimeSeconds;
  return std::stoll(digits);
}

struct TSetCookie {
  TCookie cookie;
  std::optional<std::string> domain;
  std::optional<long long> expires, maxAge;
};

void TakeAttribute(const std::string& attribute, const std::string& requestPath, TSetCookie* set) {
  const size_t equals = attribute.find('=');
  const std::string name = Lower(Trimmed(attribute.substr(0, equals)));
  const std::string value = equals == std::string::npos ? "" : Trimmed(attribute.substr(equals + 1));
  if (name == "expires") {
    // An Expires or Max-Age that does not parse is ignored, and any earlier valid one stays. A
    // later valid one overrides it. Unknown attributes do nothing.
    if (auto date = ParseDate(value)) set->expires = date;
  } else if (name == "max-age") {
    if (auto age = ParseMaxAge(value)) set->maxAge = age;
  } else if (name == "domain") {
    // The leading dot is dropped and the name lowered, so ".Example.COM" becomes "example.com".
    if (!value.empty()) set->domain = Lower(value[0] == '.' ? value.substr(1) : value);
  } else if (name == "path") {
    // A Path that is empty or does not start with '/' falls back to the request's folder.
    set->cookie.path = value.empty() || value[0] != '/' ? DefaultPath(requestPath) : value;
  } else if (name == "secure") {
    set->cookie.secure = true;
  }
}

std::optional<TSetCookie> ParseSetCookie(const std::string& field, const std::string& requestPath) {
  if (HasControl(field)) return std::nullopt;
  const std::vector<std::string> parts = Split(field, ';');
  // Only the first ';'-separated part holds name and value; without '=' there is no cookie.
  const size_t equals = parts[0].find('=');
  if (equals == std::string::npos) return std::nullopt;
  TSetCookie set;
  set.cookie.name = Trimmed(parts[0].substr(0, equals));
  set.cookie.value = Trimmed(parts[0].substr(equals + 1));
  // The limit applies to name and value together, after trimming.
  if (set.cookie.name.empty() || set.cookie.name.size() + set.cookie.value.size() > CCookieJar::kMaxCookieBytes)
    return std::nullopt;
  // Set before the attributes, so a valid Path attribute replaces it.
  set.cookie.path = DefaultPath(requestPath);
  for (size_t i = 1; i < parts.size(); ++i) TakeAttribute(parts[i], requestPath, &set);
  // A tab would end a field of the stored line; a path taken from the
  // request may hold any byte.
  if (HasTab(set.cookie.name) || HasTab(set.cookie.value) || HasTab(set.cookie.path) || HasControl(set.cookie.path) ||
      (set.domain && HasTab(*set.domain)))
    return std::nullopt;
  return set;
}

// When the cookie ends, Max-Age before Expires: 0 for the session, none
// for a cookie its server removes.
std::optional<long long> ExpiryOf(const TSetCookie& set, long long now) {
  // With now = 1000 and Max-Age 3600 the expiry is 4600. No expiry lies more than 34,560,000
  // seconds (400 days) past now.
  const long long latest = now + CCookieJar::kMaxLifetimeSeconds;
  if (set.maxAge) {
    if (*set.maxAge <= 0) return std::nullopt;
    return std::min(latest, now + *set.maxAge);
  }
  if (set.expires) {
    if (*set.expires <= now) return std::nullopt;
    return std::min(latest, *set.expires);
  }
  return 0;
}

}  // namespace

void CCookieJar::Take(const std::string& host, const std::string& path, bool secure, const std::string& field,
                      long long now) const {
  std::optional<TSetCookie> set = ParseSetCookie(field, path);
  // A secure cookie comes over https only, or a plain page could set one
  // its https pages would trust.
  if (!set || (set->cookie.secure && !secure) || HasControl(host) || HasTab(host)) return;
  TCookie& cookie = set->cookie;
  const std::string lowerHost = Lower(host);
  if (set->domain) {
    const std::string& domain = *set->domain;
    const bool covers = DomainMatch(lowerHost, domain) && domain.find('.') != std::string::npos;
    if (domain != lowerHost && !covers) return;
    cookie.domain = domain;
    // A Domain that is an address covers only itself.
    cookie.subdomains = !IsAddress(domain);
  } else {
    cookie.domain = lowerHost;
  }
  const std::optional<long long> expiry = ExpiryOf(*set, now);
  const std::string key = Key(cookie);
  // A removal erases the key whether or not the jar is full.
  if (!expiry) {
    store_->erase(key);
    return;
  }
  cookie.expiry = *expiry;
  // With no room, the new cookie is dropped and the store stays as it was.
  if (HasRoomFor(key, cookie.domain, now)) (*store_)[key] = Line(cookie);
}

bool CCookieJar::HasRoomFor(const std::string& key, const std::string& domain, long long now) const {
  // Replacing an existing key never grows the store, so there is always room for it.
  if (store_->count(key) || Fits(domain)) return true;
  // Full: what has expired (or cannot be read) makes room first.
  for (auto it = store_->begin(); it != store_->end();) {
    std::optional<TCookie> kept = FromLine(it->second);
    it = !kept || Expired(*kept, now) ? store_->erase(it) : std::next(it);
  }
  return Fits(domain);
}

bool CCookieJar::Fits(const std::string& domain) const {
  const std::string prefix = domain + '\t';
  size_t ofDomain = 0;
  // All of the domain's keys follow the lower_bound of domain plus tab. Only cookies stored under
  // exactly that domain are counted, not those of its subdomains.
  for (auto it = store_->lower_bound(prefix); it != store_->end() && it->first.starts_with(prefix); ++it) ++ofDomain;
  return store_->size() < kMaxCookies && ofDomain < kMaxPerDomain;
}

std::string CCookieJar::Field(const std::string& host, const std::string& path, bool secure, long long now) const {
  const std::string lowerHost = Lower(host);
  const std::string requestPath = path.empty() ? "/" : path;
  std::vector<TCookie> sent;
  for (const auto& [key, line] : *store_) {
    std::optional<TCookie> c = FromLine(line);
    if (!c || Expired(*c, now) || (c->secure && !secure) || !PathMatch(requestPath, c->path)) continue;
    // Host-only cookies need the exact host; the others also match its subdomains.
    if (c->subdomains ? DomainMatch(lowerHost, c->domain) : lowerHost == c->domain) sent.push_back(std::move(*c));
  }
  // Among paths of equal length, stable_sort keeps the map's order: domain, then path, then name.
  std::stable_sort(sent.begin(), sent.end(),
                   [](const TCookie& a, const TCookie& b) { return a.path.size() > b.path.size(); });
  std::string field;
  for (const TCookie& c : sent) field += (field.empty() ? "" : "; ") + c.name + '=' + c.value;
  return field;
}
