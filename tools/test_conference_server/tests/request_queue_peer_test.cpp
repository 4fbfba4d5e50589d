// The room's request queues over TP on loopback against the scripted conference peer and its
// queue store: the room asks for queues and gets a manager when the server announces them;
// registration, requests within and beyond the limits, requests for another user; pausing,
// resuming and choosing the current entry by hand, moving an entry to the head, cancelling,
// the current-remove notice confirmed for the own entry; a second announcement replaces the
// manager.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/result_codes.h"
#include "engine/conference/arm_room.h"
#include "engine/conference/meeting.h"
#include "engine/conference/sequence_mgr.h"
#include "engine/conference/simple_conf_wrapper.h"
#include "engine/conference/tests/meeting_sink_recorder.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/tests/thread_test_util.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/fake_clock.h"
#include "tools/test_conference_server/peer_pump.h"
#include "tools/test_conference_server/request_queue_store.h"
#include "tools/test_conference_server/room_script.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace corvane_test {
namespace {

// Runs a room's request queues against a queue store on a loopback server and checks both ends as
// text: store.m_requests lists what the server decoded, queueSink.events what the manager reported
// back. mgr stays null until CreateQueues has asked for queues and the server's announcement has
// produced a manager to attach to. The calls on it return before the server has answered, so a
// test follows them with Hear, which pumps the engine until the expected line is there. Events
// pile up over a test, which means that a line can only be waited for if it has not occurred
// before or the list was cleared.
std::string U(uint32 id) {
  return std::to_string(id);
}

// Gives user, entry ID and text, with "-" for no entry. The server's IDs are queue and running
// number, so "5243413:0-3:ask" is the third entry made in queue 0, for user 0x500215.
std::string Show(const CSequenceData* e) {
  return e ? std::to_string(e->m_dwUserId) + ":" + e->m_strId + ":" + e->m_strText : "-";
}

// Turns each callback into a line on the spot, so no entry pointer is kept after the callback
// returns. Parameters without a name, such as the BOOL on registration or the DWORD of
// OnSetFirstNotify, are not part of the line and so go unchecked.
struct QueueSink : ISequenceMgrSink {
  void OnRegisterResponse(int n, int result, std::list<CSequenceData*>& entries, CSequenceData* current,
                          BOOL) override {
    Add("register " + std::to_string(n) + " " + std::to_string(result) + " n=" + std::to_string(entries.size()) +
        " cur=" + Show(current));
  }
  void OnSequenceList(int n, std::list<CSequenceData*>& entries) override {
    std::string text = "list " + std::to_string(n);
    for (CSequenceData* e : entries) text += " " + Show(e);
    Add(text);
  }
  void OnRequestResponse(int n, int result) override {
    Add("request " + std::to_string(n) + " " + std::to_string(result));
  }
  void OnPauseAutoSelect(int n) override { Add("pause " + std::to_string(n)); }
  void OnResumeAutoSelect(int n) override { Add("resume " + std::to_string(n)); }
  void OnCurrentSelect(int n, CSequenceData* current, int, DWORD) override {
    Add("current " + std::to_string(n) + " " + Show(current));
  }
  void OnSetFirstNotify(int n, DWORD, const std::string& text) override {
    Add("first " + std::to_string(n) + " " + text);
  }
  void OnCancelOtherNotify(int n, DWORD value, CSequenceData* entry) override {
    Add("cancelother " + std::to_string(n) + " " + std::to_string(value) + " " + Show(entry));
  }
  void OnRequestForOtherNotify(int n, DWORD value, CSequenceData* entry) override {
    Add("forother " + std::to_string(n) + " " + std::to_string(value) + " " + Show(entry));
  }
  void Add(const std::string& e) { events.push_back(e); }
  // Compares whole lines across the entire history. "list 1" therefore matches only an empty queue
  // 1, not a list that has entries.
  bool Has(const std::string& e) const {
    for (const std::string& x : events)
      if (x == e) return true;
    return false;
  }
  std::vector<std::string> events;
};

class RequestQueuePeerTest : public ::testing::Test {
 protected:
  // The store is installed after the script and given its channel of all, the one its
  // announcements go to. The room is fetched only after the first roster, when the join is known
  // to be complete; it belongs to the meeting and is not released here.
  void SetUp() override {
    CThreadManager::Instance();
    ASSERT_EQ(server.Start("127.0.0.2"), 0);
    script.Install(server);
    store.Install(server, script.m_channelAll);
    meeting = CreateMeeting(1, 0);
    CMeetInitParam param;
    param.m_strConfID = "8830021";
    param.m_strAlbAddr = "http://" + server.Address();
    param.m_llUserID = 42;
    CUCRosterInfo me;
    me.m_llUserId = 42;
    me.m_strUserName = "Ann";
    ASSERT_EQ(meeting->Init(param, 0, nullptr, me, &sink), 0);
    ASSERT_EQ(meeting->Join(ROLE_PRESENTER, 0), 0);
    ASSERT_TRUE(PumpMain([&] { return !sink.With("roster").empty(); }));
    room = static_cast<CArmRoom*>(static_cast<CSimpleConfWrapper*>(meeting)->GetRoom());
    ASSERT_NE(room, nullptr);
  }
  // The manager reference is given back before the meeting that made it goes away. It is null in a
  // test that fails before attaching.
  void TearDown() override {
    if (mgr) mgr->ReleaseReference();
    DestroyMeeting(meeting, 0);
    server.DropAll();
    server.Stop();
    SettleEngine(clock);
  }
  // Asks for two queues and attaches to the manager the announcement makes.
  void CreateQueues(int max0, int perUser0) {
    // The arguments set the limits of queue 0 only; queue 1 has 5 entries and 5 per user whatever
    // is passed.
    CSequenceInfo infos[2];
    infos[0].m_nMaxSequenceNum = max0;
    infos[0].m_nMaxSequencePerUser = perUser0;
    infos[1].m_nMaxSequenceNum = 5;
    infos[1].m_nMaxSequencePerUser = 5;
    // Remembered so that a second call waits for a different manager. A check for non-null alone
    // would be satisfied by the old one at once.
    CSequenceMgr* before = room->GetSequenceQueues().GetManager();
    ASSERT_EQ(room->CreateSequenceMgr(infos, 2), 0);
    ASSERT_TRUE(PumpMain([&] {
      CSequenceMgr* now = room->GetSequenceQueues().GetManager();
      return now && now != before;
    }));
    // Drops the fixture's reference to the previous manager. Setting mgr to null keeps TearDown
    // from releasing it a second time should the attach fail.
    if (mgr) mgr->ReleaseReference();
    mgr = nullptr;
    ASSERT_EQ(room->Attach2SequenceMgr(mgr, &queueSink), 0);
  }
  bool Hear(const std::string& event) {
    return PumpMain([&] { return queueSink.Has(event); });
  }
  std::string Me() const { return std::to_string(script.m_userId); }

