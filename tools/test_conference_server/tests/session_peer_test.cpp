// Module sessions over TP on loopback against the scripted conference peer: sessions announced
// after the roster reach the engine's room as session facades, register, and carry data that
// the server relays back; session and room tokens and user data make the round trip; sends
// from four threads at once each report their result exactly once, in each thread's order.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/result_codes.h"
#include "engine/conference/arm_room.h"
#include "engine/conference/arm_session.h"
#include "engine/conference/meeting_session.h"
#include "engine/conference/simple_conf_wrapper.h"
#include "engine/conference/tests/meeting_sink_recorder.h"
#include "engine/pdu/room_module_pdu.h"
#include "engine/pdu/room_token_pdu.h"
#include "engine/thread/heart_beat.h"
#include "tests/support/fake_clock.h"
#include "tools/test_conference_server/file_block_store.h"
#include "tools/test_conference_server/peer_pump.h"
#include "tools/test_conference_server/room_script.h"
#include "tools/test_conference_server/session_relay.h"
#include "tools/test_conference_server/test_conference_server.h"

namespace corvane_test {
namespace {

constexpr int64 kSessionHost = (int64{1} << 60) + 3;
constexpr int64 kSessionMe = 42;
constexpr uint32 kSessionHostNode = 0x500101;
constexpr uint16 kSessionVideo = 7;
const std::string kRecordId = "01f272a7aa8e79ee8b0866cb1bfe3eac";  // MD5 of "http://rec/1"

std::string S(int64 v) {
  return std::to_string(v);
}

// A meeting module as the session facade sees it. Results of pending sends are kept apart.
class ModuleRecorder : public IMeetingSessionSink, public IFileBlockSink {
 public:
  void OnRegisterConfirm(int result, const CSimpleResource*, DWORD count, IFileBlock* block) override {
    Add("register " + S(result) + " n=" + S(count) + (block ? " block" : ""));
    fileBlock = block;
  }
  void OnUnRegister(int reason) override { Add("unregister " + S(reason)); }
  void OnUpdateResource(DWORD count, CUpdateResource*) override { Add("resources " + S(count)); }
  void OnUnicast(DATAFLAG flag, int64 from, const BYTE* data, DWORD len) override {
    Add("unicast " + S(flag) + " " + S(from) + " " + std::string(reinterpret_cast<const char*>(data), len));
  }
  void OnBroadcast(DATAFLAG flag, int64 from, DWORD dest, const BYTE* data, DWORD len) override {
    if (flag == 1) return;  // the threads' data, counted by the relay
    Add("broadcast " + S(flag) + " " + S(from) + " " + S(dest) + " " +
        std::string(reinterpret_cast<const char*>(data), len));
  }
  void OnSvrData(DATAFLAG, const BYTE*, DWORD) override {}
  void OnSetUserData(const std::string& k, const std::string& v) override { Add("userdata " + k + "=" + v); }
  void OnSetUserData(const std::string& k, int64 v) override { Add("userdata " + k + "=#" + S(v)); }
  void OnTokenSetConfirm(int r, const std::string& n, const std::string& d, BOOL set) override {
    Add("tokenconfirm " + S(r) + " " + n + " " + d + " " + S(set));
  }
  void OnTokenSetIndication(int64 owner, const std::string& n, const std::string& d, BOOL set) override {
    Add("token " + S(owner) + " " + n + " " + d + " " + S(set));
  }
  void OnSessionNotify(DWORD kind, void*) override { Add("notify " + S(kind)); }
  void OnSendResult(DWORD ticket, int result) override { results.push_back({ticket, result}); }
  void OnAllocFileHandle(DWORD, DWORD) override {}
  void OnSendCacheData(DWORD file, DWORD block, int result) override {
    Add("stored " + S(file) + ":" + S(block) + " " + S(result));
  }
  void OnRequestCacheData(DWORD file, DWORD block, const BYTE* data, DWORD len) override {
    Add("block " + S(file) + ":" + S(block));
    blocks.push_back(std::string(reinterpret_cast<const char*>(data), len));
  }

