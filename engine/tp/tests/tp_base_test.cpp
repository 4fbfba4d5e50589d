// The TP connection base over a fake lower transport: framing, the receive loop at every cut,
// sending within the budget, probes, keep-alive and link loss, options.
#include "engine/tp/tp_base.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/base/tick_count.h"
#include "engine/tp/tests/tp_test_support.h"
#include "engine/tp/tests/tp_test_thread.h"
#include "engine/tp/tp_pdu.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

namespace corvane_test {
namespace {

// The base with the subclass duties reduced to what the tests look at: the link is opened at
// once, timer expiries run the open-state steps, link ends are recorded.
class CTestTP : public CTPBase {
 public:
  // The connection type set here is what TP_OPT_TRANSPORT_TYPE reads back in the options test.
  CTestTP(CThreadWrapper* thread, bool server) : CTPBase(thread, "group", server) { m_connType = 0x10001; }

  // Stands in for the handshake. The receive time is set before the keep-alive timer starts,
  // because the silence limit is measured from it. With CS_CONNECTED the timer is not started and
  // the link stays short of open.
  void Open(ITransport* lower, DWORD status = CS_OPEN) {
    m_lowerTransport = lower;
    lower->OpenWithSink(this);
    m_status = status;
    m_dwLastRecvTime = Now();  // the handshake was the last sign of life
    if (status == CS_OPEN) ScheduleKeepAlive();
  }
  void OnConnectIndication(int, ITransport*, IAcceptorConnectorId*) override {}
  // Records the reason without telling the sink, so tests of invalid or peer-ended links look at
  // m_ended. Going to CS_IDLE takes the link out of the open state, and messages left in the same
  // delivery must then not reach the sink.
  void OnDisconnect(int reason, ITransport*) override {
    m_ended.push_back(reason);
    m_status = CS_IDLE;
  }
  // The base's timers share this one callback and are told apart by address; whatever is not the
  // bandwidth timer is handled as the keep-alive timer.
  void OnTimer(CTimerWrapper* timer) override {
    if (timer == &m_bwTimer)
      OnBandwidthTimer();
    else
      OnKeepAliveTimer();
  }
  void OnRecvConnReq() override { ++m_connReqs; }

  std::vector<int> m_ended;
  int m_connReqs = 0;
};

class TPBaseTest : public ::testing::Test {
 protected:
  // Both objects are counted from zero, so the references taken here are what keeps them alive
  // through the test. Open comes before OpenWithSink: each test starts with an open client link
  // and m_sink attached above it.
  void SetUp() override {
    m_thread = MainThread();
    m_lower = new FakeLowerTransport;
    m_lower->AddReference();
    m_tp = new CTestTP(m_thread, false);
    m_tp->AddReference();
    m_tp->Open(m_lower);
    m_tp->OpenWithSink(&m_sink);
  }
  // The connection is released first and the main thread pumped before m_lower goes, so work still
  // queued for the connection finds its transport alive.
  void TearDown() override {
    m_tp->ReleaseReference();
    PumpMain();
    m_lower->ReleaseReference();
  }

  void Receive(const Bytes& bytes, Delivery how = Delivery::kShared) { Deliver(*m_tp, m_lower, bytes, how); }
  int Send(const Bytes& bytes) {
    CDataPackage block(static_cast<unsigned>(bytes.size()));
    block.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    return m_tp->SendData(block);
  }
  // The clock moves first, so that the pump finds the timers that have become due. Tests that
  // count expiries take steps of one interval instead of one long jump.
  void AdvanceAndPump(int64_t ms) {
    m_clock.AdvanceMs(ms);
    PumpMain();
  }

