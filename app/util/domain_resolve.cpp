/*
 * Resolves a host name to address texts, asking for IPv4 first and for IPv6 if that fails. Lookups
 * go through a replaceable process-wide function, or through getaddrinfo when none is set. The
 * single-address forms take their answer from the full list.
 */
#include "app/util/domain_resolve.h"

#include <QtCore/QRandomGenerator>
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstring>

namespace {

bool SystemResolver(const std::string& name, int family, std::vector<sockaddr_storage>& out) {
  addrinfo hints{};
  hints.ai_family = family;
  hints.ai_socktype = SOCK_STREAM;  // one socket type, so each address comes once
  addrinfo* answer = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &answer) != 0) return false;
  for (addrinfo* a = answer; a != nullptr; a = a->ai_next) {
    // Guards the copy below, whose target has a fixed size.
    if (a->ai_addr == nullptr || a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    sockaddr_storage address{};
    std::memcpy(&address, a->ai_addr, a->ai_addrlen);
    out.push_back(address);
  }
  freeaddrinfo(answer);
  // An answer without usable addresses counts as a failure, which lets the caller go on to the
  // other family.
  return !out.empty();
}

QVDomainResolve::Resolver& CurrentResolver() {
  static QVDomainResolve::Resolver resolver;
  return resolver;
}

bool Resolve(const std::string& name, int family, std::vector<sockaddr_storage>& out) {
  const QVDomainResolve::Resolver& resolver = CurrentResolver();
  // An empty std::function tests false and so selects the system resolver.
  return resolver ? resolver(name, family, out) : SystemResolver(name, family, out);
}

// A name that is not an IPv4 address gives INADDR_NONE, which is not zero, so ordinary host names
// do not match.
bool ParsesAsZero(const QByteArray& name) { return inet_addr(name.constData()) == 0; }

}  // namespace

void QVDomainResolve::setResolver(Resolver resolver) { CurrentResolver() = std::move(resolver); }

std::optional<QStringList> QVDomainResolve::addressList(const QString& name) {
  if (name.isEmpty()) return std::nullopt;
  const QByteArray utf8 = name.toUtf8();
  if (ParsesAsZero(utf8)) return QStringList{name};
  const std::string host(utf8.constData());  // the resolver reads up to a zero character
  std::vector<sockaddr_storage> addresses;
  if (!Resolve(host, AF_INET, addresses)) {
    // Drops whatever a failed first lookup may have left in the vector.
    addresses.clear();
    if (!Resolve(host, AF_INET6, addresses)) {
      std::printf("gethostbyname error for host:%s\n", host.c_str());
      std::fflush(stdout);
      return std::nullopt;
    }
  }
  QStringList list;
  for (const sockaddr_storage& address : addresses) {
    // This length holds the longest IPv6 text, so IPv4 fits too.
    char text[INET6_ADDRSTRLEN] = {};
    const void* bytes = nullptr;
    if (address.ss_family == AF_INET) {
      bytes = &reinterpret_cast<const sockaddr_in*>(&address)->sin_addr;
    } else if (address.ss_family == AF_INET6) {
      bytes = &reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr;
    } else {
      std::printf("unknown address type\n");
      std::fflush(stdout);
      // An unknown family is skipped, so the list can come back empty yet present.
      continue;
    }
    if (inet_ntop(address.ss_family, bytes, text, sizeof(text)) != nullptr) list.append(QString::fromUtf8(text));
  }
  return list;
}

std::optional<QString> QVDomainResolve::addressString(const QString& name, bool random) {
  if (name.isEmpty()) return std::nullopt;
  if (ParsesAsZero(name.toUtf8())) return QString(name);
  const std::optional<QStringList> list = addressList(name);
  // Covers both a failed lookup and a list that is present but empty.
  if (!list || list->isEmpty()) return std::nullopt;
  qsizetype index = 0;
  if (random && list->size() > 1) {
    // The remainder keeps the index in range: with 3 addresses, a draw of 7 gives index 1.
    index = static_cast<qsizetype>(QRandomGenerator::global()->generate() % static_cast<quint32>(list->size()));
  }
  return QString(list->at(index));
}

std::optional<QString> QVDomainResolve::addressString(const QString& name) { return addressString(name, false); }
