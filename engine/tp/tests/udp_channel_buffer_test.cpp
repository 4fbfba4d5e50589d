// The reliable UDP channel buffers driven directly, with a fake clock for holds and requests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tp/send_buffer_ttl.h"
#include "engine/tp/tests/udp_buffer_test_owner.h"
#include "engine/tp/udp_recv_buffer_rtt.h"
#include "tests/support/fake_clock.h"

namespace {

using corvane_test::Ack;
using corvane_test::ChannelPdu;
using corvane_test::FakeClock;
using corvane_test::Nack;
using corvane_test::UdpBufferTestOwner;

TEST(SendBufferTTL, RingResendsOnlyWhatItStillHolds) {
  UdpBufferTestOwner owner;
  CSendBufferTTL ring(&owner);
  for (DWORD sn = 0; sn < 600; ++sn) {
    auto pdu = ChannelPdu(sn, "m" + std::to_string(sn));
    CDataPackage* out = new CDataPackage(8, nullptr, CDataPackage::DUPLICATED);
    ASSERT_EQ(0, pdu->Encode(*out));
    ASSERT_EQ(0, ring.AddData(*out, sn, 750, 1));
    out->DestroyPackage();
  }
  EXPECT_TRUE(ring.Ack(Nack({50}, 1).get()));  // slot 50 holds 562
  EXPECT_TRUE(owner.sent.empty());
  ring.Ack(Nack({49, 590, 599}, 1).get());
  auto sent = owner.Sent(TP_PDU_RUDP_CHANNEL_DATA);
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(590u, sent[0].seq);
  EXPECT_EQ(599u, sent[1].seq);
  ring.Ack(Nack({590}, 1).get());  // still there after a resend
  EXPECT_EQ(3u, owner.sent.size());
  ring.Ack(Ack(599, 1, 1).get());  // an ACK changes nothing
  EXPECT_EQ(3u, owner.sent.size());
  ring.Clear();
  ring.Ack(Nack({590}, 1).get());
  EXPECT_EQ(3u, owner.sent.size());
}

class RecvBufferRTTTest : public ::testing::Test {
 protected:
  void Recv(DWORD sn) { ASSERT_EQ(0, buffer.RecvData(ChannelPdu(sn, std::to_string(sn)).get())); }
  // Ordered mode with the next number to deliver at 10.
  void StartOrderedAt10(DWORD maxDelay) {
    buffer.SetOrdered(true);
    buffer.SetMaxDelay(maxDelay);
    for (DWORD sn = 0; sn < 10; ++sn) Recv(sn);
    owner.delivered.clear();
    owner.sent.clear();
  }
  // Runs the 300 ms timer for ms milliseconds.
  void RunTimer(int ms) {
    for (int t = 0; t < ms; t += 300) {
      clock.AdvanceMs(300);
      buffer.OnTimer(nullptr);
    }
  }

