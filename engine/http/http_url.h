// CHttpUrl: a parsed "http", "https" or "file" URL: scheme, host, port and path (query and
// fragment included). No escaping, user information, IPv6 literals or query handling.
// Reference counted without a lock: it is used on the thread of the object that holds it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/reference_control.h"

class CHttpUrl : public CReferenceControlT<CSingleThreadMutexWrapper> {
 public:
  static const char* const s_schemeHttp;   // "http"
  static const char* const s_schemeHttps;  // "https"
  static const char* const s_schemeFile;   // "file"

  CHttpUrl() = default;
  ~CHttpUrl() override = default;

  // True when url parses. Text with CR, LF or NUL is refused: it could split a request.
  bool Initialize(const std::string& url);
  // A host, or a host, a colon and a port. True when the host part is not empty.
  bool SetNameAndPort(const std::string& hostAndPort);

  const std::string& GetAsciiSpec();
  const std::string& GetAsciiSpecNoPath();
  // The host, then ":" and the port unless withPort is 0 and the port is the scheme's default.
  std::string GetNameAndPort(unsigned char withPort) const;
  int GetDefaultPort() const;
  const std::string& GetScheme() const { return m_scheme; }

  // Owners replace m_path directly and then empty m_asciiSpec.
  std::string m_asciiSpec;
  std::string m_asciiSpecNoPath;
  std::string m_scheme;
  std::string m_path;
  std::string m_hostName;
  uint16_t m_port = 0;
};
