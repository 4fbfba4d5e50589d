// CHttpClientViaProxy: the HTTP client that finds its own way out. It first connects straight
// to the server; when that fails, or has not succeeded within 60 seconds, it asks the proxy
// manager for a proxy and connects through it, moving on to the next proxy when one fails,
// until a connection stands or none is left (a proxy offered a second time counts as none).
// A redirect or an authorization that needs a new connection keeps the route that worked.
// Everything else is the plain client's work.
//
// Threads: like CHttpClient, it belongs to the thread that opens it; its timer fires there.
#pragma once

#include <vector>

#include "engine/base/smart_pointer.h"
#include "engine/http/http_client.h"
#include "engine/thread/timer_wrapper.h"

class CProxyManager;

class CHttpClientViaProxy : public CHttpClient, public CTimerWrapperSink {
 public:
  static constexpr int kDirectSeconds = 60;

  CHttpClientViaProxy(CHttpUrl* url, unsigned int flags);
  ~CHttpClientViaProxy() override;

  int AsyncOpen(IHttpClientSink* sink) override;
  void OnConnectIndication(int reason, ITransport* transport, IAcceptorConnectorId* inRequestId) override;
  void OnObserve(const char* topic, void* data) override;
  int Close_t(int reason) override;
  void OnTimer(CTimerWrapper* timer) override;

 private:
  // The next attempt of this open (direct first, then through the proxies).
  int OpenAttempt(IHttpClientSink* sink);
  bool AlreadyTried(const CHttpProxyInfo& info) const;

  CProxyManager* m_proxyManager = nullptr;
  IHttpClientSink* m_sinkTemp = nullptr;
  int m_openCount = 0;
  bool m_connectReported = false;
  bool m_routeFound = false;  // a connection of this open stood: reconnections keep its route
  CTimerWrapper m_directTimer;
  std::vector<CSmartPointer<CHttpProxyInfo>> m_tried;  // proxies of this open
};
