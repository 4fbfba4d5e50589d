// CHttpTunnelClient: the HTTP client that carries a CONNECT request to an HTTP proxy. It is
// the plain client in every respect (request head, proxy authentication, response parsing);
// it only tells its tunnel sink, once a response has been parsed in a read, what of that read
// is left behind the response's head: after a 2xx to CONNECT these are the tunnel's first
// bytes. Belongs to the thread that opens it, as every client does.
#pragma once

#include "engine/http/http_client.h"

class IHttpTunnelSink {
 public:
  // rest: the bytes of the read behind the parsed response; the sink may consume them.
  virtual void OnResponseParsed(CDataPackage& rest) = 0;

 protected:
  ~IHttpTunnelSink() = default;
};

class CHttpTunnelClient : public CHttpClient {
 public:
  CHttpTunnelClient(CHttpUrl* url, CHttpProxyInfo* proxy) : CHttpClient(url, proxy) {}

  // Not owned; null stops the notices.
  void SetTunnelSink(IHttpTunnelSink* sink) { m_tunnelSink = sink; }

  int ParserHttpProtocol_t(CDataPackage& data) override;

 private:
  IHttpTunnelSink* m_tunnelSink = nullptr;
};
