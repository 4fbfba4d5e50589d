// A conference joined against the in-process local server, end to end on the fake clock: join,
// data-link bind, the conference channel and the default room, each step by the server's tick.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/relative_time_stamp.h"
#include "engine/base/result_codes.h"
#include "engine/conference/arm_conf.h"
#include "engine/conference/arm_session.h"
#include "engine/conference/av_buffer.h"
#include "engine/conference/tests/gcc_sink_recorder.h"
#include "engine/pdu/session_pdu.h"
#include "engine/pdu/tests/pdu_test_support.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

namespace corvane_test {
namespace {

class ArmConfLocalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CThreadManager::Instance();
    conf = new CArmConf;
    param.m_strConfID = "8830021";
    param.m_strConfName = "weekly";
    param.m_strConfPass = "Pw-7f3a9-secret";
    param.m_strAlbAddr = "http://127.0.0.1:1110";
    param.m_llUserID = 42;
    ASSERT_EQ(conf->Init(&sink, param, nullptr), 0);
    uint8 direct = 1;
    ASSERT_EQ(conf->SetOpt(0, &direct), 0);
    ASSERT_EQ(conf->GetStatus(), CONF_GETSVR);
  }
  void TearDown() override {
    conf = nullptr;
    // What a timer released is deleted on the next timer pass, a moment later.
    clock.AdvanceMs(1);
    HeartBeat();
  }
  void Tick() {
    clock.AdvanceMs(500);
    HeartBeat();
  }

  FakeClock clock;
  GccSinkRecorder sink;
  CConfInitParam param;
  CSmartPointer<CArmConf> conf;
};

TEST_F(ArmConfLocalTest, JoinsBindsAndOpensOnTheServersTicks) {
  LogCapture log;
  CUCRosterInfo me;
  me.m_llUserId = 42;
  me.m_strUserName = "Ann";
  ASSERT_EQ(conf->Join(0, nullptr, 0, nullptr, &me), 0);
  EXPECT_EQ(conf->GetStatus(), CONF_CONNECTING);
  ASSERT_TRUE(conf->GetNet());
  EXPECT_EQ(conf->GetNet()->IsFakeSvr(), 1);
  Tick();  // the command link is ready, the join is answered in the same tick
  ASSERT_EQ(sink.events, std::vector<std::string>{"join 0 node=4194560 res=1 room=4194816 roomres=4"});
  EXPECT_EQ(conf->GetStatus(), CONF_DATA_BINDING);
  EXPECT_EQ(conf->GetNodeID(), 0x400100u);
  ASSERT_TRUE(conf->GetDefaultRoom());
  EXPECT_EQ(conf->GetDefaultRoom()->GetRoomID(), 0x400200u);
  // The node's own channel is local; the conference channel waits for the server's confirm.
  const auto& channels = conf->GetChannels();
  ASSERT_EQ(channels.count(0x400100), 1u);
  EXPECT_EQ(channels.at(0x400100).bConfirmed, 1);
  ASSERT_EQ(channels.count(1), 1u);
  EXPECT_EQ(channels.at(1).bConfirmed, 1);  // confirmed within the same tick
  EXPECT_EQ(channels.at(1).bSvr, 1);
  Tick();  // the data link is ready and bound
  EXPECT_EQ(conf->GetStatus(), CONF_OPEN);
  EXPECT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(conf->IsFailover(), 0);
  // The password went to the server and never into the log.
  EXPECT_EQ(log.Text().find(param.m_strConfPass), std::string::npos);
}

TEST_F(ArmConfLocalTest, LeaveAfterOpenCompletesOnTheNextTick) {
  ASSERT_EQ(conf->Join(0, nullptr, 0, nullptr, nullptr), 0);
  Tick();
  Tick();
  ASSERT_EQ(conf->GetStatus(), CONF_OPEN);
  EXPECT_EQ(conf->Leave(0, 1), 0);
  EXPECT_EQ(conf->GetStatus(), CONF_LEAVING);
  Tick();
  EXPECT_EQ(sink.events.back(), "leaveconfirm 0");
  EXPECT_EQ(conf->GetStatus(), CONF_INITED);
  EXPECT_FALSE(conf->GetNet());
  EXPECT_EQ(conf->RoomCount(), 0u);
}

