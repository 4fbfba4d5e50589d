// QVHostUtility: the machine's local IP addresses. The interface named "en0" is preferred; when
// no interface has that name (as usual on Linux), the interface carrying the default route
// stands in for it. Synchronous; any thread.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

struct sockaddr_in;
struct sockaddr_in6;

class QVHostUtility {
 public:
  // The presentation form of the address, or "" when it cannot be written.
  static QString hostFromSockaddr4(const sockaddr_in* address);
  static QString hostFromSockaddr6(const sockaddr_in6* address);
  // The last address of the preferred interface alone; else every IPv4 address, else every IPv6
  // address, in the system's order (possibly none).
  static QStringList getIPAddress();
};

namespace peltrix_util {
// The interface of the default route with the lowest metric in a /proc/net/route text, or "".
QString DefaultRouteInterface(const QByteArray& route_table);
}  // namespace peltrix_util
