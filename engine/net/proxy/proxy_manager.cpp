#include "engine/net/proxy/proxy_manager.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/singleton_t.h"
#include "engine/base/util_api.h"
#include "engine/net/proxy/http_auth_info_source.h"
#include "engine/net/proxy/get_auth_info_by_upper_layer.h"
#include "engine/net/proxy/get_proxy_info_from_upper_layer.h"
#include "engine/thread/assert_as.h"

std::atomic<CProxyManager*> CProxyManager::s_existing{nullptr};

namespace {

std::atomic<bool> g_managerDestroyed{false};

// The HTTP client asks for credentials through this seam; it leads to the manager, which is
// made on the first request.
class CProxyManagerAuthSource : public IHttpAuthInfoSource {
 public:
  int GetAuthInfo(const std::string& challenge, CHttpProxyInfo* holder, bool, IObserver* observer) override {
    // After clean-up there is no manager to make again.
    if (g_managerDestroyed.load(std::memory_order_acquire)) return GR_FAILED;
    CProxyManager* manager = CProxyManager::Instance();
    if (!manager) return GR_FAILED;
    // Both enumerations carry the same values.
    return static_cast<int>(manager->GetAuthInfoFromDialog(challenge, holder, observer));
  }
  void InterruptGetAuthInfo(IObserver* observer) override {
    CProxyManager* manager = CProxyManager::Existing();
    IGetAuthInfo* getter = manager ? manager->GetHttpAuthInfoGetter() : nullptr;
    if (getter) getter->InterruptGetAuthInfoBlocked(observer);
  }
};

CProxyManagerAuthSource g_authSource;

// Installed when the library loads, so that a client's first challenge reaches the manager.
struct CAuthSourceInstaller {
  CAuthSourceInstaller() {
    if (!IHttpAuthInfoSource::Instance()) IHttpAuthInfoSource::SetInstance(&g_authSource);
  }
} g_authSourceInstaller;

}  // namespace

CProxyManager* CProxyManager::Instance() {
  // The source first: singletons go newest first, and the manager still holds it when it goes.
  CGetProxyInfoFromUpperLayer::Instance();
  return CSingletonT<CProxyManager>::Instance();
}

CProxyManager::CProxyManager() {
  m_current = m_cache.end();
  InitGetterArray();
  g_managerDestroyed.store(false, std::memory_order_release);
  s_existing.store(this, std::memory_order_release);
}

CProxyManager::~CProxyManager() {
  s_existing.store(nullptr, std::memory_order_release);
  g_managerDestroyed.store(true, std::memory_order_release);
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  for (CHttpProxyInfo* info : m_cache) info->ReleaseReference();
  m_cache.clear();
  m_hasCurrent = false;
  for (auto& getter : m_getters) getter = nullptr;
  m_observers.clear();
}

bool CProxyManager::InitGetterArray() {
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  m_getters[0] = CGetProxyInfoFromUpperLayer::Instance();
  for (int i = 0; i < kSlots; ++i) {
    m_exhausted[i] = false;
    if (!m_getters[i]) {
      m_exhausted[i] = true;
      continue;
    }
    int rv = m_getters[i]->StartUp(m_startUpTexts[i]);
    if (rv != 0) {
      LOG_THIS_WARN("StartUp() failed! i=" << i << " rv=" << rv);
      m_getters[i] = nullptr;
      m_exhausted[i] = true;
    }
  }
  return true;
}

