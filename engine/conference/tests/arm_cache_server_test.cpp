// The file-block cache of two conferences against the scripted conference peer's file-block
// store over TP on loopback: one client stores a 5 MiB file as blocks, the other fetches it; a
// missed confirm is fetched by the query; blocks offered as URLs come from nginx over http and
// https (a test authority). Time runs on the fake clock, moved by the test.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/result_codes.h"
#include "engine/conference/arm_conf.h"
#include "engine/conference/tests/gcc_sink_recorder.h"
#include "engine/http/tests/http_peers.h"
#include "engine/http/tls_context.h"
#include "engine/pdu/session_cache_pdu.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/fake_clock.h"
#include "tools/test_conference_server/file_block_store.h"
#include "tools/test_conference_server/peer_pump.h"
#include "tools/test_conference_server/room_script.h"
#include "tools/test_conference_server/test_conference_server.h"
#include "tests/support/spin_until.h"

namespace corvane_test {
namespace {

// An xorshift sequence that depends only on the seed, so a test can rebuild the bytes it stored.
// One byte is taken from each step.
std::string RandomBytes(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s[i] = static_cast<char>(x & 0xFF);
  }
  return s;
}

// What a module session does with the cache answers on its channel.
class CacheRelay : public IChannelCallback {
 public:
  void OnChannelData(CUcPduBase& pdu) override {
    CArmCacheMgr* mgr = conf ? conf->GetCacheMgr() : nullptr;
    if (!mgr) return;
    switch (pdu.GetType()) {
      case 1027: {
        auto& answer = static_cast<CUcSvrSessSendCacheDataRspn&>(pdu);
        // A confirm that reports a failure is dropped, so the cache goes on waiting for the block
        // in flight.
        if (answer.GetResult() != 0) return;
        // A query can bring a second confirm of a block; each block counts once.
        if (mgr->HandleCacheDataSendConfirm(answer.GetFileHandle(), answer.GetBlockId()) == 0)
          confirmed.insert({answer.GetFileHandle(), answer.GetBlockId()});
        return;
      }
      case 1028: {
        auto& answer = static_cast<CUcSvrRequestCacheDataRspn&>(pdu);
        CDataPackage none(0);
        int rv = mgr->HandleCacheDataReveive(answer.GetFileHandle(), answer.GetBlockId(), answer.GetBlockLength(),
                                             answer.GetOffset(), answer.GetData() ? *answer.GetData() : none);
        // Filled only when the last piece has completed the block. The key is the block number
        // alone, so a test must not fetch two files through one relay.
        if (rv == 0) blocks[answer.GetBlockId()] = mgr->GetCacheData(answer.GetFileHandle(), answer.GetBlockId())->FlattenPackage();
        return;
      }
      case 1036: {
        auto& answer = static_cast<CUcSvrRequestCacheDataRspnEx&>(pdu);
        mgr->HandleCacheURL(answer.GetFileHandle(), answer.GetBlockId(), answer.GetUrl(), answer.GetDstId());
        // Counts the answers that carry a URL, whether or not the cache accepted it.
        ++urls;
        return;
      }
      default:
        return;
    }
  }
  // Not owned. While it is null, incoming answers are ignored.
  CArmConf* conf = nullptr;
  std::set<std::pair<uint32, uint32>> confirmed;
  int urls = 0;
  std::map<uint32, std::string> blocks;
};

// Two conferences join one scripted server, and each has a relay that passes the channel's answers
// to its own cache. Both use the same channel and user number, while their global user IDs are 42
// and 43.
class ArmCacheServerTest : public ::testing::Test {
 protected:
  static constexpr uint32 kUser = 0x400115;

