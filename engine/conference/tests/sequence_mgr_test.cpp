// The request-queue manager over a recording room: each request held against bytes written out
// here, the room and index checks, the local limits and the counters they read, every server
// message reaching the sink (and the confirm of an own current entry), the queue count fixed
// by the first Init, and entry counts from the wire checked against the bytes before decoding.
#include "engine/conference/sequence_mgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/result_codes.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/log_capture.h"

namespace corvane_test {
namespace {

constexpr uint32 kMyNode = 0x400115;
constexpr uint32 kOther = 0x500215;
constexpr uint32 kRoomSvr = 0x400200;

// Little-endian bytes written out by hand.
struct Bytes {
  std::string s;
  Bytes& u8(uint8 v) {
    s.push_back(static_cast<char>(v));
    return *this;
  }
  Bytes& u16(uint16 v) { return u8(v & 0xFF).u8(v >> 8); }
  Bytes& u32(uint32 v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& str(const std::string& t) {
    u16(static_cast<uint16>(t.size()));
    s += t;
    return *this;
  }
  // An entry: user, param, ID text, description, type.
  Bytes& entry(uint32 user, int param, const std::string& id, const std::string& desc, uint8 type) {
    return u32(user).u32(static_cast<uint32>(param)).str(id).str(desc).u8(type);
  }
};

// 3010 from this user to the room's server around a room-module message.
std::string Carrier(const Bytes& module) {
  return Bytes().u16(3010).u32(kMyNode).u32(kRoomSvr).s + module.s;
}

struct FakeRoom : ISequenceRoom {
  uint32 GetSequenceUserID() override { return kMyNode; }
  uint32 GetSequenceRoomSvrID() override { return kRoomSvr; }
  int SendSequenceData(CDataPackage& pkg, uint16 wFlag) override {
    sent.push_back(pkg.FlattenPackage());
    flags.push_back(wFlag);
    return 0;
  }
  std::vector<std::string> sent;
  std::vector<uint16> flags;
};

std::string Show(const CSequenceData* e) {
  if (!e) return "-";
  return std::to_string(e->m_dwUserId) + ":" + e->m_strId + ":" + e->m_strText + ":" +
         std::to_string(static_cast<uint32>(e->m_nType));
}

struct SequenceSink : ISequenceMgrSink {
  void OnRegisterResponse(int n, int result, std::list<CSequenceData*>& entries, CSequenceData* current,
                          BOOL flag) override {
    events.push_back("register " + std::to_string(n) + " " + std::to_string(result) + " n=" +
                     std::to_string(entries.size()) + " cur=" + Show(current) + " flag=" + std::to_string(flag));
  }
  void OnSequenceList(int n, std::list<CSequenceData*>& entries) override {
    std::string text = "list " + std::to_string(n);
    for (CSequenceData* e : entries) text += " " + Show(e);
    events.push_back(text);
  }
  void OnRequestResponse(int n, int result) override {
    events.push_back("request " + std::to_string(n) + " " + std::to_string(result));
  }
  void OnPauseAutoSelect(int n) override { events.push_back("pause " + std::to_string(n)); }
  void OnResumeAutoSelect(int n) override { events.push_back("resume " + std::to_string(n)); }
  void OnCurrentSelect(int n, CSequenceData* current, int value, DWORD id) override {
    events.push_back("current " + std::to_string(n) + " " + Show(current) + " " + std::to_string(value) + " " +
                     std::to_string(id));
  }
  void OnSetFirstNotify(int n, DWORD value, const std::string& text) override {
    events.push_back("first " + std::to_string(n) + " " + std::to_string(value) + " " + text);
  }
  void OnCancelOtherNotify(int n, DWORD value, CSequenceData* entry) override {
    events.push_back("cancelother " + std::to_string(n) + " " + std::to_string(value) + " " + Show(entry));
  }
  void OnRequestForOtherNotify(int n, DWORD value, CSequenceData* entry) override {
    events.push_back("forother " + std::to_string(n) + " " + std::to_string(value) + " " + Show(entry));
  }
  std::vector<std::string> events;
};

CSequenceData Entry(uint32 user, uint32 type, const std::string& id = "", const std::string& desc = "d") {
  CSequenceData e;
  e.m_dwUserId = user;
  e.m_nType = static_cast<SequenceType>(type);
  e.m_strId = id;
  e.m_strText = desc;
  return e;
}

class SequenceMgrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThreadManager::Instance();
    mgr = new CSequenceMgr(&room);
    CSequenceInfo infos[2];
    infos[0].m_nMaxSequenceNum = 3;
    infos[0].m_nMaxSequencePerUser = 1;
    infos[1].m_nMaxSequenceNum = 10;
    infos[1].m_nMaxSequencePerUser = 10;
    ASSERT_EQ(mgr->Init(infos, 2), 0);
    mgr->Attach(&sink);
  }
  void TearDown() override {
    mgr = nullptr;
    HeartBeat();  // the last release deletes from a zero-delay timer
    HeartBeat();
  }
  // A publication of queue n listing these entries.
  int Publish(int n, std::vector<CSequenceData> entries, CSequenceData* current = nullptr) {
    std::vector<CSequenceData*> list;
    for (CSequenceData& e : entries) list.push_back(&e);
    CUcRoomModuleSequencePublish pdu(n, list, current, 5, 77);
    return mgr->OnReceive(&pdu);
  }
  size_t Sent() const { return room.sent.size(); }

