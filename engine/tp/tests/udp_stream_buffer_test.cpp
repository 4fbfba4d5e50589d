// The reliable UDP stream buffers driven directly: a stand-in connection sees what they send
// and deliver, and a fake clock stands in for the tick count and the timers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tp/tests/udp_buffer_test_owner.h"
#include "engine/tp/udp_recv_buffer.h"
#include "engine/tp/udp_send_buffer.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

namespace {

using corvane_test::Ack;
using corvane_test::PatternBytes;
using corvane_test::FakeClock;
using corvane_test::FirstPiece;
using corvane_test::Nack;
using corvane_test::StreamPdu;
using corvane_test::UdpBufferTestOwner;

// ---- send buffer ----

class SendBufferTest : public ::testing::Test {
 protected:
  // Keeps PDUs first..last, each a type-8 PDU of payload bytes (header 7 bytes).
  void Keep(DWORD first, DWORD last, size_t payload = 100) {
    for (DWORD sn = first; sn <= last; ++sn) {
      std::string body = PatternBytes(payload, sn);
      CDataPackage in(static_cast<unsigned>(body.size()), body.data(), CDataPackage::DONT_DELETE,
                      static_cast<unsigned>(body.size()));
      CTPPduRUDPData pdu(sn, &in, TP_PDU_RUDP_DATA);
      CDataPackage* out = new CDataPackage(7, nullptr, CDataPackage::DUPLICATED);
      ASSERT_EQ(0, pdu.Encode(*out));
      ASSERT_EQ(0, buffer.AddData(*out, sn));
      EXPECT_EQ(0u, out->GetPackageLength());  // consumed
      out->DestroyPackage();
    }
  }
  std::vector<DWORD> Resent() {
    std::vector<DWORD> sns;
    for (auto& s : owner.Sent(TP_PDU_RUDP_DATA)) sns.push_back(s.seq);
    owner.sent.clear();
    return sns;
  }