  FakeClock clock;
  CTestConferenceServer server;
  RoomScript script;
  RequestQueueStore store;
  MeetingSinkRecorder sink;
  QueueSink queueSink;
  IMeeting* meeting = nullptr;
  CArmRoom* room = nullptr;
  ISequenceMgr* mgr = nullptr;
};

TEST_F(RequestQueuePeerTest, CreateRegisterAndRequestWithinAndBeyondTheLimits) {
  // Starts as a non-null value that is never dereferenced, to show that a failed attach sets the
  // pointer to null.
  ISequenceMgr* none = reinterpret_cast<ISequenceMgr*>(1);
  EXPECT_EQ(room->Attach2SequenceMgr(none, &queueSink), RV_ERROR_FAILURE) << "no queues announced yet";
  EXPECT_EQ(none, nullptr);
  CreateQueues(3, 1);
  ASSERT_FALSE(store.m_requests.empty());
  // One message describes both queues as limit/limit per user: 3/1 from the arguments and the
  // fixed 5/5.
  EXPECT_EQ(store.m_requests[0], "11 " + Me() + " n=2 3/1 5/5");

  ASSERT_EQ(mgr->Register(0), 0);
  ASSERT_TRUE(Hear("register 0 0 n=0 cur=-"));
  // The server chooses the first entry as current at once; pausing keeps entries queued.
  ASSERT_EQ(mgr->PauseAutoSelect(0), 0);
  ASSERT_TRUE(Hear("pause 0"));
  ASSERT_EQ(mgr->Request(0, SequenceType(2), "speak", 0, 4), 0);
  ASSERT_TRUE(Hear("request 0 0"));
  ASSERT_TRUE(Hear("list 0 " + Me() + ":0-1:speak"));
  // The ID between "p4:" and ":speak" is empty because the server hands it out: the same entry
  // comes back in the list as 0-1.
  EXPECT_EQ(store.m_requests.back(), "34 " + Me() + " idx=0 by=" + Me() + " first=0 u" + Me() + ":p4::speak:t2");

  // One entry of each user: a second is refused here and never sent, unless forced or of type 1.
  size_t sent = store.m_requests.size();
  EXPECT_EQ(mgr->Request(0, SequenceType(2), "again", 0, 0), RV_ERROR_FAILURE);
  ASSERT_EQ(mgr->Request(0, SequenceType(1), "note", 0, 0), 0);
  ASSERT_TRUE(Hear("list 0 " + Me() + ":0-1:speak " + Me() + ":0-2:note"));
  // Just one more message for two calls. The refused "again" would have been sent before "note"
  // and counted here.
  EXPECT_EQ(store.m_requests.size(), sent + 1);

  // For another user: the per-user limit does not apply, and everyone hears of it.
  ASSERT_EQ(mgr->RequestForOther(0, 0x500215, SequenceType(3), "ask", 0, 0), 0);
  ASSERT_TRUE(Hear("forother 0 " + Me() + " " + std::to_string(0x500215) + ":0-3:ask"));
  ASSERT_EQ(mgr->RequestForOther(0, 0x600215, SequenceType(3), "ask", 0, 0), 0);
  ASSERT_TRUE(Hear("list 0 " + Me() + ":0-1:speak " + Me() + ":0-2:note " + U(0x500215) + ":0-3:ask " + U(0x600215) + ":0-4:ask"));
  // Three counted entries fill queue 0.
  EXPECT_EQ(mgr->RequestForOther(0, 0x700215, SequenceType(3), "ask", 0, 0), RV_ERROR_FAILURE);
  // The 1 forces the entry into the full queue and to its head, so 0-5 stands before 0-1. The
  // three that count against the limit are 0-1, 0-3 and 0-4; 0-2 is of type 1 and does not.
  ASSERT_EQ(mgr->RequestForOther(0, 0x700215, SequenceType(3), "first", 1, 0), 0);
  ASSERT_TRUE(Hear("list 0 " + U(0x700215) + ":0-5:first " + Me() + ":0-1:speak " + Me() + ":0-2:note " +
                   U(0x500215) + ":0-3:ask " + U(0x600215) + ":0-4:ask"));
}

TEST_F(RequestQueuePeerTest, ChoosingMovingCancellingAndTheCurrentRemoveNotice) {
  CreateQueues(10, 10);
  // Paused before the first request, as the server would otherwise make "a" current at once and
  // the list below would lack it. The test works on queue 1, so the limits of 5 apply and not the
  // 10 given above.
  ASSERT_EQ(mgr->PauseAutoSelect(1), 0);
  for (const char* desc : {"a", "b", "c"}) ASSERT_EQ(mgr->Request(1, SequenceType(2), desc, 0, 0), 0);
  ASSERT_EQ(mgr->RequestForOther(1, 0x500215, SequenceType(2), "d", 0, 0), 0);
  ASSERT_TRUE(Hear("list 1 " + Me() + ":1-1:a " + Me() + ":1-2:b " + Me() + ":1-3:c " + U(0x500215) + ":1-4:d"));

  ASSERT_EQ(mgr->SetFirst(1, "1-3"), 0);
  ASSERT_TRUE(Hear("first 1 1-3"));
  ASSERT_TRUE(Hear("list 1 " + Me() + ":1-3:c " + Me() + ":1-1:a " + Me() + ":1-2:b " + U(0x500215) + ":1-4:d"));

  ASSERT_EQ(mgr->ManualSelect(1, "1-1"), 0);
  ASSERT_TRUE(Hear("current 1 " + Me() + ":1-1:a"));
  EXPECT_EQ(store.m_requests.back().substr(0, 2), "40");

  // Clearing the own current entry: the server's notice is confirmed with that entry.
  ASSERT_EQ(mgr->ManualUnselectCurrent(1), 0);
  // The last request is 41 at first, for the unselect itself; 51 follows once the server's notice
  // has been handled, so this waits for the type and not just for a longer list.
  ASSERT_TRUE(PumpMain([&] { return store.m_requests.back().substr(0, 2) == "51"; }));
  EXPECT_EQ(store.m_requests.back(), "51 " + Me() + " idx=1 u" + Me() + ":p0:1-1:a:t2");

  // Another user's current entry is reported cleared but not confirmed.
  ASSERT_EQ(mgr->ManualSelect(1, 0x500215, SequenceType(2), "e", 0), 0);
  ASSERT_TRUE(Hear("current 1 " + U(0x500215) + ":1-5:e"));
  // Clearing the own entry may already have left a "current 1 -", which would end the next wait
  // too early.
  queueSink.events.clear();
  ASSERT_EQ(mgr->ManualUnselectCurrent(1), 0);
  ASSERT_TRUE(Hear("current 1 -"));
  // 1-1 is missing because it was chosen and then cleared; 1-4 of the same user as 1-5 stays
  // queued. With this list in, the last request is still 41, so no confirmation was sent.
  ASSERT_TRUE(Hear("list 1 " + Me() + ":1-3:c " + Me() + ":1-2:b " + U(0x500215) + ":1-4:d"));
  EXPECT_EQ(store.m_requests.back().substr(0, 2), "41");

  // User 0 means this user: the message carries the own ID. Both remaining own entries, 1-3 and
  // 1-2, go.
  ASSERT_EQ(mgr->CancelOneUser(1, 0), 0);
  ASSERT_TRUE(Hear("cancelother 1 2 " + Me() + ":1-3:c"));
  ASSERT_TRUE(Hear("list 1 " + U(0x500215) + ":1-4:d"));
  EXPECT_EQ(store.m_requests.back(), "37 " + Me() + " idx=1 user=" + Me());
  ASSERT_EQ(mgr->Cancel(1, "1-4"), 0);
  ASSERT_TRUE(Hear("list 1"));
  ASSERT_EQ(mgr->ResumeAutoSelect(1), 0);
  ASSERT_TRUE(Hear("resume 1"));
  ASSERT_EQ(mgr->Request(1, SequenceType(2), "f", 0, 0), 0);
  // With selection automatic again the new entry becomes current right away. Its ID is 1-6
  // although the queue was empty: numbers are not used again after a cancel.
  ASSERT_TRUE(Hear("current 1 " + Me() + ":1-6:f"));
  ASSERT_EQ(mgr->CancelAll(1), 0);
  ASSERT_TRUE(PumpMain([&] { return store.m_requests.back().substr(0, 2) == "36"; }));
}

TEST_F(RequestQueuePeerTest, ASecondAnnouncementReplacesTheManager) {
  CreateQueues(3, 1);
  ISequenceMgr* first = mgr;
  // An extra reference, since CreateQueues releases the fixture's. It keeps the old manager alive
  // for the call below and keeps its address from being reused, which the comparison relies on.
  first->AddReference();
  CreateQueues(4, 2);
  EXPECT_NE(mgr, first);
  EXPECT_EQ(first->Register(0), RV_ERROR_WRONG_STATE) << "the replaced manager no longer sends";
  first->ReleaseReference();
  ASSERT_EQ(mgr->Register(1), 0);
  ASSERT_TRUE(Hear("register 1 0 n=0 cur=-"));
}

}  // namespace
}  // namespace corvane_test
