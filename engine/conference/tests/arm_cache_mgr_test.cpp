// The file-block cache against a recording conference on the fake clock: pieces of stored
// blocks, one block in flight, confirms, queries and re-sends, held pieces after a refused send,
// cancels, the request forms and their pacing, refused pieces, requests asked again, eviction,
// and blocks fetched from a URL (a python3 stub that fails twice first).
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <string>
#include <vector>

#include "engine/base/result_codes.h"
#include "engine/base/tick_count.h"
#include "engine/conference/arm_cache_mgr.h"
#include "engine/conference/http_download.h"
#include "engine/http/tests/http_peers.h"
#include "engine/pdu/session_cache_pdu.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/fake_clock.h"
#include "tools/test_conference_server/peer_pump.h"

namespace corvane_test {
namespace {

// The next line the peer prints, pumping the engine meanwhile; empty after 10 s without one.
std::string NextLine(LoopbackPeer& peer) {
  // The line is assigned inside the predicate, so pumping ends with the first non-empty read.
  // PumpMain's result is dropped: a timeout shows only as the empty string returned, which the
  // callers' comparisons then reject.
  std::string line;
  PumpMain([&] { return !(line = peer.ReadLine(0)).empty(); });
  return line;
}

// Since i * 131 alone repeats every 256 bytes, i >> 8 is added to make each 256-byte row differ:
// with seed 1, byte 0 is 7 and byte 256 is 8. Pieces joined at a wrong offset or taken from
// another seed therefore don't compare equal. The Python stub below builds its body with the same
// formula and seed 5, so the two must change together.
std::string Pattern(size_t n, uint32 seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 8)) & 0xFF);
  return s;
}

// A conference that records what the cache sends, refuses sends while told to, and relays a
// dispatched block answer to the cache as a module session would.
class RecordingConference : public IArmCacheOwner {
 public:
  // One accepted message, kept as flattened bytes so that a test can decode it later as the type
  // it expects.
  struct Sent {
    uint16 type;
    uint16 flag;
    std::string bytes;
  };
  int SendData(CDataPackage& pkg, uint16 wFlag) override {
    // Counted before the refusal check, so a test can tell a send that was tried and refused from
    // one the cache held back without trying.
    ++attempts;
    if (refuse) {
      // A tick of 0 is stored as 1, because 0 in failTick means that no refusal stands.
      failTick = get_tick_count() ? get_tick_count() : 1;
      return RV_ERROR_FAILURE;
    }
    // A send that succeeds withdraws the earlier refusal.
    failTick = 0;
    std::string bytes = pkg.FlattenPackage();
    // The type is in the first two bytes, low byte first: 1022 is FE 03. The casts to uint8 keep a
    // byte such as FE from being sign-extended and spoiling the result.
    uint16 type = static_cast<uint8>(bytes[0]) | static_cast<uint8>(bytes[1]) << 8;
    sent.push_back(Sent{type, wFlag, bytes});
    return 0;
  }
  uint32 GetSendFailTick() const override { return failTick; }
  int HandleRoomData(CUcPduBase& pdu, uint8) override {
    // Only block answers are relayed, and only while a cache is attached; everything else is
    // reported as not found.
    if (pdu.GetType() != 1028 || !mgr) return RV_ERROR_NOT_FOUND;
    auto& answer = static_cast<CUcSvrRequestCacheDataRspn&>(pdu);
    dispatchedTo.push_back(answer.GetDstId());
    // The cache takes the data by reference, so an answer without data is passed on as an empty
    // package.
    CDataPackage none(0);
    CDataPackage* data = answer.GetData() ? answer.GetData() : &none;
    int rv = mgr->HandleCacheDataReveive(answer.GetFileHandle(), answer.GetBlockId(), answer.GetBlockLength(),
                                         answer.GetOffset(), *data);
    // A result of 0 means the block has become complete, and only then is it read back whole.
    // Other results are not recorded, and the caller gets 0 either way.
    if (rv == 0) delivered.push_back(mgr->GetCacheData(answer.GetFileHandle(), answer.GetBlockId())->FlattenPackage());
    return 0;
  }

