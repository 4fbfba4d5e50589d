#include "engine/net/dns_manager.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/base/event_wrapper.h"
#include "engine/net/tests/net_test_util.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

using corvane_test::FakeClock;
using corvane_test::LogCapture;
using corvane_test::NetworkThread;
using corvane_test::PumpUntil;
using corvane_test::RunOn;

namespace {

// The resolver the tests put in place of the system's.
struct FakeDns {
  std::mutex mutex;
  std::map<std::string, std::vector<uint32>> names;  // a name missing here fails with 2
  std::set<std::string> gated;                       // lookups of these wait for the gate
  CEventWrapper gate{1, 0};
  std::atomic<int> lookups{0};
  std::vector<std::string> nodes, services;
  std::vector<int> flags;
  std::atomic<int> freed{0};
} g_dns;

int FakeGetHostByName(const std::string& name, std::string& canonical, std::vector<uint32>& addresses) {
  ++g_dns.lookups;
  bool gated = false;
  {
    std::lock_guard<std::mutex> guard(g_dns.mutex);
    gated = g_dns.gated.count(name) != 0;
  }
  if (gated) g_dns.gate.Wait();
  std::lock_guard<std::mutex> guard(g_dns.mutex);
  auto it = g_dns.names.find(name);
  if (it == g_dns.names.end()) return 2;
  canonical = name;
  addresses = it->second;
  return 0;
}

int FakeGetAddrInfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result) {
  {
    std::lock_guard<std::mutex> guard(g_dns.mutex);
    g_dns.nodes.push_back(node);
    g_dns.services.push_back(service);
    g_dns.flags.push_back(hints->ai_flags);
  }
  if (strcmp(node, "nowhere") == 0) return EAI_NONAME;
  addrinfo numeric;
  memset(&numeric, 0, sizeof(numeric));
  numeric.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  numeric.ai_socktype = SOCK_STREAM;
  return getaddrinfo("127.0.0.1", service, &numeric, result);
}

void FakeFreeAddrInfo(addrinfo* list) {
  ++g_dns.freed;
  freeaddrinfo(list);
}

const CDnsResolver kFakeResolver = {FakeGetHostByName, FakeGetAddrInfo, FakeFreeAddrInfo};

class RecordingObserver : public IObserver {
 public:
  void OnObserve(const char* topic, void* data) override {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_topics.push_back(topic);
    m_results.push_back(*static_cast<int*>(data));
    m_threads.push_back(GetCurrentThreadId());
  }
  size_t Count() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_results.size();
  }
  std::mutex m_mutex;
  std::vector<std::string> m_topics;
  std::vector<int> m_results;
  std::vector<OS_THREAD_ID> m_threads;
};

class DnsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThreadManager::Instance();
    CDnsManager::SetResolver(&kFakeResolver);
    m_dns = CDnsManager::Instance();
    m_dns->ClearCache();
    std::lock_guard<std::mutex> guard(g_dns.mutex);
    g_dns.names["alpha"] = {inet_addr("10.0.0.1"), inet_addr("10.0.0.2")};
    g_dns.names["beta"] = {inet_addr("10.0.0.3")};
  }
  void TearDown() override {
    g_dns.gate.Signal();
    CDnsManager::SetResolver(nullptr);
  }
  CDnsManager* m_dns = nullptr;
};

TEST_F(DnsManagerTest, LooksUpOnItsThreadAndTellsTheAskerOnItsOwn) {
  RecordingObserver observer;
  CDnsRecord* record = nullptr;
  int before = g_dns.lookups;
  EXPECT_EQ(10010, m_dns->AsyncResolve(record, "alpha", &observer, FALSE, nullptr));
  EXPECT_EQ(nullptr, record);
  ASSERT_TRUE(PumpUntil([&] { return observer.Count() == 1; }));
  EXPECT_EQ("DnsManager", observer.m_topics[0]);
  EXPECT_EQ(0, observer.m_results[0]);
  EXPECT_TRUE(IsEqualCurrentThread(observer.m_threads[0]));

  // Now a cache hit, addresses in the resolver's order.
  EXPECT_EQ(0, m_dns->AsyncResolve(record, "alpha", &observer, FALSE, nullptr));
  ASSERT_NE(nullptr, record);
  std::vector<uint32> addresses(record->begin(), record->end());
  EXPECT_EQ((std::vector<uint32>{inet_addr("10.0.0.1"), inet_addr("10.0.0.2")}), addresses);
  EXPECT_EQ(inet_addr("10.0.0.1"), record->GetFirstAddress());
  record->ReleaseReference();
  EXPECT_EQ(before + 1, g_dns.lookups);
  EXPECT_EQ(0u, m_dns->GetObserverCount());
}