  std::vector<std::string> With(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& e : events)
      if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
    return out;
  }

  std::vector<std::string> events;
  std::vector<std::pair<DWORD, int>> results;
  std::vector<std::string> blocks;
  IFileBlock* fileBlock = nullptr;

 private:
  void Add(const std::string& e) { events.push_back(e); }
};

// Keeps the session facades the engine's room is handed.
class RoomRecorder : public MeetingSinkRecorder {
 public:
  void OnSessionIndication(SessType type, IMeetingSession* session, BOOL flag) override {
    sessions[type] = session;
    MeetingSinkRecorder::OnSessionIndication(type, session, flag);
  }
  std::map<SessType, IMeetingSession*> sessions;
};

class SessionPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThreadManager::Instance();
    ASSERT_EQ(server.Start("127.0.0.2"), 0);
    script.m_roster = {RosterUpdate(0, kSessionHostNode, kSessionHost, ROLE_HOST),
                       RosterUpdate(0, script.m_userId, kSessionMe, ROLE_PRESENTER)};
    script.Install(server);
    relay.Install(server);
    store.Install(server);
    meeting = CreateMeeting(1, 0);
    CMeetInitParam param;
    param.m_strConfID = "8830021";
    param.m_strAlbAddr = "http://" + server.Address();
    param.m_llUserID = kSessionMe;
    CUCRosterInfo me;
    me.m_llUserId = kSessionMe;
    ASSERT_EQ(meeting->Init(param, 0, nullptr, me, &room), 0);
    ASSERT_EQ(meeting->Join(ROLE_PRESENTER, 0), 0);
    ASSERT_TRUE(PumpMain([&] { return !room.With("roster").empty(); }));
  }
  void TearDown() override {
    DestroyMeeting(meeting, 0);
    server.DropAll();
    server.Stop();
    SettleEngine(clock);
  }
  // The session of a type, announced and registered with module as its sink.
  IMeetingSession* OpenSession(uint16 type) {
    if (relay.Announce(script.m_userId, {type}) != 0) return nullptr;
    if (!PumpMain([&] { return room.sessions.count(type) != 0; })) return nullptr;
    IMeetingSession* session = room.sessions[type];
    if (session->Register(&module, 1, &module) != 0) return nullptr;
    if (!PumpMain([&] { return !module.With("register").empty(); })) return nullptr;
    return session;
  }
  CSimpleConfWrapper* Facade() { return static_cast<CSimpleConfWrapper*>(meeting); }

  FakeClock clock;
  CTestConferenceServer server;
  RoomScript script;
  SessionRelay relay;
  FileBlockStore store;
  RoomRecorder room;
  ModuleRecorder module;
  IMeeting* meeting = nullptr;
};

