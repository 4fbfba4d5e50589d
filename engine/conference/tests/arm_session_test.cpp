// The module session on its own (no room, so every admitted send ends at the missing
// conference with 10015): send admission (burst limit, byte budget), the video cache of an
// unsubscribed channel, user IDs, user data and tokens as the sink hears them, options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/result_codes.h"
#include "engine/conference/arm_session.h"
#include "engine/pdu/session_pdu.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/fake_clock.h"

namespace corvane_test {
namespace {

constexpr int kSent = RV_ERROR_WRONG_STATE;  // admitted: the send reached the (missing) link

class SinkRecorder : public IUCSessionSink {
 public:
  void OnRegisterConfirm(int result, DWORD userId, DWORD svrId, const CUCResource*, DWORD count) override {
    Add("register " + S(result) + " " + S(userId) + " " + S(svrId) + " n=" + S(count));
  }
  void OnUnRegister(int reason) override { Add("unregister " + S(reason)); }
  void OnUpdateResource(DWORD count, CUCUpdateResource*) override { Add("resources " + S(count)); }
  void OnReceiveData(DWORD destId, DWORD srcId, WORD flag, CDataPackage& data) override {
    Add("data " + S(destId) + " " + S(srcId) + " " + S(flag) + " " + data.FlattenPackage());
  }
  void OnQueryUserID(DWORD id, DWORD answer) override { Add("userid " + S(id) + " " + S(answer)); }
  void OnAllocFileHandle(DWORD a, DWORD b) override { Add("handle " + S(a) + " " + S(b)); }
  void OnSendCacheData(DWORD, DWORD, int) override { Add("sendcache"); }
  void OnRequestCacheData(DWORD, DWORD, CDataPackage&) override { Add("requestcache"); }
  void OnSessionNotify(DWORD kind, void* data) override {
    Add("notify " + S(kind) + " " + S(*static_cast<uint32*>(data)));
  }
  void OnSetUserData(const std::string& key, const std::string& value) override { Add("text " + key + "=" + value); }
  void OnSetUserData(const std::string& key, long long value) override {
    Add("number " + key + "=" + std::to_string(value));
  }
  void OnTokenSetConfirm(int result, const std::string& name, const std::string& desc, BOOL set) override {
    Add("tokenconfirm " + S(result) + " " + name + " " + desc + " " + S(set));
  }
  void OnTokenSetIndication(DWORD owner, const std::string& name, const std::string& desc, BOOL set) override {
    Add("token " + S(owner) + " " + name + " " + desc + " " + S(set));
  }

  std::vector<std::string> events;

 private:
  static std::string S(int64 v) { return std::to_string(v); }
  void Add(const std::string& e) { events.push_back(e); }
};

class ArmSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThreadManager::Instance();
    session = new CArmSession(kType, 0x30000007, 0x20000007, nullptr);
    ASSERT_EQ(session->Init(&sink), 0);
  }
  void TearDown() override {
    session = nullptr;
    clock.AdvanceMs(1);
    HeartBeat();  // the deferred delete
  }
  // An accepted register response: the session is open under kUser.
  void Open() {
    CUcSvrSessRegisterRspn rspn(0, 0x20000007, 0x400115, kUser, 0x20000009, 0, kType, {});
    session->HandleSessionRegister(rspn);
    ASSERT_EQ(session->GetStatus(), CArmSession::SESS_STATUS_OPEN);
  }
  int Send(uint16 flag, unsigned bytes = 10, DWORD dest = 0x707) {
    std::string payload(bytes, 'x');
    CDataPackage data(bytes, payload.data(), CDataPackage::DONT_DELETE, bytes);
    return session->SendData(dest, flag, data, 0);
  }
  template <class P>
  void Deliver(P&& pdu) {
    session->OnChannelData(pdu);
  }

  static constexpr uint16 kType = 7;
  static constexpr uint32 kUser = 0x40011C;
  FakeClock clock;
  SinkRecorder sink;
  CSmartPointer<CArmSession> session;
};

TEST_F(ArmSessionTest, BurstLimitAllowsThreeCountedSendsInEveryFiveMilliseconds) {
  Open();
  EXPECT_EQ(Send(4), kSent);
  EXPECT_EQ(Send(4), kSent);
  clock.AdvanceMs(4);
  EXPECT_EQ(Send(5), kSent);
  EXPECT_EQ(Send(4), RV_ERROR_WOULD_BLOCK);  // fourth within 5 ms of the first
  // Never limited: control data, audio and data already marked for the link.
  for (uint16 flag : {uint16{1}, uint16{2}, uint16{0x104}}) EXPECT_EQ(Send(flag), kSent) << flag;
  EXPECT_EQ(Send(4), RV_ERROR_WOULD_BLOCK);
  // The window moves on: a new one opens, and it is limited just the same.
  for (int round = 0; round < 3; ++round) {
    clock.AdvanceMs(5);
    EXPECT_EQ(Send(2), kSent);  // audio uses none of the window's three
    EXPECT_EQ(Send(4), kSent);
    EXPECT_EQ(Send(4), kSent);
    EXPECT_EQ(Send(4), kSent);
    EXPECT_EQ(Send(4), RV_ERROR_WOULD_BLOCK) << "round " << round;
  }
}

TEST_F(ArmSessionTest, ByteBudgetPerSecond) {
  Open();
  uint32 kbps = 8;  // 1024 bytes per second
  ASSERT_EQ(session->SetOpt(SESS_OPT_MAX_SEND_KBPS, &kbps), 0);
  EXPECT_EQ(Send(9, 1500), kSent);  // the full budget lets it through, leaving -476
  clock.AdvanceMs(10);
  EXPECT_EQ(Send(9, 10), RV_ERROR_FAILURE);
  EXPECT_EQ(Send(1, 5000), kSent);      // control data is not counted
  EXPECT_EQ(Send(0x109, 5000), kSent);  // nor marked data
  clock.AdvanceMs(1000);
  EXPECT_EQ(Send(9, 10), kSent);
}

