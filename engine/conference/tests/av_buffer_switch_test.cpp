// The conference's jitter-buffer switch over a conference with one channel: what it takes and
// what it leaves to the dispatch, the desktop-sharing channels passed at once, the hand-back on
// switching off, the drop without hand-back, and switching off from inside a release.
#include "engine/conference/av_buffer_switch.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/result_codes.h"
#include "engine/conference/arm_conf.h"
#include "engine/conference/tests/av_arrival_trace.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "tests/support/fake_clock.h"

namespace corvane_test {
namespace {

constexpr uint32 kChannel = 0x500;
constexpr uint32 kSharing = 0x600;

// The fixture is itself the callback of both channels, so `got` lists destination ids in delivery
// order, whether a message was passed at once, released by a tick or handed back.
class AvBufferSwitchTest : public ::testing::Test, public IChannelCallback {
 protected:
  void SetUp() override {
    CThreadManager::Instance();
    conf = new CArmConf;
    ASSERT_EQ(conf->CreateChannel(1, kChannel, this, 0), 0);
    ASSERT_EQ(conf->CreateChannel(1, kSharing, this, 0), 0);
    sw = std::make_unique<CAVBufferSwitch>(conf.Get());
  }
  // The switch was given a raw pointer to the conference, so it goes before the reference is
  // dropped.
  void TearDown() override {
    sw.reset();
    conf = nullptr;
    HeartBeat();
  }
  void OnChannelData(CUcPduBase& pdu) override {
    got.push_back(pdu.GetDstId());
    if (offOnData) sw->BufferAV(0);
  }
  // Offers a message as the dispatch would: true when the switch took it.
  bool Offer(uint8 kind, uint32 ts, uint32 dst = kChannel, int* rv = nullptr) {
    CSmartPointer<CUcSvrSessAppData> msg = AvMessage(kind, ts, dst);
    // Starts at -1 so that a 0 seen by the caller must have been written by Take.
    int result = -1;
    bool taken = sw->Take(*msg, 0, result);
    if (rv) *rv = result;
    return taken;
  }
  void Run(uint32 ms) {
    // Small steps let the buffer's 50 ms tick run on time; one big jump would not show its pacing.
    for (uint32 done = 0; done < ms; done += 10) {
      clock.AdvanceMs(10);
      HeartBeat();
    }
  }

  FakeClock clock;
  CSmartPointer<CArmConf> conf;
  std::unique_ptr<CAVBufferSwitch> sw;
  std::vector<uint32> got;
  bool offOnData = false;
};

TEST_F(AvBufferSwitchTest, TakesSessionMediaOnlyWhileOnAndHandsItBackWhenTurnedOff) {
  EXPECT_FALSE(Offer(2, 1000)) << "off";
  sw->BufferAV(1);
  CAVBuffer* buffer = sw->GetBuffer();
  ASSERT_NE(buffer, nullptr);
  sw->BufferAV(1);
  EXPECT_EQ(sw->GetBuffer(), buffer) << "on twice keeps the buffer";
  CSmartPointer<CUcSvrSessAppData> again = AvMessage(2, 1000);
  int rv = -1;
  EXPECT_FALSE(sw->Take(*again, 1, rv)) << "a release is not buffered again";

  EXPECT_TRUE(Offer(2, 1000, kChannel, &rv));
  EXPECT_EQ(got.size(), 1u) << "the first 10 s pass through";
  Run(CAVBuffer::kPassThroughMs);
  const uint32 now = conf->GetConfTime();
  // Stamps now to now + 80: five entries spanning 80 ms are too few and too close to start
  // playing, so all stay in the list.
  for (uint32 i = 0; i < 5; ++i) EXPECT_TRUE(Offer(2, now + i * 20, kChannel, &rv));
  EXPECT_EQ(rv, 0);
  EXPECT_EQ(got.size(), 1u);
  sw->ASChannel(kSharing, 1);
  sw->ASChannel(kSharing, 1);
  // Video would normally be buffered; here only the channel id makes it pass.
  EXPECT_TRUE(Offer(3, now, kSharing, &rv));
  EXPECT_EQ(got.size(), 2u) << "desktop sharing passes at once";
  EXPECT_EQ(buffer->GetSize(), 5u);

  // The five held entries come back: 2 + 5 = 7.
  sw->BufferAV(0);
  EXPECT_EQ(sw->GetBuffer(), nullptr);
  EXPECT_EQ(got.size(), 7u);

  // Drop: nothing handed back, the sharing channels forgotten.
  sw->BufferAV(1);
  // A new buffer begins its own pass-through period. Without this wait the next message would be
  // delivered at once and the count would reach 8.
  Run(CAVBuffer::kPassThroughMs);
  EXPECT_TRUE(Offer(2, conf->GetConfTime()));
  sw->Drop();
  EXPECT_EQ(sw->GetBuffer(), nullptr);
  EXPECT_EQ(got.size(), 7u);
  EXPECT_EQ(sw->IsASChannel(kSharing), 0);
}

TEST_F(AvBufferSwitchTest, ASessionMayTurnItOffFromInsideARelease) {
  sw->BufferAV(1);
  Run(CAVBuffer::kPassThroughMs);
  const uint32 now = conf->GetConfTime();
  // Eleven entries spanning 1000 ms, beyond the starting delay of 500 ms, so the last one starts
  // playing.
  for (uint32 i = 0; i < 11; ++i) ASSERT_TRUE(Offer(2, now + i * 100));
  ASSERT_TRUE(sw->GetBuffer()->IsPlaying());
  offOnData = true;
  // The first tick releases one entry, whose callback turns the switch off while that release is
  // still running. The ten handed back call BufferAV(0) again from inside the hand-back, so these
  // nested calls must not deliver an entry twice or lose one.
  Run(100);
  EXPECT_EQ(sw->GetBuffer(), nullptr);
  EXPECT_EQ(got.size(), 11u) << "the first release, then the hand-back of the other ten";
}

}  // namespace
}  // namespace corvane_test
