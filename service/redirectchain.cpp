#include "redirectchain.h"

QUrl CRedirectChain::NextHop(const QUrl& current, int status, const QByteArray& location, int hop) {
  if (status < 300 || status > 399 || location.isEmpty() || hop + 1 >= kMaxHops) return {};
  QUrl next = current.resolved(QUrl::fromEncoded(location));
  // A web page can only send the browser on to another web page: a server
  // must not make the player open a local file or another protocol.
  bool web = next.scheme() == "http" || next.scheme() == "https";
  return web && next.isValid() && !next.host().isEmpty() ? next : QUrl();
}