  FakeClock m_clock;
  CThreadWrapper* m_thread = nullptr;
  FakeLowerTransport* m_lower = nullptr;
  CTestTP* m_tp = nullptr;
  RecordingSink m_sink;
};

// A stream of every kind of message a TCP link carries once open, and what the sink must get.
struct MixedStream {
  Bytes wire;
  std::vector<Bytes> blocks;
  Bytes answers;  // what the connection sends back (round-trip replies)
};

MixedStream MakeMixedStream() {
  MixedStream s;
  // The sizes lie on both sides of the header change: up to 255 bytes a message has a two-byte
  // header (type 4 and one length byte), from 256 on a five-byte one (type 5 and four length
  // bytes).
  const size_t sizes[] = {1, 3, 255, 256, 300, 1100, 2000};
  for (size_t i = 0; i < sizeof(sizes) / sizeof(sizes[0]); ++i) {
    // The index seeds the pattern, so blocks swapped or joined wrongly differ in content as well
    // as in length.
    const Bytes payload = Pattern(sizes[i], static_cast<uint8_t>(i));
    s.wire = s.wire + DataPdu(payload);
    s.blocks.push_back(payload);
    // A keep-alive is a single type byte; it adds neither a block nor an answer.
    if (i == 1) s.wire = s.wire + Bytes{3};
    if (i == 2) {
      // The request must come back as type 7 with the same four bytes. They all differ, so a
      // change in their order would show.
      s.wire = s.wire + Bytes{6} + U32(0x01020304);
      s.answers = s.answers + Bytes{7} + U32(0x01020304);
    }
    if (i == 4) s.wire = s.wire + Bytes{7} + U32(0);
  }
  return s;
}

TEST_F(TPBaseTest, MixedStreamCutAtEveryOffsetGivesTheSameBlocks) {
  const MixedStream stream = MakeMixedStream();
  for (Delivery how : {Delivery::kShared, Delivery::kBorrowed}) {
    // The wire is 3952 bytes: 3941 in the seven framed blocks and 11 in the three control
    // messages. Both end values of cut are included, which makes one of the two deliveries empty.
    for (size_t cut = 0; cut <= stream.wire.size(); ++cut) {
      SCOPED_TRACE(cut);
      // One connection serves all cuts, so only the recordings are cleared. A byte left over from
      // one cut would spoil the framing of the next.
      m_sink.m_blocks.clear();
      m_lower->m_wire.clear();
      Receive(Bytes(stream.wire.begin(), stream.wire.begin() + cut), how);
      Receive(Bytes(stream.wire.begin() + cut, stream.wire.end()), how);
      ASSERT_EQ(stream.blocks, m_sink.m_blocks);
      ASSERT_EQ(stream.answers, m_lower->m_wire);
    }
  }
  EXPECT_TRUE(m_tp->m_ended.empty());
}

TEST_F(TPBaseTest, MixedStreamOneByteAtATime) {
  const MixedStream stream = MakeMixedStream();
  for (uint8_t byte : stream.wire) Receive(Bytes{byte}, Delivery::kBorrowed);
  EXPECT_EQ(stream.blocks, m_sink.m_blocks);
  EXPECT_EQ(stream.answers, m_lower->m_wire);
}

TEST_F(TPBaseTest, TrickledBytesAreGatheredNotChainedByteByByte) {
  // 200000 bytes arrive in 200005 deliveries with the header. The bound below is 200000 / 16384 +
  // 2 = 14 block headers, where chaining each delivery would give about 200000.
  const Bytes payload = Pattern(200000);
  const Bytes wire = DataPdu(payload);
  for (uint8_t byte : wire) Receive(Bytes{byte}, Delivery::kBorrowed);
  ASSERT_EQ(1u, m_sink.m_blocks.size());
  EXPECT_EQ(payload, m_sink.m_blocks[0]);
  // Gathered in blocks of 16 KiB, not one header per delivery.
  EXPECT_LE(m_sink.m_blockHeaders[0], 200000u / 16384 + 2);
}

TEST_F(TPBaseTest, LargeSharedDeliveriesAreLinkedWithoutCopies) {
  const Bytes payload = Pattern(8192);
  const Bytes wire = DataPdu(payload);
  CDataPackage block(static_cast<unsigned>(wire.size()));
  block.Write(wire.data(), static_cast<unsigned>(wire.size()));
  // Taken before the delivery, since the receive loop moves the block's read position past the
  // header. With 8192 bytes of payload that header is five bytes long.
  const char* base = block.GetTopLevelReadPtr();

  struct PointerSink : RecordingSink {
    void OnReceive(CDataPackage& data, ITransport* t) override {
      // The address has to be noted while the callback runs; the recording made by the base sink
      // is compared by content only.
      first = data.GetTopLevelReadPtr();
      RecordingSink::OnReceive(data, t);
    }
    const char* first = nullptr;
  } sink;
  m_tp->OpenWithSink(&sink);
  m_tp->OnReceive(block, m_lower);
  ASSERT_EQ(1u, sink.m_blocks.size());
  EXPECT_EQ(base + 5, sink.first);  // the payload is the delivered memory itself
}

TEST_F(TPBaseTest, WholeMessagesInABorrowedDeliveryAreNotCopied) {
  // The TCP transport lends its receive buffer: messages that lie whole in it are handed on from
  // it; the unfinished one at its end is copied before the buffer is reused.
  const Bytes wire = DataPdu(Pattern(3000)) + DataPdu({1, 2, 3}) + DataPdu(Pattern(500, 9));
  // The wire is 3005 + 5 + 505 = 3515 bytes and 3415 of them are lent. The third message starts at
  // 3010, so 405 of its 505 bytes are in the buffer.
  std::vector<char> lent(wire.begin(), wire.end() - 100);
  struct PointerSink : RecordingSink {
    void OnReceive(CDataPackage& data, ITransport* t) override {
      firsts.push_back(data.GetTopLevelReadPtr());
      RecordingSink::OnReceive(data, t);
    }
    std::vector<const char*> firsts;
  } sink;
  m_tp->OpenWithSink(&sink);
  CDataPackage window(static_cast<unsigned>(lent.size()), lent.data(), CDataPackage::DONT_DELETE,
                      static_cast<unsigned>(lent.size()));
  m_tp->OnReceive(window, m_lower);
  // Overwriting the buffer plays its reuse by the transport. If the unfinished message still
  // pointed into it, the last comparison would find zeros.
  std::fill(lent.begin(), lent.end(), 0);
  ASSERT_EQ(2u, sink.firsts.size());
  EXPECT_EQ(lent.data() + 5, sink.firsts[0]);
  // The second message starts at 3005 and has the short header, so its payload is at 3007.
  EXPECT_EQ(lent.data() + 3005 + 2, sink.firsts[1]);
  Receive(Bytes(wire.end() - 100, wire.end()), Delivery::kBorrowed);
  ASSERT_EQ(3u, sink.m_blocks.size());
  EXPECT_EQ(Pattern(500, 9), sink.m_blocks[2]);
}

TEST_F(TPBaseTest, TwoDataMessagesAndAKeepAliveInOneDelivery) {
  Receive(DataPdu({1, 2}) + Bytes{3} + DataPdu({3}));
  ASSERT_EQ(2u, m_sink.m_blocks.size());
  // The user sees the TP connection as the transport, not the lower one that delivered the bytes.
  EXPECT_EQ(m_tp, m_sink.m_lastTransport);
}

TEST_F(TPBaseTest, RoundTripRequestSplitAfterItsTypeIsAnsweredWhenWhole) {
  // The cuts fall after the type byte and then in the middle of the tick. Nothing may be answered
  // until the last two bytes arrive, and the data message behind them in the same delivery must
  // still be read.
  Receive({6});
  Receive({9, 0});
  EXPECT_TRUE(m_lower->m_wire.empty());
  Receive(Bytes{0, 0} + DataPdu({42}));
  EXPECT_EQ((Bytes{7, 9, 0, 0, 0}), m_lower->m_wire);
  ASSERT_EQ(1u, m_sink.m_blocks.size());
}

TEST_F(TPBaseTest, InvalidMessagesEndTheLinkWith10009) {
  struct Case {
    const char* name;
    bool server;
    DWORD status;
    Bytes wire;
    const char* log;
  };
  // Two log texts are expected: one for type numbers that do not exist, the other for known types
  // that do not fit the side, the state or the TCP link.
  const Case cases[] = {
      {"type 16", false, CTPBase::CS_OPEN, {16}, "invalid pdu type=16"},
      {"type 255", true, CTPBase::CS_OPEN, {255, 1, 2}, "invalid pdu type=255"},
      {"request on a client", false, CTPBase::CS_OPEN, {0, 0}, "Invalid PDU type, byType=0"},
      {"response on a server", true, CTPBase::CS_OPEN, {1, 0, 0, 0, 0}, "Invalid PDU type, byType=1"},
      {"data before open", true, CTPBase::CS_CONNECTED, {4, 1, 9}, "Invalid PDU type, byType=4"},
      {"UDP stream data over TCP",
       false,
       CTPBase::CS_OPEN,
       {8, 0, 0, 0, 0, 1, 0, 9},
       "Invalid PDU type, byType=8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    // Each case needs its own connection, because the side is fixed by the constructor and the
    // first invalid message ends the link.
    CTestTP* tp = new CTestTP(m_thread, c.server);
    tp->AddReference();
    FakeLowerTransport lower;
    // The transport is a local object; this extra reference keeps its count above zero when the
    // connection lets go of it, so it is not deleted.
    lower.AddReference();
    tp->Open(&lower, c.status);
    RecordingSink sink;
    tp->OpenWithSink(&sink);
    // A valid data message follows the invalid one in the same delivery. It must not reach the
    // sink, and the end must be reported just once.
    Deliver(*tp, &lower, c.wire + DataPdu({1}), Delivery::kShared);
    EXPECT_EQ(std::vector<int>{RV_ERROR_CHECK_FAILED}, tp->m_ended);
    EXPECT_TRUE(sink.m_blocks.empty());
    EXPECT_EQ(1u, log.Count(c.log));
    // Release and pump come before the local transport and sink go out of scope.
    tp->ReleaseReference();
    PumpMain();
  }
}

TEST_F(TPBaseTest, AnnouncedLengthAboveTheLimitIsInvalid) {
  // The limit is shared by all connections, so the test puts the default back before it ends. A
  // length of exactly 1000 still passes, 1001 does not.
  CTPBase::SetMaxRecvMessageSize(1000);
  Receive(DataPdu(Pattern(1000)));
  EXPECT_EQ(1u, m_sink.m_blocks.size());
  // Refused when the header arrives, before any payload is buffered.
  LogCapture log;
  Receive(Bytes{5} + U32(1001));
  EXPECT_EQ(std::vector<int>{RV_ERROR_CHECK_FAILED}, m_tp->m_ended);
  EXPECT_EQ(1u, log.Count("Invalid PDU type, byType=5"));
  CTPBase::SetMaxRecvMessageSize(CTPBase::kDefaultMaxRecvMessage);

  CTestTP* tp = new CTestTP(m_thread, false);
  tp->AddReference();
  FakeLowerTransport lower;
  lower.AddReference();
  tp->Open(&lower);
  // The largest length the field can hold. Adding the five header bytes in 32 bits would wrap to
  // 4, so a check made on such a sum would accept it.
  Deliver(*tp, &lower, Bytes{5} + U32(0xFFFFFFFF), Delivery::kShared);
  EXPECT_EQ(std::vector<int>{RV_ERROR_CHECK_FAILED}, tp->m_ended);
  tp->ReleaseReference();
  PumpMain();
}

TEST_F(TPBaseTest, DataWithoutASinkIsSkipped) {
  LogCapture log;
  m_tp->OpenWithSink(nullptr);
  // Each message is dropped with its own log line, and the link stays framed: the block sent after
  // a sink is attached again arrives whole.
  Receive(DataPdu(Pattern(300)) + DataPdu({5}));
  EXPECT_EQ(2u, log.Count("can't get the sink,discard data, len ="));
  m_tp->OpenWithSink(&m_sink);
  Receive(DataPdu({6}));
  EXPECT_EQ(std::vector<Bytes>{{6}}, m_sink.m_blocks);
}

TEST_F(TPBaseTest, SendFramesEachBlock) {
  // An empty block succeeds without a call to the lower transport, so no message of length zero
  // goes out.
  EXPECT_EQ(0, Send({}));
  EXPECT_EQ(0, m_lower->m_sendCalls);
  EXPECT_EQ(0, Send(Pattern(255)));
  EXPECT_EQ(257u, m_lower->m_wire.size());
  EXPECT_EQ(0, Send(Pattern(256)));
  EXPECT_EQ(257u + 261u, m_lower->m_wire.size());
  EXPECT_EQ(DataPdu(Pattern(255)) + DataPdu(Pattern(256)), m_lower->m_wire);
}

TEST_F(TPBaseTest, SendWhilePendingIsRefusedUntilOnSend) {
  m_lower->m_room = 100;
  // The message is 305 bytes with its header; 100 go down and 205 are kept by the connection. The
  // result is still 0, so the caller must not send the block again.
  EXPECT_EQ(0, Send(Pattern(300)));  // taken: the rest waits
  EXPECT_EQ(RV_ERROR_WOULD_BLOCK, Send({1}));
  EXPECT_EQ(0, m_sink.m_sends);
  m_lower->Drain();
  EXPECT_EQ(1, m_sink.m_sends);
  EXPECT_EQ(0, Send({1}));
  EXPECT_EQ(DataPdu(Pattern(300)) + DataPdu({1}), m_lower->m_wire);

  CTestTP* idle = new CTestTP(m_thread, false);
  idle->AddReference();
  CDataPackage block(1);
  block.Write("x", 1);
  // A link that was never opened gives a different error from a busy one, because no OnSend would
  // follow to end the wait.
  EXPECT_EQ(RV_ERROR_CHECK_FAILED, idle->SendData(block));
  idle->ReleaseReference();
}

TEST_F(TPBaseTest, ByteBudgetSpreadsABlockOverSeconds) {
  DWORD budget = 1000;
  ASSERT_EQ(0, m_tp->SetOption(TP_OPT_BANDWIDTH, &budget));
  // 5005 bytes at 1000 a second: 1000 go at once, four refills bring the total to 5000 and the
  // fifth carries the last 5. OnSend comes only after those.
  EXPECT_EQ(0, Send(Pattern(5000)));
  EXPECT_EQ(1000u, m_lower->m_wire.size());
  EXPECT_EQ(RV_ERROR_WOULD_BLOCK, Send({1}));
  for (unsigned second = 1; second <= 4; ++second) {
    AdvanceAndPump(1000);
    EXPECT_EQ(1000u * (second + 1), m_lower->m_wire.size());
    EXPECT_EQ(0, m_sink.m_sends);
  }
  AdvanceAndPump(1000);
  EXPECT_EQ(5005u, m_lower->m_wire.size());
  EXPECT_EQ(1, m_sink.m_sends);
  EXPECT_EQ(DataPdu(Pattern(5000)), m_lower->m_wire);
}

TEST_F(TPBaseTest, LiftingTheBudgetReleasesHeldBytes) {
  DWORD budget = 100;
  m_tp->SetOption(TP_OPT_BANDWIDTH, &budget);
  Send(Pattern(1000));
  EXPECT_EQ(RV_ERROR_WOULD_BLOCK, Send({1}));
  budget = 0xFFFFFFFF;
  // Lifting the limit sends the held bytes from within SetOption, with no timer involved, and also
  // gives the OnSend that the refused sender waits for.
  m_tp->SetOption(TP_OPT_BANDWIDTH, &budget);
  EXPECT_EQ(1005u, m_lower->m_wire.size());
  EXPECT_EQ(1, m_sink.m_sends);
}

TEST_F(TPBaseTest, ControlMessagePartlyTakenKeepsTheStreamFramed) {
  // Idle in the round-trip mode: the expiry sends a round-trip request straight down, and the
  // socket takes only two of its five bytes.
  uint8 on = 1;
  m_tp->SetOption(TP_OPT_RTT2_ENABLE, &on);
  m_lower->m_room = 2;
  AdvanceAndPump(10000);
  ASSERT_EQ(2u, m_lower->m_wire.size());
  EXPECT_EQ(6, m_lower->m_wire[0]);
  // No user data is pending here, yet the send is refused: a data header written now would land
  // inside the unfinished request and be read as its tick.
  EXPECT_EQ(RV_ERROR_WOULD_BLOCK, Send({9}));
  m_lower->Drain();
  EXPECT_EQ(5u, m_lower->m_wire.size());
  // The refused sender gets its OnSend although the bytes that drained were a control message.
  EXPECT_EQ(1, m_sink.m_sends);
  EXPECT_EQ(0, Send({9}));
  EXPECT_EQ((Bytes{4, 1, 9}), Bytes(m_lower->m_wire.begin() + 5, m_lower->m_wire.end()));
}

TEST_F(TPBaseTest, KeepAliveWhenIdleAndLinkLossAfter120Seconds) {
  AdvanceAndPump(9999);
  EXPECT_TRUE(m_lower->m_wire.empty());
  // The interval is 10 seconds, and the keep-alive goes out when exactly that much has passed.
  AdvanceAndPump(1);
  EXPECT_EQ(Bytes{3}, m_lower->m_wire);
  // Sending keeps keep-alives away; receiving keeps the link alive.
  for (int i = 0; i < 20; ++i) {
    // Each round lasts 10 seconds with the traffic in its middle. The 20 rounds cover 200 seconds,
    // well beyond the 120 second limit, so receiving must have restarted the count.
    AdvanceAndPump(5000);
    Send({1});
    Receive({3});
    AdvanceAndPump(5000);
  }
  // Counting bytes of value 3 works because the data messages in between are 4, 1, 1 and contain
  // none.
  EXPECT_EQ(1, std::count(m_lower->m_wire.begin(), m_lower->m_wire.end(), 3));
  EXPECT_TRUE(m_sink.m_disconnects.empty());

  LogCapture log;
  // Silence is measured from this message. Eleven steps make 110 seconds and eleven more
  // keep-alives, twelve with the first; the next step reaches 120 and ends the link.
  Receive({3});
  for (int i = 0; i < 11; ++i) AdvanceAndPump(10000);
  EXPECT_TRUE(m_sink.m_disconnects.empty());
  EXPECT_EQ(12, std::count(m_lower->m_wire.begin(), m_lower->m_wire.end(), 3));
  AdvanceAndPump(10000);
  EXPECT_EQ(std::vector<int>{20004}, m_sink.m_disconnects);
  EXPECT_EQ(std::vector<int>{20004}, m_lower->m_disconnects);
  EXPECT_EQ(1u, log.Count("dwCurrent - m_dwLastRecvTime = 120000"));
  // The sink is detached once it has been told, so later expiries cannot report the loss again.
  EXPECT_EQ(nullptr, m_tp->GetSink());
  AdvanceAndPump(10000);
  EXPECT_EQ(1u, m_sink.m_disconnects.size());
}

TEST_F(TPBaseTest, RoundTripSamples) {
  struct Case {
    DWORD measured;
    DWORD expected;
  };
  // From a current value of 50: larger samples are taken, smaller ones only when more than
  // 20 ms smaller.
  const Case cases[] = {{200, 200}, {40, 50}, {30, 50}, {29, 29}, {20, 20}};
  for (const Case& c : cases) {
    // Going up to 1000 first makes the following 50 count as a sample more than 20 ms smaller, so
    // every case starts from 50 whatever the one before left. A sample of 30 is exactly 20 smaller
    // and ignored; 29 is taken.
    Receive(Bytes{7} + U32(get_tick_count() - 1000));
    Receive(Bytes{7} + U32(get_tick_count() - 50));
    DWORD rtt = 0;
    ASSERT_EQ(0, m_tp->GetOption(TP_OPT_RTT, &rtt));
    ASSERT_EQ(50u, rtt);
    Receive(Bytes{7} + U32(get_tick_count() - c.measured));
    m_tp->GetOption(TP_OPT_RTT, &rtt);
    EXPECT_EQ(c.expected, rtt) << c.measured;
  }
}

TEST_F(TPBaseTest, LossRatesFromRoundTrip2Replies) {
  DWORD rate = 0;
  EXPECT_EQ(RV_ERROR_WRONG_STATE, m_tp->GetOption(TP_OPT_LOSS_RATE, &rate));
  uint8 on = 1;
  m_tp->SetOption(TP_OPT_RTT2_ENABLE, &on);
  Send(Pattern(995));  // 1000 bytes on the wire
  // A sample 60 ms away from the current 50 ms changes nothing.
  Receive(Bytes{13} + U32(get_tick_count() - 110) + U32(900));
  // Had the reply been used, 900 of 1000 bytes received would have given 10 percent.
  m_tp->GetOption(TP_OPT_LOSS_RATE, &rate);
  EXPECT_EQ(0u, rate);
  Send(Pattern(995));
  Receive(Bytes{13} + U32(get_tick_count() - 50) + U32(1800));
  m_tp->GetOption(TP_OPT_LOSS_RATE, &rate);
  // 2000 bytes sent and 1800 reported as received leave 200 missing, which is 10 percent.
  EXPECT_EQ(10u, rate);
  m_tp->GetOption(TP_OPT_RECENT_LOSS_RATE, &rate);
  EXPECT_EQ(10u, rate);

  // A request is answered with the echoed tick and the bytes received so far.
  m_lower->m_wire.clear();
  Receive(Bytes{12} + U32(77) + U32(5));
  // The total includes the request itself: two earlier replies of 9 bytes make 18, and this
  // request adds 9.
  EXPECT_EQ(Bytes{13} + U32(77) + U32(18 + 9), m_lower->m_wire);
}

TEST_F(TPBaseTest, KeepAliveIntervalOption) {
  uint16 seconds = 65;
  EXPECT_EQ(0, m_tp->SetOption(TP_OPT_KEEPALIVE_INTERVAL, &seconds));
  uint16 read = 0;
  m_tp->GetOption(TP_OPT_KEEPALIVE_INTERVAL, &read);
  EXPECT_EQ(65, read);
  // 65 is the highest value accepted. Zero and anything above are refused, and the interval set
  // before stays in force.
  for (uint16 refused : {uint16{0}, uint16{66}, uint16{1000}}) {
    seconds = refused;
    EXPECT_EQ(RV_ERROR_INVALID_ARG, m_tp->SetOption(TP_OPT_KEEPALIVE_INTERVAL, &seconds));
    m_tp->GetOption(TP_OPT_KEEPALIVE_INTERVAL, &read);
    EXPECT_EQ(65, read);
  }
}

TEST_F(TPBaseTest, OptionsAnsweredHereAndPassedDown) {
  DWORD type = 0;
  EXPECT_EQ(0, m_tp->GetOption(TP_OPT_TRANSPORT_TYPE, &type));
  EXPECT_EQ(0x10001u, type);
  std::string group;
  EXPECT_EQ(0, m_tp->GetOption(TP_OPT_MULTICAST_ID, &group));
  EXPECT_EQ("group", group);
  // Preset to 7 so that the 0 read back shows the option was written.
  DWORD strategy = 7;
  EXPECT_EQ(0, m_tp->GetOption(TP_OPT_LB_STRATEGY, &strategy));
  EXPECT_EQ(0u, strategy);
  DWORD value = 5;
  EXPECT_EQ(RV_ERROR_NOT_IMPLEMENTED, m_tp->GetOption(1025, &value));
  // An unknown option leaves the caller's variable as it was.
  EXPECT_EQ(5u, value);
  CDataPackage block(1);
  EXPECT_EQ(RV_ERROR_NOT_IMPLEMENTED, m_tp->SendDataByUDP(block, 0, 0, 0));
  int nodelay = 1;
  EXPECT_EQ(0, m_tp->SetOption(1022, &nodelay));
  EXPECT_EQ(std::vector<unsigned>{1022}, m_lower->m_setOptions);

  CTestTP* bare = new CTestTP(m_thread, false);
  bare->AddReference();
  // An option meant for the lower transport fails here because there is none to pass it to.
  EXPECT_EQ(RV_ERROR_CHECK_FAILED, bare->SetOption(1022, &nodelay));
  CBindThreadOptParam param(m_thread, LB_CURRENT_THREAD, std::string());
  EXPECT_EQ(RV_ERROR_WRONG_STATE, bare->SetOption(TP_OPT_BIND_THREAD, &param));
  bare->ReleaseReference();
}

TEST_F(TPBaseTest, OnSendDoesNotOpenAHandshakingLink) {
  CTestTP* tp = new CTestTP(m_thread, true);
  tp->AddReference();
  FakeLowerTransport lower;
  lower.AddReference();
  tp->Open(&lower, CTPBase::CS_CONNECTED);
  // The lower transport can report room to write while the handshake is still running. That must
  // not move the link to open, or the user could send data ahead of the handshake.
  tp->OnSend(&lower);
  EXPECT_EQ(CTPBase::CS_CONNECTED, tp->GetStatus());
  CDataPackage block(1);
  block.Write("x", 1);
  EXPECT_EQ(RV_ERROR_CHECK_FAILED, tp->SendData(block));
  tp->ReleaseReference();
  PumpMain();
}

TEST_F(TPBaseTest, UserDisconnectSendsTheRequestAndReportsNothing) {
  // The reason goes to the peer as a type 2 message and is also given to the lower transport. The
  // sink is not called, since the user asked for the end.
  EXPECT_EQ(0, m_tp->Disconnect(7));
  EXPECT_EQ(Bytes{2} + U32(7), m_lower->m_wire);
  EXPECT_EQ(std::vector<int>{7}, m_lower->m_disconnects);
  EXPECT_TRUE(m_sink.m_disconnects.empty());
  EXPECT_EQ(CTPBase::CS_IDLE, m_tp->GetStatus());
}

TEST_F(TPBaseTest, PeerDisconnectRequestEndsWithItsReason) {
  // The reason reported is the one carried in the request, and the data message behind it is
  // dropped.
  Receive(Bytes{2} + U32(20004) + DataPdu({1}));
  EXPECT_EQ(std::vector<int>{20004}, m_tp->m_ended);
  EXPECT_TRUE(m_sink.m_blocks.empty());
}

}  // namespace
}  // namespace corvane_test