  // The cast to P is unchecked, so the caller must know the type of message i. Decoded ensures
  // this by filtering on the type; the pacing test asserts it first.
  template <class P>
  CSmartPointer<P> DecodeAt(size_t i) const {
    const std::string& bytes = sent[i].bytes;
    CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                     static_cast<unsigned>(bytes.size()));
    CUcPduBase* raw = nullptr;
    EXPECT_EQ(0, CUcPduBase::DecodePdu(pkg, raw));
    return CSmartPointer<P>(static_cast<P*>(raw));
  }
  template <class P>
  std::vector<CSmartPointer<P>> Decoded(uint16 type) const {
    // Keeps the order of sending, so back() is the latest message of that type.
    std::vector<CSmartPointer<P>> out;
    for (size_t i = 0; i < sent.size(); ++i)
      if (sent[i].type == type) out.push_back(DecodeAt<P>(i));
    return out;
  }
  size_t Count(uint16 type) const {
    size_t n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const Sent& s : sent) n += s.type == type;
    return n;
  }
  // The types in sending order, for tests that check how messages of different kinds follow each
  // other.
  std::vector<uint16> Types() const {
    std::vector<uint16> t;
    for (const Sent& s : sent) t.push_back(s.type);
    return t;
  }

  std::vector<Sent> sent;
  // Includes refused sends, unlike sent.size().
  int attempts = 0;
  bool refuse = false;
  uint32 failTick = 0;
  // Not owned; the fixture sets it after making the cache and clears it before letting the cache
  // go.
  CArmCacheMgr* mgr = nullptr;
  // This and delivered are filled only through HandleRoomData, so pieces that a test feeds in with
  // Piece don't appear here.
  std::vector<uint32> dispatchedTo;
  std::vector<std::string> delivered;
};

// The cache holds a pointer to conf, so mgr is declared after it and would be destroyed first.
class ArmCacheMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThreadManager::Instance();
    mgr = new CArmCacheMgr(&conf);
    conf.mgr = mgr.Get();
  }
  void TearDown() override {
    // The cache is cleared while the conference can still be called, then the back pointer is
    // removed before the last reference here is dropped.
    mgr->Clear();
    conf.mgr = nullptr;
    mgr = nullptr;
    SettleEngine(clock, 3);
  }
  // Lets the cache's 200 ms timer run for ms of fake time.
  void Run(uint32 ms) {
    // Time moves one timer period at a time with a heartbeat after each, so every tick gets its
    // turn. The duration is rounded up to whole periods: Run(600) makes three ticks, and
    // Run(19800) makes 99, one short of 20 s.
    for (uint32 t = 0; t < ms; t += CArmCacheMgr::kTimerMs) {
      clock.AdvanceMs(CArmCacheMgr::kTimerMs);
      HeartBeat();
    }
  }
  // Stores a block of the client's own, which the cache starts to send or queues. The user ID
  // matters for the messages sent later for the same file, such as queries and cancels.
  int Store(uint32 file, uint32 block, const std::string& data, uint32 user = 7) {
    CDataPackage pkg(static_cast<unsigned>(data.size()), data.data(), CDataPackage::DONT_DELETE,
                     static_cast<unsigned>(data.size()));
    return mgr->SendCacheData(user, file, block, pkg, 3, 0);
  }
  // Plays the server's part: hands the cache one received piece at offset pos of a block of
  // blockLen bytes.
  int Piece(uint32 file, uint32 block, uint32 blockLen, uint32 pos, const std::string& bytes) {
    CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                     static_cast<unsigned>(bytes.size()));
    return mgr->HandleCacheDataReveive(file, block, blockLen, pos, pkg);
  }
  // One entry per piece, not per block: a block of 100000 bytes appears six times.
  std::vector<uint32> PieceFiles() const {
    std::vector<uint32> files;
    for (auto& p : conf.Decoded<CUcSvrSessSendCacheData>(1022)) files.push_back(p->GetFileHandle());
    return files;
  }

  FakeClock clock;
  RecordingConference conf;
  CSmartPointer<CArmCacheMgr> mgr;
};

// The cases pin the split rule: a full piece of 16384 is cut off only while at least 24576 bytes
// remain, so the tail of a split block is never below 8192. 24575 stays whole because a cut would
// leave 8191; 40959 gives 16384 and then 24575 in one piece.
TEST_F(ArmCacheMgrTest, ABlockGoesIn16KiBPiecesWhoseLastHoldsTheRest) {
  struct Case {
    uint32 len;
    std::vector<uint32> pieces;
  } cases[] = {{100, {100}},
               {24575, {24575}},
               {24576, {16384, 8192}},
               {40960, {16384, 16384, 8192}},
               {40959, {16384, 24575}}};
  // The number serves as both file handle and pattern seed, so each case is a new block with its
  // own bytes.
  uint32 file = 1;
  for (const Case& c : cases) {
    conf.sent.clear();
    const std::string data = Pattern(c.len, file);
    ASSERT_EQ(0, Store(file, 4, data));
    std::vector<uint32> lengths;
    std::string joined;
    // Each piece must start where the previous one ended, so this running sum is the offset
    // expected next.
    uint32 offset = 0;
    for (auto& p : conf.Decoded<CUcSvrSessSendCacheData>(1022)) {
      lengths.push_back(p->GetDataLength());
      EXPECT_EQ(7u, p->GetUserId());
      EXPECT_EQ(file, p->GetFileHandle());
      EXPECT_EQ(4u, p->GetBlockId());
      EXPECT_EQ(c.len, p->GetBlockLength());
      EXPECT_EQ(offset, p->GetOffset());
      offset += p->GetDataLength();
      joined += p->GetData()->FlattenPackage();
    }
    EXPECT_EQ(c.pieces, lengths) << c.len;
    EXPECT_EQ(data, joined);
    for (const auto& s : conf.sent) EXPECT_EQ(6, s.flag);
    // Without this confirm the block would stay in flight and the next case's block would only be
    // queued.
    EXPECT_EQ(0, mgr->HandleCacheDataSendConfirm(file, 4));
    ++file;
  }
}

