// IProxyQuery: an optional process-wide query that may send a connection elsewhere. The
// connector wrapper asks it before every attempt. Not owned; set by the upper layer.
#pragma once

#include <atomic>

#include "engine/base/engine_types.h"

class IProxyQuery {
 public:
  static constexpr unsigned kHostSize = 256;

  // True, with proxyHost (kHostSize bytes, zero-filled by the caller) and proxyPort written,
  // when the connection to host:port is to go to the proxy instead.
  virtual bool QueryProxy(const char* host, uint16 port, char* proxyHost, uint16& proxyPort) = 0;
  virtual ~IProxyQuery() = default;

  static inline std::atomic<IProxyQuery*> s_tcp_proxy{nullptr};
};