TEST_F(ArmConfLocalTest, JoinOutsideGetSvrIsRefusedAndMakesNoLinks) {
  ASSERT_EQ(conf->Join(0, nullptr, 0, nullptr, nullptr), 0);
  CArmNet* first = conf->GetNet();
  EXPECT_EQ(conf->Join(0, nullptr, 0, nullptr, nullptr), RV_ERROR_WRONG_STATE);
  EXPECT_EQ(conf->GetNet(), first);
  CSmartPointer<CArmConf> fresh(new CArmConf);
  EXPECT_EQ(fresh->Join(0, nullptr, 0, nullptr, nullptr), RV_ERROR_WRONG_STATE);
  EXPECT_FALSE(fresh->GetNet());
  EXPECT_EQ(fresh->Init(nullptr, param, nullptr), RV_ERROR_INVALID_ARG);
}

}  // namespace
}  // namespace corvane_test

namespace corvane_test {
namespace {

// A receiver of channel messages that counts them by type.
class ChannelRecorder : public IChannelCallback {
 public:
  void OnChannelData(CUcPduBase& pdu) override { types.push_back(pdu.GetType()); }
  std::vector<int> types;
};

// An open conference on the local server; the test feeds it server messages directly.
class ArmConfDispatchTest : public ArmConfLocalTest {
 protected:
  void SetUp() override {
    ArmConfLocalTest::SetUp();
    ASSERT_EQ(conf->Join(0, nullptr, 0, nullptr, nullptr), 0);
    Tick();
    Tick();
    ASSERT_EQ(conf->GetStatus(), CONF_OPEN);
  }
  void Feed(const std::string& bytes) {
    BytesPackage p(bytes);
    conf->OnReceive(p.pkg(), 1);
  }
  static std::string AppData(uint32_t dst) { return Wire().u16(1015).u32(0x400101).u32(dst).u16(1).raw("d").bytes(); }
};

TEST_F(ArmConfDispatchTest, DataForAnUnknownChannelWaitsTwentySecondsForItsReceiver) {
  ChannelRecorder rx;
  Feed(AppData(77));
  EXPECT_EQ(conf->WaitDataCount(), 1u);
  clock.AdvanceMs(4000);
  HeartBeat();
  EXPECT_EQ(conf->JoinChannel(0x400100, 77, "x", 0, &rx, 0), 0);
  conf->CheckWaitData();
  EXPECT_EQ(rx.types, std::vector<int>{1015});
  EXPECT_EQ(conf->WaitDataCount(), 0u);
  // After the window a message for a channel that does not exist is dropped with 10011.
  clock.AdvanceMs(21000);
  HeartBeat();
  LogCapture log;
  Feed(AppData(78));
  EXPECT_EQ(conf->WaitDataCount(), 0u);
  EXPECT_EQ(log.Count("CConf::HandleRoomData, can't find the channel, id=78"), 1u);
  CUcSvrSessAppData direct(1, 78, 1, *std::make_unique<CDataPackage>(1).get());
  EXPECT_EQ(conf->HandleRoomData(direct, 0), RV_ERROR_NOT_FOUND);
}

TEST_F(ArmConfDispatchTest, ChannelJoinsConfirmsAndLeaves) {
  ChannelRecorder rx;
  EXPECT_EQ(conf->JoinChannel(5, 90, "", 0, &rx, 1), 0);
  EXPECT_EQ(conf->JoinChannel(5, 90, "", 0, &rx, 1), RV_ERROR_FOUND);  // same bSvr twice
  EXPECT_EQ(conf->GetChannels().at(90).bConfirmed, 0);
  // A confirm in the message's own order: channel first, the user as destination.
  Feed(Wire().u16(20211).u32(90).u32(5).i32(0).bytes());
  EXPECT_EQ(conf->GetChannels().at(90).bConfirmed, 1);
  Feed(Wire().u16(20211).u32(90).u32(5).i32(3).bytes());  // a second confirm changes nothing
  EXPECT_EQ(conf->GetChannels().count(90), 1u);
  // A leave confirm for a channel not marked left keeps it; after a leave request it goes.
  Feed(Wire().u16(20213).u32(0).u32(90).i32(0).bytes());
  EXPECT_EQ(conf->GetChannels().count(90), 1u);
  EXPECT_EQ(conf->LeaveChannel(5, 90, 1, 1), 0);
  EXPECT_EQ(conf->JoinChannel(5, 90, "", 0, &rx, 1), 0);  // a left channel may be joined again
  EXPECT_EQ(conf->LeaveChannel(5, 90, 1, 1), 0);
  Feed(Wire().u16(20213).u32(0).u32(90).i32(0).bytes());
  EXPECT_EQ(conf->GetChannels().count(90), 0u);
  // A refused join removes the channel.
  conf->JoinChannel(5, 91, "", 0, &rx, 1);
  Feed(Wire().u16(20211).u32(91).u32(5).i32(7).bytes());
  EXPECT_EQ(conf->GetChannels().count(91), 0u);
  EXPECT_EQ(conf->ConfirmChannel(92, 0), RV_ERROR_NOT_FOUND);
}

TEST_F(ArmConfDispatchTest, RoomsComeAndGoByTheServersMessagesAndCloseInOrder) {
  const Wire chan = Wire().u16(0).u32(0xFFFFFFFF).str("R").u32(30);
  Feed(Wire().u16(115).u32(0).u32(0x400100).i32(0).u32(0x400100).u32(0x400500).u32(0x400500).u16(1).wire(chan).bytes());
  Feed(Wire().u16(130).u32(0).u32(0x400100).u16(1).u32(0x400400).u32(9).u32(0x400101).u16(0).bytes());
  EXPECT_EQ(conf->RoomCount(), 3u);
  EXPECT_EQ(sink.With("room"), (std::vector<std::string>{"roomcreated 0 1280", "roomindication 4195328"}));
  IUCRoom* room = nullptr;
  ASSERT_EQ(conf->AttachRoom(0x400500, room), 0);
  EXPECT_EQ(room->GetRoomID(), 0x400500u);
  room->ReleaseReference();
  EXPECT_EQ(conf->AttachRoom(0x499999, room), RV_ERROR_NOT_FOUND);
  EXPECT_EQ(conf->CloseRoom(0x499999), RV_ERROR_NOT_FOUND);
  // Destroyed by our own request, then by another node.
  Feed(Wire().u16(117).u32(0).u32(0x400100).u32(0x400100).u32(0x400500).i32(0).bytes());
  Feed(Wire().u16(117).u32(0).u32(0x400100).u32(0x400777).u32(0x400400).i32(2).bytes());
  Feed(Wire().u16(117).u32(0).u32(0x400100).u32(0x400777).u32(0x400999).i32(2).bytes());  // unknown: ignored
  EXPECT_EQ(conf->RoomCount(), 1u);
  EXPECT_EQ(sink.With("roomclose"),
            (std::vector<std::string>{"roomclosed 4195584 0", "roomcloseindication 1024 2"}));
  // The default room's lock flag outlives a close of all rooms.
  conf->GetDefaultRoom()->SetLocked(1);
  CSmartPointer<CArmRoom> def(conf->GetDefaultRoom());
  conf->CloseRooms(8);
  EXPECT_TRUE(def->IsClosed());
  EXPECT_EQ(conf->RoomCount(), 0u);
  EXPECT_TRUE(conf->GetChannels().empty());
}

TEST_F(ArmConfDispatchTest, BadInputIsDroppedWithOneLogRecordEach) {
  LogCapture log;
  Feed(Wire().u16(111).u8(1).bytes());   // cut short
  Feed(Wire().u16(65000).u32(1).bytes());  // unknown type
  Feed(std::string(1, '\x6f'));           // not even a type
  Feed(Wire().u16(211).u32(0).u32(1).i32(0).u32(5).u32(0x499999).u16(0).bytes());  // no such room
  EXPECT_EQ(log.Count("CConf::OnReceive, can't decode the data,rv ="), 3u);
  EXPECT_EQ(log.Count("CConf::HandleRoomRegister, can't find the room, id="), 1u);
  EXPECT_EQ(conf->GetStatus(), CONF_OPEN);
}

}  // namespace
}  // namespace corvane_test

