// The audio engine over a voice engine and device list of the test's own: Init without them,
// the receive path's slot per key and its clean change of source, own-packet drop, three-frame
// split, version-3 undoing, work-buffer bound and drops said once, the send path's rewrapping
// and its detached sink, and device presence with one device.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/quiet_audio_engine_sink.h"
#include "engine/media/audio/uc_audio_engine.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"
#include "engine/thread/timer_queue_base.h"
#include "engine/media/kernel/av_device_enum.h"
#include "tests/support/fake_clock.h"
#include "tools/media_interop/run_program.h"
#include "tests/support/log_capture.h"
#include "tests/support/spin_until.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Records what reaches it; every other slot answers 0.
struct FakeVoe final : IVOE_Engine {
  std::vector<std::pair<int, Bytes>> received;  // under mutex: the speaker test feeds from its worker
  std::mutex mutex;
  std::condition_variable arrived;
  bool failStartReader = false;
  std::vector<int> micSwitches;      // the indexes SetCurrMicphone was given
  std::vector<int> speakerSwitches;  // and SetCurrSpeaker
  std::vector<std::string> plays;    // "start 4", "stop 4", ...
  std::vector<std::string> rxNs;     // "2 on", "1 off", ... by slot, in order
  int nextWrite = 0;
  unsigned int inputLevel = 4;
  IVOE_EngineSink* sink = nullptr;
  void SetSink(IVOE_EngineSink* s) override { sink = s; }
  int SetRecordLevel(int) override { return 0; }
  int GetRecordLevel() override { return 0; }
  int SetPlayerLevel(int) override { return 0; }
  int GetPlayerLevel() override { return 0; }
  int SetRecordMute(unsigned char) override { return 0; }
  int SetPlayerMute(unsigned char) override { return 0; }
  int GetRecordMute(unsigned char&) override { return 0; }
  int GetPlayerMute(unsigned char&) override { return 0; }
  int SetRecordingDeviceBoost(unsigned char, int) override { return 0; }
  int SetEc(unsigned char) override { return 0; }
  int GetEc(unsigned char&) override { return 0; }
  int SetAgc(unsigned char) override { return 0; }
  int GetAgc(unsigned char&) override { return 0; }
  int SetNs(unsigned char) override { return 0; }
  int GetNs(unsigned char&) override { return 0; }
  int SetVad(unsigned char) override { return 0; }
  int GetVad(unsigned char&) override { return 0; }
  int SetCurrMicphone(int index, char*) override {
    micSwitches.push_back(index);
    return 0;
  }
  int SetCurrSpeaker(int index, char*) override {
    speakerSwitches.push_back(index);
    return 0;
  }
  int CreateWriteChann(int& id) override {
    id = nextWrite++;
    return 0;
  }
  int DestroyWriteChann(int) override { return 0; }
  int CreateReaderChann(int& id, enctype, int, int) override {
    id = 5;
    return 0;
  }
  int DestroyReaderChann(int) override { return 0; }
  int StartReader(const int) override { return failStartReader ? -1 : 0; }
  int PauseReader(const int, BOOL) override { return 0; }
  int StopReader(const int) override { return 0; }
  int StartPlay(const int id) override {
    plays.push_back("start " + std::to_string(id));
    return 0;
  }
  int StopPlay(const int id) override {
    plays.push_back("stop " + std::to_string(id));
    return 0;
  }
  int SetRxNs(int slot, unsigned char on) override {
    rxNs.push_back(std::to_string(slot) + (on ? " on" : " off"));
    return 0;
  }
  int GetRxNs(int, unsigned char&) override { return 0; }
  int SetRxAgc(int, unsigned char) override { return 0; }
  int GetRxAgc(int, unsigned char&) override { return 0; }
  int GetSpeechInputLevel(unsigned int& level) override {
    level = inputLevel;
    return 0;
  }
  // A channel's level is its id + 1, so a report says which channel it came from.
  int GetSpeechOutputLevel(int id, unsigned int& level) override {
    level = id < 0 ? 0 : static_cast<unsigned int>(id + 1);
    return 0;
  }
  int refuse = 0;  // what ReceivedRTPPacket answers
  int ReceivedRTPPacket(int id, const void* data, unsigned int length) override {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    std::lock_guard<std::mutex> guard(mutex);
    received.emplace_back(id, Bytes(p, p + length));
    arrived.notify_all();
    return refuse;
  }
  // Waits (bounded) until count packets have arrived; gives them.
  std::vector<std::pair<int, Bytes>> WaitFor(size_t count) {
    std::unique_lock<std::mutex> lock(mutex);
    arrived.wait_for(lock, std::chrono::seconds(20), [&] { return received.size() >= count; });
    return received;
  }
  int SetLocalSSRC(unsigned int) override { return 0; }
  std::vector<int> flushed;  // the channels FlashNetBuffer was asked to empty, in order
  int FlashNetBuffer(int id) override {
    flushed.push_back(id);
    return 0;
  }
  int StartRecordSpeaker(int, char*) override { return -1; }
  int StopRecordSpeaker() override { return 0; }
  bool IsSupportMixer() override { return false; }
};

struct FakeMgr final : IVoiceDeviceMgr {
  int mics = 1, speakers = 1;
  int GetNumOfPlayoutDevices() override { return speakers; }
  int GetNumOfRecordingDevices() override { return mics; }
  int GetRecordingDeviceName(int index, int, char* name, char* id) override {
    if (index < 0 || index >= mics) return -1;
    snprintf(name, 300, "Mic %d", index);
    snprintf(id, 300, "mic-%d", index);
    return 0;
  }
  int GetPlayoutDeviceName(int index, char* name, char* id) override {
    if (index < 0 || index >= speakers) return -1;
    snprintf(name, 300, "Speaker %d", index);
    snprintf(id, 300, "spk-%d", index);
    return 0;
  }
};