TEST_F(DnsManagerTest, TwoAskersOnTwoThreadsShareOneLookup) {
  {
    std::lock_guard<std::mutex> guard(g_dns.mutex);
    g_dns.gated.insert("beta");
  }
  g_dns.gate.Reset();
  RecordingObserver onMain, onNetwork;
  CDnsRecord* record = nullptr;
  int before = g_dns.lookups;
  EXPECT_EQ(10010, m_dns->AsyncResolve(record, "beta", &onMain, FALSE, nullptr));
  EXPECT_EQ(10010, RunOn(NetworkThread(), [&] {
              CDnsRecord* other = nullptr;
              return m_dns->AsyncResolve(other, "beta", &onNetwork, FALSE, nullptr);
            }));
  g_dns.gate.Signal();
  ASSERT_TRUE(PumpUntil([&] { return onMain.Count() == 1 && onNetwork.Count() == 1; }));
  EXPECT_TRUE(IsEqualCurrentThread(onMain.m_threads[0]));
  EXPECT_TRUE(IsThreadEqual(NetworkThread()->GetId(), onNetwork.m_threads[0]));
  EXPECT_EQ(before + 1, g_dns.lookups);
}

TEST_F(DnsManagerTest, AnObserverWaitsForOneNameAtATime) {
  {
    std::lock_guard<std::mutex> guard(g_dns.mutex);
    g_dns.gated.insert("alpha");
  }
  g_dns.gate.Reset();
  RecordingObserver observer;
  CDnsRecord* record = nullptr;
  LogCapture log;
  EXPECT_EQ(10010, m_dns->AsyncResolve(record, "alpha", &observer, FALSE, nullptr));
  // A second name is refused, not promised an answer that never comes.
  EXPECT_EQ(10012, m_dns->AsyncResolve(record, "beta", &observer, FALSE, nullptr));
  EXPECT_EQ(1u, log.Count("observer already exist. Observer="));
  // Asking again for the same name keeps the one promise.
  EXPECT_EQ(10010, m_dns->AsyncResolve(record, "alpha", &observer, FALSE, nullptr));
  g_dns.gate.Signal();
  ASSERT_TRUE(PumpUntil([&] { return observer.Count() >= 1 && m_dns->GetCacheSize() == 2; }));
  corvane_test::Drain();
  EXPECT_EQ(1u, observer.Count());
}

TEST_F(DnsManagerTest, CancelledAskerIsNeverTold) {
  {
    std::lock_guard<std::mutex> guard(g_dns.mutex);
    g_dns.gated.insert("alpha");
  }
  g_dns.gate.Reset();
  RecordingObserver observer;
  CDnsRecord* record = nullptr;
  EXPECT_EQ(10010, m_dns->AsyncResolve(record, "alpha", &observer, FALSE, nullptr));
  EXPECT_EQ(0, m_dns->CancelResolve(&observer));
  EXPECT_EQ(10011, m_dns->CancelResolve(&observer));
  g_dns.gate.Signal();
  ASSERT_TRUE(PumpUntil([&] { return m_dns->GetCacheSize() == 1; }));
  corvane_test::Drain();
  EXPECT_EQ(0u, observer.Count());
}

TEST_F(DnsManagerTest, FailedNameIsAskedAgain) {
  RecordingObserver observer;
  CDnsRecord* record = nullptr;
  LogCapture log;
  int before = g_dns.lookups;
  EXPECT_EQ(10010, m_dns->AsyncResolve(record, "gamma", &observer, FALSE, nullptr));
  ASSERT_TRUE(PumpUntil([&] { return observer.Count() == 1; }));
  EXPECT_EQ(2, observer.m_results[0]);
  EXPECT_EQ(1u, log.Count("gethostbyname() failed. host=gamma err=2"));
  EXPECT_EQ(1u, m_dns->GetCacheSize());
  // A failed record only holds the name: the next asker starts a new lookup.
  EXPECT_EQ(10010, m_dns->AsyncResolve(record, "gamma", &observer, FALSE, nullptr));
  ASSERT_TRUE(PumpUntil([&] { return observer.Count() == 2; }));
  EXPECT_EQ(before + 2, g_dns.lookups);
  EXPECT_EQ(20002, m_dns->SyncResolve(record, "gamma", FALSE));
  EXPECT_EQ(0, m_dns->SyncResolve(record, "beta", FALSE));
  ASSERT_NE(nullptr, record);
  EXPECT_EQ(inet_addr("10.0.0.3"), record->GetFirstAddress());
  record->ReleaseReference();
}