TEST_F(ArmCacheMgrTest, OneBlockIsInFlightAtATimeUntilItsConfirm) {
  // 100000 bytes: five pieces of 16 KiB and one of 18080, three handed on per call or tick.
  ASSERT_EQ(0, Store(1, 0, Pattern(100000, 1)));
  ASSERT_EQ(0, Store(2, 0, Pattern(1000, 2)));
  // The first call uses up its quota on block 1, and block 2 has not started.
  EXPECT_EQ(3u, conf.Count(1022));
  // The block in flight has already left the send list; only the second block is waiting.
  EXPECT_EQ(1u, mgr->GetSendList().size());
  Run(200);
  EXPECT_EQ(6u, conf.Count(1022));
  // All pieces are handed over, yet the block still counts as in flight until it is confirmed.
  EXPECT_EQ(0u, mgr->WaitPackageCount());
  Run(2000);
  EXPECT_EQ(6u, conf.Count(1022));  // the second block waits for the confirm
  // A confirm must name exactly the block in flight, here file 1 block 0. Neither a queued block
  // nor another block number of the same file releases it.
  EXPECT_EQ(RV_ERROR_WRONG_STATE, mgr->HandleCacheDataSendConfirm(2, 0));
  EXPECT_EQ(RV_ERROR_WRONG_STATE, mgr->HandleCacheDataSendConfirm(1, 5));
  EXPECT_EQ(0, mgr->HandleCacheDataSendConfirm(1, 0));
  // The second block went out inside the confirm call itself, without waiting for a tick.
  EXPECT_EQ((std::vector<uint32>{1, 1, 1, 1, 1, 1, 2}), PieceFiles());
  // With nothing in flight any confirm is taken; the stored blocks stay for re-sends.
  EXPECT_EQ(0, mgr->HandleCacheDataSendConfirm(2, 0));
  EXPECT_EQ(0, mgr->HandleCacheDataSendConfirm(9, 9));
  EXPECT_NE(nullptr, mgr->GetCacheData(1, 0));
  EXPECT_EQ(Pattern(1000, 2), mgr->GetCacheData(2, 0)->FlattenPackage());
}

// The steps stop just short of and just past each limit: 19.8 s and 20.4 s for the first query,
// 40.4 s for the second, then 280.4 s and 300.4 s around the limit for sending again.
TEST_F(ArmCacheMgrTest, AMissingConfirmIsQueriedEvery20sAndTheBlockSentAgainAfter300s) {
  ASSERT_EQ(0, Store(1, 0, Pattern(5000, 1)));
  Run(19800);
  EXPECT_EQ(0u, conf.Count(1032));
  Run(600);
  ASSERT_EQ(1u, conf.Count(1032));
  auto query = conf.Decoded<CUcSvrCacheDataQueryRqst>(1032)[0];
  EXPECT_EQ(7u, query->GetUserId());
  EXPECT_EQ(1u, query->GetFileHandle());
  EXPECT_EQ(0u, query->GetBlockId());
  // The query goes out with flag 1, whereas the pieces use 6.
  EXPECT_EQ(1, conf.sent.back().flag);
  Run(20000);
  EXPECT_EQ(2u, conf.Count(1032));
  // Within 300 s of its last piece a new block only waits; after it the old one goes again.
  Run(240000);
  // At 280.4 s the old block still holds its place, so this one is queued without sending
  // anything.
  ASSERT_EQ(0, Store(2, 0, Pattern(10, 2)));
  EXPECT_EQ((std::vector<uint32>{1}), PieceFiles());
  Run(20000);
  ASSERT_EQ(0, Store(3, 0, Pattern(10, 3)));
  EXPECT_EQ((std::vector<uint32>{1, 1}), PieceFiles());
  // Block 1 is in flight again, so both newer blocks keep waiting, in the order they were stored.
  EXPECT_EQ((std::list<CArmCacheMgr::CBlockID>{{2, 0}, {3, 0}}), mgr->GetSendList());
}