namespace corvane_test {
namespace {

// A session of an open conference whose user listens to the audio channel: the session's media
// goes through the conference's jitter buffer, comes out in timestamp order at the pace of its
// timestamps, is handed back at once when the user speaks, and is dropped when the user leaves.
class ArmConfAvBufferTest : public ArmConfDispatchTest, public IUCSessionSink {
 protected:
  static constexpr uint32 kUser = 0x40011C;
  static constexpr uint32 kListen = 0x600;
  static constexpr uint32 kSpeak = 0x601;

  void SetUp() override {
    ArmConfDispatchTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(conf->GetDefaultRoom());
    session = new CArmSession(1, conf->GetRootSvrID(), 0x20000009, conf->GetDefaultRoom());
    ASSERT_EQ(session->Init(this), 0);
    CUcSvrSessRegisterRspn rspn(0, 0x20000009, 0x400100, kUser, 0x20000009, 0, 1, {});
    session->HandleSessionRegister(rspn);
    ASSERT_EQ(session->GetStatus(), CArmSession::SESS_STATUS_OPEN);
  }
  void TearDown() override {
    session = nullptr;
    clock.AdvanceMs(1);
    HeartBeat();  // the session's deferred delete, while its room still exists
    ArmConfDispatchTest::TearDown();
  }
  // The module joins a channel of the session locally, as the audio module does.
  void JoinLocally(uint32 channel, const std::string& name) {
    CUCUpdateResource update;
    update.m_dwUpdateType = 3;
    update.m_resource.m_wType = 0;
    update.m_resource.m_dwId = kUser;
    update.m_resource.m_strDesc = name;
    update.m_resource.m_value.m_dwNumber = channel;
    ASSERT_EQ(session->UpdateResource(1, &update), 0);
  }
  // One audio frame on the listening channel as the link delivers it: a version-3 RTP packet of
  // the AAC path, its sender's stamp (the same) little-endian at the payload's start.
  void FeedAudio(uint32 timeStamp) {
    std::string rtp(32, '\0');
    rtp[0] = static_cast<char>(0xC0);
    rtp[1] = 96;
    for (int i = 0; i < 4; ++i) rtp[4 + i] = static_cast<char>(timeStamp >> (24 - 8 * i));
    for (int i = 0; i < 4; ++i) rtp[12 + i] = static_cast<char>(timeStamp >> (8 * i));
    Feed(Wire().u16(1015).u32(0x400101).u32(kListen).u16(0x102).raw(rtp).bytes());
  }
  void Run(uint32 ms) {
    for (uint32 done = 0; done < ms; done += 10) {
      clock.AdvanceMs(10);
      HeartBeat();
    }
  }
  static std::vector<uint32> Stamps(uint32 base, uint32 step, uint32 n) {
    std::vector<uint32> out;
    for (uint32 i = 0; i < n; ++i) out.push_back(base + step * i);
    return out;
  }

