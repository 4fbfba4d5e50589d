#include "engine/net/dns_manager.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/singleton_t.h"
#include "engine/net/net_result_codes.h"
#include "engine/thread/assert_as.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

namespace {

int SystemGetHostByName(const std::string& name, std::string& canonical, std::vector<uint32>& addresses) {
  hostent entry;
  hostent* result = nullptr;
  int hostError = 0;
  std::vector<char> buffer(4096);
  int rv = 0;
  errno = 0;
  // The reentrant form: several threads may resolve at once.
  while ((rv = gethostbyname_r(name.c_str(), &entry, buffer.data(), buffer.size(), &result, &hostError)) ==
             ERANGE &&
         buffer.size() < 1048576)
    buffer.resize(buffer.size() * 2);
  if (!result) {
    int error = rv ? rv : errno;
    return error ? error : 49;
  }
  if (result->h_name) canonical = result->h_name;
  if (result->h_length != 4)
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "inHostent->h_length == 4");
  for (char** it = result->h_addr_list; it && *it; ++it) {
    uint32 address = 0;
    memcpy(&address, *it, 4);
    addresses.push_back(address);
  }
  return 0;
}

const CDnsResolver kSystemResolver = {SystemGetHostByName, ::getaddrinfo, ::freeaddrinfo};
std::atomic<const CDnsResolver*> g_resolver{&kSystemResolver};

const CDnsResolver& Resolver() {
  return *g_resolver.load(std::memory_order_acquire);
}

CThreadWrapper* CurrentThread() {
  CThreadManager* manager = CThreadManager::Instance();
  return manager ? manager->GetCurrentThread() : nullptr;
}

}  // namespace

CDnsManager* CDnsManager::Instance() {
  return CSingletonT<CDnsManager>::Instance();
}

void CDnsManager::SetResolver(const CDnsResolver* resolver) {
  g_resolver.store(resolver ? resolver : &kSystemResolver, std::memory_order_release);
}

CDnsManager::CObserverAndListener::CObserverAndListener(CDnsManager* manager, IObserver* observer,
                                                        CThreadWrapper* listener, int result,
                                                        const std::string& hostName)
    : m_dnsManager(manager),
      m_observer(observer),
      m_threadListener(listener),
      m_nResult(result),
      m_strHostName(hostName) {
  UC_ASSERT(m_dnsManager);
  UC_ASSERT(m_observer);
  UC_ASSERT(m_threadListener);
}

int CDnsManager::CObserverAndListener::OnMsgHandled() {
  UC_ASSERT(IsEqualCurrentThread(m_threadListener->GetId()));
  // Told at most once, and never after the asker cancelled.
  if (m_dnsManager->RemoveRegistration(m_observer, m_strHostName) == RV_OK)
    m_observer->OnObserve("DnsManager", &m_nResult);
  return RV_OK;
}

CDnsManager::CDnsManager() {
  // Expiry runs on the thread that made the manager; without a timer queue nothing expires.
  m_Timer.Schedule(this, CTimeValueWrapper(3, 0), 0);
}

CDnsManager::~CDnsManager() {
  Shutdown();
  m_Timer.Cancel();
  CLockObjT<CMutexWrapper> guard(m_Mutex);
  m_addrInfos.clear();
}

int CDnsManager::FindInCache_l(CDnsRecord*& ioRecord, const std::string& hostName) {
  auto it = m_CacheRecords.find(hostName);
  if (it == m_CacheRecords.end()) return RV_ERROR_NOT_FOUND;
  CDnsRecord* record = it->second.Get();
  if (record->m_State == CDnsRecord::RSV_FAILED) return RV_ERROR_NETWORK_DNS_FAILURE;
  if (record->m_State == CDnsRecord::RSV_SUCCESS) {
    ioRecord = record;
    record->AddReference();
    return RV_OK;
  }
  LOG_ERROR("error state in m_CacheRecords,HostName=" << hostName << ", Record=" << static_cast<void*>(record)
                                                      << ", state=" << static_cast<int>(record->m_State));
  CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "FALSE");
  return RV_ERROR_UNEXPECTED;
}