  FakeRoom room;
  SequenceSink sink;
  CSmartPointer<CSequenceMgr> mgr;
};

TEST_F(SequenceMgrTest, EachRequestIsItsRoomModuleMessageInsideRoomAppData) {
  auto T = [](uint16 type) { return Bytes().u16(type); };
  struct Case {
    std::function<int()> call;
    Bytes module;
  } cases[] = {
      {[&] { return mgr->Register(1); }, T(30).u32(1).u32(kMyNode)},
      {[&] { return mgr->Request(1, SequenceType(2), "speak", 1, 9); },
       T(34).u32(1).u32(kMyNode).u32(1).entry(kMyNode, 9, "", "speak", 2)},
      {[&] { return mgr->RequestForOther(0, kOther, SequenceType(3), "ask", 0, -1); },
       T(34).u32(0).u32(kMyNode).u32(0).entry(kOther, -1, "", "ask", 3)},
      {[&] { return mgr->SetFirst(1, "1-4"); }, T(45).u32(1).str("1-4")},
      {[&] { return mgr->Cancel(0, "0-2"); }, T(35).u32(0).str("0-2")},
      {[&] { return mgr->CancelAll(1); }, T(36).u32(1)},
      {[&] { return mgr->CancelOneUser(0, kOther); }, T(37).u32(0).u32(kOther)},
      {[&] { return mgr->CancelOneUser(0, 0); }, T(37).u32(0).u32(kMyNode)},
      {[&] { return mgr->PauseAutoSelect(1); }, T(38).u32(1)},
      {[&] { return mgr->ResumeAutoSelect(1); }, T(39).u32(1)},
      {[&] { return mgr->ManualSelect(0, "0-7"); }, T(40).u32(0).u32(kMyNode).str("0-7")},
      {[&] { return mgr->ManualSelect(1, kOther, SequenceType(4), "x", 3); },
       T(46).u32(1).entry(kOther, 3, "", "x", 4)},
      {[&] { return mgr->ManualSelect(1, 0, SequenceType(4), "x", 3); }, T(46).u32(1).entry(kMyNode, 3, "", "x", 4)},
      {[&] { return mgr->ManualUnselectCurrent(0); }, T(41).u32(0).u32(kMyNode)},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    size_t before = Sent();
    ASSERT_EQ(cases[i].call(), 0) << i;
    ASSERT_EQ(Sent(), before + 1) << i;
    EXPECT_EQ(room.sent.back(), Carrier(cases[i].module)) << i;
    EXPECT_EQ(room.flags.back(), 1) << i;
  }
}

TEST_F(SequenceMgrTest, RequestsCheckTheRoomAndTheIndex) {
  LogCapture log;
  std::vector<std::function<int(int)>> requests = {
      [&](int n) { return mgr->Register(n); },
      [&](int n) { return mgr->Request(n, SequenceType(2), "", 0, 0); },
      [&](int n) { return mgr->RequestForOther(n, kOther, SequenceType(2), "", 0, 0); },
      [&](int n) { return mgr->SetFirst(n, "a"); },
      [&](int n) { return mgr->Cancel(n, "a"); },
      [&](int n) { return mgr->CancelAll(n); },
      [&](int n) { return mgr->CancelOneUser(n, 0); },
      [&](int n) { return mgr->PauseAutoSelect(n); },
      [&](int n) { return mgr->ResumeAutoSelect(n); },
      [&](int n) { return mgr->ManualSelect(n, "a"); },
      [&](int n) { return mgr->ManualUnselectCurrent(n); },
  };
  for (size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i](2), RV_ERROR_INVALID_ARG) << i;
    EXPECT_EQ(requests[i](-1), RV_ERROR_INVALID_ARG) << i;
  }
  EXPECT_EQ(Sent(), 0u);
  EXPECT_EQ(log.Count("nIndex<m_nNum"), 2 * requests.size());
  // The selection of a given entry is the server's to judge.
  EXPECT_EQ(mgr->ManualSelect(5, kOther, SequenceType(2), "", 0), 0);
  EXPECT_EQ(Sent(), 1u);
  CSequenceInfo info;
  info.m_nMaxSequenceNum = 1;
  EXPECT_EQ(mgr->UpdateSequenceInfo(2, info), RV_ERROR_FAILURE);
  EXPECT_EQ(mgr->UpdateSequenceInfo(1, info), 0);
  EXPECT_EQ(mgr->GetInfos()[1].m_nMaxSequenceNum, 1);

  mgr->Detach();
  for (size_t i = 0; i < requests.size(); ++i) EXPECT_EQ(requests[i](0), RV_ERROR_WRONG_STATE) << i;
  EXPECT_EQ(mgr->ManualSelect(0, kOther, SequenceType(2), "", 0), RV_ERROR_WRONG_STATE);
  EXPECT_EQ(Sent(), 1u);
  EXPECT_EQ(log.Count("m_pRoom"), requests.size());
}