  void SetUp() override {
    CThreadManager::Instance();
    // The file-block handlers are in place before the server accepts its first client.
    store.Install(server);
    ASSERT_EQ(server.Start("127.0.0.2"), 0);
    for (int i = 0; i < 2; ++i) {
      CConfInitParam param;
      param.m_strConfID = "8830021";
      param.m_strAlbAddr = "http://" + server.Address();
      param.m_llUserID = 42 + i;
      confs[i] = new CArmConf();
      ASSERT_EQ(confs[i]->Init(&sinks[i], param, nullptr), 0);
      uint8 direct = 1;
      ASSERT_EQ(confs[i]->SetOpt(0, &direct), 0);
      ASSERT_EQ(confs[i]->Join(0, nullptr, 0, nullptr, nullptr), 0);
      // Joining completes asynchronously, so the channel is joined only once the conference is
      // open.
      ASSERT_TRUE(PumpMain([&] { return confs[i]->GetStatus() == CONF_OPEN; }));
      // Set before the channel is joined, because the relay drops whatever arrives without a
      // conference.
      relays[i].conf = confs[i].Get();
      ASSERT_EQ(0, confs[i]->JoinChannel(kUser, kUser, std::string(), 0, &relays[i], 0));
    }
  }
  void TearDown() override {
    // The CA file is a process-wide setting, so it is reset for the tests that follow.
    CTlsContext::SetCaFile("");
    // The clients go first, while their server is still running.
    for (auto& conf : confs) conf = nullptr;
    server.DropAll();
    server.Stop();
    SettleEngine(clock);
  }
  // Runs the engine with the fake clock moving 200 ms at a time until pred holds (bounded by
  // real time).
  template <class P>
  bool Run(P pred) {
    return spinUntil(kSpinDeadline, pred, [this] {
      // Five short real pauses per fake 200 ms give the loopback traffic time to arrive. A fake
      // wait of 20 s takes about 100 rounds, so timeouts pass quickly without outrunning the
      // network.
      for (int i = 0; i < 5; ++i) {
        HeartBeat();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      clock.AdvanceMs(CArmCacheMgr::kTimerMs);
    });
  }
  CArmCacheMgr& Cache(int i) { return *confs[i]->GetCacheMgr(); }
  // Stores a block from client i under the shared user number, which the server is expected to
  // record as the owner.
  int Store(int i, uint32 file, uint32 block, const std::string& data) {
    CDataPackage pkg(static_cast<unsigned>(data.size()), data.data(), CDataPackage::DONT_DELETE,
                     static_cast<unsigned>(data.size()));
    return Cache(i).SendCacheData(kUser, file, block, pkg, 3, 0);
  }

  FakeClock clock;
  CTestConferenceServer server;
  FileBlockStore store;
  GccSinkRecorder sinks[2];
  CSmartPointer<CArmConf> confs[2];
  CacheRelay relays[2];
};

TEST_F(ArmCacheServerTest, OneClientStoresA5MiBFileAsBlocksAndAnotherFetchesIt) {
  // 20 blocks of 262144 bytes make 5242880 bytes, or 5 MiB.
  constexpr uint32 kBlock = 256 * 1024, kBlocks = 20;
  const std::string file = RandomBytes(kBlock * kBlocks, 1);
  for (uint32 b = 0; b < kBlocks; ++b) ASSERT_EQ(0, Store(0, 1, b, file.substr(b * kBlock, kBlock)));
  // Blocks go one at a time, each after the confirm of the one before, so this waits for 20 round
  // trips.
  ASSERT_TRUE(Run([&] { return relays[0].confirmed.size() == kBlocks; }));
  EXPECT_TRUE(Cache(0).GetSendList().empty());
  EXPECT_TRUE(Cache(0).GetWaitingConfirmID().IsNone());
  EXPECT_EQ(0, store.m_outOfOrderPieces);
  // Each block is 16 pieces of 16384, so exactly 320 are expected; a larger count would mean that
  // pieces were sent twice.
  EXPECT_EQ(kBlocks * (kBlock / CArmCacheMgr::kPieceLen), server.Count(1022));
  for (uint32 b = 0; b < kBlocks; ++b) {
    const auto& stored = store.m_blocks[{1, b}];
    ASSERT_TRUE(stored.complete) << b;
    EXPECT_EQ(kUser, stored.owner);
    // The comparison is wrapped in EXPECT_TRUE so that a failure doesn't print two strings of 256
    // KiB.
    EXPECT_TRUE(stored.data == file.substr(b * kBlock, kBlock)) << b;
  }

  // The other client asks for every block at once.
  for (uint32 b = 0; b < kBlocks; ++b)
    EXPECT_EQ(RV_ERROR_WOULD_BLOCK, Cache(1).RequestCacheData(kUser, 1, b, static_cast<CRPriority>(0), 3, 1));
  ASSERT_TRUE(Run([&] { return relays[1].blocks.size() == kBlocks; }));
  std::string fetched;
  // The map is ordered by block number, so the parts join in file order however they arrived.
  for (auto& block : relays[1].blocks) fetched += block.second;
  EXPECT_TRUE(fetched == file);
  // A complete block is answered from the cache.
  EXPECT_EQ(0, Cache(1).RequestCacheData(kUser, 1, 3, static_cast<CRPriority>(0), 3, 1));
}

TEST_F(ArmCacheServerTest, AMissedConfirmIsFetchedByTheQuery) {
  // The server stores blocks but sends no confirm, which leaves the first block in flight and the
  // second queued.
  store.m_confirm = false;
  const std::string a = RandomBytes(30000, 2), b = RandomBytes(1000, 3);
  ASSERT_EQ(0, Store(0, 1, 0, a));
  ASSERT_EQ(0, Store(0, 2, 0, b));
  ASSERT_TRUE(Run([&] { return store.m_blocks[{1, 0}].complete; }));
  // From here the server confirms again, but block 1 was completed earlier, so its confirm has to
  // come through the query.
  store.m_confirm = true;
  // The confirm of the first block also releases the second, which is then stored and confirmed
  // normally.
  ASSERT_TRUE(Run([&] { return relays[0].confirmed.size() == 2; }));
  EXPECT_GE(store.m_queries, 1);
  EXPECT_EQ(b, (store.m_blocks[{2, 0}].data));
}

TEST_F(ArmCacheServerTest, BlocksOfferedAsUrlsAreFetchedFromNginxOverHttpAndHttps) {
  REQUIRE_PEER("nginx");
  REQUIRE_PEER("openssl");
  NginxPeer nginx;
  ASSERT_TRUE(nginx.Start());
  ASSERT_TRUE(nginx.MakeFile("page0", 70000));
  ASSERT_TRUE(nginx.MakeFile("page1", 5000));
  // Reads the served file straight from the web root, as the reference for what the download must
  // deliver.
  auto read = [&](const std::string& name) {
    std::ifstream in(nginx.Dir() + "/www/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  // The test authority must be known before the https block is fetched, or its certificate would
  // not verify.
  CTlsContext::SetCaFile(nginx.CaFile());
  store.SetUrl(7, 0, nginx.Url("/page0"));
  store.SetUrl(7, 1, nginx.TlsUrl("good", "127.0.0.1", "/page1"));
  // The last argument, 0, selects the request form 1035, whose answer can offer a URL. Blocks 0
  // and 1 are sent at once, without waiting in the queue.
  ASSERT_EQ(RV_ERROR_WOULD_BLOCK, Cache(1).RequestCacheData(kUser, 7, 0, static_cast<CRPriority>(0), 3, 0));
  ASSERT_EQ(RV_ERROR_WOULD_BLOCK, Cache(1).RequestCacheData(kUser, 7, 1, static_cast<CRPriority>(0), 3, 0));
  ASSERT_TRUE(Run([&] { return relays[1].blocks.size() == 2; }));
  // One URL answer per block: both came by download and neither needed a second request.
  EXPECT_EQ(2, relays[1].urls);
  EXPECT_EQ(2u, server.Count(1035));
  EXPECT_TRUE(relays[1].blocks[0] == read("page0"));
  EXPECT_TRUE(relays[1].blocks[1] == read("page1"));
  // Finished downloads are removed on a later tick, so the list may not be empty yet when the last
  // block arrives.
  ASSERT_TRUE(Run([&] { return Cache(1).DoneDownloadCount() == 0; }));
  EXPECT_EQ(0u, Cache(1).DownloadCount());
}

}  // namespace
}  // namespace corvane_test