int CDnsManager::AsyncResolve(CDnsRecord*& ioRecord, const std::string& hostName, IObserver* observer,
                              BOOL force, CThreadWrapper* threadListener) {
  UC_ASSERT(!ioRecord);
  CLockObjT<CMutexWrapper> guard(m_Mutex);
  if (!force && FindInCache_l(ioRecord, hostName) == RV_OK) return RV_OK;
  CSmartPointer<CDnsRecord> record(new CDnsRecord(hostName));
  if (BeginResolve_l(record.Get()) != RV_OK) {
    record->m_State = CDnsRecord::RSV_PROCESSING;
    Resolved_l(record.Get(), RV_ERROR_FAILURE, false);
    return RV_ERROR_FAILURE;
  }
  if (!observer) return RV_ERROR_ANSWER_LATER;  // 10010: under way, nobody to tell
  int rv = TryAddObserver_l(observer, threadListener, hostName);
  // An observer that cannot be told must not be promised an answer.
  return rv == RV_OK ? RV_ERROR_ANSWER_LATER : rv;
}

int CDnsManager::BeginResolve_l(CDnsRecord* record) {
  for (const CSmartPointer<CDnsRecord>& pending : m_PendingRecords)
    if (pending->m_strHostName == record->m_strHostName) return RV_OK;  // its end tells every asker
  m_PendingRecords.push_back(record);
  if (!m_threadDNS) {
    int rv = SpawnDnsThread_l();
    if (rv != RV_OK) {
      m_PendingRecords.pop_back();
      return rv;
    }
  }
  IMsgQueue* queue = m_threadDNS->GetMsgQueue();
  int rv = queue ? queue->Post(new CResolveMsg(this), IMsgQueue::MP_NORMAL) : RV_ERROR_NULL_OBJECT;
  if (rv != RV_OK) m_PendingRecords.pop_back();
  return rv;
}

int CDnsManager::SpawnDnsThread_l() {
  CThreadManager* manager = CThreadManager::Instance();
  int rv = manager ? manager->CreateTaskThread(m_threadDNS, FALSE, CThreadManager::TF_JOINABLE, -1)
                   : RV_ERROR_NULL_OBJECT;
  if (rv != RV_OK) {
    m_threadDNS = nullptr;
    LOG_ERROR("create DNS thread failed!");
  }
  return rv;
}

int CDnsManager::TryAddObserver_l(IObserver* observer, CThreadWrapper* listener,
                                  const std::string& hostName) {
  if (!observer) return RV_ERROR_INVALID_ARG;
  if (!listener) listener = CurrentThread();
  if (!listener) {
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "inThreadListener");
    return RV_ERROR_NULL_OBJECT;
  }
  for (const CObserverAndListener& waiting : m_Observers) {
    if (waiting.m_observer != observer) continue;
    if (waiting.m_strHostName == hostName) return RV_OK;  // the answer already promised covers it
    LOG_WARN("observer already exist. Observer=" << static_cast<void*>(observer)
                                                 << " ThreadListener=" << static_cast<void*>(listener));
    return RV_ERROR_FOUND;
  }
  m_Observers.emplace_back(this, observer, listener, 0, hostName);
  return RV_OK;
}

int CDnsManager::OnMsgHandled() {
  UC_ASSERT_AS(m_threadDNS && IsEqualCurrentThread(m_threadDNS->GetId()),
               "IsEqualCurrentThread(m_threadDNS->GetId())");
  CLockObjT<CMutexWrapper> guard(m_Mutex);
  while (!m_PendingRecords.empty()) {
    CSmartPointer<CDnsRecord> record = m_PendingRecords.front();
    int rv = DoGetHostByName_l(record.Get());
    Resolved_l(record.Get(), rv, true);
  }
  return RV_OK;
}

int CDnsManager::DoGetHostByName_l(CDnsRecord* record) {
  UC_ASSERT_AS(record->m_State == CDnsRecord::RSV_IDLE, "inRecord->m_State == CDnsRecord::RSV_IDLE");
  record->m_State = CDnsRecord::RSV_PROCESSING;
  memset(record->m_hostent, 0, sizeof(record->m_hostent));
  std::string canonical;
  std::vector<uint32> addresses;
  m_Mutex.Unlock();
  int rv = Resolver().getHostByName(record->m_strHostName, canonical, addresses);
  m_Mutex.Lock();
  if (rv == 0) {
    record->CopyHostent_i(canonical, addresses);
  } else {
    char reason[128] = {};
    const char* text = strerror_r(rv, reason, sizeof(reason));
    LOG_ERROR("gethostbyname() failed. host=" << record->m_strHostName << " err=" << rv
                                              << ",reason=" << text);
  }
  return rv;
}