TEST_F(SequenceMgrTest, TheLimitsReadTheCountersOfTheLastPublication) {
  // Queue 0 holds at most 3 entries and 1 of each user; type 1 is never counted.
  ASSERT_EQ(Publish(0, {Entry(kMyNode, 2, "0-1")}), 0);
  EXPECT_EQ(mgr->GetRequestNum(0), 1);
  EXPECT_EQ(mgr->GetTotalNum(0), 1);
  EXPECT_EQ(mgr->Request(0, SequenceType(2), "", 0, 0), RV_ERROR_FAILURE);
  EXPECT_EQ(Sent(), 0u);
  EXPECT_EQ(mgr->Request(0, SequenceType(2), "", 1, 0), 0) << "forced first";
  EXPECT_EQ(mgr->Request(0, SequenceType(1), "", 0, 0), 0) << "type 1";
  EXPECT_EQ(mgr->RequestForOther(0, kOther, SequenceType(2), "", 0, 0), 0) << "no per-user limit";
  // A request and its answer change no counter.
  CUcRoomModuleRequestSequencerspn answer(0, 0);
  mgr->OnReceive(&answer);
  EXPECT_EQ(mgr->GetTotalNum(0), 1);

  ASSERT_EQ(Publish(0, {Entry(kOther, 2), Entry(kOther, 3), Entry(kMyNode, 1), Entry(kOther, 1), Entry(7, 2)}), 0);
  EXPECT_EQ(mgr->GetRequestNum(0), 0);
  EXPECT_EQ(mgr->GetTotalNum(0), 3);
  EXPECT_EQ(mgr->RequestForOther(0, kOther, SequenceType(2), "", 0, 0), RV_ERROR_FAILURE);
  EXPECT_EQ(mgr->Request(0, SequenceType(2), "", 0, 0), RV_ERROR_FAILURE);
  EXPECT_EQ(mgr->RequestForOther(0, kOther, SequenceType(1), "", 0, 0), 0);

  // A register response sets the total when it succeeded, and only then.
  CSequenceData one = Entry(kOther, 2);
  CUcRoomModuleRegisterSequenceRspn failed(0, 5, {&one}, nullptr, 0);
  mgr->OnReceive(&failed);
  EXPECT_EQ(mgr->GetTotalNum(0), 3);
  CUcRoomModuleRegisterSequenceRspn ok(0, 0, {&one}, nullptr, 0);
  mgr->OnReceive(&ok);
  EXPECT_EQ(mgr->GetTotalNum(0), 1);
  EXPECT_EQ(mgr->RequestForOther(0, kOther, SequenceType(2), "", 0, 0), 0);
}