int CProxyManager::SetApplicationProxy(const std::string& host, uint16 port, const std::string& user,
                                       const std::string& password) {
  if (host.empty() || port == 0) {
    UC_ASSERT_AS(false, "strProxyIP.length() > 0 && nPort > 0");
    return RV_ERROR_FAILURE;
  }
  LOG_THIS_INFO("strProxyIP=" << host << ", nPort=" << port << ", strUsrName=" << user);
  // Under the lock: network threads read the application proxy while the application sets it.
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  if (!m_pApplicationSetting) m_pApplicationSetting = new CHttpProxyInfo();
  if (!m_pApplicationSetting) {
    UC_ASSERT_AS(false, "m_pApplicationSetting");
    return RV_ERROR_NULL_OBJECT;
  }
  int rv = m_pApplicationSetting->Initialize(host, port, CHttpProxyInfo::HTTP_PROXY);
  if (rv != 0) return rv;
  m_pApplicationSetting->m_userName = user;
  m_pApplicationSetting->m_password = password;
  return RV_OK;
}

bool CProxyManager::HaveProxy() {
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  return m_pApplicationSetting || IsBrowerProxySet();
}

bool CProxyManager::IsBrowerProxySet() {
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  for (auto& getter : m_getters)
    if (getter) return true;
  return false;
}

IGetProxyInfo::NextReturn CProxyManager::GetProxyInfo(const std::string& host, uint16 port,
                                                      CHttpProxyInfo*& out) {
  LOG_THIS_INFO("inHost=" << host << ", inPort=" << port);
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  out = nullptr;
  if (m_pApplicationSetting) {
    CHttpProxyInfo* proxy = m_pApplicationSetting.Get();
    LOG_THIS_INFO("ip=" << proxy->m_proxyHost << ", port=" << proxy->m_proxyPort
                        << ", user=" << proxy->m_userName);
    proxy->AddReference();
    out = proxy;
    return IGetProxyInfo::NR_FOUND;
  }
  for (int i = 0; i < kSlots; ++i) {
    if (m_exhausted[i] || !m_getters[i]) continue;
    IGetProxyInfo::NextReturn rv = m_getters[i]->GetNextProxyInfo(host, port, out);
    if (rv != IGetProxyInfo::NR_END) return rv;
    m_exhausted[i] = true;
  }
  if (m_hasCurrent) {
    out = *m_current;
    out->AddReference();
    return IGetProxyInfo::NR_FOUND;
  }
  return IGetProxyInfo::NR_END;
}

int CProxyManager::ClearCacheProxy(const std::string& host, uint16 port) {
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  m_hasCurrent = false;
  m_current = m_cache.end();
  for (int i = 0; i < kSlots; ++i) {
    if (m_exhausted[i]) continue;
    CHttpProxyInfo* info = nullptr;
    IGetProxyInfo::NextReturn rv = GetProxyInfo(host, port, info);
    if (info) info->ReleaseReference();
    if (rv != IGetProxyInfo::NR_END) return RV_ERROR_FOUND;
    m_exhausted[i] = true;
  }
  for (int i = 0; i < kSlots; ++i) {
    if (!m_getters[i]) continue;
    if (m_getters[i]->Reset(host, port)) m_exhausted[i] = false;
  }
  return RV_OK;
}

bool CProxyManager::CreateProxyInfo(const std::string& spec, CHttpProxyInfo::PROXY_TYPE type,
                                    CHttpProxyInfo*& out) {
  out = nullptr;
  if (spec.empty()) return true;
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  CHttpProxyInfo* made = new CHttpProxyInfo();
  made->AddReference();
  if (made->Initialize(spec, type) != 0) {
    LOG_THIS_ERROR("Init() failed!");
    made->ReleaseReference();
    return false;
  }
  auto found = std::find_if(m_cache.begin(), m_cache.end(),
                            [&](CHttpProxyInfo* entry) { return entry->Equal(*made); });
  if (found != m_cache.end()) {
    made->ReleaseReference();
    m_current = found;
  } else {
    m_current = m_cache.insert(m_cache.end(), made);  // the cache keeps the reference
  }
  m_hasCurrent = true;
  out = *m_current;
  out->AddReference();
  return true;
}

