// CHttpManager: the engine's one factory of HTTP objects. Each object it makes is handed out
// with exactly one reference for the caller. It keeps no state; any thread may call it, and the
// object made then belongs to the caller's thread.
#pragma once

#include <string>

class CHttpProxyInfo;
class CHttpUrl;
class IHttpAcceptor;
class IHttpClient;
class ITransport;

class CHttpManager {
 public:
  typedef unsigned int HTTP_FLAG;
  static constexpr HTTP_FLAG FLAG_VIA_PROXY = 1;  // the client may fall back to the proxy manager's proxies

  static CHttpManager* Instance() { return &s_httpManagerSingleton; }

  // A CHttpClient for url, or for an "http" url with FLAG_VIA_PROXY the proxy-aware
  // CHttpClientViaProxy. RV_ERROR_INVALID_ARG for a null url.
  int Client(IHttpClient*& outClient, CHttpUrl* inURL, HTTP_FLAG flag);
  // A client that goes through proxy. Always 0.
  int CreateHttpClientViaProxy(IHttpClient*& outClient, CHttpUrl* inURL, CHttpProxyInfo* proxy);
  // A WebSocket client connection to a "ws://" url; the handshake goes on after 0 and its end
  // reaches the sink opened on the transport. RV_ERROR_NOT_IMPLEMENTED in a program without the WebSocket
  // layer.
  int WSClient(ITransport*& outTransport, const std::string& url, unsigned int flag);
  // An HTTP acceptor (http_acceptor.h); flag 2 selects WebSocket mode. Always 0.
  int Server(IHttpAcceptor*& outAcceptor, HTTP_FLAG flag, int threadStrategy);
  // A parsed URL; RV_ERROR_FAILURE when the text does not parse.
  int Url(CHttpUrl*& outUrl, const std::string& spec);

 private:
  static CHttpManager s_httpManagerSingleton;
};