FakeVoe* g_voe = nullptr;
FakeMgr* g_mgr = nullptr;
bool g_giveVoe = true, g_giveMgr = true;
int g_mics = 1, g_speakers = 1;  // what the next device list holds
CUcAudioEngine* g_device_engine = nullptr;

struct Sink : corvane_test::QuietAudioEngineSink {
  std::vector<Bytes> sent;
  std::vector<std::string> notices;
  int OnMicData(CDataPackage& packet) override {
    std::string flat = packet.FlattenPackage();
    sent.emplace_back(flat.begin(), flat.end());
    return 0;
  }
  void OnSpeakerDeviceStatusNotify(WORD s) override { notices.push_back("speaker " + std::to_string(s)); }
  void OnMicDeviceStatusNotify(WORD s) override { notices.push_back("mic " + std::to_string(s)); }
  std::vector<std::pair<DWORD, WORD>> levels;  // (ssrc, level) of each speaker report
  void OnSpeakerLevelIndication(DWORD ssrc, WORD level) override { levels.emplace_back(ssrc, level); }
};

// The test's thread is the engine thread; its timers never fire, since nothing runs its loop.
class UcAudioEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(nullptr, CThreadManager::Instance());
    VoeFactoryMakers makers;
    makers.createEngine = []() -> IVOE_Engine* { return g_giveVoe ? (g_voe = new FakeVoe()) : nullptr; };
    makers.destroyEngine = [](void* e) { delete static_cast<FakeVoe*>(static_cast<IVOE_Engine*>(e)); };
    makers.createMgr = []() -> IVoiceDeviceMgr* {
      if (!g_giveMgr) return nullptr;
      g_mgr = new FakeMgr();
      g_mgr->mics = g_mics;
      g_mgr->speakers = g_speakers;
      return g_mgr;
    };
    makers.destroyMgr = [](void* m) { delete static_cast<FakeMgr*>(static_cast<IVoiceDeviceMgr*>(m)); };
    VOESetFactoryMakers(makers);
    IAvDeviceEnum::Makers enums;
    enums.create = [](unsigned char kind, IDeviceNotify* notify) -> IAvDeviceEnum* {
      return g_device_engine->CreateAudioEnum(kind, notify);
    };
    enums.destroy = [](IAvDeviceEnum* e, unsigned char) { g_device_engine->DeleteAudioEnum(e); };
    IAvDeviceEnum::SetMakers(enums);
    engine = new CUcAudioEngine(nullptr, nullptr);
    g_device_engine = engine;
  }
  void TearDown() override {
    delete engine;
    g_device_engine = nullptr;
    IAvDeviceEnum::SetMakers({});
    VOESetFactoryMakers({});
    g_giveVoe = g_giveMgr = true;
    g_mics = g_speakers = 1;
  }
  int Receive(const Bytes& packet) {
    CDataPackage package(static_cast<DWORD>(packet.size()), reinterpret_cast<const char*>(packet.data()),
                         CDataPackage::DONT_DELETE, static_cast<DWORD>(packet.size()));
    return engine->ReceivedData(0, package);
  }

  corvane_test::FakeClock clock;
  Sink sink;
  CUcAudioEngine* engine = nullptr;
};

// An RTP header (version 2 unless said), then the word at octet 12, then the body.
Bytes Packet(uint8_t first, uint8_t type, uint16_t seq, uint32_t ts, uint32_t ssrc, uint32_t word, size_t body,
             uint8_t fill = 0xA0) {
  Bytes p = {first, type, static_cast<uint8_t>(seq >> 8), static_cast<uint8_t>(seq)};
  for (uint32_t v : {ts, ssrc, word})
    for (int b = 3; b >= 0; --b) p.push_back(static_cast<uint8_t>(v >> (8 * b)));
  for (size_t i = 0; i < body; ++i) p.push_back(static_cast<uint8_t>(fill + i));
  return p;
}

uint32_t ReadBe32(const Bytes& p, size_t at) {
  return uint32_t{p[at]} << 24 | uint32_t{p[at + 1]} << 16 | uint32_t{p[at + 2]} << 8 | p[at + 3];
}

TEST_F(UcAudioEngineTest, InitFailsWithoutTheVoiceEngineOrTheDeviceList) {
  corvane_test::LogCapture log;
  for (int which = 0; which < 2; ++which) {
    g_giveVoe = which != 0;
    g_giveMgr = which == 0;
    EXPECT_EQ(10001, engine->Init(&sink, AUDIO_CODEC_PARAM_SPEEX16)) << which;
    EXPECT_FALSE(engine->Initialized());
    EXPECT_EQ(nullptr, engine->VoeEngine());
    EXPECT_EQ(10001, Receive(Packet(0x80, 97, 1, 0, 7, 0, 40)));
    EXPECT_EQ(10001, engine->StartMic());
    EXPECT_EQ(10001, engine->StartSpeaker());
  }
  EXPECT_EQ(1u, log.Count("the voice engine library gave no voice engine"));
  EXPECT_EQ(1u, log.Count("the voice engine library gave no device list"));
  // Once both are there, Init succeeds.
  g_giveVoe = g_giveMgr = true;
  EXPECT_EQ(0, engine->Init(&sink, AUDIO_CODEC_PARAM_SPEEX16));
}