TEST_F(ArmCacheMgrTest, PiecesWait30sAfterARefusedSendUnlessTheBlockIsWantedFirst) {
  conf.refuse = true;
  ASSERT_EQ(0, Store(1, 0, Pattern(100000, 1)));
  // The first refusal ends the round: the other two pieces of the quota are not tried.
  EXPECT_EQ(1, conf.attempts);
  // The conference would accept sends from here on, but the cache goes by the time of the last
  // refusal and keeps its pieces.
  conf.refuse = false;
  Run(29800);
  EXPECT_EQ(1, conf.attempts);  // held: not even tried
  // This reaches 30.2 s after the refusal, and the usual pace of three pieces per tick resumes.
  Run(400);
  EXPECT_EQ(3u, conf.Count(1022));
  Run(200);
  EXPECT_EQ(6u, conf.Count(1022));
  ASSERT_EQ(0, mgr->HandleCacheDataSendConfirm(1, 0));

  // A block marked as wanted first goes at once, refusal or not.
  conf.refuse = true;
  // Refused again, so a fresh 30 s wait applies to this block.
  ASSERT_EQ(0, Store(2, 0, Pattern(100000, 2)));
  conf.refuse = false;
  Run(1000);
  EXPECT_EQ(6u, conf.Count(1022));
  EXPECT_EQ(0, mgr->SetFirstCacheData(2, 0));
  // Three pieces left within the call, only 1 s after the refusal, taking the count from 6 to 9.
  EXPECT_EQ(9u, conf.Count(1022));
  Run(200);
  EXPECT_EQ(12u, conf.Count(1022));
  EXPECT_EQ(0, mgr->HandleCacheDataSendConfirm(2, 0));
  // The confirm also ends the block's preference.
  EXPECT_TRUE(mgr->GetFirstID().IsNone());
}

TEST_F(ArmCacheMgrTest, CancellingTheFileInFlightDropsItsPiecesAndStartsTheNextBlock) {
  ASSERT_EQ(0, Store(1, 0, Pattern(100000, 1)));
  ASSERT_EQ(0, Store(1, 1, Pattern(3000, 1)));
  // Another user ID than file 1's, so the cancel message below shows that the ID is kept per file.
  ASSERT_EQ(0, Store(2, 0, Pattern(3000, 2), 8));
  EXPECT_EQ(0, mgr->CancelCacheData(1));
  // Ten ticks would be ample for the three pieces of block 0 still unsent, or for block 1, had
  // either survived the cancel.
  Run(2000);
  EXPECT_EQ((std::vector<uint32>{1, 1, 1, 2}), PieceFiles());
  // The cancel must go out before the next block's piece.
  EXPECT_EQ((std::vector<uint16>{1022, 1022, 1022, 1023, 1022}), conf.Types());
  auto cancel = conf.Decoded<CUcSvrCancelCacheDataRqst>(1023)[0];
  EXPECT_EQ(7u, cancel->GetUserId());
  EXPECT_EQ(1u, cancel->GetFileHandle());
  EXPECT_EQ(nullptr, mgr->GetCache(1, 0));
  EXPECT_EQ(nullptr, mgr->GetCache(1, 1));
  EXPECT_EQ(nullptr, mgr->GetUserInfo(1));
  EXPECT_EQ((CArmCacheMgr::CBlockID{2, 0}), mgr->GetWaitingConfirmID());
}

TEST_F(ArmCacheMgrTest, ABlockWantedFirstMovesToTheFrontOfTheQueue) {
  for (uint32 b = 0; b < 4; ++b) ASSERT_EQ(0, Store(1, b, Pattern(100, b)));
  EXPECT_EQ(0, mgr->SetFirstCacheData(1, 3));
  // Block 0 is already in flight and is not interrupted; only the order of the waiting blocks
  // changes.
  EXPECT_EQ((std::list<CArmCacheMgr::CBlockID>{{1, 3}, {1, 1}, {1, 2}}), mgr->GetSendList());
  ASSERT_EQ(0, mgr->HandleCacheDataSendConfirm(1, 0));
  EXPECT_EQ(3u, conf.Decoded<CUcSvrSessSendCacheData>(1022).back()->GetBlockId());
  // A fail-over re-registration in fail-over mode queues every block of the file again.
  mgr->SessionFailover(3, 70, 1);
  // Both block 0, already confirmed, and block 3, sent but unconfirmed, go again. The earlier
  // preference for block 3 is gone: the order is by block number.
  EXPECT_EQ((CArmCacheMgr::CBlockID{1, 0}), mgr->GetWaitingConfirmID());
  EXPECT_EQ((std::list<CArmCacheMgr::CBlockID>{{1, 1}, {1, 2}, {1, 3}}), mgr->GetSendList());
  EXPECT_EQ(0u, conf.Decoded<CUcSvrSessSendCacheData>(1022).back()->GetBlockId());
  // The pieces sent again carry the user ID passed to the fail-over, not the 7 they were stored
  // with.
  EXPECT_EQ(70u, conf.Decoded<CUcSvrSessSendCacheData>(1022).back()->GetUserId());
}