  // One video frame (kind 5, a version-2 RTP packet stamped on the conference clock) to a channel.
  void FeedVideo(uint32 channel, uint32 timeStamp) {
    std::string rtp(32, '\0');
    rtp[0] = static_cast<char>(0x80);
    rtp[1] = 98;
    for (int i = 0; i < 4; ++i) rtp[4 + i] = static_cast<char>(timeStamp >> (24 - 8 * i));
    Feed(Wire().u16(1015).u32(0x400101).u32(channel).u16(0x105).raw(rtp).bytes());
  }
  // The server's announcement of a channel of the session, as it reaches the session.
  void Announce(uint32 updateType, uint32 channel, const std::string& name) {
    CUCUpdateResource update;
    update.m_dwUpdateType = updateType;
    update.m_resource.m_wType = 0;
    update.m_resource.m_strDesc = name;
    update.m_resource.m_value.m_dwNumber = channel;
    CUcSvrSessUpdateResourceRspn rspn(0x20000009, kUser, 1, &update);
    session->OnChannelData(rspn);
  }

  // IUCSessionSink: the RTP timestamps of the frames that reached the session's module.
  void OnReceiveData(DWORD destId, DWORD, WORD, CDataPackage& data) override {
    const std::string bytes = data.FlattenPackage();
    if ((destId != kListen && destId != kMedia) || bytes.size() < 8) return;
    uint32 ts = 0;
    for (int i = 0; i < 4; ++i) ts = ts << 8 | static_cast<uint8>(bytes[4 + i]);
    (destId == kMedia ? media : got).push_back(ts);
  }
  void OnRegisterConfirm(int, DWORD, DWORD, const CUCResource*, DWORD) override {}
  void OnUnRegister(int) override {}
  void OnUpdateResource(DWORD, CUCUpdateResource*) override {}
  void OnQueryUserID(DWORD, DWORD) override {}
  void OnAllocFileHandle(DWORD, DWORD) override {}
  void OnSendCacheData(DWORD, DWORD, int) override {}
  void OnRequestCacheData(DWORD, DWORD, CDataPackage&) override {}
  void OnSessionNotify(DWORD, void*) override {}
  void OnSetUserData(const std::string&, const std::string&) override {}
  void OnSetUserData(const std::string&, long long) override {}
  void OnTokenSetConfirm(int, const std::string&, const std::string&, BOOL) override {}
  void OnTokenSetIndication(DWORD, const std::string&, const std::string&, BOOL) override {}