// The application flushes the play-out before it opens the speaker, which is before the engine
// starts in every meeting: a flush with nothing to flush fails quietly, with no assertion.
TEST_F(UcAudioEngineTest, AFlushBeforeInitFailsWithoutAnAssertion) {
  corvane_test::LogCapture log;
  EXPECT_EQ(10001, engine->FlashPlayerbuffer());
  EXPECT_EQ(0u, log.Count("Assert failed"));
  ASSERT_EQ(0, engine->Init(&sink, AUDIO_CODEC_PARAM_SPEEX16));
  EXPECT_EQ(0, engine->FlashPlayerbuffer());
}

TEST_F(UcAudioEngineTest, ThreeFramePacketsAreSplitOnAGapFreeClockPerSlot) {
  ASSERT_EQ(0, engine->Init(&sink, AUDIO_CODEC_PARAM_SPEEX16));
  ASSERT_EQ(0, engine->SetSrcId(0x5151));
  // Our own packet: dropped whatever it holds.
  EXPECT_EQ(0, Receive(Packet(0x90, 97, 0, 1000, 0x5151, 0, 120)));
  EXPECT_TRUE(g_voe->received.empty());
  // A fresh slot's first packet, number 0 at time T: T, T + 640, T + 1280 and 0, 1, 2.
  const uint32_t block = (120u << 16) | 5;
  EXPECT_EQ(0, Receive(Packet(0x90, 97, 0, 1000, 0x77, block, 120)));
  EXPECT_EQ(0, Receive(Packet(0x90, 97, 9, 99999, 0x77, block, 120, 0x10)));  // its own counters go on
  ASSERT_EQ(6u, g_voe->received.size());
  for (int k = 0; k < 6; ++k) {
    const auto& [id, p] = g_voe->received[static_cast<size_t>(k)];
    EXPECT_EQ(0, id);
    ASSERT_EQ(52u, p.size()) << k;
    EXPECT_EQ(0x80, p[0]) << k;  // version 2, no extension
    EXPECT_EQ(97, p[1]);
    EXPECT_EQ(k, p[2] << 8 | p[3]) << k;
    EXPECT_EQ(1000u + 640u * static_cast<unsigned>(k), ReadBe32(p, 4)) << k;
    EXPECT_EQ(0x77u, ReadBe32(p, 8));
    // Frame k % 3 of its packet, moved behind the header.
    const uint8_t fill = k < 3 ? 0xA0 : 0x10;
    for (int i = 0; i < 40; ++i) ASSERT_EQ(static_cast<uint8_t>(fill + (k % 3) * 40 + i), p[12 + i]) << k;
  }
  // A second source with another key takes slot 1, starting from its own packet's clock: with
  // a number other than 0 the slot's zero counters stand, so it begins at 640 and number 1.
  g_voe->received.clear();
  EXPECT_EQ(0, Receive(Packet(0x90, 97, 5, 500, 0x88, block | 0x10000000u, 120)));
  ASSERT_EQ(3u, g_voe->received.size());
  EXPECT_EQ(1, g_voe->received[0].first);
  EXPECT_EQ(640u, ReadBe32(g_voe->received[0].second, 4));
  EXPECT_EQ(1, g_voe->received[0].second[2] << 8 | g_voe->received[0].second[3]);
  // Shorter than 20 octets: refused.
  EXPECT_EQ(-1, Receive(Packet(0x80, 97, 1, 0, 0x99, 0, 3)));
}

// Every key the server stamps has a play slot of its own, the device tests' slot skipped: sixteen
// speakers at once are all played, each on its own channel, and each reported with its level.
TEST_F(UcAudioEngineTest, EveryKeyPlaysOnASlotOfItsOwnAndIsReportedThere) {
  ASSERT_EQ(0, engine->Init(&sink, AUDIO_CODEC_PARAM_SPEEX16));
  for (uint32_t round = 0; round < 2; ++round)
    for (uint32_t key = 0; key < 16; ++key)
      ASSERT_EQ(0, Receive(Packet(0x80, 106, static_cast<uint16_t>(round), 0, 0x100 + key, key << 28 | 0x00140000u, 20)))
          << key;
  ASSERT_EQ(32u, g_voe->received.size());
  for (uint32_t key = 0; key < 16; ++key) {
    const int slot = CUcAudioEngine::SlotOfKey(static_cast<int>(key));
    EXPECT_EQ(static_cast<int>(key), engine->Slot(slot).key);
    EXPECT_EQ(0x100 + key, engine->Slot(slot).lastSsrc);
    for (uint32_t round = 0; round < 2; ++round) {
      const auto& [channel, packet] = g_voe->received[round * 16 + key];
      EXPECT_EQ(engine->Slot(slot).channel_id, channel) << key;
      // Standard AAC packets reach the voice engine as they came.
      EXPECT_EQ(Packet(0x80, 106, static_cast<uint16_t>(round), 0, 0x100 + key, key << 28 | 0x00140000u, 20), packet);
    }
  }
  EXPECT_EQ(-1, engine->Slot(CUcAudioEngine::kTestSlot).key);
  EXPECT_TRUE(g_voe->flushed.empty()) << "a slot's first stream finds its channel fresh";
  // The level timer reports every speaker with its own slot's level (the fake's channel + 1).
  engine->FireLevelTimer();
  ASSERT_EQ(16u, sink.levels.size());
  for (const auto& [ssrc, level] : sink.levels)
    EXPECT_EQ(10 * (engine->Slot(CUcAudioEngine::SlotOfKey(static_cast<int>(ssrc - 0x100))).channel_id + 1), level);
}