  FakeClock clock;
  UdpBufferTestOwner owner;
  CUdpRecvBufferRTT buffer{&owner};
};

TEST_F(RecvBufferRTTTest, OrderedModeWaitsHalfTheHoldBehindOneMissingNumber) {
  StartOrderedAt10(1000);
  Recv(10);
  Recv(12);
  EXPECT_EQ((std::vector<std::string>{"10"}), owner.delivered);
  clock.AdvanceMs(300);
  buffer.OnTimer(nullptr);
  EXPECT_EQ(1u, owner.delivered.size());  // 300 ms: still held
  clock.AdvanceMs(300);
  buffer.OnTimer(nullptr);  // 600 ms: past half the hold
  EXPECT_EQ((std::vector<std::string>{"10", "12"}), owner.delivered);
  EXPECT_EQ(1u, buffer.GetMissNum());
  EXPECT_EQ(13u, buffer.GetCallbackSN());
}

TEST_F(RecvBufferRTTTest, OrderedModeHoldsTheFullTimeBehindTwoMissingNumbers) {
  StartOrderedAt10(1000);
  Recv(13);
  RunTimer(900);
  EXPECT_TRUE(owner.delivered.empty());
  RunTimer(300);
  EXPECT_EQ((std::vector<std::string>{"13"}), owner.delivered);
  EXPECT_EQ(3u, buffer.GetMissNum());  // 10, 11 and 12 never came
}

TEST_F(RecvBufferRTTTest, OrderedModeDeliversAGapFilledInTime) {
  StartOrderedAt10(750);
  Recv(12);
  Recv(11);
  Recv(10);
  EXPECT_EQ((std::vector<std::string>{"10", "11", "12"}), owner.delivered);
  EXPECT_EQ(0u, buffer.GetMissNum());
}

TEST_F(RecvBufferRTTTest, ImmediateModeDeliversAtOnceAndCatchesUp) {
  for (DWORD sn = 0; sn < 10; ++sn) Recv(sn);
  owner.delivered.clear();
  Recv(10);
  Recv(12);
  Recv(11);
  EXPECT_EQ((std::vector<std::string>{"10", "12", "11"}), owner.delivered);
  EXPECT_EQ(13u, buffer.GetCallbackSN());
}

TEST_F(RecvBufferRTTTest, ImmediateModeWritesAGapOffAfterTenSeconds) {
  Recv(0);
  Recv(2);
  clock.AdvanceMs(10000);
  Recv(3);
  EXPECT_EQ(4u, buffer.GetCallbackSN());
  EXPECT_EQ(0u, buffer.GetRecordCount());
}

TEST_F(RecvBufferRTTTest, DuplicatesAreDroppedWithoutAnAck) {
  buffer.SetOrdered(true);
  Recv(0);
  clock.AdvanceMs(1100);
  Recv(2);
  owner.sent.clear();
  clock.AdvanceMs(1100);
  Recv(2);
  Recv(0);
  EXPECT_TRUE(owner.sent.empty());
  EXPECT_EQ(2u, buffer.GetRepeatNum());
  EXPECT_EQ((std::vector<std::string>{"0"}), owner.delivered);
}

TEST_F(RecvBufferRTTTest, AcknowledgesAtMostOnceASecond) {
  Recv(0);
  clock.AdvanceMs(1001);
  Recv(1);
  clock.AdvanceMs(200);
  Recv(2);
  auto acks = owner.Sent(TP_PDU_ACK);
  ASSERT_EQ(1u, acks.size());
  EXPECT_EQ(1u, acks[0].seq);  // the last number received in order
  EXPECT_EQ(1, acks[0].channel);
  EXPECT_EQ(1, acks[0].flag);
}

TEST_F(RecvBufferRTTTest, AsksForAtMostFortyNumbersPerGap) {
  Recv(0);
  Recv(100);
  Recv(102);
  clock.AdvanceMs(300);
  buffer.SendAck();
  auto nacks = owner.Sent(TP_PDU_NACK);
  ASSERT_EQ(1u, nacks.size());
  EXPECT_EQ(1, nacks[0].channel);
  std::vector<DWORD> want;
  for (DWORD sn = 1; sn <= 40; ++sn) want.push_back(sn);
  want.push_back(101);
  EXPECT_EQ(want, nacks[0].list);
  buffer.SendAck();  // asked for just now
  EXPECT_EQ(1u, owner.Sent(TP_PDU_NACK).size());
}

// Numbers at or beyond the next expected one plus the sender's ring are not held.
TEST_F(RecvBufferRTTTest, NumbersBeyondTheSendersRingAreDropped) {
  for (bool ordered : {false, true}) {
    UdpBufferTestOwner owner;
    CUdpRecvBufferRTT buffer(&owner);
    buffer.SetOrdered(ordered);
    buffer.RecvData(ChannelPdu(0, "a").get());
    buffer.RecvData(ChannelPdu(513, "far").get());  // next expected is 1
    buffer.RecvData(ChannelPdu(0x7FFFFFF0u, "wild").get());
    buffer.RecvData(ChannelPdu(512, "edge").get());
    EXPECT_EQ(2u, buffer.GetDroppedAhead()) << ordered;
    // Numbers wrap: one just below the wrap is an old one, not one far ahead.
    buffer.RecvData(ChannelPdu(0xFFFFFFF0u, "old").get());
    EXPECT_EQ(2u, buffer.GetDroppedAhead()) << ordered;
    EXPECT_EQ(1u, buffer.GetRecordCount()) << ordered;
    const std::vector<std::string> want =
        ordered ? std::vector<std::string>{"a"} : std::vector<std::string>{"a", "edge"};
    EXPECT_EQ(want, owner.delivered);
  }
}

TEST_F(RecvBufferRTTTest, ReleaseStopsWhenTheSinkTearsTheLinkDown) {
  static UdpBufferTestOwner* current;
  current = &owner;
  StartOrderedAt10(1000);
  owner.onDeliver = [] { current->idle = true; };
  Recv(12);
  Recv(13);
  RunTimer(1800);
  EXPECT_EQ((std::vector<std::string>{"12"}), owner.delivered);
  EXPECT_EQ(1u, buffer.GetRecordCount());
}

}  // namespace