// Priorities 0 and 1 go at once, and so do blocks 0 and 1 at any priority. Block 7 at priority 5
// is the only case that waits.
TEST_F(ArmCacheMgrTest, UrgentRequestsGoAtOnceAndTheOthersWait) {
  struct Case {
    uint32 block;
    uint32 priority;
    bool now;
  } cases[] = {{0, 5, true}, {1, 9, true}, {7, 5, false}, {7, 1, true}, {8, 0, true}};
  for (const Case& c : cases) {
    const size_t before = conf.Count(1024);
    // The result is the same whether the request was sent or queued: it says only that the block
    // isn't there yet, so the message count has to tell the two apart.
    EXPECT_EQ(RV_ERROR_WOULD_BLOCK, mgr->RequestCacheData(30, 5, c.block, static_cast<CRPriority>(c.priority), 3, 1));
    EXPECT_EQ(c.now ? before + 1 : before, conf.Count(1024)) << c.block << " " << c.priority;
  }
  // The urgent request for 7 took it out of the queue.
  EXPECT_TRUE(mgr->GetRequestList().Requests().empty());
  auto rq = conf.Decoded<CUcSvrRequestCacheDataRqst>(1024)[0];
  EXPECT_EQ(30u, rq->GetUserId());
  EXPECT_EQ(5u, rq->GetFileHandle());
  EXPECT_EQ(5u, static_cast<uint32>(rq->GetPriority()));
  // The other form: 1035 with its block type 1.
  EXPECT_EQ(RV_ERROR_WOULD_BLOCK, mgr->RequestCacheData(30, 6, 0, static_cast<CRPriority>(0), 3, 0));
  auto ex = conf.Decoded<CUcSvrRequestCacheDataRqstEx>(1035);
  ASSERT_EQ(1u, ex.size());
  EXPECT_EQ(1u, static_cast<uint32>(ex[0]->GetBlockType()));
  // A complete block answers at once and sends nothing; an unknown file without a user id fails.
  ASSERT_EQ(0, Piece(5, 0, 3, 0, "abc"));
  const size_t sent = conf.sent.size();
  EXPECT_EQ(0, mgr->RequestCacheData(30, 5, 0, static_cast<CRPriority>(5), 3, 1));
  EXPECT_EQ(sent, conf.sent.size());
  EXPECT_EQ(RV_ERROR_NOT_FOUND, mgr->RequestCacheData(0, 99, 0, static_cast<CRPriority>(0), 3, 1));
  // A piece for a file that was never requested is refused, not stored.
  EXPECT_EQ(RV_ERROR_NOT_FOUND, Piece(99, 0, 3, 0, "abc"));
}

TEST_F(ArmCacheMgrTest, WaitingRequestsAreReleasedNearThePositionAtASlowingPace) {
  for (bool wide : {true, false}) {
    SCOPED_TRACE(wide);
    const uint32 file = wide ? 1 : 2;
    const uint16 type = wide ? 1024 : 1035;
    // These blocks are above 1 and have priority 5, so all four are queued.
    for (uint32 b : {3, 4, 9, 20})
      ASSERT_EQ(RV_ERROR_WOULD_BLOCK, mgr->RequestCacheData(30, file, b, static_cast<CRPriority>(5), 3, wide));
    // This one goes at once and puts the position at block 2; clearing the record afterwards
    // leaves only what the timer sends.
    ASSERT_EQ(RV_ERROR_WOULD_BLOCK, mgr->RequestCacheData(30, file, 2, static_cast<CRPriority>(0), 3, wide));
    conf.sent.clear();
    std::vector<std::pair<uint32, uint32>> released;  // block, priority
    std::vector<int64_t> at;
    const int64_t start = clock.NowUs();
    for (int i = 0; i < 300; ++i) {  // 60 s
      Run(200);
      // Each message adds one entry to released, so its size is the index of the first message not
      // yet looked at.
      for (size_t n = released.size(); n < conf.sent.size(); ++n) {
        ASSERT_EQ(type, conf.sent[n].type);
        if (wide) {
          auto rq = conf.DecodeAt<CUcSvrRequestCacheDataRqst>(n);
          released.emplace_back(rq->GetBlockId(), rq->GetPriority());
        } else {
          auto rq = conf.DecodeAt<CUcSvrRequestCacheDataRqstEx>(n);
          released.emplace_back(rq->GetBlockId(), rq->GetPriority());
        }
        // Milliseconds of fake time since the requests were queued, exact to one 200 ms tick.
        at.push_back((clock.NowUs() - start) / 1000);
      }
    }
    ASSERT_GE(released.size(), 2u);
    // Queued with priority 5 but sent with 0: a release changes the priority.
    EXPECT_EQ((std::pair<uint32, uint32>{3, 0}), released[0]);
    EXPECT_EQ((std::pair<uint32, uint32>{4, 0}), released[1]);
    EXPECT_GE(at[1] - at[0], 6000);
    if (wide) {
      // Nothing left within 5 of block 2: the window moves on to the oldest waiting request.
      // (The unanswered ones are asked again every 20 s meanwhile, which this leaves out.)
      std::vector<std::pair<uint32, uint32>> rest(released.begin() + 2, released.end());
      std::vector<std::pair<uint32, uint32>> firsts;
      for (auto& r : rest)
        if (r.first == 9 || r.first == 20) firsts.push_back(r);
      ASSERT_GE(firsts.size(), 2u);
      EXPECT_EQ((std::pair<uint32, uint32>{9, 0}), firsts[0]);
      // Only the block number is checked here, not the priority.
      EXPECT_EQ(20u, firsts[1].first);
      EXPECT_TRUE(mgr->GetRequestList().Requests().empty());
    } else {
      // The narrow window keeps its position: 9 and 20 wait for a request near them.
      for (size_t i = 2; i < released.size(); ++i) EXPECT_TRUE(released[i].first <= 4) << released[i].first;
      EXPECT_EQ(2u, mgr->GetRequestList().Requests().size());
    }
    // Requests left over from the first pass would be asked again during the second and fail its
    // check on the message type.
    mgr->CancelRequestCacheData(file);
  }
}