TEST_F(SequenceMgrTest, ServerMessagesReachTheSinkAndAnOwnCurrentEntryIsConfirmed) {
  CSequenceData mine = Entry(kMyNode, 2, "1-3", "me");
  CSequenceData other = Entry(kOther, 2, "1-4", "you");
  const std::string me = Show(&mine), you = Show(&other);
  CUcRoomModuleRegisterSequenceRspn registered(1, 0, {&other, &mine}, &mine, 1);
  CUcRoomModuleRequestSequencerspn requested(1, 10001);
  CUcRoomModulepauseautoselectrspn paused(1);
  CUcRoomModuleresumeautoselectrspn resumed(1);
  CUcRoomModulecurrentselectrspn selected(1, &other);
  CUcRoomModulecurrentselectrspn cleared(1, nullptr);
  CUcRoomModulecurrentremoverqst removedOther(1, &other);
  CUcRoomModulecurrentremoverqst removedNone(1, nullptr);
  CUcRoomModuleSetSequencefirstNotify first(1, 6, "1-4");
  CUcRoomModuleRequestforOtherSequenceRspn forOther(1, kMyNode, other, 0);
  CUcRoomModuleCancelOtherSequenceRspn cancelOther(1, 2, &other);
  CUcRoomModuleCancelOtherSequenceRspn cancelNone(1, 0, nullptr);
  struct Case {
    CUcRoomModulePduBase* pdu;
    std::vector<std::string> events;
  } cases[] = {
      {&registered, {"register 1 0 n=2 cur=" + me + " flag=1"}},
      {&requested, {"request 1 10001"}},
      {&paused, {"pause 1"}},
      {&resumed, {"resume 1"}},
      {&selected, {"current 1 " + you + " 0 0"}},
      {&cleared, {"current 1 - 0 0"}},
      {&removedOther, {"current 1 - 0 0"}},
      {&removedNone, {"current 1 - 0 0"}},
      {&first, {"first 1 6 1-4"}},
      {&forOther, {"forother 1 " + std::to_string(kMyNode) + " " + you}},
      {&cancelOther, {"cancelother 1 2 " + you}},
      {&cancelNone, {"cancelother 1 0 -"}},
  };
  for (Case& c : cases) {
    sink.events.clear();
    EXPECT_EQ(mgr->OnReceive(c.pdu), 0) << c.pdu->GetType();
    EXPECT_EQ(sink.events, c.events) << c.pdu->GetType();
  }
  EXPECT_EQ(Sent(), 0u) << "another user's current entry is not confirmed";

  sink.events.clear();
  EXPECT_EQ(Publish(1, {other}, &mine), 0);
  EXPECT_EQ(sink.events, (std::vector<std::string>{"current 1 " + me + " 5 77", "list 1 " + you}));

  // Without a sink the counters still count and the own entry is still confirmed.
  mgr->Attach(nullptr);
  CUcRoomModulecurrentremoverqst removedMine(1, &mine);
  EXPECT_EQ(mgr->OnReceive(&removedMine), 0);
  ASSERT_EQ(Sent(), 1u);
  EXPECT_EQ(room.sent[0], Carrier(Bytes().u16(51).u32(1).u32(1).entry(kMyNode, -1, "1-3", "me", 2)));
  EXPECT_EQ(Publish(1, {mine, other}), 0);
  EXPECT_EQ(mgr->GetRequestNum(1), 1);
  EXPECT_EQ(mgr->GetTotalNum(1), 2);
}