TEST_F(SessionPeerTest, AnnouncedSessionsRegisterAndCarryData) {
  ASSERT_EQ(relay.Announce(script.m_userId, {2, kSessionVideo}), 0);
  ASSERT_TRUE(PumpMain([&] { return room.sessions.size() == 2; }));
  EXPECT_EQ(room.With("session"), (std::vector<std::string>{"session 2 0", "session 7 1"}));
  IMeetingSession* session = room.sessions[kSessionVideo];
  ASSERT_EQ(session->Register(&module, 1, &module), 0);
  ASSERT_TRUE(PumpMain([&] { return !module.With("register").empty(); }));
  EXPECT_EQ(module.With("register"), std::vector<std::string>{"register 0 n=1 block"});
  const uint32 mine = SessionRelay::SessionUserId(script.m_userId, kSessionVideo);
  EXPECT_EQ(session->GetUserMeetingID(), mine);

  // To the session's channel: relayed back to every member, this one included.
  const uint32 channel = SessionRelay::SessionChannel(kSessionVideo);
  ASSERT_EQ(session->Multicast(channel, 4, reinterpret_cast<const BYTE*>("frame"), 5, 0), 0);
  ASSERT_TRUE(PumpMain([&] { return !module.With("broadcast").empty(); }));
  EXPECT_EQ(module.With("broadcast"), std::vector<std::string>{"broadcast 4 42 " + S(channel) + " frame"});

  // To one participant: addressed to that participant's ID in the session; marked data carries
  // 0x8000 on the wire.
  ASSERT_EQ(session->Unicast(kSessionHost, 2, reinterpret_cast<const BYTE*>("hi"), 2), 0);
  ASSERT_EQ(session->Multicast(channel, 9, reinterpret_cast<const BYTE*>("m"), 1, 1), 0);
  ASSERT_EQ(session->Unicast(-5, 2, reinterpret_cast<const BYTE*>("no"), 2), RV_ERROR_FAILURE);
  ASSERT_TRUE(PumpMain([&] { return relay.m_data.size() == 3; }));
  std::map<std::string, SessionRelay::Data> arrived;  // the two may take different links
  for (const SessionRelay::Data& d : relay.m_data) arrived[d.bytes] = d;
  EXPECT_EQ(arrived["hi"].sender, mine);
  EXPECT_EQ(arrived["hi"].dest, (kSessionHostNode & 0xFFFFFF00u) + 0x15u + kSessionVideo);
  EXPECT_EQ(arrived["hi"].flag, 0x102);  // audio while one speaker talks goes marked
  EXPECT_EQ(arrived["m"].flag, 0x8009);
}

TEST_F(SessionPeerTest, TokensAndUserDataRoundTrip) {
  IMeetingSession* session = OpenSession(kSessionVideo);
  ASSERT_NE(session, nullptr);
  const std::string mine = S(SessionRelay::SessionUserId(script.m_userId, kSessionVideo));
  const std::string svr = S(SessionRelay::SessionSvrId(kSessionVideo));
  ASSERT_EQ(session->SetToken("pen", 1, "drawing", 1), 0);
  ASSERT_EQ(session->SetToken("desk", 0, "", 0), 0);
  ASSERT_EQ(session->SetUserData("count", int64{42}), 0);
  ASSERT_EQ(session->SetUserData("mode", std::string("grid")), 0);
  ASSERT_TRUE(PumpMain([&] { return module.events.size() >= 5; }));
  EXPECT_EQ(relay.m_commands,
            (std::vector<std::string>{"1040 " + mine + " " + svr + " " + mine + " pen 1 drawing",
                                      "1040 " + mine + " " + svr + " 4294967295 desk 0 ",
                                      "1043 " + mine + " " + svr + " sessuserdata_value_count 42",
                                      "1043 " + mine + " " + svr + " mode grid"}));
  // Our own token is confirmed; the one without a client owner comes back as another owner's.
  EXPECT_EQ(module.With("token"), (std::vector<std::string>{"tokenconfirm 0 pen drawing 1", "token 0 desk  0"}));
  EXPECT_EQ(module.With("userdata"), (std::vector<std::string>{"userdata count=#42", "userdata mode=grid"}));

  // The room's own: keys with their prefix, numbers as the decimal text of their 64 bits.
  relay.m_commands.clear();
  const std::string me = S(script.m_userId);
  const std::string roomSvr = S(static_cast<CArmRoom*>(Facade()->GetRoom())->GetRoomSvrID());
  ASSERT_EQ(meeting->SetToken("mic", 1, "d", 1), 0);
  ASSERT_EQ(meeting->SetUserData("level", int64{-1}), 0);
  ASSERT_EQ(meeting->SetUserData("topic", std::string("q")), 0);
  ASSERT_TRUE(PumpMain([&] { return room.With("userdata").size() == 2; }));
  EXPECT_EQ(relay.m_commands, (std::vector<std::string>{"254 " + me + " " + roomSvr + " " + me + " mic 1 d",
                                                        "257 " + me + " " + roomSvr +
                                                            " roomuserdata_value_level 18446744073709551615",
                                                        "257 " + me + " " + roomSvr + " topic q"}));
  EXPECT_EQ(room.With("tokenconfirm"), std::vector<std::string>{"tokenconfirm 0 mic d 1"});
  // Beyond the signed range the number reads as the nearest limit.
  EXPECT_EQ(room.With("userdata"),
            (std::vector<std::string>{"userdata level=#9223372036854775807", "userdata topic=q"}));
}

