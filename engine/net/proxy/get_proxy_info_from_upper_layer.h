// CGetProxyInfoFromUpperLayer: the proxy source through which the application hands the
// engine an HTTP and an HTTPS proxy as text ("host" or "host:port"). The proxy manager makes it
// its first source. A set HTTP text wins; the HTTPS text is used only when the HTTP text is
// empty or unusable. Process-wide; its reference count does nothing. The application may set
// the texts from any thread: they have a lock of their own.
#pragma once

#include <string>

#include "engine/base/mutex_wrapper.h"
#include "engine/net/proxy/http_proxy_info.h"
#include "engine/net/proxy/get_proxy_info.h"

class IObserver;

class CGetProxyInfoFromUpperLayer : public IGetProxyInfo {
 public:
  static CGetProxyInfoFromUpperLayer* Instance();

  CGetProxyInfoFromUpperLayer() = default;
  ~CGetProxyInfoFromUpperLayer() override = default;

  DWORD AddReference() override { return 1; }
  DWORD ReleaseReference() override { return 1; }
  int StartUp(const std::string&) override { return 0; }
  // Empties both texts and starts again at the HTTP text; true.
  bool Reset(const std::string& host, uint16 port) override;
  // NR_FOUND with the proxy of the current text (offered again on the next call), NR_END once
  // both texts were passed. Host and port are not read.
  NextReturn GetNextProxyInfo(const std::string& host, uint16 port, CHttpProxyInfo*& out) override;

  // Stored only: nothing in the engine tells it anything.
  void RegisterNotifaction(IObserver* observer);
  void SetServerHttp(const std::string& text);
  void SetServerHttps(const std::string& text);

 private:
  CMutexWrapper m_mutex;
  std::string m_servers[2];
  const CHttpProxyInfo::PROXY_TYPE m_types[2] = {CHttpProxyInfo::HTTP_PROXY, CHttpProxyInfo::HTTPS_PROXY};
  int m_nextIndex = 0;
  [[maybe_unused]] IObserver* m_notifyObserver = nullptr;
};