// A key passes from a member who left to one who joins, and after a server restart every key
// is handed out afresh: a slot keeps its source while it is live, so nobody speaking is cut
// off, and the next source (or the same one after a silence) starts a clean stream once the
// slot has been quiet for a second: the channel flushed, the synthetic clock begun again, the
// levels reported for the new source. The drop is logged once, with its key.
TEST_F(UcAudioEngineTest, AKeysSlotTakesANewSourceCleanlyOnceItHasBeenQuiet) {
  ASSERT_EQ(0, engine->Init(&sink, AUDIO_CODEC_PARAM_SPEEX16));
  corvane_test::LogCapture log;
  const uint32_t key3 = 3u << 28 | (120u << 16);
  const int slot = CUcAudioEngine::SlotOfKey(3), channel = engine->Slot(slot).channel_id;
  auto lastStamp = [&] { return ReadBe32(g_voe->received.back().second, 4); };
  EXPECT_EQ(0, Receive(Packet(0x90, 97, 0, 1000, 0xA, key3, 120)));
  EXPECT_EQ(0, Receive(Packet(0x90, 97, 1, 2920, 0xA, key3, 120)));
  EXPECT_EQ(1000u + 5 * 640, lastStamp());
  // B on A's key while A is live: dropped, said once.
  for (int i = 0; i < 3; ++i) {
    clock.AdvanceMs(CUcAudioEngine::kQuietMs - 1);
    EXPECT_EQ(-1, Receive(Packet(0x90, 97, static_cast<uint16_t>(7 + i), 0, 0xB, key3, 120)));
    EXPECT_EQ(0, Receive(Packet(0x90, 97, static_cast<uint16_t>(2 + i), 0, 0xA, key3, 120)));
  }
  EXPECT_EQ(1u, log.Count("key 3 plays ssrc 10: the packets of ssrc 11 on it are dropped until it falls quiet"));
  EXPECT_TRUE(g_voe->flushed.empty());
  EXPECT_EQ(15u, g_voe->received.size());
  // A falls quiet; B's next packet starts a new stream: flushed, on a clock of its own (a
  // number other than 0 starts it at 640), and B is the one reported.
  clock.AdvanceMs(CUcAudioEngine::kQuietMs);
  EXPECT_EQ(0, Receive(Packet(0x90, 97, 20, 90000, 0xB, key3, 120)));
  EXPECT_EQ((std::vector<int>{channel}), g_voe->flushed);
  EXPECT_EQ(1920u, lastStamp());
  EXPECT_EQ(0xBu, engine->Slot(slot).lastSsrc);
  engine->FireLevelTimer();
  ASSERT_EQ(1u, sink.levels.size());
  EXPECT_EQ(0xBu, sink.levels[0].first);
  // Now A is the second source: dropped, said once more for this stream.
  EXPECT_EQ(-1, Receive(Packet(0x90, 97, 9, 0, 0xA, key3, 120)));
  EXPECT_EQ(-1, Receive(Packet(0x90, 97, 10, 0, 0xA, key3, 120)));
  EXPECT_EQ(1u, log.Count("key 3 plays ssrc 11: the packets of ssrc 10 on it are dropped until it falls quiet"));
  // B itself after a silence of a second (its microphone closed and opened): a clean start too.
  clock.AdvanceMs(CUcAudioEngine::kQuietMs);
  EXPECT_EQ(0, Receive(Packet(0x90, 97, 40, 0, 0xB, key3, 120)));
  EXPECT_EQ((std::vector<int>{channel, channel}), g_voe->flushed);
  EXPECT_EQ(1920u, lastStamp());
  // Other keys were never touched.
  for (int key = 0; key < 16; ++key)
    if (key != 3) EXPECT_EQ(-1, engine->Slot(CUcAudioEngine::SlotOfKey(key)).key) << key;
}

// A shared media file's sound reaches listeners as version-2 AAC (microphones send version 3):
// receive noise suppression, which takes its steady tones for noise, is off for its slot while
// it plays there, also across a restart of the speaker, and on again for a microphone's sound.
TEST_F(UcAudioEngineTest, ReceiveNoiseSuppressionIsOffForTheSlotOfAMediaFilesSound) {
  ASSERT_EQ(0, engine->Init(&sink, AUDIO_CODEC_PARAM_SPEEX16));
  // Every key's slot's channel, the device tests' (4) aside, with the ones given off.
  auto onBut = [](std::vector<int> off) {
    std::vector<std::string> all;
    for (int channel = 0; channel < CUcAudioEngine::kPlaySlots; ++channel)
      if (channel != CUcAudioEngine::kTestSlot)
        all.push_back(std::to_string(channel) +
                      (std::find(off.begin(), off.end(), channel) != off.end() ? " off" : " on"));
    return all;
  };
  ASSERT_EQ(0, engine->StartSpeaker());
  EXPECT_EQ(onBut({}), g_voe->rxNs);
  g_voe->rxNs.clear();
  const Bytes microphone = Packet(0xD0, 106, 1, 0, 0x41, 0x00140000u, 24),  // key 0
      file = Packet(0x90, 105, 1, 0, 0x42, 0x100A0000u, 16),                  // key 1
      speex = Packet(0x90, 97, 1, 0, 0x43, 0x20780000u, 120);                  // key 2
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(0, Receive(microphone));
    EXPECT_EQ(0, Receive(file));
    EXPECT_EQ(0, Receive(speex));
  }
  EXPECT_EQ((std::vector<std::string>{"1 off"}), g_voe->rxNs);
  // The file's member now speaks from a microphone, and then plays a file again.
  Bytes spoken = microphone;
  spoken[11] = 0x42;
  spoken[12] = 0x10;
  EXPECT_EQ(0, Receive(spoken));
  EXPECT_EQ(0, Receive(file));
  EXPECT_EQ((std::vector<std::string>{"1 off", "1 on", "1 off"}), g_voe->rxNs);
  g_voe->rxNs.clear();
  ASSERT_EQ(0, engine->StopSpeaker());
  Bytes other = file;
  other[12] = 0x30;  // key 3, while the speaker is closed
  EXPECT_EQ(0, Receive(other));
  EXPECT_TRUE(g_voe->rxNs.empty());
  ASSERT_EQ(0, engine->StartSpeaker());
  EXPECT_EQ(onBut({1, 3}), g_voe->rxNs);
}