// Room notices and commands beside the sessions: telephone invitations derive their user ID and
// mask the number, broadcasts are told apart by their element, a stopped recording reports the
// digest of its address and a stop answer is not reported.
TEST_F(SessionPeerTest, RoomNoticesAndTelephone) {
  const uint32 me = script.m_userId, all = script.m_channelAll;
  auto* arm = static_cast<CArmRoom*>(Facade()->GetRoom());
  const std::string ph = "0010086", masked = "138****5678";
  ASSERT_EQ(meeting->InvitePhone(ph, 0, "Bo"), 0);
  ASSERT_EQ(meeting->InvitePhone("13812345678", 0, ""), 0);
  ASSERT_EQ(meeting->InvitePhone("+86 0", 0, ""), 0);
  EXPECT_EQ(meeting->InvitePhone("000", 0, ""), RV_ERROR_FAILURE);
  EXPECT_EQ(meeting->InvitePhone("", 5, ""), RV_ERROR_FAILURE);
  ASSERT_TRUE(PumpMain([&] { return relay.m_commands.size() == 3; }));
  const std::string head = "310 " + S(me) + " " + S(arm->GetRoomSvrID()) + " ";
  EXPECT_EQ(relay.m_commands, (std::vector<std::string>{head + "10086 Bo 0010086", head + "13812345678 " + masked + " 13812345678",
                                                        head + "860 +86 0 +86 0"}));
  auto broadcast = [&](const std::string& text) {
    CDataPackage body(static_cast<unsigned>(text.size() + 2));
    const uint16 type = 110;
    body.Write(&type, 2);
    body.Write(text.data(), static_cast<unsigned>(text.size()));
    CUcRoomAppDataBase carrier(0x10000000, all, body);
    return script.Send(carrier);
  };
  ASSERT_EQ(broadcast("<broadmessage>hi</broadmessage>"), 0);
  ASSERT_EQ(broadcast("<conf a=\"1\"/>"), 0);
  CUcSvrRoomRecord_Status stopped(0x10000000, all, STOP, "http://rec/1");
  CUcSvrRoomRecord_Status started(0x10000000, all, START, "http://rec/2");
  CUcSvrRoomRecord_Rspn recordStop(0x10000000, all, 0x500115, STOP);
  CUcSvrRoomRecord_Rspn recordStart(0x10000000, all, 0x500115, START);
  ASSERT_EQ(script.Send(stopped), 0);
  ASSERT_EQ(script.Send(started), 0);
  ASSERT_EQ(script.Send(recordStop), 0);
  ASSERT_EQ(script.Send(recordStart), 0);
  ASSERT_TRUE(PumpMain([&] { return room.With("record").size() == 2; }));
  EXPECT_EQ(room.With("broadmsg"), std::vector<std::string>{"broadmsg <broadmessage>hi</broadmessage>"});
  EXPECT_EQ(room.With("config 1"), std::vector<std::string>{"config 1 <conf a=\"1\"/>"});
  EXPECT_EQ(room.With("record"), (std::vector<std::string>{"record 2 0 " + kRecordId + " http://rec/1",
                                                           "record 1 " + S(kSessionHost) + "  "}));
}