  FakeClock clock;
  UdpBufferTestOwner owner;
  CUdpSendBuffer buffer{262144, &owner};
};

TEST_F(SendBufferTest, AckFreesWhatThePeerHasAndFlagZeroResendsTheRest) {
  Keep(0, 9);
  EXPECT_EQ(1070u, buffer.GetCurrentBuffer());

  EXPECT_TRUE(buffer.Ack(Ack(0, 1).get()));  // number 0 frees nothing
  EXPECT_EQ(10u, buffer.GetKeptCount());
  EXPECT_TRUE(Resent().empty());

  EXPECT_TRUE(buffer.Ack(Ack(4, 1).get()));  // 0..3 arrived; flag 1 only frees
  EXPECT_EQ(6u, buffer.GetKeptCount());
  EXPECT_EQ(642u, buffer.GetCurrentBuffer());
  EXPECT_TRUE(Resent().empty());

  EXPECT_TRUE(buffer.Ack(Ack(6, 0).get()));  // flag 0: resend every kept PDU from 6 on
  EXPECT_EQ((std::vector<DWORD>{6, 7, 8, 9}), Resent());

  EXPECT_TRUE(buffer.Ack(Ack(10, 1).get()));  // one past the last kept empties the buffer
  EXPECT_EQ(0u, buffer.GetKeptCount());
  EXPECT_EQ(0u, buffer.GetCurrentBuffer());
}

TEST_F(SendBufferTest, ResendsOnOneRequestStopAt32KiB) {
  Keep(0, 59, 1360);  // 1367 bytes each: 24 of them make 32 KiB
  buffer.Ack(Ack(0, 0).get());
  EXPECT_EQ(24u, Resent().size());
  CTPPduNACK::SeqList all;
  for (DWORD sn = 0; sn < 60; ++sn) all.push_back(sn);
  buffer.Ack(Nack(all).get());
  EXPECT_EQ(24u, Resent().size());
}

TEST_F(SendBufferTest, NackFreesBelowItsFirstNumberAndSkipsWhatIsNoLongerKept) {
  Keep(5, 12);
  corvane_test::LogCapture log;
  buffer.Ack(Nack({3, 7, 9, 20}).get());  // 3 was never kept here: logged and skipped
  EXPECT_EQ((std::vector<DWORD>{7, 9}), Resent());
  EXPECT_NE(std::string::npos, log.Text().find("get wrong sn=3, current sn=5"));
  EXPECT_EQ(8u, buffer.GetKeptCount());  // nothing below 3 to free

  buffer.Ack(Nack({8, 10}).get());  // the peer has everything below 8
  EXPECT_EQ((std::vector<DWORD>{8, 10}), Resent());
  EXPECT_EQ(5u, buffer.GetKeptCount());
  buffer.Ack(Nack({}).get());
  EXPECT_EQ(5u, buffer.GetKeptCount());
}

TEST_F(SendBufferTest, TimerResendsTheOldestOnlyAfterAcknowledgementsStall) {
  Keep(0, 9);
  clock.AdvanceMs(1000);
  buffer.OnTimer(nullptr);
  EXPECT_TRUE(Resent().empty());  // nothing waited 1.5 s yet
  clock.AdvanceMs(600);
  buffer.Ack(Ack(2, 1).get());  // progress: the timer holds back another 1.5 s
  buffer.OnTimer(nullptr);
  EXPECT_TRUE(Resent().empty());
  clock.AdvanceMs(1500);
  buffer.OnTimer(nullptr);
  EXPECT_EQ((std::vector<DWORD>{2, 3, 4, 5, 6, 7}), Resent());  // six per pass
  buffer.OnTimer(nullptr);
  EXPECT_TRUE(Resent().empty());  // the walk stops at the oldest, just sent
  EXPECT_EQ(6u, buffer.GetResendCount());
}

TEST_F(SendBufferTest, FullBufferReportsRoomOnlyOnceAcknowledgedAndAfterClear) {
  CUdpSendBuffer small(900, &owner);
  for (DWORD sn = 0; sn < 10; ++sn) {
    std::string body = PatternBytes(100);
    CDataPackage in(100, body.data(), CDataPackage::DONT_DELETE, 100);
    CTPPduRUDPData pdu(sn, &in, TP_PDU_RUDP_DATA);
    CDataPackage* out = new CDataPackage(7, nullptr, CDataPackage::DUPLICATED);
    pdu.Encode(*out);
    small.AddData(*out, sn);
    out->DestroyPackage();
  }
  EXPECT_TRUE(small.IsFull());
  EXPECT_FALSE(small.Ack(Ack(1, 1).get()));  // 963 bytes kept
  EXPECT_TRUE(small.Ack(Ack(2, 1).get()));   // 856
  small.Clear();
  EXPECT_FALSE(small.IsFull());
  EXPECT_EQ(0u, small.GetCurrentBuffer());
}

// ---- receive buffer ----

class RecvBufferTest : public ::testing::Test {
 protected:
  void Recv(DWORD sn, const std::string& body) { ASSERT_EQ(0, buffer.RecvData(StreamPdu(sn, body))); }
  std::vector<std::vector<DWORD>> Nacks() {
    std::vector<std::vector<DWORD>> lists;
    for (auto& s : owner.Sent(TP_PDU_NACK)) lists.push_back(s.list);
    return lists;
  }