TEST_F(UcAudioEngineTest, VersionThreePacketsLoseTheirBlockAndTimeAndLongOnesAreDropped) {
  ASSERT_EQ(0, engine->Init(&sink, AUDIO_CODEC_PARAM_SPEEX16));
  // 40 octets: the header, the block, 4 octets of time, 20 of audio.
  Bytes v3 = Packet(0xD0, 106, 3, 77, 0x42, 0x00140000u, 24);
  EXPECT_EQ(0, Receive(v3));
  ASSERT_EQ(1u, g_voe->received.size());
  const Bytes& p = g_voe->received[0].second;
  ASSERT_EQ(32u, p.size());
  EXPECT_EQ(0x80, p[0]);
  EXPECT_TRUE(std::equal(v3.begin() + 1, v3.begin() + 12, p.begin() + 1));
  EXPECT_TRUE(std::equal(v3.begin() + 20, v3.end(), p.begin() + 12));
  // Too short once the eight octets are gone, longer than the work buffer, too short for a
  // packet: each dropped, and said once with its key, however often it comes.
  corvane_test::LogCapture log;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(0, Receive(Packet(0xD0, 106, 4, 77, 0x42, 0x00040000u, 12)));
    EXPECT_EQ(-1, Receive(Packet(0x80, 106, 5, 0, 0x42, 0x00140000u, 4096)));
    EXPECT_EQ(-1, Receive(Packet(0x80, 106, 5, 0, 0x43, 0x70000000u, 2)));  // 18 octets, key 7
    EXPECT_EQ(-1, Receive(Bytes{0x80, 106, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9}));  // no key at all
  }
  EXPECT_EQ(1u, g_voe->received.size());
  EXPECT_EQ(1u, log.Count("webrtc receive speex len"));
  EXPECT_EQ(1u, log.Count("webrtc receive speex len20less then 25, key 0"));
  EXPECT_EQ(1u, log.Count("a packet of 4112 octets of key 0 is longer than 4096 and dropped"));
  EXPECT_EQ(1u, log.Count("a packet of 18 octets of key 7 is too short and dropped"));
  EXPECT_EQ(1u, log.Count("a packet of 12 octets of key -1 is too short and dropped"));
  EXPECT_EQ(0, Receive(Packet(0x80, 106, 5, 0, 0x42, 0x00140000u, 4096 - 16)));
  EXPECT_EQ(2u, g_voe->received.size());
  // Packets the voice engine refuses: said once too.
  g_voe->refuse = -1;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(-1, Receive(Packet(0xD0, 106, 6, 77, 0x44, 0x20140000u, 24)));
  EXPECT_EQ(1u, log.Count("the voice engine refuses a packet of 32 octets of key 2, payload type 106: -1"));
}