// The session's file-block relays reach the conference's cache: a stored block is confirmed to
// the module, a requested one arrives whole in its pieces.
TEST_F(SessionPeerTest, FileBlocksTravelThroughTheSession) {
  ASSERT_NE(OpenSession(kSessionVideo), nullptr);
  IFileBlock* blocks = module.fileBlock;
  ASSERT_NE(blocks, nullptr);
  std::string page(40000, 'p');
  for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<char>('a' + i % 26);
  ASSERT_EQ(blocks->SendCacheData(5, 1, page, 0), 0);
  ASSERT_TRUE(PumpMain([&] { return !module.With("stored").empty(); }));
  EXPECT_EQ(module.With("stored"), std::vector<std::string>{"stored 5:1 0"});
  EXPECT_EQ((store.m_blocks[{5, 1}].data), page);
  store.Put(6, 1, page + "end");  // a first block is asked for at once
  ASSERT_EQ(blocks->RequestCacheData(6, 1, CRPriority(2), 1), 0);
  ASSERT_TRUE(PumpMain([&] { return !module.blocks.empty(); }));
  EXPECT_EQ(module.With("block"), std::vector<std::string>{"block 6:1"});
  EXPECT_EQ(module.blocks[0], page + "end");
}

// Each thread sends kSends messages; every send's result is either returned at once (refused,
// or sent on the main thread) or, for a pending one, reported exactly once with its ticket.
// The data of each thread reaches the server in the order it was sent.
TEST_F(SessionPeerTest, SendsFromFourThreadsReportEachResultOnce) {
  IMeetingSession* facade = OpenSession(kSessionVideo);
  ASSERT_NE(facade, nullptr);
  auto* session = static_cast<CArmSession*>(Facade()->GetSession(kSessionVideo)->GetSession());
  ASSERT_NE(session, nullptr);
  constexpr int kThreads = 4;
  constexpr int kSends = 60;
  const uint32 channel = SessionRelay::SessionChannel(kSessionVideo);
  struct Outcome {
    int rv;
    DWORD ticket;
  };
  std::vector<std::vector<Outcome>> outcomes(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kSends; ++i) {
        // Control data is never limited; every fourth send is a counted video frame, and the
        // clock stands still, so all but three of those are refused by the burst limit.
        const uint16 flag = i % 4 == 3 ? 4 : 1;
        const std::string text = S(t) + ":" + S(i);
        CDataPackage data(static_cast<unsigned>(text.size()), text.data(), CDataPackage::DONT_DELETE,
                          static_cast<unsigned>(text.size()));
        DWORD ticket = 0;
        const int rv = session->SendDataEx(channel, flag, data, 0, &ticket);
        outcomes[t].push_back({rv, rv == UC_SEND_PENDING ? ticket : 0});
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<DWORD> pending;
  int refused = 0;
  for (const auto& list : outcomes) {
    for (const Outcome& o : list) {
      if (o.rv == UC_SEND_PENDING) {
        EXPECT_TRUE(pending.insert(o.ticket).second) << "ticket " << o.ticket << " given twice";
      } else {
        ++refused;
        EXPECT_EQ(o.rv, RV_ERROR_WOULD_BLOCK);
      }
    }
  }
  EXPECT_EQ(refused, kThreads * kSends / 4 - 3);
  ASSERT_TRUE(PumpMain([&] { return module.results.size() >= pending.size(); }));
  std::multiset<DWORD> reported;
  for (const auto& r : module.results) {
    reported.insert(r.first);
    EXPECT_EQ(r.second, 0) << "ticket " << r.first;
  }
  EXPECT_EQ(reported, std::multiset<DWORD>(pending.begin(), pending.end()));
  ASSERT_TRUE(PumpMain([&] { return relay.m_data.size() == pending.size(); }));
  std::vector<int> next(kThreads, 0);
  for (const SessionRelay::Data& d : relay.m_data) {
    if (d.flag != 1) continue;  // the video frames may take another link
    const int t = std::stoi(d.bytes.substr(0, d.bytes.find(':')));
    const int i = std::stoi(d.bytes.substr(d.bytes.find(':') + 1));
    EXPECT_GE(i, next[t]) << d.bytes;
    next[t] = i + 1;
  }
  // Nothing further is reported.
  for (int round = 0; round < 5; ++round) HeartBeat();
  EXPECT_EQ(module.results.size(), pending.size());
}

}  // namespace
}  // namespace corvane_test