  static constexpr uint32 kMedia = 0x602;
  CSmartPointer<CArmSession> session;
  std::vector<uint32> got;
  std::vector<uint32> media;
};

TEST_F(ArmConfAvBufferTest, ListeningBuffersSessionMediaInTimestampOrderAndSpeakingHandsItBack) {
  JoinLocally(kListen, "VOIP_LISTEN");
  CAVBuffer* buffer = conf->GetAVBuffer();
  ASSERT_NE(buffer, nullptr);
  Run(CAVBuffer::kPassThroughMs);

  // Twelve frames 100 ms apart arrive out of order; none reaches the module on arrival.
  const uint32 base = conf->GetConfTime();
  for (uint32 i : {0u, 2u, 1u, 3u, 5u, 4u, 6u, 8u, 7u, 9u, 11u, 10u}) FeedAudio(base + 100 * i);
  EXPECT_TRUE(got.empty());
  ASSERT_EQ(buffer->GetSize(), 12u);
  EXPECT_EQ(buffer->IsPlaying(), 1);
  Run(50);  // one tick: the first frames only
  EXPECT_FALSE(got.empty());
  EXPECT_LT(got.size(), 4u);
  Run(1200);
  EXPECT_EQ(got, Stamps(base, 100, 12));
  Run(1500);  // the list stays empty: back to filling

  // Filling again (the list ran dry): five frames are held until the module speaks, which hands
  // them back at once, in order, and ends the buffering.
  got.clear();
  const uint32 next = conf->GetConfTime();
  for (uint32 i : {1u, 0u, 3u, 2u, 4u}) FeedAudio(next + 20 * i);
  Run(1000);
  EXPECT_TRUE(got.empty());
  JoinLocally(kSpeak, "VOIP_SPEAKER");
  EXPECT_EQ(conf->GetAVBuffer(), nullptr);
  EXPECT_EQ(got, Stamps(next, 20, 5));
  FeedAudio(next + 500);
  EXPECT_EQ(got.size(), 6u) << "delivered at once with the buffer off";

  // Leaving the conference drops the buffer without handing anything back.
  got.clear();
  JoinLocally(kListen, "VOIP_LISTEN");
  ASSERT_NE(conf->GetAVBuffer(), nullptr);
  Run(CAVBuffer::kPassThroughMs);
  for (uint32 i = 0; i < 3; ++i) FeedAudio(conf->GetConfTime() + 20 * i);
  EXPECT_EQ(conf->GetAVBuffer()->GetSize(), 3u);
  EXPECT_EQ(conf->Leave(0, 1), 0);
  EXPECT_EQ(conf->GetAVBuffer(), nullptr);
  EXPECT_TRUE(got.empty());
}

// The shared media file's channels pass the buffer: their sound is not on the conference clock
// and passes at once, so holding their picture would put the buffer's delay between the two, and
// step the picture back by it once the buffer's first 10 s are over. Past those 10 s each frame of
// the file reaches the module as it arrives, while other video is still held; once the server
// removes the channel, the exemption ends.
TEST_F(ArmConfAvBufferTest, MediaFileChannelsPassTheBufferAsTheyArrive) {
  JoinLocally(kListen, "VOIP_LISTEN");
  ASSERT_NE(conf->GetAVBuffer(), nullptr);
  Announce(UT_ADD, kMedia, "V_LIVE_ON_DEMAND");
  JoinLocally(kMedia, "");
  EXPECT_EQ(conf->IsASChannel(kMedia), 1);
  Run(CAVBuffer::kPassThroughMs + 1000);
  const uint32 base = conf->GetConfTime();
  for (uint32 i = 0; i < 15; ++i) {
    FeedVideo(kMedia, base + 66 * i);
    EXPECT_EQ(media.size(), i + 1u) << "frame " << i << " held";
    Run(60);
  }
  EXPECT_EQ(media, Stamps(base, 66, 15));
  FeedVideo(kListen, conf->GetConfTime());
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(conf->GetAVBuffer()->GetSize(), 1u);

  Announce(UT_REMOVE, kMedia, "");
  EXPECT_EQ(conf->IsASChannel(kMedia), 0);
}

// A viewer who joins while a file plays learns of its channels from the register answer, as
// decoded off the wire: they pass the buffer from the start, and other video is still held.
TEST_F(ArmConfAvBufferTest, ALateJoinerFindsTheMediaFileChannelsInTheRegisterAnswer) {
  CUCResource picture, sound, other;
  for (auto [res, channel, name] : {std::tuple{&picture, kMedia, "V_LIVE_ON_DEMAND"},
                                    std::tuple{&sound, kMedia + 1, "A_LIVE_ON_DEMAND"},
                                    std::tuple{&other, kMedia + 2, "VIDEO_7"}}) {
    res->m_wType = 0;
    res->m_strDesc = name;
    res->m_value.m_dwNumber = channel;
  }
  CUcSvrSessRegisterRspn sent(0, 0x20000009, 0x400100, kUser + 1, 0x20000009, 0, 2, {&picture, &sound, &other});
  CDataPackage wire(static_cast<DWORD>(sent.GetLength()));
  ASSERT_EQ(sent.Encode(wire), 0);
  CUcPduBase* decoded = nullptr;
  ASSERT_EQ(CUcPduBase::DecodePdu(wire, decoded), 0);
  CSmartPointer<CUcPduBase> hold(decoded);
  ASSERT_EQ(decoded->GetType(), 1012);
  CSmartPointer<CArmSession> late(new CArmSession(2, conf->GetRootSvrID(), 0x20000009, conf->GetDefaultRoom()));
  ASSERT_EQ(late->Init(this), 0);
  late->HandleSessionRegister(*static_cast<CUcSvrSessRegisterRspn*>(decoded));
  EXPECT_EQ(conf->IsASChannel(kMedia), 1);
  EXPECT_EQ(conf->IsASChannel(kMedia + 1), 1);
  EXPECT_EQ(conf->IsASChannel(kMedia + 2), 0);

  JoinLocally(kListen, "VOIP_LISTEN");
  JoinLocally(kMedia, "");
  Run(CAVBuffer::kPassThroughMs + 1000);
  const uint32 base = conf->GetConfTime();
  for (uint32 i = 0; i < 5; ++i) {
    FeedVideo(kMedia, base + 66 * i);
    EXPECT_EQ(media.size(), i + 1u) << "frame " << i << " held";
    Run(60);
  }
  FeedVideo(kListen, conf->GetConfTime());
  EXPECT_TRUE(got.empty());
  late = nullptr;
}

TEST_F(ArmConfAvBufferTest, ALostLinkDropsTheBufferWithoutHandingBack) {
  JoinLocally(kListen, "VOIP_LISTEN");
  Run(CAVBuffer::kPassThroughMs);
  for (uint32 i = 0; i < 3; ++i) FeedAudio(conf->GetConfTime() + 20 * i);
  ASSERT_NE(conf->GetAVBuffer(), nullptr);
  conf->OnTransportOver(RV_ERROR_FAILURE, 1);
  EXPECT_EQ(conf->GetStatus(), CONF_INITED);
  EXPECT_EQ(conf->GetAVBuffer(), nullptr);
  EXPECT_TRUE(got.empty());
}

}  // namespace
}  // namespace corvane_test