TEST_F(DnsManagerTest, ForcedLookupReplacesTheRecordWhileOldHoldersKeepTheirs) {
  CDnsRecord* old = nullptr;
  ASSERT_EQ(0, m_dns->SyncResolve(old, "alpha", FALSE));
  {
    std::lock_guard<std::mutex> guard(g_dns.mutex);
    g_dns.names["alpha"] = {inet_addr("10.0.0.9")};
  }
  RecordingObserver observer;
  CDnsRecord* record = nullptr;
  EXPECT_EQ(10010, m_dns->AsyncResolve(record, "alpha", &observer, TRUE, nullptr));
  ASSERT_TRUE(PumpUntil([&] { return observer.Count() == 1; }));
  EXPECT_EQ(0, m_dns->AsyncResolve(record, "alpha", nullptr, FALSE, nullptr));
  EXPECT_EQ(inet_addr("10.0.0.9"), record->GetFirstAddress());
  EXPECT_EQ(inet_addr("10.0.0.1"), old->GetFirstAddress());
  record->ReleaseReference();
  old->ReleaseReference();
}

TEST_F(DnsManagerTest, ClearCacheWhileALookupRuns) {
  {
    std::lock_guard<std::mutex> guard(g_dns.mutex);
    g_dns.gated.insert("beta");
  }
  g_dns.gate.Reset();
  CDnsRecord* record = nullptr;
  ASSERT_EQ(0, m_dns->SyncResolve(record, "alpha", FALSE));
  record->ReleaseReference();
  record = nullptr;
  RecordingObserver observer;
  EXPECT_EQ(10010, m_dns->AsyncResolve(record, "beta", &observer, FALSE, nullptr));
  m_dns->ClearCache();
  g_dns.gate.Signal();
  ASSERT_TRUE(PumpUntil([&] { return observer.Count() == 1; }));
  EXPECT_EQ(0, observer.m_results[0]);
  EXPECT_EQ(1u, m_dns->GetCacheSize());
}

TEST_F(DnsManagerTest, AddressListsUseNumericPortsAndStayValidWhileHeld) {
  LogCapture log;
  CNetAddress web("www.test", 443), alt("www.test", 8080), plain("www.test", 80);
  CSmartPointer<CAddrInfoList> list = m_dns->GetAddrInfo(web);
  ASSERT_TRUE(list);
  EXPECT_EQ(list.Get(), m_dns->GetAddrInfo(web).Get());  // cached
  ASSERT_TRUE(m_dns->GetAddrInfo(alt));
  ASSERT_TRUE(m_dns->GetAddrInfo(plain));
  {
    std::lock_guard<std::mutex> guard(g_dns.mutex);
    ASSERT_EQ(3u, g_dns.services.size());
    EXPECT_EQ("443", g_dns.services[0]);  // no look-up of "https" in /etc/services
    EXPECT_EQ("8080", g_dns.services[1]);
    EXPECT_EQ("80", g_dns.services[2]);
    for (int flags : g_dns.flags) EXPECT_TRUE(flags & AI_NUMERICSERV);
    EXPECT_EQ("www.test", g_dns.nodes[0]);
  }
  m_dns->ResetAddrInfo(plain);
  EXPECT_EQ(1u, log.Count("strAddr=www.test]"));  // the key for port 80 is the bare name

  // Dropped from the cache while held: the list is freed only when its holder lets go.
  int freed = g_dns.freed;
  m_dns->ResetAddrInfo(web);
  m_dns->ClearCache();
  EXPECT_EQ(freed + 1, g_dns.freed);  // the 8080 list, which nobody held
  const addrinfo* entry = list->Get();
  ASSERT_NE(nullptr, entry);
  EXPECT_EQ(AF_INET, entry->ai_family);
  list = nullptr;
  EXPECT_EQ(freed + 2, g_dns.freed);

  LogCapture failures;
  EXPECT_FALSE(m_dns->GetAddrInfo(CNetAddress("nowhere", 1)));
  EXPECT_EQ(1u, failures.Count("getaddrinfo() failed! err="));
  EXPECT_EQ(1u, failures.Count(",addr=nowhere:1"));
}