TEST_F(ArmCacheMgrTest, PiecesOutOfOrderOverlappingOrTooLongAreRefusedAndTheBlockAskedAgain) {
  mgr->SetMaxBlockLen(50000);
  const std::string block = Pattern(40000, 3);
  // Cuts from the one 40000-byte block, even where a step claims another block length, so only the
  // stated lengths and offsets are wrong.
  auto part = [&](uint32 pos, uint32 len) { return block.substr(pos, len); };
  struct Step {
    uint32 blockLen, pos, len;
    int rv;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    // In the overlap case the piece at 8192 is refused because 16384 is expected, and the held
    // bytes are dropped. The piece at 16384 then fails too, since the block starts again at 0, but
    // it causes no second request. A block over the 50000 cap is refused without being asked for
    // again.
    size_t asks;  // requests sent again
  } cases[] = {
      {"first piece not at 0", {{40000, 16384, 16384, RV_ERROR_CHECK_FAILED}}, 1},
      {"overlap", {{40000, 0, 16384, RV_ERROR_WOULD_BLOCK}, {40000, 8192, 16384, RV_ERROR_CHECK_FAILED},
                   {40000, 16384, 16384, RV_ERROR_CHECK_FAILED}}, 1},
      {"gap", {{40000, 0, 16384, RV_ERROR_WOULD_BLOCK}, {40000, 32768, 7232, RV_ERROR_CHECK_FAILED}}, 1},
      {"past the end", {{20000, 0, 16384, RV_ERROR_WOULD_BLOCK}, {20000, 16384, 16384, RV_ERROR_CHECK_FAILED}}, 1},
      {"length changed", {{40000, 0, 16384, RV_ERROR_WOULD_BLOCK}, {40001, 16384, 16384, RV_ERROR_CHECK_FAILED}}, 1},
      {"over the cap", {{60000, 0, 16384, RV_ERROR_CHECK_FAILED}}, 0},
      {"in order", {{40000, 0, 16384, RV_ERROR_WOULD_BLOCK}, {40000, 16384, 16384, RV_ERROR_WOULD_BLOCK},
                    {40000, 32768, 7232, 0}}, 0},
  };
  uint32 file = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Priority 0 sends the request immediately, so it is already part of the count taken next.
    ASSERT_EQ(RV_ERROR_WOULD_BLOCK, mgr->RequestCacheData(30, file, 0, static_cast<CRPriority>(0), 3, 1));
    const size_t asked = conf.Count(1024);
    for (const Step& s : c.steps) EXPECT_EQ(s.rv, Piece(file, 0, s.blockLen, s.pos, part(s.pos, s.len)));
    EXPECT_EQ(asked + c.asks, conf.Count(1024));
    CArmCache* cache = mgr->GetCache(file, 0);
    ASSERT_NE(nullptr, cache);
    if (c.steps.back().rv == 0) {
      EXPECT_EQ(block, mgr->GetCacheData(file, 0)->FlattenPackage());
      // A stray piece of a complete block changes nothing.
      EXPECT_EQ(RV_ERROR_FOUND, Piece(file, 0, 40000, 0, "zz"));
      EXPECT_EQ(block, mgr->GetCacheData(file, 0)->FlattenPackage());
    } else {
      // The entry itself stays, emptied, so that the block can be filled from offset 0 by the
      // repeated request.
      EXPECT_EQ(0u, cache->GetHeldLength());  // nothing of a mismatched block is kept
      EXPECT_EQ(nullptr, mgr->GetCacheData(file, 0));
    }
    ++file;
  }
}

