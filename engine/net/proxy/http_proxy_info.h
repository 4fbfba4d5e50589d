// CHttpProxyInfo: one proxy (kind, host, port) and the credentials that go with it; a direct
// HTTP client also keeps a server's credentials in one (never used as a proxy then).
// The reference count is locked, so descriptions may be shared between threads; the fields
// have no lock of their own.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/reference_control.h"

class CHttpProxyInfo : public CReferenceControlT<CMutexWrapper> {
 public:
  enum PROXY_TYPE { HTTP_PROXY = 1, HTTPS_PROXY = 2, SOCK4_PROXY = 3, SOCK5_PROXY = 4 };

  CHttpProxyInfo() = default;
  ~CHttpProxyInfo() override = default;

  // "host" or "host:port" (no scheme). 0, or RV_ERROR_INVALID_ARG for an empty host.
  int Initialize(const std::string& hostAndPort, PROXY_TYPE type);
  // Blanks trimmed; port 0 takes the type's default (80 for HTTP kinds, 1080 for SOCKS).
  // Empties m_reuseScheme; the credentials stay. 0, or RV_ERROR_INVALID_ARG for an empty host.
  int Initialize(const std::string& host, unsigned short port, PROXY_TYPE type);
  // Same object, or the same host text (case counts) and port.
  bool Equal(const CHttpProxyInfo& other) const;
  std::string GetAsciiSpec() const;
  PROXY_TYPE GetProxyType() const { return m_proxyType; }

  std::string m_userName;
  std::string m_password;  // never logged
  std::string m_reuseScheme;
  std::string m_proxyHost;
  uint16_t m_proxyPort = 0;
  PROXY_TYPE m_proxyType = HTTP_PROXY;
};
