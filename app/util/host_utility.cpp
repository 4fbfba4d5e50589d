/*
 * Gathers the interfaces' addresses with getifaddrs and narrows them to one when a preferred
 * interface is found. The routing table is read only if no interface bears the fixed name. Its
 * parser takes the text as an argument, apart from the file reading.
 */
#include "app/util/host_utility.h"

#include <QtCore/QFile>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <limits>

#include "app/platform/foundation/log.h"

namespace {

constexpr char kPreferredInterface[] = "en0";

QString RouteInterface() {
  QFile file("/proc/net/route");
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return peltrix_util::DefaultRouteInterface(file.read(1 << 20));
}

}  // namespace

namespace peltrix_util {

QString DefaultRouteInterface(const QByteArray& route_table) {
  // Iface Destination Gateway Flags RefCnt Use Metric Mask ...; a default route has destination
  // and mask 0 and is up (flag 1).
  QString best;
  // Starts at the maximum so that an ordinary metric beats it; with metrics 600 and 100 the second
  // wins, and on a tie the earlier line stays.
  qlonglong best_metric = std::numeric_limits<qlonglong>::max();
  const QList<QByteArray> lines = route_table.split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {
    // simplified() turns tabs and padding into single spaces, so the indexes below match the
    // columns. An empty last line yields one field and is skipped.
    const QList<QByteArray> fields = lines[i].simplified().split(' ');
    if (fields.size() < 8) continue;
    bool ok_flags = false;
    bool ok_metric = false;
    // Flags are hexadecimal and the metric is decimal; "0003" has bit 1 set, so that route is up.
    const qulonglong flags = fields[3].toULongLong(&ok_flags, 16);
    const qlonglong metric = fields[6].toLongLong(&ok_metric);
    if (!ok_flags || !ok_metric || (flags & 1) == 0) continue;
    if (fields[1] != "00000000" || fields[7] != "00000000") continue;
    if (metric < best_metric) {
      best_metric = metric;
      best = QString::fromLatin1(fields[0]);
    }
  }
  return best;
}

}  // namespace peltrix_util

QString QVHostUtility::hostFromSockaddr4(const sockaddr_in* address) {
  char text[INET_ADDRSTRLEN] = {};
  if (address == nullptr || inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text)) == nullptr) return QString("");
  return QString::fromLatin1(text);
}

QString QVHostUtility::hostFromSockaddr6(const sockaddr_in6* address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address == nullptr || inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof(text)) == nullptr) {
    return QString("");
  }
  return QString::fromLatin1(text);
}

QStringList QVHostUtility::getIPAddress() {
  QStringList ipv4;
  QStringList ipv6;
  QString preferred;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) == 0) {
    QString preferred_name = kPreferredInterface;
    bool named = false;
    for (ifaddrs* entry = list; entry != nullptr && !named; entry = entry->ifa_next) {
      named = entry->ifa_name != nullptr && qstrcmp(entry->ifa_name, kPreferredInterface) == 0;
    }
    // If no default route is found the name stays empty, no entry is preferred, and the full lists
    // are returned.
    if (!named) preferred_name = RouteInterface();
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
      // getifaddrs may list an interface without an address.
      if (entry->ifa_addr == nullptr) continue;
      const bool is_preferred = !preferred_name.isEmpty() && entry->ifa_name != nullptr &&
                                preferred_name == QLatin1String(entry->ifa_name);
      QString text;
      if (entry->ifa_addr->sa_family == AF_INET) {
        text = hostFromSockaddr4(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr));
        if (!text.isEmpty()) ipv4.append(text);
      } else if (entry->ifa_addr->sa_family == AF_INET6) {
        text = hostFromSockaddr6(reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr));
        if (!text.isEmpty()) ipv6.append(text);
      } else {
        // Skipping other families keeps their empty text from overwriting `preferred` below.
        continue;
      }
      // Later entries overwrite earlier ones: an IPv4 address followed by an IPv6 one on this
      // interface leaves the IPv6 text.
      if (is_preferred) preferred = text;
    }
    freeifaddrs(list);
  }
  if (!preferred.isEmpty()) {
    platform::log("ip: " + preferred);
    return QStringList{preferred};
  }
  return ipv4.isEmpty() ? ipv6 : ipv4;
}