TEST_F(DnsManagerTest, AnOversizedAnswerIsCutToTheRecord) {
  std::string longName(3000, 'n');
  std::vector<uint32> many;
  for (uint32 i = 1; i <= 1000; ++i) many.push_back(htonl(0x0A000000u + i));
  {
    std::lock_guard<std::mutex> guard(g_dns.mutex);
    g_dns.names[longName] = many;
  }
  CDnsRecord* record = nullptr;
  ASSERT_EQ(0, m_dns->SyncResolve(record, longName, FALSE));
  std::vector<uint32> kept(record->begin(), record->end());
  ASSERT_FALSE(kept.empty());
  EXPECT_LT(kept.size(), many.size());
  EXPECT_TRUE(std::equal(kept.begin(), kept.end(), many.begin()));  // the first ones, in order
  EXPECT_EQ(nullptr, record->GetHostent()->h_name);                 // no room for the name
  record->ReleaseReference();
}

TEST(DnsManagerExpiry, ResolvedNamesLiveSixHundredSecondsFailedOnesThree) {
  FakeClock clock;
  CThreadManager::Instance();
  CDnsManager::SetResolver(&kFakeResolver);
  {
    std::lock_guard<std::mutex> guard(g_dns.mutex);
    g_dns.names["alpha"] = {inet_addr("10.0.0.1")};
  }
  CDnsManager* dns = CDnsManager::Instance();  // its expiry timer runs on this thread
  CDnsRecord* record = nullptr;
  ASSERT_EQ(0, dns->SyncResolve(record, "alpha", FALSE));
  record->ReleaseReference();
  record = nullptr;
  EXPECT_EQ(20002, dns->SyncResolve(record, "delta", FALSE));
  EXPECT_EQ(2u, dns->GetCacheSize());

  clock.AdvanceMs(3000);  // the failed record, aged exactly 3 s, stays
  HeartBeat();
  EXPECT_EQ(2u, dns->GetCacheSize());
  clock.AdvanceMs(3000);
  HeartBeat();
  EXPECT_EQ(1u, dns->GetCacheSize());

  clock.AdvanceMs(594000);  // alpha aged exactly 600 s
  HeartBeat();
  EXPECT_EQ(1u, dns->GetCacheSize());
  EXPECT_EQ(0, dns->AsyncResolve(record, "alpha", nullptr, FALSE, nullptr));
  record->ReleaseReference();
  record = nullptr;
  clock.AdvanceMs(3000);
  HeartBeat();
  EXPECT_EQ(0u, dns->GetCacheSize());
  CDnsManager::SetResolver(nullptr);
}

TEST(DnsManagerSystem, ResolvesLocalhost) {
  CThreadManager::Instance();
  CDnsManager* dns = CDnsManager::Instance();
  RecordingObserver observer;
  CDnsRecord* record = nullptr;
  int rv = dns->AsyncResolve(record, "localhost", &observer, TRUE, nullptr);
  ASSERT_EQ(10010, rv);
  ASSERT_TRUE(PumpUntil([&] { return observer.Count() == 1; }));
  EXPECT_EQ(0, observer.m_results[0]);
  ASSERT_EQ(0, dns->AsyncResolve(record, "localhost", nullptr, FALSE, nullptr));
  EXPECT_EQ(inet_addr("127.0.0.1"), record->GetFirstAddress());
  record->ReleaseReference();
  CSmartPointer<CAddrInfoList> list = dns->GetAddrInfo(CNetAddress("localhost", 80));
  ASSERT_TRUE(list);
  bool loopback = false;
  for (const addrinfo* entry = list->Get(); entry; entry = entry->ai_next) {
    if (entry->ai_family == AF_INET)
      loopback |=
          reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr == inet_addr("127.0.0.1");
    if (entry->ai_family == AF_INET6) loopback = true;
  }
  EXPECT_TRUE(loopback);
}

}  // namespace
