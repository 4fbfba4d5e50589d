// Sources of proxies that the proxy tests and benchmarks put into the proxy manager's free
// slots (1 and 2), which no source of this system fills.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "engine/base/mutex_wrapper.h"
#include "engine/net/proxy/http_proxy_info.h"
#include "engine/net/proxy/proxy_manager.h"

namespace corvane_test {

class ProxyManagerSlots {
 public:
  // Fills slot 1 or 2 (not owned: the source must outlive the manager's use of it).
  static void Put(int slot, IGetProxyInfo* source) {
    CProxyManager* manager = CProxyManager::Instance();
    CLockObjT<CRecursiveMutexWrapper> guard(manager->m_mutex);
    manager->m_getters[slot] = source;
    manager->m_exhausted[slot] = source == nullptr;
  }
  // The manager (one per process) forgets the proxy it settled on, so that the next test in
  // the process does not find the last one's proxy, long gone, without asking any source.
  static void ForgetCurrent() {
    CProxyManager* manager = CProxyManager::Instance();
    CLockObjT<CRecursiveMutexWrapper> guard(manager->m_mutex);
    manager->m_hasCurrent = false;
    manager->m_current = manager->m_cache.end();
  }
  // And the application proxy, which a test sets for the whole process.
  static void ForgetApplicationProxy() {
    CProxyManager* manager = CProxyManager::Instance();
    CLockObjT<CRecursiveMutexWrapper> guard(manager->m_mutex);
    manager->m_pApplicationSetting = nullptr;
  }
};

// A source in a slot for the life of the guard (the slot is emptied before the source goes).
class SlotSource {
 public:
  SlotSource(int slot, IGetProxyInfo* source) : m_slot(slot) { ProxyManagerSlots::Put(slot, source); }
  ~SlotSource() {
    ProxyManagerSlots::Put(m_slot, nullptr);
    ProxyManagerSlots::ForgetCurrent();
  }

 private:
  int m_slot;
};

// Offers its proxies one after the other (each through the manager's cache), then NR_END;
// Reset opens the list again from the start when reopen is set.
class ListProxySource : public IGetProxyInfo {
 public:
  struct Entry {
    CHttpProxyInfo::PROXY_TYPE type;
    std::string spec;  // host:port
  };
  explicit ListProxySource(std::vector<Entry> entries) : m_entries(std::move(entries)) {}
  DWORD AddReference() override { return 1; }
  DWORD ReleaseReference() override { return 1; }
  int StartUp(const std::string&) override { return 0; }
  // Asked on network threads (under the manager's lock) while a test looks from its own.
  bool Reset(const std::string&, uint16) override {
    ++resets;
    if (reopen) m_next = 0;
    return reopen;
  }
  NextReturn GetNextProxyInfo(const std::string&, uint16, CHttpProxyInfo*& out) override {
    ++asked;
    if (pending) return NR_PENDING;
    if (m_next >= m_entries.size()) return NR_END;
    const Entry& entry = m_entries[m_next++];
    return CProxyManager::Instance()->CreateProxyInfo(entry.spec, entry.type, out) ? NR_FOUND : NR_END;
  }

  std::atomic<bool> reopen{false};
  std::atomic<bool> pending{false};
  std::atomic<int> resets{0};
  std::atomic<int> asked{0};

 private:
  std::vector<Entry> m_entries;
  size_t m_next = 0;
};

// Offers the same proxy on every call, as the application proxy and the upper layer's source do.
class FixedProxySource : public IGetProxyInfo {
 public:
  FixedProxySource(CHttpProxyInfo::PROXY_TYPE type, std::string spec)
      : m_type(type), m_spec(std::move(spec)) {}
  DWORD AddReference() override { return 1; }
  DWORD ReleaseReference() override { return 1; }
  int StartUp(const std::string&) override { return 0; }
  bool Reset(const std::string&, uint16) override { return true; }
  NextReturn GetNextProxyInfo(const std::string&, uint16, CHttpProxyInfo*& out) override {
    ++calls;
    return CProxyManager::Instance()->CreateProxyInfo(m_spec, m_type, out) ? NR_FOUND : NR_END;
  }
  std::atomic<int> calls{0};

 private:
  CHttpProxyInfo::PROXY_TYPE m_type;
  std::string m_spec;
};

}  // namespace corvane_test