  FakeClock clock;
  UdpBufferTestOwner owner;
  CUdpRecvBuffer buffer{&owner};
};

TEST_F(RecvBufferTest, GapIsAskedForOnTheTimerAndFilledInOrder) {
  Recv(0, "a");
  clock.AdvanceMs(10);
  Recv(2, "c");
  Recv(3, "d");
  EXPECT_EQ((std::vector<std::string>{"a"}), owner.delivered);
  EXPECT_TRUE(Nacks().empty());  // too soon to ask

  clock.AdvanceMs(290);
  buffer.OnTimer(nullptr);
  EXPECT_TRUE(Nacks().empty());  // 2 arrived 290 ms ago
  clock.AdvanceMs(10);
  buffer.OnTimer(nullptr);
  ASSERT_EQ(1u, Nacks().size());
  EXPECT_EQ((std::vector<DWORD>{1}), Nacks()[0]);
  EXPECT_EQ(0, owner.Sent(TP_PDU_NACK)[0].channel);

  clock.AdvanceMs(100);
  buffer.OnTimer(nullptr);
  EXPECT_EQ(1u, Nacks().size());  // the same gap waits its request interval

  Recv(1, "b");
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d"}), owner.delivered);
  EXPECT_EQ(4u, buffer.GetCallbackSN());
  EXPECT_EQ(0u, buffer.GetHeldCount());
  owner.sent.clear();
  buffer.OnTimer(nullptr);  // nothing missing: the timer acknowledges
  ASSERT_EQ(1u, owner.Sent(TP_PDU_ACK).size());
  EXPECT_EQ(4u, owner.Sent(TP_PDU_ACK)[0].seq);
  EXPECT_EQ(1, owner.Sent(TP_PDU_ACK)[0].flag);
}

TEST_F(RecvBufferTest, OneNackCarriesAtMostSeventeenNumbers) {
  Recv(30, "x");
  clock.AdvanceMs(300);
  buffer.CheckRequest(0);
  ASSERT_EQ(1u, Nacks().size());
  std::vector<DWORD> want;
  for (DWORD sn = 0; sn < 17; ++sn) want.push_back(sn);
  EXPECT_EQ(want, Nacks()[0]);
}

TEST_F(RecvBufferTest, AcknowledgesEvery8KiBWhenNothingIsMissing) {
  for (DWORD sn = 0; sn < 12; ++sn) Recv(sn, PatternBytes(1000));
  auto acks = owner.Sent(TP_PDU_ACK);
  ASSERT_EQ(1u, acks.size());
  EXPECT_EQ(9u, acks[0].seq);  // after the ninth kilobyte
}

TEST_F(RecvBufferTest, DuplicatesAndLateCopiesAreDropped) {
  corvane_test::LogCapture log;
  Recv(0, "a");
  Recv(0, "a");
  Recv(3, "d");
  Recv(3, "d");
  EXPECT_EQ((std::vector<std::string>{"a"}), owner.delivered);
  EXPECT_EQ(2u, buffer.GetDuplicates());
  EXPECT_NE(std::string::npos, log.Text().find("re-receive data, sn=0"));
  EXPECT_NE(std::string::npos, log.Text().find("re-receive data2, sn=3"));
}

TEST_F(RecvBufferTest, RequestIntervalFollowsTheShareOfDuplicates) {
  // Ten percent duplicates in a five-second window: 300 + 10 * 10.
  DWORD sn = 0;
  for (int i = 0; i < 99; ++i) {
    if (i % 10 == 9)
      Recv(sn - 1, "dup");
    else
      Recv(sn++, "x");
    clock.AdvanceMs(49);
  }
  clock.AdvanceMs(200);
  Recv(sn - 1, "dup");  // the hundredth arrival, past the window, closes it
  EXPECT_EQ(400u, buffer.GetRequestInterval());
  clock.AdvanceMs(5000);
  Recv(sn++, "x");  // a quiet window
  EXPECT_EQ(380u, buffer.GetRequestInterval());
  for (int i = 0; i < 10; ++i) {
    clock.AdvanceMs(5000);
    Recv(sn++, "x");
  }
  EXPECT_EQ(300u, buffer.GetRequestInterval());
}

TEST_F(RecvBufferTest, SplitMessageIsDeliveredOnceWholeWhenItsLastPieceArrives) {
  std::string whole = PatternBytes(3000, 7);
  ASSERT_EQ(0, buffer.RecvData(FirstPiece(0, 3000, whole.substr(0, 1360))));
  Recv(2, whole.substr(2720));
  EXPECT_TRUE(owner.delivered.empty());
  Recv(1, whole.substr(1360, 1360));
  ASSERT_EQ(1u, owner.delivered.size());
  EXPECT_EQ(whole, owner.delivered[0]);
  Recv(3, "next");
  EXPECT_EQ("next", owner.delivered.back());
  EXPECT_TRUE(owner.failures.empty());
}

TEST_F(RecvBufferTest, FirstPieceWhileAssemblingReplacesThePartialMessage) {
  ASSERT_EQ(0, buffer.RecvData(FirstPiece(0, 10, "abcd")));
  ASSERT_EQ(0, buffer.RecvData(FirstPiece(1, 6, "wxyz")));
  Recv(2, "!?");
  EXPECT_EQ((std::vector<std::string>{"wxyz!?"}), owner.delivered);
}

// Reassembly no longer trusts the announced total.
TEST_F(RecvBufferTest, SplitMessagesThatBreakTheirTotalEndTheLink) {
  struct Case {
    const char* name;
    DWORD total;
    std::string first;
    std::vector<std::string> rest;
    std::vector<std::string> delivered;
    bool fails;
  };
  const Case cases[] = {
      {"piece equals its total", 4, "abcd", {"next"}, {"abcd", "next"}, false},
      {"total below its piece", 3, "abcd", {}, {}, true},
      {"total above the maximum", CUdpRecvBuffer::kMaxMessageSize + 1, "abcd", {}, {}, true},
      {"empty first piece", 4, "", {}, {}, true},
      {"piece passes the total", 6, "abcd", {"efg"}, {}, true},
      {"pieces meet the total", 7, "abcd", {"efg", "next"}, {"abcdefg", "next"}, false},
  };
  for (const Case& c : cases) {
    UdpBufferTestOwner owner;
    CUdpRecvBuffer buffer(&owner);
    buffer.RecvData(FirstPiece(0, c.total, c.first));
    DWORD sn = 1;
    for (const std::string& piece : c.rest) buffer.RecvData(StreamPdu(sn++, piece));
    EXPECT_EQ(c.delivered, owner.delivered) << c.name;
    EXPECT_EQ(c.fails ? std::vector<int>{10009} : std::vector<int>{}, owner.failures) << c.name;
  }
}

// The hold ahead of a gap is bounded; what it drops comes back on request.
TEST_F(RecvBufferTest, HoldStopsAtItsCapAndRecoversThroughRequests) {
  const size_t piece = 1360;
  const DWORD fits = CUdpRecvBuffer::kMaxHeldBytes / piece;
  for (DWORD sn = 1; sn <= fits + 100; ++sn) Recv(sn, PatternBytes(piece, sn));
  EXPECT_EQ(fits, buffer.GetHeldCount());
  EXPECT_LE(buffer.GetHeldBytes(), CUdpRecvBuffer::kMaxHeldBytes);
  EXPECT_EQ(100u, buffer.GetDroppedAhead());

  Recv(0, PatternBytes(piece, 0));
  EXPECT_EQ(fits + 1, owner.delivered.size());
  EXPECT_EQ(0u, buffer.GetHeldCount());
  // The dropped ones, once resent, are taken in order again.
  for (DWORD sn = fits + 1; sn <= fits + 100; ++sn) Recv(sn, PatternBytes(piece, sn));
  EXPECT_EQ(fits + 101, owner.delivered.size());
  EXPECT_EQ(PatternBytes(piece, fits + 100), owner.delivered.back());

  // Many tiny PDUs are bounded by count as well.
  CUdpRecvBuffer tiny(&owner);
  for (DWORD sn = 1; sn <= CUdpRecvBuffer::kMaxHeldPdus + 10; ++sn) tiny.RecvData(StreamPdu(sn, "x"));
  EXPECT_EQ(CUdpRecvBuffer::kMaxHeldPdus, tiny.GetHeldCount());
}

// One missing number that never comes back ends the link after 120 s on the tick count, as a
// gap of several numbers does.
TEST_F(RecvBufferTest, GapOpenFor120SecondsEndsTheLinkWith20016) {
  for (DWORD missing : {1u, 3u}) {
    UdpBufferTestOwner owner;
    CUdpRecvBuffer buffer(&owner);
    buffer.RecvData(StreamPdu(0, "a"));
    for (DWORD sn = 1 + missing; sn < 5 + missing; ++sn) buffer.RecvData(StreamPdu(sn, "x"));
    for (int ms = 0; ms <= 119600; ms += 400) {
      clock.AdvanceMs(400);
      buffer.OnTimer(nullptr);
    }
    EXPECT_TRUE(owner.failures.empty()) << missing;
    size_t nacks = owner.Sent(TP_PDU_NACK).size();
    EXPECT_GT(nacks, 100u);
    EXPECT_EQ(static_cast<size_t>(missing), owner.Sent(TP_PDU_NACK).back().list.size());
    clock.AdvanceMs(800);
    buffer.OnTimer(nullptr);
    buffer.OnTimer(nullptr);
    EXPECT_EQ(std::vector<int>{20016}, owner.failures) << missing;
  }
}

TEST_F(RecvBufferTest, GapThatMovesOnStartsItsOwnDeadline) {
  Recv(0, "a");
  Recv(2, "c");
  Recv(4, "e");
  for (int i = 0; i < 200; ++i) {  // 80 s waiting for 1
    clock.AdvanceMs(400);
    buffer.OnTimer(nullptr);
  }
  Recv(1, "b");                    // 1 came; now 3 is the first missing
  for (int i = 0; i < 200; ++i) {  // another 80 s: 3 has waited only 80 s
    clock.AdvanceMs(400);
    buffer.OnTimer(nullptr);
  }
  EXPECT_TRUE(owner.failures.empty());
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), owner.delivered);
}

TEST_F(RecvBufferTest, DeliveryStopsWhenTheSinkTearsTheLinkDown) {
  static UdpBufferTestOwner* current;
  current = &owner;
  owner.onDeliver = [] {
    if (current->delivered.size() == 2) current->idle = true;
  };
  Recv(1, "b");
  Recv(2, "c");
  Recv(0, "a");
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), owner.delivered);
  EXPECT_EQ(10008, buffer.RecvData(nullptr));
}

}  // namespace
