#include "engine/net/proxy/get_proxy_info_from_upper_layer.h"

#include "engine/base/singleton_t.h"
#include "engine/net/proxy/proxy_manager.h"

CGetProxyInfoFromUpperLayer* CGetProxyInfoFromUpperLayer::Instance() {
  return CSingletonT<CGetProxyInfoFromUpperLayer>::Instance();
}

bool CGetProxyInfoFromUpperLayer::Reset(const std::string&, uint16) {
  CLockObjT<CMutexWrapper> guard(m_mutex);
  m_servers[0].clear();
  m_servers[1].clear();
  m_nextIndex = 0;
  return true;
}

IGetProxyInfo::NextReturn CGetProxyInfoFromUpperLayer::GetNextProxyInfo(const std::string&, uint16,
                                                                        CHttpProxyInfo*& out) {
  out = nullptr;
  for (;;) {
    std::string text;
    CHttpProxyInfo::PROXY_TYPE type;
    {
      CLockObjT<CMutexWrapper> guard(m_mutex);
      if (m_nextIndex > 1) return NR_END;
      text = m_servers[m_nextIndex];
      type = m_types[m_nextIndex];
    }
    // Outside our lock: the manager takes its own.
    if (!text.empty() && CProxyManager::Instance()->CreateProxyInfo(text, type, out) && out) return NR_FOUND;
    CLockObjT<CMutexWrapper> guard(m_mutex);
    if (m_nextIndex <= 1) ++m_nextIndex;
  }
}

void CGetProxyInfoFromUpperLayer::RegisterNotifaction(IObserver* observer) {
  CLockObjT<CMutexWrapper> guard(m_mutex);
  m_notifyObserver = observer;
}

void CGetProxyInfoFromUpperLayer::SetServerHttp(const std::string& text) {
  CLockObjT<CMutexWrapper> guard(m_mutex);
  m_servers[0] = text;
}

void CGetProxyInfoFromUpperLayer::SetServerHttps(const std::string& text) {
  CLockObjT<CMutexWrapper> guard(m_mutex);
  m_servers[1] = text;
}
