// CProxyManager: the engine's one place that knows which proxy to use. Connectors and HTTP
// clients ask it for the proxy towards a host and port, tell it when the proxies failed,
// subscribe ("HttpProxyManager") while a slow source has no answer yet, and ask it for user
// names and passwords when a proxy (or a server) sends a Basic or Digest challenge.
//
// It holds an application proxy that overrides everything else, up to three proxy sources
// asked in order (slot 0 is the upper layer's source), a cache of the descriptions handed out
// and the waiting observers. Process-wide (Instance); any thread may call it: the lookups,
// the cache and the observer list are under one recursive lock, observers are told outside it.
// Passwords live only in the descriptions and are never logged.
#pragma once

#include <atomic>
#include <list>
#include <string>
#include <vector>

#include "engine/base/mutex_wrapper.h"
#include "engine/base/smart_pointer.h"
#include "engine/net/observer.h"
#include "engine/net/proxy/get_auth_info.h"
#include "engine/net/proxy/get_proxy_info.h"
#include "engine/net/proxy/http_proxy_info.h"

namespace corvane_test {
class ProxyManagerSlots;
}

class CProxyManager : public IObserver {
 public:
  static constexpr int kSlots = 3;
  static constexpr const char* kTopic = "HttpProxyManager";
  // The topic under which a source reports that its answer is ready.
  static constexpr const char* kSourceTopic = "HttpProxyInfoGetterFile";

  // Created on first use (the upper layer's proxy source first, so that it outlives us).
  static CProxyManager* Instance();
  // The manager while it exists; null before the first Instance and after clean-up.
  static CProxyManager* Existing() { return s_existing.load(std::memory_order_acquire); }

  CProxyManager();
  ~CProxyManager() override;

  bool InitGetterArray();
  // An HTTP proxy with credentials that overrides every source; 0, or RV_ERROR_FAILURE without host or port.
  int SetApplicationProxy(const std::string& host, uint16 port, const std::string& user,
                          const std::string& password);
  bool HaveProxy();
  bool IsBrowerProxySet();

  // NR_FOUND with out holding one reference (null: no proxy), NR_PENDING (subscribe and ask
  // again when told), NR_END when there is none (left).
  IGetProxyInfo::NextReturn GetProxyInfo(const std::string& host, uint16 port, CHttpProxyInfo*& out);
  // After the proxies for host and port failed: 0 when every source was reopened, RV_ERROR_FOUND while
  // a source still has a proxy to offer.
  int ClearCacheProxy(const std::string& host, uint16 port);
  // For sources: a proxy text ("host" or "host:port") as a shared, cached description.
  bool CreateProxyInfo(const std::string& spec, CHttpProxyInfo::PROXY_TYPE type, CHttpProxyInfo*& out);

  // 0; RV_ERROR_FOUND when already subscribed; RV_ERROR_INVALID_ARG for null.
  int AddObserver(IObserver* observer);
  // 0; RV_ERROR_NOT_FOUND when not subscribed; RV_ERROR_INVALID_ARG for null.
  int RemoveObserver(IObserver* observer);
  // A source's answer is ready: every subscriber is removed and told "HttpProxyManager" once.
  void OnObserve(const char* topic, void* data) override;

  // Asks the upper layer for credentials for proxy, which answered with challenge; on GR_OK
  // they are stored in proxy. May block the caller (see CGetAuthInfoByUpperLayer).
  IGetAuthInfo::GETTER_RESULT GetAuthInfoFromDialog(const std::string& challenge, CHttpProxyInfo* proxy,
                                                    IObserver* observer);
  static std::string GetSchemeFromChallenge(const std::string& challenge);
  // The realm's text in a challenge, without quotes; empty when it names none.
  static std::string GetRealmFromChallenge(const std::string& challenge);
  // The credentials getter taken by the first GetAuthInfoFromDialog, null before.
  IGetAuthInfo* GetHttpAuthInfoGetter() const { return m_authGetter.load(std::memory_order_acquire); }

 private:
  // Tests put sources of their own into the slots that no source of this system fills.
  friend class corvane_test::ProxyManagerSlots;

  std::string m_startUpTexts[kSlots];
  CSmartPointer<IGetProxyInfo> m_getters[kSlots];
  bool m_exhausted[kSlots] = {true, true, true};
  CRecursiveMutexWrapper m_mutex;
  std::list<CHttpProxyInfo*> m_cache;  // one reference each
  std::list<CHttpProxyInfo*>::iterator m_current;
  bool m_hasCurrent = false;
  std::vector<IObserver*> m_observers;
  std::atomic<IGetAuthInfo*> m_authGetter{nullptr};
  CSmartPointer<CHttpProxyInfo> m_pApplicationSetting;

  static std::atomic<CProxyManager*> s_existing;
};
