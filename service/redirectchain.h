#pragma once
// The hops of a navigation: a redirect's Location, resolved against the
// address that answered, is where the headless browser goes next.

#include <QByteArray>
#include <QUrl>

class CRedirectChain {
 public:
  // Where a response to hop number `hop` (0 for the first page) leads, or an
  // empty address when the chain ends there: no redirect, too many hops, or
  // a Location that is not an http or https address with a host.
  static QUrl NextHop(const QUrl& current, int status, const QByteArray& location, int hop);

  static constexpr int kMaxHops = 12;
};
