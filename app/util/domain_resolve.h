// QVDomainResolve: a host name to its address texts, through a thread-safe resolver
// (getaddrinfo: IPv4 first, IPv6 when there is no IPv4 answer, each address once in the
// resolver's order). nil is std::nullopt. Blocks the calling thread; any thread.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <sys/socket.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QVDomainResolve {
 public:
  // nil for a null or empty name and for a name that does not resolve (after printing
  // "gethostbyname error for host:<name>" to standard output). The text "0.0.0.0", which the
  // IPv4 parser reads as 0, answers itself.
  static std::optional<QStringList> addressList(const QString& name);
  // The first address, or a random one when `random` is set and there are several.
  static std::optional<QString> addressString(const QString& name, bool random);
  static std::optional<QString> addressString(const QString& name);

  // The resolver seam: fills the addresses of one family, false when the name has none there.
  using Resolver = std::function<bool(const std::string& name, int family, std::vector<sockaddr_storage>& out)>;
  // Replaces the system resolver (an empty function restores it). Only while nothing resolves.
  static void setResolver(Resolver resolver);
};