void CDnsManager::Resolved_l(CDnsRecord* record, int result, bool callback) {
  CSmartPointer<CDnsRecord> hold(record);
  UC_ASSERT_AS(record->m_State == CDnsRecord::RSV_PROCESSING,
               "inRecord->m_State == CDnsRecord::RSV_PROCESSING");
  record->m_State = result ? CDnsRecord::RSV_FAILED : CDnsRecord::RSV_SUCCESS;
  record->m_tvStamp = CTimeValueWrapper::TimeOfDay();
  m_CacheRecords[record->m_strHostName] = record;
  bool found = false;
  for (auto it = m_PendingRecords.begin(); it != m_PendingRecords.end(); ++it) {
    if (it->Get() == record) {
      m_PendingRecords.erase(it);
      found = true;
      break;
    }
  }
  if (!found && callback) {
    LOG_ERROR(
        "can't find pending. maybe it's removed due to Sync and Aysnc resolve the same hostname. hsotname"
        << record->m_strHostName);
    CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, "FALSE");
  }
  if (callback) DoCallback_l(result, record->m_strHostName);
}

void CDnsManager::DoCallback_l(int result, const std::string& hostName) {
  if (m_Observers.empty()) return;
  std::vector<CObserverAndListener> waiting = m_Observers;
  m_Mutex.Unlock();
  CThreadWrapper* current = CurrentThread();
  for (const CObserverAndListener& registration : waiting) {
    if (registration.m_strHostName != hostName) continue;
    if (registration.m_threadListener == current) {
      int value = result;
      if (RemoveRegistration(registration.m_observer, hostName) == RV_OK)
        registration.m_observer->OnObserve("DnsManager", &value);
      continue;
    }
    IMsgQueue* queue = registration.m_threadListener->GetMsgQueue();
    if (queue)
      queue->Post(new CObserverAndListener(this, registration.m_observer, registration.m_threadListener,
                                           result, hostName),
                  IMsgQueue::MP_NORMAL);
  }
  m_Mutex.Lock();
}

int CDnsManager::CancelResolve(IObserver* observer) {
  CLockObjT<CMutexWrapper> guard(m_Mutex);
  for (auto it = m_Observers.begin(); it != m_Observers.end(); ++it) {
    if (it->m_observer == observer) {
      m_Observers.erase(it);
      return RV_OK;
    }
  }
  return RV_ERROR_NOT_FOUND;
}

int CDnsManager::RemoveRegistration(IObserver* observer, const std::string& hostName) {
  CLockObjT<CMutexWrapper> guard(m_Mutex);
  for (auto it = m_Observers.begin(); it != m_Observers.end(); ++it) {
    if (it->m_observer == observer && it->m_strHostName == hostName) {
      m_Observers.erase(it);
      return RV_OK;
    }
  }
  return RV_ERROR_NOT_FOUND;
}

void CDnsManager::OnTimer(CTimerWrapper*) {
  CTimeValueWrapper now = CTimeValueWrapper::TimeOfDay();
  CLockObjT<CMutexWrapper> guard(m_Mutex);
  for (auto it = m_CacheRecords.begin(); it != m_CacheRecords.end();) {
    CTimeValueWrapper age = now - it->second->m_tvStamp;
    bool expired =
        (it->second->m_State == CDnsRecord::RSV_SUCCESS &&
         age > CTimeValueWrapper(kResolvedLifetimeSec, 0)) ||
        (it->second->m_State == CDnsRecord::RSV_FAILED && age > CTimeValueWrapper(kFailedLifetimeSec, 0));
    it = expired ? m_CacheRecords.erase(it) : std::next(it);
  }
}

int CDnsManager::SyncResolve(CDnsRecord*& ioRecord, const std::string& hostName, BOOL force) {
  UC_ASSERT(!ioRecord);
  CLockObjT<CMutexWrapper> guard(m_Mutex);
  if (!force && FindInCache_l(ioRecord, hostName) == RV_OK) return RV_OK;
  CSmartPointer<CDnsRecord> record;
  bool tookPending = false;
  for (auto it = m_PendingRecords.begin(); it != m_PendingRecords.end(); ++it) {
    // A record the resolver thread is already filling is left to it.
    if ((*it)->m_strHostName == hostName && (*it)->m_State == CDnsRecord::RSV_IDLE) {
      LOG_WARN("remove pending for hostname=" << hostName);
      record = *it;
      m_PendingRecords.erase(it);
      tookPending = true;
      break;
    }
  }
  if (!record) record = new CDnsRecord(hostName);
  m_PendingRecords.push_front(record);
  int rv = DoGetHostByName_l(record.Get());
  // Askers waiting for a record taken over here are told as the resolver would have told them.
  Resolved_l(record.Get(), rv, tookPending);
  if (rv != 0) return RV_ERROR_NETWORK_DNS_FAILURE;
  ioRecord = record.Get();
  ioRecord->AddReference();
  return RV_OK;
}