TEST_F(SequenceMgrTest, AMessageForAQueueOutOfRangeChangesNothing) {
  LogCapture log;
  mgr->Attach(&sink);
  CSequenceData e = Entry(kMyNode, 2);
  CUcRoomModuleSequencePublish publish(2, {&e}, nullptr, 0, 0);
  CUcRoomModuleRegisterSequenceRspn registered(-1, 0, {&e}, nullptr, 0);
  CUcRoomModulecurrentremoverqst removed(2, &e);
  CUcRoomModuleSetSequencefirstNotify first(2, 0, "");
  CUcRoomModuleCancelOtherSequenceRspn cancelled(7, 0, nullptr);
  for (CUcRoomModulePduBase* pdu : std::initializer_list<CUcRoomModulePduBase*>{
           &publish, &registered, &removed, &first, &cancelled})
    EXPECT_EQ(mgr->OnReceive(pdu), RV_ERROR_FAILURE) << pdu->GetType();
  EXPECT_TRUE(sink.events.empty());
  EXPECT_EQ(Sent(), 0u);
  EXPECT_EQ(log.Count("pdu->GetSequenceIndex()<m_nNum"), 3u);
  EXPECT_EQ(log.Count("pdu->GetIndexFlag()<m_nNum"), 2u);
  EXPECT_EQ(mgr->OnReceive(nullptr), RV_ERROR_FAILURE);
}

TEST_F(SequenceMgrTest, TheFirstInitFixesTheNumberOfQueues) {
  Publish(0, {Entry(kMyNode, 2)});
  CSequenceInfo three[3];
  EXPECT_EQ(mgr->Init(three, 3), RV_ERROR_FAILURE);
  EXPECT_EQ(mgr->GetNum(), 2);
  EXPECT_EQ(mgr->GetInfos()[0].m_nMaxSequenceNum, 3);
  CSequenceInfo two[2];
  two[0].m_nMaxSequenceNum = 9;
  EXPECT_EQ(mgr->Init(two, 2), 0);
  EXPECT_EQ(mgr->GetInfos()[0].m_nMaxSequenceNum, 9);
  EXPECT_EQ(mgr->GetRequestNum(0), 1) << "counters kept";
  EXPECT_EQ(mgr->Init(two, 0), 0);
  EXPECT_EQ(mgr->GetNum(), 2);

  // Before any Init every index is out of range.
  CSmartPointer<CSequenceMgr> fresh(new CSequenceMgr(&room));
  EXPECT_EQ(fresh->Register(0), RV_ERROR_INVALID_ARG);
}

TEST(SequenceWire, AnEntryCountBeyondTheBytesIsRefusedBeforeAnyEntryIsMade) {
  struct Case {
    const char* what;
    Bytes body;
    int rv;
    size_t entries;
  } cases[] = {
      {"publication claiming 65535 entries", Bytes().u16(32).u32(0).u32(0).u32(0).u16(0xFFFF).u32(0),
       RV_ERROR_CHECK_FAILED, 0},
      {"register answer claiming 3 entries in 26 bytes",
       Bytes().u16(31).u32(0).u32(0).u32(0).u32(0).u16(3).entry(1, 0, "", "", 2).entry(1, 0, "", "", 2),
       RV_ERROR_CHECK_FAILED, 0},
      {"publication with its two entries", Bytes().u16(32).u32(0).u32(0).u32(0).u16(2).entry(1, 0, "a", "b", 2).entry(2, 0, "", "", 1).u32(0),
       0, 2},
      {"register answer cut inside its one entry", Bytes().u16(31).u32(0).u32(0).u32(0).u32(0).u16(1).u32(1).u32(0).u16(0).u16(0).u8(2),
       0, 1},
  };
  for (const Case& c : cases) {
    CDataPackage pkg(static_cast<unsigned>(c.body.s.size()));
    pkg.Write(c.body.s.data(), static_cast<unsigned>(c.body.s.size()));
    CUcRoomModulePduBase* raw = nullptr;
    int rv = CUcRoomModulePduBase::DecodePdu(pkg, raw);
    CSmartPointer<CUcRoomModulePduBase> pdu(raw);
    EXPECT_EQ(rv, c.rv) << c.what;
    ASSERT_TRUE(pdu) << c.what;
    size_t n = pdu->GetType() == 32 ? static_cast<CUcRoomModuleSequencePublish&>(*pdu).GetEntries().size()
                                    : static_cast<CUcRoomModuleRegisterSequenceRspn&>(*pdu).GetEntries().size();
    EXPECT_EQ(n, c.entries) << c.what;
  }
}

}  // namespace
}  // namespace corvane_test