TEST_F(ArmSessionTest, UnsubscribedChannelKeepsTheLastKeyFrameRun) {
  Open();
  constexpr uint32 kVideo = 0x777;
  Deliver(CUcSvrSessionVideoSubChangNotify(kVideo, kUser, 0));
  Deliver(CUcSvrSessionVideoSubChangNotify(kVideo, kUser, 0));  // already listed: no second notice
  EXPECT_EQ(Send(5, 10, kVideo), 0);                             // no key frame yet: dropped
  EXPECT_EQ(session->VideoCacheCount(), 0u);
  clock.AdvanceMs(10);
  EXPECT_EQ(Send(4, 10, kVideo), 0);
  clock.AdvanceMs(10);
  EXPECT_EQ(Send(5, 10, kVideo), 0);
  clock.AdvanceMs(10);
  EXPECT_EQ(Send(8, 10, kVideo), 0);  // a new run
  clock.AdvanceMs(10);
  EXPECT_EQ(Send(5, 10, kVideo), 0);
  EXPECT_EQ(session->VideoCacheCount(), 2u);
  EXPECT_EQ(Send(4, 10, 0x778), kSent);  // other channels go out
  Deliver(CUcSvrSessionVideoSubChangNotify(kVideo, kUser, 1));
  EXPECT_EQ(session->VideoCacheCount(), 0u);  // replayed (and refused by the missing link)
  EXPECT_TRUE(session->UnsubscribedChannels().empty());
  EXPECT_EQ(sink.events, (std::vector<std::string>{"register 0 4194588 536870921 n=0", "notify 1 1911",
                                                   "notify 0 1911"}));
}

TEST_F(ArmSessionTest, SendsNeedAnOpenSessionAndADestination) {
  EXPECT_EQ(Send(4), RV_ERROR_WRONG_STATE);
  Open();
  EXPECT_EQ(Send(4, 10, 0), RV_ERROR_FAILURE);
}

TEST_F(ArmSessionTest, UserIdsAndUserDataAndTokens) {
  DWORD out = 0;
  session->QueryUserID(300, out);
  EXPECT_EQ(out, 256u + 0x15u + 7u);
  Open();
  Deliver(CUcSvrQueryUserIdRspn(0x20000009, kUser, 0x500101, 0x50011C));
  EXPECT_EQ(session->QueryUserID(0x500101), 0);  // answered from the map, nothing sent
  Deliver(CUcSvrSessUserData_Rspn(0, kUser, "sessuserdata_value_count", "42"));
  Deliver(CUcSvrSessUserData_Rspn(0, kUser, "sessuserdata_value_big", "99999999999999999999"));
  Deliver(CUcSvrSessUserData_Rspn(0, kUser, "sessuserdata_value_empty", ""));
  Deliver(CUcSvrSessUserData_Rspn(0, kUser, "x_sessuserdata_value_a", "7"));
  CUcSvrSessToken_Rspn own(0, kUser, 3, kUser, 0, "pen", 1, "d");
  CUcSvrSessToken_Rspn other(0, kUser, 0, 0x50011C, 0, "mic", 0, "e");
  CUcSvrSessToken_Rspn otherFailed(0, kUser, 5, 0xFFFFFFFF, 0, "cam", 1, "f");
  Deliver(own);
  Deliver(other);
  Deliver(otherFailed);
  sink.events.erase(sink.events.begin());  // the register confirm
  EXPECT_EQ(sink.events, (std::vector<std::string>{
                             "userid 5243137 5243164", "userid 5243137 5243164", "number count=42",
                             "number big=9223372036854775807", "number empty=0", "text x_sessuserdata_value_a=7",
                             "tokenconfirm 3 pen d 1", "token 5243164 mic e 0"}));
}

TEST_F(ArmSessionTest, RegisterResultsAndOptions) {
  CUcSvrSessRegisterRspn refused(4, 0x20000007, 0x400115, kUser, 0x20000009, 0, kType, {});
  session->HandleSessionRegister(refused);
  EXPECT_EQ(session->GetUserID(), 0u);
  EXPECT_EQ(session->GetStatus(), CArmSession::SESS_STATUS_INIT);
  CUcSvrSessRegisterRspn nine(9, 0x20000007, 0x400115, kUser, 0x20000009, 0, kType, {});
  session->HandleSessionRegister(nine);
  EXPECT_EQ(session->GetStatus(), CArmSession::SESS_STATUS_OPEN);
  EXPECT_EQ(session->GetSvrID(), 0x20000009u);
  EXPECT_EQ(sink.events, (std::vector<std::string>{"register 4 4194588 536870921 n=0",
                                                   "register 9 4194588 536870921 n=0"}));
  uint32 value = 0;
  EXPECT_EQ(session->GetOpt(SESS_OPT_ROOT_SVR_ID, &value), 0);
  EXPECT_EQ(value, 0x30000007u);
  EXPECT_EQ(session->GetOpt(1, &value), RV_ERROR_NOT_IMPLEMENTED);
  EXPECT_EQ(session->SetOpt(999, &value), RV_ERROR_NOT_IMPLEMENTED);
  // A sink may be dropped; once initialised the session takes no new one.
  EXPECT_EQ(session->Init(nullptr), 0);
  EXPECT_EQ(session->Init(&sink), RV_ERROR_WRONG_STATE);
}

}  // namespace
}  // namespace corvane_test