TEST_F(UcAudioEngineTest, AacPacketsLeaveAsVersionThreeWithTheirWholeAudio) {
  ASSERT_EQ(0, engine->Init(&sink, AUDIO_CODEC_PARAM_SPEEX16));
  ASSERT_EQ(0, engine->SetSrcId(0xABCDEF01));
  ASSERT_NE(nullptr, g_voe->sink);
  // As the AAC path hands it: header, block, then the ADTS frame from octet 16.
  Bytes frame = {0xFF, 0xF1, 0x50, 0x80, 0x02, 0x1F, 0xFC, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  Bytes in = Packet(0x90, 106, 9, 4410, 0x1234, static_cast<uint32_t>(frame.size()) << 16, 0);
  in.insert(in.end(), frame.begin(), frame.end());
  EXPECT_EQ(static_cast<int>(in.size()), g_voe->sink->SendPacket(5, in.data(), static_cast<int>(in.size())));
  // Speex packets pass as they are; short ones and other payload types stay behind.
  Bytes speex = Packet(0x90, 97, 1, 1920, 0xABCDEF01, 30u << 16, 30);
  EXPECT_EQ(static_cast<int>(speex.size()), g_voe->sink->SendPacket(5, speex.data(), static_cast<int>(speex.size())));
  Bytes other = Packet(0x80, 0, 1, 0, 0, 0, 30);
  EXPECT_EQ(0, g_voe->sink->SendPacket(5, other.data(), static_cast<int>(other.size())));
  EXPECT_EQ(24, g_voe->sink->SendPacket(5, speex.data(), 24));
  ASSERT_EQ(2u, sink.sent.size());
  const Bytes& out = sink.sent[0];
  ASSERT_EQ(12u + 4 + 4 + frame.size(), out.size());
  EXPECT_EQ(0xD0, out[0]);  // version 3 with the block
  EXPECT_EQ(106, out[1]);
  EXPECT_EQ(0xABCDEF01u, ReadBe32(out, 8));
  EXPECT_EQ(frame.size(), ReadBe32(out, 12) >> 16);
  EXPECT_EQ(4u * 10, (ReadBe32(out, 12) & 0xFFFF) * 10);  // the voice engine's input level
  EXPECT_TRUE(std::equal(frame.begin(), frame.end(), out.begin() + 20)) << "the ADTS frame whole, from its sync word";
  EXPECT_EQ(speex, sink.sent[1]);
}

// The engine's user gives it back while the voice engine's thread sends: once DetachSink has
// returned, no packet is on its way to the old sink, which may go (run under ThreadSanitizer).
TEST_F(UcAudioEngineTest, NoPacketReachesASinkOnceItIsDetached) {
  ASSERT_EQ(0, engine->Init(&sink, AUDIO_CODEC_PARAM_SPEEX16));
  ASSERT_NE(nullptr, g_voe->sink);
  IVOE_EngineSink* voeSink = g_voe->sink;
  const Bytes speex = Packet(0x90, 97, 1, 1920, 7, 30u << 16, 30);
  std::atomic<int> sends{0};
  std::atomic<bool> stop{false};
  std::thread sender([&] {
    while (!stop.load(std::memory_order_relaxed)) {
      voeSink->SendPacket(5, speex.data(), static_cast<int>(speex.size()));
      sends.fetch_add(1, std::memory_order_relaxed);
    }
  });
  while (sends.load(std::memory_order_relaxed) < 50) std::this_thread::yield();
  engine->DetachSink();
  sink.sent.clear();  // the user's sink goes
  const int at = sends.load(std::memory_order_relaxed);
  while (sends.load(std::memory_order_relaxed) < at + 50) std::this_thread::yield();
  stop.store(true, std::memory_order_relaxed);
  sender.join();
  EXPECT_TRUE(sink.sent.empty());
}

TEST_F(UcAudioEngineTest, OneDeviceInAListIsADeviceAndAnEmptyListIsNone) {
  struct Case {
    int mics, speakers;
    std::vector<std::string> notices;
  };
  const Case cases[] = {
      {1, 1, {"mic 0", "speaker 0"}},
      {0, 2, {"mic 1", "speaker 0", "mic 1"}},
  };
  for (const Case& c : cases) {
    TearDown();  // a fresh engine for each list
    SetUp();
    sink.notices.clear();
    g_mics = c.mics;
    g_speakers = c.speakers;
    ASSERT_EQ(0, engine->Init(&sink, AUDIO_CODEC_PARAM_SPEEX16));
    EXPECT_EQ(c.mics, engine->DeviceCount(1));
    EXPECT_EQ(0, engine->ApplyChange(AudioSettingParam{}));
    EXPECT_EQ(c.notices, sink.notices) << c.mics;
  }
}

TEST_F(UcAudioEngineTest, TheSpeakerTestPlaysARepeatingReadOnlyFileAsL16OnChannel4) {
  ASSERT_EQ(0, engine->Init(&sink, AUDIO_CODEC_PARAM_SPEEX16));
  // 200 samples, little-endian in the file, so the second packet wraps round to the start.
  char path[] = "/tmp/corvane-spk-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  std::vector<int16_t> samples(200);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 300 - 30000);
  ASSERT_EQ(400, write(fd, samples.data(), 400));
  close(fd);
  chmod(path, 0444);
  EXPECT_FALSE(engine->TestSpeaker(nullptr, path, nullptr));
  EXPECT_FALSE(engine->TestSpeaker(engine->Device(2, 0), "/nonexistent/file.pcm", nullptr));
  ASSERT_TRUE(engine->TestSpeaker(engine->Device(2, 0), path, nullptr));
  EXPECT_EQ(CUcAudioEngine::kSpeakerTest, engine->TestStateNow());
  std::vector<std::pair<int, Bytes>> got = g_voe->WaitFor(3);
  EXPECT_TRUE(engine->StopTestSpeaker());
  EXPECT_EQ(CUcAudioEngine::kNoTest, engine->TestStateNow());
  unlink(path);
  ASSERT_GE(got.size(), 3u);
  // After the first packet only 40 samples are left: too few, so each packet starts again from
  // the top.
  for (size_t k = 0; k < 3; ++k) {
    const auto& [id, p] = got[k];
    EXPECT_EQ(4, id);
    ASSERT_EQ(12u + 320u, p.size());
    EXPECT_EQ(0x80, p[0]);
    EXPECT_EQ(0x80 | 108, p[1]);  // marker and L16
    EXPECT_EQ(k, static_cast<size_t>(p[2] << 8 | p[3]));
    EXPECT_EQ(160u * k, ReadBe32(p, 4));
    for (size_t i = 0; i < 160; ++i)
      ASSERT_EQ(samples[i], static_cast<int16_t>(p[12 + 2 * i] << 8 | p[13 + 2 * i])) << k << " " << i;
  }
  // A file of exactly one packet plays in a loop; slot 4's counters run on from the last test,
  // one number and 160 samples a packet, and the SSRC is 0.
  snprintf(path, sizeof path, "/tmp/corvane-spk-XXXXXX");
  fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(320, write(fd, samples.data(), 320));
  close(fd);
  g_voe->received.clear();
  ASSERT_TRUE(engine->TestSpeaker(engine->Device(2, 0), path, nullptr));
  got = g_voe->WaitFor(10);
  EXPECT_TRUE(engine->StopTestSpeaker());
  unlink(path);
  ASSERT_GE(got.size(), 10u);
  const Bytes& first = got[0].second;
  for (size_t k = 0; k < 10; ++k) {
    const Bytes& p = got[k].second;
    ASSERT_EQ(332u, p.size());
    EXPECT_EQ(static_cast<uint16_t>((first[2] << 8 | first[3]) + k), static_cast<uint16_t>(p[2] << 8 | p[3])) << k;
    EXPECT_EQ(ReadBe32(first, 4) + 160u * k, ReadBe32(p, 4)) << k;
    EXPECT_EQ(0u, ReadBe32(p, 8));
    EXPECT_TRUE(std::equal(first.begin() + 12, first.end(), p.begin() + 12)) << k;
  }
}

// Whether a UDP socket is bound to the port on this machine (ffmpeg's, once it listens).
bool UdpPortBound(uint16_t port) {
  std::ifstream table("/proc/net/udp");
  std::string line;
  char wanted[8];
  snprintf(wanted, sizeof wanted, ":%04X", port);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local;
    fields >> slot >> local;
    if (local.size() > 5 && local.compare(local.size() - 5, 5, wanted) == 0) return true;
  }
  return false;
}