TEST_F(ArmCacheMgrTest, AnUnansweredRequestIsAskedAgainUntilTheBlockIsComplete) {
  ASSERT_EQ(RV_ERROR_WOULD_BLOCK, mgr->RequestCacheData(30, 1, 0, static_cast<CRPriority>(1), 3, 1));
  Run(19800);
  EXPECT_EQ(1u, conf.Count(1024));
  Run(600);
  EXPECT_EQ(2u, conf.Count(1024));
  // The repeated request keeps the priority of the first.
  EXPECT_EQ(1u, static_cast<uint32>(conf.Decoded<CUcSvrRequestCacheDataRqst>(1024).back()->GetPriority()));
  // Pieces arriving count as an answer; a complete block is never asked for again.
  Run(15000);
  // The piece comes 15 s after the second request and restarts the wait. At the next check 30 s
  // have passed since that request, but only 15 s since the piece.
  ASSERT_EQ(RV_ERROR_WOULD_BLOCK, Piece(1, 0, 20, 0, "0123456789"));
  Run(15000);
  EXPECT_EQ(2u, conf.Count(1024));
  ASSERT_EQ(0, Piece(1, 0, 20, 10, "abcdefghij"));
  // Three times the 20 s period, enough to show that the repetition has ended.
  Run(60000);
  EXPECT_EQ(2u, conf.Count(1024));
}

TEST_F(ArmCacheMgrTest, TheLeastRecentlyUsedBlocksThatCanBeFetchedAgainAreEvicted) {
  // The three own blocks total 30000 bytes, which would exceed this limit on their own if they
  // counted.
  mgr->SetCacheLimit(25000);
  // Own blocks never count and never go.
  for (uint32 b = 0; b < 3; ++b) ASSERT_EQ(0, Store(9, b, Pattern(10000, b)));
  // Requests a block and completes it with one 10000-byte piece. Seeds from 100 up keep its bytes
  // different from those of the own blocks.
  auto fetch = [&](uint32 b) {
    ASSERT_EQ(RV_ERROR_WOULD_BLOCK, mgr->RequestCacheData(30, 1, b, static_cast<CRPriority>(0), 3, 1));
    ASSERT_EQ(0, Piece(1, b, 10000, 0, Pattern(10000, 100 + b)));
  };
  fetch(0);
  fetch(1);
  EXPECT_EQ(20000u, mgr->RefetchableBytes());
  // Reading a block counts as use, so block 1 becomes the oldest.
  ASSERT_NE(nullptr, mgr->GetCacheData(1, 0));  // block 0 is now used more recently than 1
  fetch(2);
  // The third block brought the total to 30000, over 25000, and dropping block 1 was enough.
  EXPECT_EQ(20000u, mgr->RefetchableBytes());
  EXPECT_NE(nullptr, mgr->GetCacheData(1, 0));
  EXPECT_EQ(nullptr, mgr->GetCache(1, 1));
  EXPECT_EQ(Pattern(10000, 102), mgr->GetCacheData(1, 2)->FlattenPackage());
  for (uint32 b = 0; b < 3; ++b) EXPECT_NE(nullptr, mgr->GetCacheData(9, b));
  // An evicted block is simply asked for again.
  const size_t asked = conf.Count(1024);
  EXPECT_EQ(RV_ERROR_WOULD_BLOCK, mgr->RequestCacheData(30, 1, 1, static_cast<CRPriority>(0), 3, 1));
  EXPECT_EQ(asked + 1, conf.Count(1024));
  // A lower limit evicts at once; cancelling a file forgets its bytes.
  mgr->SetCacheLimit(10000);
  EXPECT_EQ(10000u, mgr->RefetchableBytes());
  mgr->CancelRequestCacheData(1);
  EXPECT_EQ(0u, mgr->RefetchableBytes());
  auto cancel = conf.Decoded<CUcSvrCancelRequestCacheDataRqst>(1025);
  ASSERT_EQ(1u, cancel.size());
  // The file is cancelled with one message carrying this value as the block ID, not with one
  // message per block.
  EXPECT_EQ(0xFFFFFFFFu, cancel[0]->GetBlockId());
}

// Answers 500 to its first two requests and then the block; prints each request's path.
const char kFailTwiceScript[] = R"PY(
import http.server, sys
body = bytes((i * 131 + 5 * 7 + (i >> 8)) & 0xFF for i in range(int(sys.argv[1])))
count = [0]
class H(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *a): pass
    def do_GET(self):
        count[0] += 1
        print(self.path, flush=True)
        if count[0] <= 2:
            self.send_response(500); self.send_header("Content-Length", "0"); self.end_headers(); return
        self.send_response(200); self.send_header("Content-Length", str(len(body))); self.end_headers()
        self.wfile.write(body)
s = http.server.HTTPServer(("127.0.0.1", 0), H)
print(s.server_address[1], flush=True)
s.serve_forever()
)PY";