int CDnsManager::RefreshHost(const std::string& hostName) {
  CLockObjT<CMutexWrapper> guard(m_Mutex);
  // A new record, never the cached one: askers may be reading that one right now.
  m_CacheRecords.erase(hostName);
  CSmartPointer<CDnsRecord> record(new CDnsRecord(hostName));
  if (BeginResolve_l(record.Get()) == RV_OK) return RV_ERROR_ANSWER_LATER;
  record->m_State = CDnsRecord::RSV_PROCESSING;
  Resolved_l(record.Get(), RV_ERROR_FAILURE, false);
  return RV_ERROR_FAILURE;
}

int CDnsManager::GetLocalIps(CDnsRecord*& ioRecord) {
  char name[512] = {};
  if (gethostname(name, sizeof(name) - 1) != 0) {
    LOG_ERROR("gethostname() failed! err=" << errno);
    return RV_ERROR_FAILURE;
  }
  return SyncResolve(ioRecord, name, FALSE);
}

void CDnsManager::ClearCache() {
  CLockObjT<CMutexWrapper> guard(m_Mutex);
  m_CacheRecords.clear();
  m_addrInfos.clear();
}

std::string CDnsManager::AddrInfoKey(const CNetAddress& address) {
  return address.GetWholeAddress(true, 80);
}

CSmartPointer<CAddrInfoList> CDnsManager::GetAddrInfo(const CNetAddress& address) {
  std::string key = AddrInfoKey(address);
  {
    CLockObjT<CMutexWrapper> guard(m_Mutex);
    auto it = m_addrInfos.find(key);
    if (it != m_addrInfos.end()) return it->second;
  }
  std::string node =
      address.IsResolved() ? CNetAddress::IpAddr4BytesToString(address.GetIpAddr()) : address.GetHostName();
  // A numeric service: no look-up in /etc/services.
  std::string service = std::to_string(address.GetPort());
  addrinfo hints;
  memset(&hints, 0, sizeof(hints));
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* head = nullptr;
  const CDnsResolver& resolver = Resolver();
  int rv = resolver.getAddrInfo(node.c_str(), service.c_str(), &hints, &head);
  if (rv != 0 || !head) {
    LOG_ERROR("getaddrinfo() failed!"
              << " err=" << rv << ",addr=" << key);
    if (head) resolver.freeAddrInfo(head);
    return CSmartPointer<CAddrInfoList>();
  }
  CSmartPointer<CAddrInfoList> list(new CAddrInfoList(head, resolver.freeAddrInfo));
  CLockObjT<CMutexWrapper> guard(m_Mutex);
  // Two threads that missed at once: the list stored first stays.
  auto inserted = m_addrInfos.emplace(key, list);
  return inserted.first->second;
}

void CDnsManager::ResetAddrInfo(const CNetAddress& address) {
  std::string key = AddrInfoKey(address);
  LOG_INFO("strAddr=" << key);
  CLockObjT<CMutexWrapper> guard(m_Mutex);
  m_addrInfos.erase(key);
}

int CDnsManager::Shutdown() {
  CThreadWrapper* thread = nullptr;
  std::list<CSmartPointer<CDnsRecord>> pending;
  std::map<std::string, CSmartPointer<CDnsRecord>> cache;
  {
    CLockObjT<CMutexWrapper> guard(m_Mutex);
    thread = m_threadDNS;
    m_threadDNS = nullptr;
    m_Observers.clear();
    pending.swap(m_PendingRecords);
    cache.swap(m_CacheRecords);
  }
  // The thread manager joins and frees the thread at exit.
  if (thread) thread->Stop(nullptr);
  return RV_OK;
}

size_t CDnsManager::GetCacheSize() {
  CLockObjT<CMutexWrapper> guard(m_Mutex);
  return m_CacheRecords.size();
}

size_t CDnsManager::GetObserverCount() {
  CLockObjT<CMutexWrapper> guard(m_Mutex);
  return m_Observers.size();
}