TEST_F(UcAudioEngineTest, SpeakerTestPacketsPlayInFfmpegAsTheSourcePcm) {
  ASSERT_EQ(0, engine->Init(&sink, AUDIO_CODEC_PARAM_SPEEX16));
  media_interop::TempDir dir;
  // 150 packets of a sum of two tones with a slow ramp, little-endian as the file holds it.
  const size_t packets = 150;
  std::vector<int16_t> source(packets * 160);
  for (size_t i = 0; i < source.size(); ++i)
    source[i] = static_cast<int16_t>(9000 * std::sin(0.13 * static_cast<double>(i)) +
                                     5000 * std::sin(0.011 * static_cast<double>(i)) + static_cast<double>(i % 977));
  const std::string pcm = dir.File("source.pcm");
  FILE* f = fopen(pcm.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  fwrite(source.data(), 2, source.size(), f);
  fclose(f);
  ASSERT_TRUE(engine->TestSpeaker(engine->Device(2, 0), pcm.c_str(), nullptr));
  std::vector<std::pair<int, Bytes>> got = g_voe->WaitFor(packets);
  EXPECT_TRUE(engine->StopTestSpeaker());
  ASSERT_GE(got.size(), packets);

  // An even port for ffmpeg (RTCP takes the next), free a moment ago.
  int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  uint16_t port = 0;
  for (uint16_t candidate = 41000; candidate < 42000 && port == 0; candidate += 2) {
    address.sin_port = htons(candidate);
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) port = candidate;
  }
  close(probe);
  ASSERT_NE(0, port);
  const std::string sdp = dir.File("l16.sdp"), wav = dir.File("out.wav");
  f = fopen(sdp.c_str(), "w");
  ASSERT_NE(nullptr, f);
  fprintf(f, "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=speaker test\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
             "m=audio %u RTP/AVP 108\r\na=rtpmap:108 L16/16000/1\r\n", port);
  fclose(f);
  media_interop::ProgramResult result;
  std::thread ffmpeg([&] {
    result = media_interop::RunProgram({"ffmpeg", "-nostdin", "-loglevel", "error", "-protocol_whitelist",
                                        "file,udp,rtp", "-i", sdp, "-t", "1", "-y", wav},
                                       30000);
  });
  EXPECT_TRUE(corvane_test::spinUntil([&] { return UdpPortBound(port); }));
  int out = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  address.sin_port = htons(port);
  for (size_t k = 0; k < packets; ++k) {
    const Bytes& p = got[k].second;
    sendto(out, p.data(), p.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  close(out);
  ffmpeg.join();
  ASSERT_EQ(0, result.status) << result.err;
  // ffmpeg's file: 16-bit little-endian mono at 16 kHz, the source from its start.
  std::ifstream in(wav, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t data = bytes.find("data");
  ASSERT_NE(std::string::npos, data);
  ASSERT_GT(bytes.size(), 44u);
  uint32_t rate = 0;
  uint16_t channels = 0, bits = 0;
  memcpy(&channels, bytes.data() + 22, 2);
  memcpy(&rate, bytes.data() + 24, 4);
  memcpy(&bits, bytes.data() + 34, 2);
  EXPECT_EQ(1, channels);
  EXPECT_EQ(16000u, rate);
  EXPECT_EQ(16, bits);
  std::vector<int16_t> played((bytes.size() - data - 8) / 2);
  memcpy(played.data(), bytes.data() + data + 8, played.size() * 2);
  // At least the second asked for (ffmpeg stops at a packet's end).
  ASSERT_GE(played.size(), 16000u);
  ASSERT_LE(played.size(), source.size());
  EXPECT_TRUE(std::equal(played.begin(), played.end(), source.begin()));
}

struct Levels final : CWaveLevelIndication {
  void OnMicLevelIndication(WORD) override {}
  void OnSpeakerLevelIndication(WORD) override {}
};

struct TestEnd final : CAudioTestDevEvent {
  int stops = 0;
  void OnTestMicStop() override { ++stops; }
};

TEST_F(UcAudioEngineTest, AThreeSecondLoopbackRecordsThenReplaysAPacketATickAndRestoresBothDevices) {
  TestEnd end;
  delete engine;
  engine = g_device_engine = new CUcAudioEngine(nullptr, &end);
  g_mics = g_speakers = 2;
  Levels levels;
  ASSERT_EQ(0, engine->Init(&sink, AUDIO_CODEC_PARAM_SPEEX16));
  auto* timers = dynamic_cast<CTimerQueueBase*>(CThreadManager::Instance()->GetCurrentThread()->GetTimerQueue());
  ASSERT_NE(nullptr, timers);
  g_voe->micSwitches.clear();
  g_voe->speakerSwitches.clear();
  g_voe->plays.clear();
  ASSERT_TRUE(engine->TestMicEx(engine->Device(1, 1), engine->Device(2, 1), 3000, &levels));
  EXPECT_EQ(CUcAudioEngine::kLoopRecording, engine->TestStateNow());
  // The voice engine sends a 120 ms Speex packet every 120 ms, each numbered in its payload;
  // the clock moves in 5 ms steps and the engine thread's timers run after each.
  std::vector<Bytes> recorded;
  std::vector<int64_t> replayedAt;  // ms since the start, one entry per replayed packet
  int64_t recordingEnded = -1;
  for (int64_t t = 0; t <= 6000 && engine->TestStateNow() != CUcAudioEngine::kNoTest; t += 5) {
    if (t % 120 == 0 && engine->TestStateNow() == CUcAudioEngine::kLoopRecording) {
      Bytes p = Packet(0x90, 97, static_cast<uint16_t>(recorded.size()), static_cast<uint32_t>(t * 16), 0x5151,
                       120u << 16 | 3, 120, static_cast<uint8_t>(recorded.size()));
      EXPECT_EQ(static_cast<int>(p.size()), g_voe->sink->SendPacket(5, p.data(), static_cast<int>(p.size())));
      recorded.push_back(std::move(p));
    }
    clock.AdvanceMs(5);
    const size_t before = g_voe->received.size();
    timers->CheckExpire();
    if (recordingEnded < 0 && engine->TestStateNow() != CUcAudioEngine::kLoopRecording) recordingEnded = t + 5;
    ASSERT_LE(g_voe->received.size(), before + 1) << "one packet a tick";
    if (g_voe->received.size() > before) replayedAt.push_back(t + 5);
  }
  EXPECT_EQ(CUcAudioEngine::kNoTest, engine->TestStateNow());
  // Recording ends at the first 55 ms tick past 3 s: 3025 ms, so 26 packets were queued.
  EXPECT_EQ(3025, recordingEnded);
  EXPECT_EQ(26u, recorded.size());
  EXPECT_TRUE(sink.sent.empty()) << "nothing leaves while the test records";
  // Replayed unsplit on write channel 4, in order, one per tick from the next tick on.
  ASSERT_EQ(recorded.size(), g_voe->received.size());
  ASSERT_EQ(recorded.size(), replayedAt.size());
  for (size_t k = 0; k < recorded.size(); ++k) {
    EXPECT_EQ(4, g_voe->received[k].first);
    EXPECT_EQ(recorded[k], g_voe->received[k].second) << k;
    EXPECT_EQ(3025 + 55 * static_cast<int64_t>(k + 1), replayedAt[k]) << k;
  }
  // Then both devices go back to the lists' active ones, playout of channel 4 stops, and the
  // end is told once.
  EXPECT_EQ((std::vector<int>{1, 0}), g_voe->micSwitches);
  EXPECT_EQ((std::vector<int>{1, 0}), g_voe->speakerSwitches);
  EXPECT_EQ((std::vector<std::string>{"start 4", "stop 4"}), g_voe->plays);
  EXPECT_EQ(1, end.stops);
  EXPECT_EQ(0u, engine->LoopbackQueued());
  // A loopback stopped while it records plays nothing back and ends at the next tick.
  g_voe->received.clear();
  ASSERT_TRUE(engine->TestMicEx(engine->Device(1, 1), nullptr, 3000, &levels));
  Bytes p = Packet(0x90, 97, 0, 0, 0x5151, 120u << 16 | 3, 120);
  g_voe->sink->SendPacket(5, p.data(), static_cast<int>(p.size()));
  EXPECT_TRUE(engine->StopTestMicEx());
  for (int tick = 0; tick < 3; ++tick) {
    clock.AdvanceMs(55);
    timers->CheckExpire();
  }
  EXPECT_EQ(CUcAudioEngine::kNoTest, engine->TestStateNow());
  EXPECT_TRUE(g_voe->received.empty());
  EXPECT_EQ(2, end.stops);
}

TEST_F(UcAudioEngineTest, AMicrophoneTestThatCannotSwitchLeavesNoTestBehind) {
  Levels levels;
  g_mics = 2;
  ASSERT_EQ(0, engine->Init(&sink, AUDIO_CODEC_PARAM_SPEEX16));
  ASSERT_EQ(0, engine->StartMic());
  g_voe->micSwitches.clear();
  g_voe->failStartReader = true;
  EXPECT_FALSE(engine->TestMic(engine->Device(1, 1), &levels));
  EXPECT_EQ(CUcAudioEngine::kNoTest, engine->TestStateNow());
  // Tried the test microphone, then went back to the active one.
  EXPECT_EQ((std::vector<int>{1, 0}), g_voe->micSwitches);
  g_voe->failStartReader = false;
  EXPECT_TRUE(engine->TestMic(engine->Device(1, 1), &levels));
  EXPECT_EQ(CUcAudioEngine::kMicTest, engine->TestStateNow());
  EXPECT_TRUE(engine->StopTestMic());
  EXPECT_EQ(CUcAudioEngine::kNoTest, engine->TestStateNow());
}

}  // namespace
