// CDnsManager: the engine's one place for turning host names into addresses. It keeps a cache
// of gethostbyname results (resolved on a resolver thread of its own, askers told on their own
// engine thread through "DnsManager") and a second cache of getaddrinfo lists for the TCP
// connectors. Process-wide; every operation may be called from any thread; no lookup and no
// observer ever runs under the manager's lock.
#pragma once

#include <netdb.h>

#include <list>
#include <map>
#include <string>
#include <vector>

#include "engine/base/engine_types.h"
#include "engine/base/mutex_wrapper.h"
#include "engine/base/smart_pointer.h"
#include "engine/net/addr_info_list.h"
#include "engine/net/dns_record.h"
#include "engine/net/net_address.h"
#include "engine/net/observer.h"
#include "engine/thread/msg_queue.h"
#include "engine/thread/timer_wrapper.h"

class CThreadWrapper;

// The system calls behind the caches; tests put their own in place.
struct CDnsResolver {
  // 0 with the name's IPv4 addresses (network order), else an error number.
  int (*getHostByName)(const std::string& name, std::string& canonical, std::vector<uint32>& addresses);
  int (*getAddrInfo)(const char* node, const char* service, const addrinfo* hints, addrinfo** result);
  void (*freeAddrInfo)(addrinfo* list);
};

class CDnsManager : public IMsg, public CTimerWrapperSink {
 public:
  static constexpr int64_t kResolvedLifetimeSec = 600;
  static constexpr int64_t kFailedLifetimeSec = 3;

  static CDnsManager* Instance();
  // Null puts the system's calls back. Set before any lookup runs.
  static void SetResolver(const CDnsResolver* resolver);

  CDnsManager();
  ~CDnsManager() override;

  // 0 with a cached record (one reference for the caller in ioRecord); 10010 when a lookup
  // runs and observer (when given) will be told on threadListener (null: the caller's thread);
  // RV_ERROR_FAILURE when no lookup could start; RV_ERROR_FOUND when observer already waits for another name
  // and RV_ERROR_NULL_OBJECT when it has no engine thread to be told on: such an observer is not told.
  int AsyncResolve(CDnsRecord*& ioRecord, const std::string& hostName, IObserver* observer, BOOL force,
                   CThreadWrapper* threadListener);
  // 0 when a registration of observer was removed, RV_ERROR_NOT_FOUND when it had none.
  int CancelResolve(IObserver* observer);
  // Blocks for the lookup: 0 with a record, RV_ERROR_NETWORK_DNS_FAILURE when the name did not resolve.
  int SyncResolve(CDnsRecord*& ioRecord, const std::string& hostName, BOOL force);
  int RefreshHost(const std::string& hostName);
  int GetLocalIps(CDnsRecord*& ioRecord);
  void ClearCache();
  // The cached or fresh getaddrinfo list of the address (blocks on a miss), held for the caller.
  CSmartPointer<CAddrInfoList> GetAddrInfo(const CNetAddress& address);
  void ResetAddrInfo(const CNetAddress& address);
  int Shutdown();

  // The resolver thread's work: every pending record is resolved and ended.
  int OnMsgHandled() override;
  void OnDestory() override {}
  void OnTimer(CTimerWrapper* timer) override;

  // For tests.
  size_t GetCacheSize();
  size_t GetObserverCount();

 private:
  // What is posted to the resolver thread: its own allocation, freed by the queue whether it ran
  // or not, so a resolve still queued when the thread is released at exit (after the manager
  // has gone with the other singletons) frees only itself.
  class CResolveMsg : public IMsg {
   public:
    explicit CResolveMsg(CDnsManager* manager) : m_manager(manager) {}
    int OnMsgHandled() override { return m_manager->OnMsgHandled(); }

   private:
    CDnsManager* m_manager;
  };
  // A waiting asker; also the message that carries the result to the asker's thread.
  class CObserverAndListener : public IMsg {
   public:
    CObserverAndListener(CDnsManager* manager, IObserver* observer, CThreadWrapper* listener, int result,
                         const std::string& hostName);
    int OnMsgHandled() override;

    CDnsManager* m_dnsManager = nullptr;
    IObserver* m_observer = nullptr;
    CThreadWrapper* m_threadListener = nullptr;
    int m_nResult = 0;
    std::string m_strHostName;
  };

  int FindInCache_l(CDnsRecord*& ioRecord, const std::string& hostName);
  int BeginResolve_l(CDnsRecord* record);
  void Resolved_l(CDnsRecord* record, int result, bool callback);
  int TryAddObserver_l(IObserver* observer, CThreadWrapper* listener, const std::string& hostName);
  int DoGetHostByName_l(CDnsRecord* record);
  int SpawnDnsThread_l();
  void DoCallback_l(int result, const std::string& hostName);
  // Removes the registration of observer for that name; 0 when there was one.
  int RemoveRegistration(IObserver* observer, const std::string& hostName);
  static std::string AddrInfoKey(const CNetAddress& address);

  std::map<std::string, CSmartPointer<CDnsRecord>> m_CacheRecords;
  std::list<CSmartPointer<CDnsRecord>> m_PendingRecords;
  std::vector<CObserverAndListener> m_Observers;
  CMutexWrapper m_Mutex;
  CThreadWrapper* m_threadDNS = nullptr;
  CTimerWrapper m_Timer;
  std::map<std::string, CSmartPointer<CAddrInfoList>> m_addrInfos;  // guarded by m_Mutex
};
