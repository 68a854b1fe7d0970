#pragma once
// The cookies of one session, as a browser keeps them: taken from the
// Set-Cookie fields of the answers, by their Domain, Path, Expires, Max-Age
// and Secure, and sent back with the requests they match.
//
// The cookies live in a map the caller owns (one for the whole program, or
// one a navigation), a line of text a cookie, by domain, path and name; a
// line holds, separated by tabs: domain, whether it covers the domain's
// subdomains (TRUE or FALSE), path, secure (TRUE or FALSE), expiry (seconds
// since the epoch, 0 for the session) and name and value.
//
// Without the list of public suffixes a Domain must hold a dot (or be the
// host itself): "com" would share a cookie with every site under it.

#include <map>
#include <string>

class CCookieJar {
 public:
  using Store = std::map<std::string, std::string>;

  explicit CCookieJar(Store* store) : store_(store) {}

  // Takes a Set-Cookie field of an answer from `host` to a request for
  // `path` (the address's path, without its query), `secure` when it came
  // over https. `now`: seconds since the epoch.
  void Take(const std::string& host, const std::string& path, bool secure, const std::string& field,
            long long now) const;
  // The value of the Cookie field of a request: the cookies that match, the
  // longest paths first; "" when none does.
  std::string Field(const std::string& host, const std::string& path, bool secure, long long now) const;

  // A name and value together longer than this are not kept.
  static constexpr size_t kMaxCookieBytes = 4096;
  // Beyond this many, a new cookie is not kept (until others expire).
  static constexpr size_t kMaxCookies = 3000;
  static constexpr size_t kMaxPerDomain = 50;
  // An expiry is never further off than this.
  static constexpr long long kMaxLifetimeSeconds = 400LL * 24 * 60 * 60;

 private:
  bool HasRoomFor(const std::string& key, const std::string& domain, long long now) const;
  bool Fits(const std::string& domain) const;

  Store* store_;
};
