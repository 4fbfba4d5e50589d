// CNetAddress: a network end point, an IPv4 socket address together with the host name it was
// made from. It is resolved exactly when the host name is empty; only then does the IPv4 field
// mean anything. Names are turned into addresses through the DNS manager, never here.
// A plain value owned by whoever holds it; no locking.
#pragma once

#include <netinet/in.h>

#include <string>

#include "engine/base/engine_types.h"
#include "engine/base/smart_pointer.h"
#include "engine/net/addr_info_list.h"

class CNetAddress {
 public:
  // A resolved any-address 0.0.0.0 port 0.
  CNetAddress();
  CNetAddress(const char* host, uint16 port) { Set(host, port); }

  // Null or empty host: resolved any-address; otherwise unresolved. Always 0.
  int Set(const char* host, uint16 port);
  // "host:port" or an http/https URL; RV_ERROR_INVALID_ARG for null, RV_ERROR_CHECK_FAILED for a host part of
  // 256 or more.
  int Set(const char* text);
  // Looks the text up (blocking); RV_ERROR_FAILURE when it does not resolve, nothing changed then.
  int SetIpAddrByString(const char* text);
  // Resolved form from an IPv4 address in network byte order; the port stays.
  void SetIpAddr(uint32 ip);
  void SetPort(uint16 port) { m_SockAddr.sin_port = htons(port); }

  // A null or empty text is the any-address (true). Blocks for a name.
  static bool IpAddrStringTo4Bytes(const char* text, uint32& out);
  static std::string IpAddr4BytesToString(uint32 ip);

  // Non-blocking resolution through the DNS cache: 0 when resolved now, 10010 when a lookup
  // was started (call again later), RV_ERROR_FAILURE when it could not start.
  int TryResolve();
  // The DNS manager's cached getaddrinfo list for this end point (may block on first use),
  // held for the caller; null when the name gives none.
  CSmartPointer<CAddrInfoList> GetAddrInfo() const;
  void ResetAddrInfo() const;

  // Host name or dotted address, then ":" and the port unless it equals omitPort.
  std::string GetWholeAddress(bool preferHostName = true, uint16 omitPort = 80) const;

  // For the system socket calls; asserts "IsResolved()" on an unresolved address.
  sockaddr* GetPtr();
  const sockaddr* GetPtr() const;
  static socklen_t GetSize() { return sizeof(sockaddr_in); }

  bool IsResolved() const { return m_strHostName.empty(); }
  const std::string& GetHostName() const { return m_strHostName; }
  uint16 GetPort() const { return ntohs(m_SockAddr.sin_port); }
  uint32 GetIpAddr() const { return m_SockAddr.sin_addr.s_addr; }  // network byte order
  unsigned short GetFamily() const { return m_SockAddr.sin_family; }

  // Family, port and address; host names take no part.
  bool operator==(const CNetAddress& other) const;
  bool operator!=(const CNetAddress& other) const { return !(*this == other); }

  static const CNetAddress s_NullNetAddress;

 private:
  void Clear();

  sockaddr_in m_SockAddr;
  std::string m_strHostName;
};

// Orders map keys by IPv4 word, then port; host names take no part.
struct CNetAddressCmp {
  bool operator()(const CNetAddress& a, const CNetAddress& b) const {
    if (a.GetIpAddr() != b.GetIpAddr()) return a.GetIpAddr() < b.GetIpAddr();
    return a.GetPort() < b.GetPort();
  }
};