TEST_F(ArmCacheMgrTest, AFailingDownloadIsTriedAgainWithABackOffAndDeliversAsIfTheServerSentIt) {
  REQUIRE_PEER("python3");
  LoopbackPeer stub;
  const uint16_t port = StartPythonPeer(stub, kFailTwiceScript, {"30000"});
  ASSERT_NE(0, port);
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/blocks/5/0";
  // The block must be requested first, because the cache doesn't accept data for a file it doesn't
  // know.
  ASSERT_EQ(RV_ERROR_WOULD_BLOCK, mgr->RequestCacheData(30, 5, 0, static_cast<CRPriority>(0), 3, 0));
  // Only http and https are fetched.
  EXPECT_EQ(RV_ERROR_INVALID_ARG, mgr->HandleCacheURL(5, 0, "file:///etc/passwd", 30));
  EXPECT_EQ(RV_ERROR_INVALID_ARG, mgr->HandleCacheURL(5, 0, "ftp://127.0.0.1/x", 30));
  EXPECT_EQ(0, mgr->HandleCacheURL(5, 0, "", 30));
  EXPECT_EQ(0u, mgr->DownloadCount());

  ASSERT_EQ(0, mgr->HandleCacheURL(5, 0, url, 30));
  // Borrowed from the cache, so it must not be used once the download has ended; the last use
  // below comes before the third request succeeds.
  const CHttpDownload* download = mgr->GetDownload(5, 0);
  ASSERT_NE(nullptr, download);
  EXPECT_EQ("/blocks/5/0", NextLine(stub));
  ASSERT_TRUE(PumpMain([&] { return download->IsRetryPending(); }));
  // A second answer for the block starts nothing new; its URL is kept for the retries.
  const std::string url2 = url + "?again";
  EXPECT_EQ(0, mgr->HandleCacheURL(5, 0, url2, 30));
  EXPECT_EQ(1u, mgr->DownloadCount());
  EXPECT_EQ(url2, download->GetURL());
  // The first retry is due after 1 s, and it already uses the replaced URL.
  clock.AdvanceMs(1000);
  HeartBeat();
  EXPECT_EQ("/blocks/5/0?again", NextLine(stub));
  ASSERT_TRUE(PumpMain([&] { return download->IsRetryPending(); }));
  // The second delay is 2 s: a second on, the retry is still pending.
  clock.AdvanceMs(1000);
  HeartBeat();
  EXPECT_TRUE(download->IsRetryPending());
  // The two requests answered so far; the pending retry is not counted until it starts.
  EXPECT_EQ(2u, download->GetTries());
  clock.AdvanceMs(1000);
  HeartBeat();
  EXPECT_EQ("/blocks/5/0?again", NextLine(stub));
  ASSERT_TRUE(PumpMain([&] { return !conf.delivered.empty(); }));
  EXPECT_EQ(std::vector<std::string>{Pattern(30000, 5)}, conf.delivered);
  // The answer is addressed to the user ID given with the URL.
  EXPECT_EQ(std::vector<uint32>{30}, conf.dispatchedTo);
  EXPECT_EQ(0u, mgr->DownloadCount());
  // A finished download is set aside and not destroyed at once; the next tick removes it.
  EXPECT_EQ(1u, mgr->DoneDownloadCount());
  Run(200);
  EXPECT_EQ(0u, mgr->DoneDownloadCount());
}

TEST_F(ArmCacheMgrTest, ADownloadGivesUpAfterItsTriesAndTheBlockIsAskedAgain) {
  // The limit includes the first attempt, so a single retry follows.
  mgr->SetMaxDownloadTries(2);
  const uint16_t port = FreeLoopbackPort(SOCK_STREAM);  // nothing listens there
  ASSERT_EQ(RV_ERROR_WOULD_BLOCK, mgr->RequestCacheData(30, 5, 0, static_cast<CRPriority>(0), 3, 0));
  ASSERT_EQ(0, mgr->HandleCacheURL(5, 0, "http://127.0.0.1:" + std::to_string(port) + "/b", 30));
  const CHttpDownload* download = mgr->GetDownload(5, 0);
  ASSERT_NE(nullptr, download);
  ASSERT_TRUE(PumpMain([&] { return download->IsRetryPending(); }));
  clock.AdvanceMs(1000);
  HeartBeat();
  // The second failure removes the download, so the pointer above must not be used after this.
  ASSERT_TRUE(PumpMain([&] { return mgr->DownloadCount() == 0; }));
  // Giving up sends nothing by itself; the repeated request comes from the usual 20 s wait for an
  // unanswered block.
  EXPECT_EQ(1u, conf.Count(1035));
  Run(20200);
  EXPECT_EQ(2u, conf.Count(1035));  // the server is asked again for the block
}

}  // namespace
}  // namespace corvane_test