int CProxyManager::AddObserver(IObserver* observer) {
  if (!observer) {
    UC_ASSERT(observer);
    return RV_ERROR_INVALID_ARG;
  }
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end()) {
    UC_ASSERT_AS(false, "find(m_observers.begin(), m_observers.end(), inObserver) == m_observers.end()");
    return RV_ERROR_FOUND;
  }
  m_observers.push_back(observer);
  return RV_OK;
}

int CProxyManager::RemoveObserver(IObserver* observer) {
  if (!observer) {
    UC_ASSERT(observer);
    return RV_ERROR_INVALID_ARG;
  }
  CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
  auto found = std::find(m_observers.begin(), m_observers.end(), observer);
  if (found == m_observers.end()) return RV_ERROR_NOT_FOUND;
  m_observers.erase(found);
  return RV_OK;
}

void CProxyManager::OnObserve(const char* topic, void*) {
  UC_ASSERT_AS(topic && std::strcmp(topic, kSourceTopic) == 0,
               "!strcmp(aTopic, \"HttpProxyInfoGetterFile\")");
  std::vector<IObserver*> subscribers;
  {
    CLockObjT<CRecursiveMutexWrapper> guard(m_mutex);
    subscribers = m_observers;
  }
  for (IObserver* observer : subscribers) {
    // One that left meanwhile is not told.
    if (RemoveObserver(observer) == RV_OK) observer->OnObserve(kTopic, nullptr);
  }
}

std::string CProxyManager::GetSchemeFromChallenge(const std::string& challenge) {
  size_t space = challenge.find(' ');
  return space == std::string::npos ? challenge : challenge.substr(0, space);
}

std::string CProxyManager::GetRealmFromChallenge(const std::string& challenge) {
  const char* at = CUtilAPI::GetLastSubStrNoCase(challenge.c_str(), "realm=");
  if (!at) return std::string();
  std::string rest(at + std::strlen("realm="));
  if (!rest.empty() && rest[0] == '"') rest.erase(0, 1);
  size_t end = rest.find('"');
  if (end == std::string::npos) end = rest.find(' ');
  return end == std::string::npos ? rest : rest.substr(0, end);
}

IGetAuthInfo::GETTER_RESULT CProxyManager::GetAuthInfoFromDialog(const std::string& challenge,
                                                                 CHttpProxyInfo* proxy, IObserver* observer) {
  if (!proxy) {
    UC_ASSERT_AS(false, "inProxyInfo");
    return IGetAuthInfo::GR_FAILED;
  }
  std::string scheme = GetSchemeFromChallenge(challenge);
  if (strcasecmp(scheme.c_str(), "Basic") != 0 && strcasecmp(scheme.c_str(), "Digest") != 0) {
    UC_ASSERT(FALSE);
    return IGetAuthInfo::GR_FAILED;
  }
  std::string prompt =
      proxy->m_proxyHost + ":" + std::to_string(proxy->m_proxyPort) + "\n" + GetRealmFromChallenge(challenge);
  IGetAuthInfo* getter = GetHttpAuthInfoGetter();
  if (!getter) {
    getter = CGetAuthInfoByUpperLayer::Instance();
    m_authGetter.store(getter, std::memory_order_release);
  }
  if (!getter) {
    LOG_THIS_ERROR("can't init dialog.");
    return IGetAuthInfo::GR_FAILED;
  }
  std::string user, password;
  IGetAuthInfo::GETTER_RESULT rv = getter->GetAuthInfoBlocked(prompt, 0, user, password, observer);
  switch (rv) {
    case IGetAuthInfo::GR_OK:
      LOG_THIS_INFO("user inputted the name and password.");
      proxy->m_userName = user;
      proxy->m_password = password;
      break;
    case IGetAuthInfo::GR_CANCELLED:
      LOG_THIS_WARN("user canneled the dialog.");
      break;
    case IGetAuthInfo::GR_INTERRUPTED:
      LOG_THIS_WARN("user interepted the dialog.");
      break;
    default:
      break;
  }
  return rv;
}
