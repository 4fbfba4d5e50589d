// TP over reliable UDP on fake connectors, acceptors and transports: the datagrams each end
// sends, what it reports for every way an attempt or a link ends, and what it refuses.
#include <gtest/gtest.h>

#include "engine/base/tick_count.h"
#include "engine/tp/tests/udp_tp_test_support.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

namespace corvane_test {
namespace {

// Pumps the main thread after each step, so a timer due every 100 ms gets its chance at each of
// them rather than once after a single jump. The time moved is ms rounded up to a multiple of
// step: 250 with a step of 100 moves 300. A step of zero would never end the loop.
void Advance(FakeClock& clock, int64_t ms, int64_t step) {
  for (int64_t t = 0; t < ms; t += step) {
    clock.AdvanceMs(step);
    PumpMain();
  }
}

// ---- client handshake ----

TEST(UdpTPClient, RetriesEvery100msAndOpensOnTheFirstResponse) {
  // Declared before the rig and therefore destroyed after it: the rig's destructor still pumps the
  // main thread, and the fake clock has to exist for that.
  FakeClock clock;
  UdpClientRig rig;
  rig.Connect("abc");
  EXPECT_EQ((std::vector<Bytes>{{0, 3, 'a', 'b', 'c'}}), rig.m_lower->m_datagrams);
  Advance(clock, 200, 100);
  EXPECT_EQ(3u, rig.m_lower->Count(0));
  EXPECT_TRUE(rig.m_result.m_results.empty());

  rig.Receive({1, 0, 0, 0, 0});
  ASSERT_EQ(std::vector<int>{0}, rig.m_result.m_results);
  EXPECT_EQ(static_cast<IAcceptorConnectorId*>(rig.m_connector), rig.m_result.m_ids[0]);
  EXPECT_EQ(1u, rig.m_lower->Count(6));  // an RTT probe at once
  DWORD type = 0;
  rig.Link()->GetOption(TP_OPT_TRANSPORT_TYPE, &type);
  EXPECT_EQ(0x40002u, type);

  rig.Receive({1, 0, 0, 0, 0});  // the answer to a repeated request changes nothing
  Advance(clock, 1000, 100);
  EXPECT_EQ(1u, rig.m_result.m_results.size());
  EXPECT_EQ(3u, rig.m_lower->Count(0));
}

// The request sent by Connect plus one per 100 ms step gives 1 + 50 = 51 after 5000 ms. The
// attempt is still pending then; the failure comes within the next second, without a 52nd request.
TEST(UdpTPClient, GivesUpAfter51UnansweredRequests) {
  FakeClock clock;
  UdpClientRig rig;
  rig.Connect();
  Advance(clock, 5000, 100);
  EXPECT_EQ(51u, rig.m_lower->Count(0));
  EXPECT_TRUE(rig.m_result.m_results.empty());
  Advance(clock, 1000, 100);
  EXPECT_EQ(51u, rig.m_lower->Count(0));
  EXPECT_EQ(std::vector<int>{20004}, rig.m_result.m_results);
  EXPECT_EQ(std::vector<int>{20004}, rig.m_lower->m_disconnects);
}

// Cancelling a pending attempt stops the retries, so the request sent by Connect stays the only
// one, and closes the lower transport with reason 0 while the connect sink hears nothing. Once the
// link is open, the same call must leave the lower transport connected and sends accepted.
TEST(UdpTPClient, CancelBeforeOpeningClosesSilentlyAndAfterOpeningDoesNothing) {
  FakeClock clock;
  {
    UdpClientRig rig;
    rig.Connect();
    rig.m_connector->CancelConnect();
    Advance(clock, 500, 100);
    EXPECT_EQ(1u, rig.m_lower->Count(0));
    ASSERT_FALSE(rig.m_lower->m_disconnects.empty());
    EXPECT_EQ(0, rig.m_lower->m_disconnects[0]);
    EXPECT_TRUE(rig.m_result.m_results.empty());
  }
  UdpClientRig rig;
  rig.Open();
  rig.m_connector->CancelConnect();
  EXPECT_TRUE(rig.m_lower->m_disconnects.empty());
  EXPECT_EQ(0, rig.Send({1, 2, 3}));
}

// A failure during the handshake stops the requests and tells the connector at once.
TEST(UdpTPClient, HandshakeThatEndsEarlyReportsToTheConnector) {
  struct Case {
    const char* name;
    Bytes datagram;
    size_t disconnectRequests;
  };
  const Case cases[] = {
      {"the server's disconnect request", Bytes{2} + U32(10014), 0},
      {"an unknown type", {16}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeClock clock;
    UdpClientRig rig;
    rig.Connect();
    // The server's own reason is not passed on: a disconnect request carrying 10014 reaches the
    // connect sink as 20004, just as an unknown type does.
    rig.Receive(c.datagram);
    EXPECT_EQ(std::vector<int>{20004}, rig.m_result.m_results);
    EXPECT_EQ(c.disconnectRequests, rig.m_lower->Count(2));
    if (c.disconnectRequests) {
      EXPECT_EQ((Bytes{2, 0, 0, 0, 0}), rig.m_lower->Of(2)[0]);
    }
    Advance(clock, 1000, 100);
    EXPECT_EQ(1u, rig.m_lower->Count(0));
    EXPECT_EQ(1u, rig.m_result.m_results.size());
  }
}

// A server that sends as soon as it has opened may be heard before its connect response (lost
// or overtaken): what it sent waits for the response instead of ending the attempt.
TEST(UdpTPClient, DataBeforeTheResponseWaitsForIt) {
  FakeClock clock;
  UdpClientRig rig;
  rig.Connect();
  // Number 1 comes before number 0 on purpose: once the response is in, 8 must still be held until
  // 7 has been taken, so the sink sees 7, 8 and then the channel's 9.
  rig.Receive(StreamDatagram(1, {8}));
  rig.Receive(StreamDatagram(0, {7}));
  rig.Receive(ChannelDatagram(0, 1, {9}));
  rig.Receive(AckDatagram(0, 1));
  // Four datagrams are already waiting, so 28 of these fit under the limit of 32: numbers 2 to 29
  // are kept, 30 to 33 are not. The ACK takes a place but yields no block, hence 31 blocks at the
  // end.
  for (uint32_t sn = 2; sn < 2 + CUdpTPClient::kMaxEarlyDatagrams; ++sn) rig.Receive(StreamDatagram(sn, {1}));
  EXPECT_TRUE(rig.m_result.m_results.empty());
  EXPECT_EQ(0u, rig.m_lower->Count(2));
  Advance(clock, 100, 100);  // requests go on
  EXPECT_EQ(2u, rig.m_lower->Count(0));
  rig.Receive({1, 0, 0, 0, 0});
  EXPECT_EQ(std::vector<int>{0}, rig.m_result.m_results);
  // The first 32 datagrams were kept, in arrival order; what came after is asked for again.
  ASSERT_GE(rig.m_sink.m_blocks.size(), 3u);
  EXPECT_EQ((std::vector<Bytes>{{7}, {8}, {9}}),
            std::vector<Bytes>(rig.m_sink.m_blocks.begin(), rig.m_sink.m_blocks.begin() + 3));
  EXPECT_EQ(3u + 28, rig.m_sink.m_blocks.size());  // 0, 1 and the channel, then 2..29 in order
  EXPECT_TRUE(rig.m_sink.m_disconnects.empty());
}

// ---- sending ----

TEST(UdpTPClient, StreamMessagesSplitAtTheLargestPayload) {
  struct Case {
    size_t length;
    std::vector<uint8_t> types;
  };
  // The default limit is 1360 bytes of payload: 1361 becomes 1360 + 1, and 4000 becomes 1360 +
  // 1360 + 1280. Type 9 opens a split message; type 8 carries a whole message or a later piece.
  const Case cases[] = {{1, {8}}, {1360, {8}}, {1361, {9, 8}}, {4000, {9, 8, 8}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    FakeClock clock;
    UdpClientRig rig;
    rig.Open();
    rig.m_lower->m_datagrams.clear();
    const Bytes message = Pattern(c.length);
    ASSERT_EQ(0, rig.Send(message));
    Bytes joined;
    std::vector<uint8_t> types;
    uint32_t sn = 0;
    for (const Bytes& d : rig.m_lower->m_datagrams) {
      types.push_back(d[0]);
      EXPECT_EQ(sn++, ReadU32(d, 1));
      const size_t header = d[0] == 9 ? 11 : 7;
      const size_t piece = d[5] | (d[6] << 8);
      EXPECT_EQ(d.size(), header + piece);
      EXPECT_LE(piece, 1360u);
      if (d[0] == 9) {
        EXPECT_EQ(c.length, ReadU32(d, 7));
      }
      joined.insert(joined.end(), d.begin() + static_cast<long>(header), d.end());
    }
    EXPECT_EQ(c.types, types);
    EXPECT_EQ(message, joined);
    DWORD kept = 0;
    rig.Link()->GetOption(TP_OPT_UDP_SEND_BUFFER, &kept);
    // Without an ACK everything stays in the resend buffer, headers included: 4000 bytes in three
    // pieces count as 4000 + 3 * 7 + 4 = 4025.
    EXPECT_EQ(c.length + 7 * types.size() + (types.size() > 1 ? 4 : 0), kept);
  }
}

TEST(UdpTPClient, SendsRefusedForTheirStateOrSize) {
  FakeClock clock;
  UdpClientRig rig;
  rig.Connect();
  // Not open yet: nothing goes out on any path.
  EXPECT_EQ(10015, rig.Send({1}, DF_RELIABLE));
  EXPECT_EQ(10015, rig.Send({1}, DF_PLAIN));
  EXPECT_EQ(10015, rig.Send({1}, 2, 750, 1));
  rig.Receive({1, 0, 0, 0, 0});
  rig.m_lower->m_datagrams.clear();
  struct Case {
    size_t length;
    DataFlag flag;
    int ttl;
    unsigned char channel;
    int result;
    size_t wire;  // bytes of the datagram sent, 0 for none
  };
  // The wire sizes show the header of each path: plain data takes 2 bytes up to 255 and 5 from 256
  // on, channel data takes 8. Reliable data with a ttl of 0 also leaves with the 2-byte header, 12
  // bytes for 10, where the stream would need 17. Flag 2 with a ttl is refused on channel 0. Empty
  // messages give 10015, oversized ones 10008.
  const Case cases[] = {
      {255, DF_PLAIN, -1, 0, 0, 257},
      {256, DF_PLAIN, -1, 0, 0, 261},
      {1359, DF_PLAIN, -1, 0, 0, 1364},
      {1360, DF_PLAIN, -1, 0, 10008, 0},
      {0, DF_PLAIN, -1, 0, 10015, 0},
      {10, DF_RELIABLE, 0, 0, 0, 12},
      {0, DF_RELIABLE, -1, 0, 10015, 0},
      // More than the peer would reassemble.
      {(16u << 20) + 1, DF_RELIABLE, -1, 0, 10008, 0},
      {1360, 2, 750, 1, 0, 1368},
      {1361, 2, 750, 1, 10008, 0},
      {10, 2, 750, 0, 10001, 0},
      {0, 2, 750, 1, 10015, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    rig.m_lower->m_datagrams.clear();
    EXPECT_EQ(c.result, rig.Send(Pattern(c.length), c.flag, c.ttl, c.channel));
    if (c.wire) {
      ASSERT_EQ(1u, rig.m_lower->m_datagrams.size());
      EXPECT_EQ(c.wire, rig.m_lower->m_datagrams[0].size());
    } else {
      EXPECT_TRUE(rig.m_lower->m_datagrams.empty());
    }
  }
}

TEST(UdpTPClient, PayloadOptionIsCappedAndNeverZero) {
  FakeClock clock;
  UdpClientRig rig;
  rig.Open();
  // A size above the cap is accepted but cut to 1450, so a message of 1451 bytes still splits and
  // its first datagram is 1450 plus the 11-byte header. Zero is refused, since no message could be
  // cut into pieces of no bytes.
  uint16_t size = 2000;
  EXPECT_EQ(0, rig.Link()->SetOption(TP_OPT_UDP_MAX_PACK_SIZE, &size));
  rig.m_lower->m_datagrams.clear();
  rig.Send(Pattern(1451));
  ASSERT_EQ(2u, rig.m_lower->m_datagrams.size());
  EXPECT_EQ(1450u + 11, rig.m_lower->m_datagrams[0].size());
  size = 0;
  EXPECT_EQ(10008, rig.Link()->SetOption(TP_OPT_UDP_MAX_PACK_SIZE, &size));
}

TEST(UdpTPClient, FullResendBufferRefusesUntilAnAckMakesRoom) {
  FakeClock clock;
  UdpClientRig rig;
  rig.Open();
  // The limit is compared with what is kept before the new message is added. After 191 messages,
  // 191 * 1367 = 261097 is below 262144, so the 192nd still goes in and takes the total to 262464;
  // the next is refused. The bound of 1000 ends the loop if no refusal comes.
  int sent = 0;
  while (rig.Send(Pattern(1360)) == 0 && sent < 1000) ++sent;
  EXPECT_EQ(192, sent);  // 192 PDUs of 1367 bytes reach 262144
  const size_t wire = rig.m_lower->m_datagrams.size();
  EXPECT_EQ(10013, rig.Send(Pattern(10)));
  EXPECT_EQ(wire, rig.m_lower->m_datagrams.size());
  rig.Receive(AckDatagram(0, 1));  // frees nothing
  EXPECT_EQ(0, rig.m_sink.m_sends);
  rig.Receive(AckDatagram(1, 1));  // below the limit again: the refused sender hears once
  EXPECT_EQ(1, rig.m_sink.m_sends);
  rig.Receive(AckDatagram(2, 1));
  EXPECT_EQ(1, rig.m_sink.m_sends);
  EXPECT_EQ(0, rig.Send(Pattern(10)));
}

TEST(UdpTPClient, NacksAndAcksResendWhatIsKept) {
  FakeClock clock;
  UdpClientRig rig;
  rig.Open();
  for (int i = 0; i < 5; ++i) rig.Send(Pattern(100));
  rig.Send(Pattern(50), 2, 750, 1);
  rig.m_lower->m_datagrams.clear();
  rig.Receive(NackDatagram({1, 3}));
  // Channels number their data separately: 0 on channel 1 must bring back the type 14 datagram,
  // not number 0 of the stream.
  rig.Receive(NackDatagram({0}, 1));
  ASSERT_EQ(3u, rig.m_lower->m_datagrams.size());
  EXPECT_EQ(1u, ReadU32(rig.m_lower->m_datagrams[0], 1));
  EXPECT_EQ(3u, ReadU32(rig.m_lower->m_datagrams[1], 1));
  EXPECT_EQ(14, rig.m_lower->m_datagrams[2][0]);
  rig.m_lower->m_datagrams.clear();
  // Number 3 was resent for the NACK a moment ago and the clock has not moved, yet it goes out
  // again together with 4.
  rig.Receive(AckDatagram(3, 0));  // 0..2 arrived; flag 0 asks for the rest
  EXPECT_EQ(2u, rig.m_lower->m_datagrams.size());
  DWORD kept = 0;
  rig.Link()->GetOption(TP_OPT_UDP_SEND_BUFFER, &kept);
  EXPECT_EQ(2u * 107, kept);
}

// ---- receiving ----

TEST(UdpTPClient, StreamAndChannelDataReachTheSink) {
  FakeClock clock;
  UdpClientRig rig;
  rig.Open();
  rig.Receive(StreamDatagram(0, {1, 2}));
  rig.Receive(StreamDatagram(2, {5}));  // held behind the gap
  EXPECT_EQ((std::vector<Bytes>{{1, 2}}), rig.m_sink.m_blocks);
  // Number 1 announces 3 bytes in all and brings 2; number 2, already held, supplies the third.
  // The sink gets the message whole, and number 3 can follow.
  rig.Receive(FirstDatagram(1, 3, {3, 4}));  // a split message across the gap
  rig.Receive(StreamDatagram(3, {9}));
  EXPECT_EQ((std::vector<Bytes>{{1, 2}, {3, 4, 5}, {9}}), rig.m_sink.m_blocks);
  rig.Receive(ChannelDatagram(0, 1, {42}));
  rig.Receive(Bytes{4, 2, 7, 8});  // plain data
  EXPECT_EQ((std::vector<Bytes>{{1, 2}, {3, 4, 5}, {9}, {42}, {7, 8}}), rig.m_sink.m_blocks);
  EXPECT_EQ(rig.Link(), rig.m_sink.m_lastTransport);
}

// Each datagram is one message: its lengths must match its bytes, and what follows the message
// is dropped rather than taken into the next datagram.
TEST(UdpTPClient, MalformedDatagramsEndTheLinkWith10009) {
  struct Case {
    const char* name;
    Bytes datagram;
    size_t disconnectRequests;
  };
  // Head cuts a 9-byte stream datagram to 8, so one of the two announced payload bytes is missing.
  // The NACK row claims two numbers and carries one. In this table only the type 5 header cut
  // short also sends the peer five disconnect requests; the other rows end the link without
  // telling it.
  const Case cases[] = {
      {"unknown type", {16}, 0},
      {"stream header cut short", {8, 0, 0}, 0},
      {"stream payload shorter than announced", Head(StreamDatagram(0, {1, 2}), 8), 0},
      {"stream payload longer than announced", StreamDatagram(0, {1, 2}) + Bytes{3}, 0},
      {"split total below its piece", FirstDatagram(0, 1, {1, 2}), 0},
      {"split total above the largest message", FirstDatagram(0, (16u << 20) + 1, {1, 2}), 0},
      {"NACK count beyond the datagram", Bytes{10, 0, 2} + U32(1), 0},
      {"channel payload longer than announced", ChannelDatagram(0, 1, {1}) + Bytes{2}, 0},
      {"plain data header cut short", {5, 1, 0}, 5},
      {"plain data longer than announced", {4, 1, 'a', 'b'}, 0},
      {"connect request on a client", {0, 0}, 0},
      {"connect response header cut short", {1, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeClock clock;
    UdpClientRig rig;
    rig.Open();
    rig.m_lower->m_datagrams.clear();
    LogCapture log;
    rig.Receive(c.datagram);
    EXPECT_EQ(std::vector<int>{10009}, rig.m_sink.m_disconnects);  // told once, also after a request
    EXPECT_EQ(c.disconnectRequests, rig.m_lower->Count(2));
    EXPECT_TRUE(rig.m_sink.m_blocks.empty());
    EXPECT_EQ(std::vector<int>{20004}, rig.m_lower->m_disconnects);
    rig.Receive(StreamDatagram(0, {1}));  // the transport is gone: nothing more arrives
    EXPECT_EQ(1u, rig.m_sink.m_disconnects.size());
  }
}

// A keep-alive and an ACK carry no payload, so extra bytes behind them are dropped and logged,
// whereas extra bytes behind a stream or plain payload end the link. Two of the three datagrams
// here have such a tail, hence two log lines, and 'x' never reaches the sink.
TEST(UdpTPClient, BytesAfterAMessageAreDiscarded) {
  FakeClock clock;
  UdpClientRig rig;
  rig.Open();
  LogCapture log;
  rig.Receive(Bytes{3} + Bytes{4, 1, 'x'});      // a keep-alive, then bytes that look like data
  rig.Receive(Bytes{4, 1, 'y'});                 // parsed afresh
  rig.Receive(AckDatagram(0, 1) + Bytes{1, 2});  // trailing bytes behind an ACK too
  EXPECT_EQ((std::vector<Bytes>{{'y'}}), rig.m_sink.m_blocks);
  EXPECT_TRUE(rig.m_sink.m_disconnects.empty());
  EXPECT_EQ(2u, log.Count("STILL LEAVE DATA,len="));
}

// ---- link end ----

TEST(UdpTPClient, DisconnectSendsFiveRequestsOnceAndTellsNobody) {
  FakeClock clock;
  UdpClientRig rig;
  rig.Open();
  rig.Send(Pattern(10));
  rig.m_lower->m_datagrams.clear();
  // The reason travels low byte first, so 7 becomes 7, 0, 0, 0. What was waiting for an ACK is
  // dropped at once: kept starts at 1 below, so its zero has to come from GetOption.
  EXPECT_EQ(0, rig.Link()->Disconnect(7));
  EXPECT_EQ(std::vector<Bytes>(5, Bytes{2, 7, 0, 0, 0}), rig.m_lower->m_datagrams);
  EXPECT_EQ(std::vector<int>{7}, rig.m_lower->m_disconnects);
  DWORD kept = 1;
  rig.Link()->GetOption(TP_OPT_UDP_SEND_BUFFER, &kept);
  EXPECT_EQ(0u, kept);
  rig.Link()->Disconnect(7);
  EXPECT_EQ(5u, rig.m_lower->m_datagrams.size());
  EXPECT_TRUE(rig.m_sink.m_disconnects.empty());
}

TEST(UdpTPClient, PeerDisconnectAndTransportLossAreReportedOnce) {
  FakeClock clock;
  {
    UdpClientRig rig;
    rig.Open();
    // On an open link the peer's reason reaches the sink unchanged, unlike during the handshake;
    // the lower transport is closed with 0.
    rig.Receive(Bytes{2} + U32(1234));
    EXPECT_EQ(std::vector<int>{1234}, rig.m_sink.m_disconnects);
    EXPECT_EQ(std::vector<int>{0}, rig.m_lower->m_disconnects);
  }
  UdpClientRig rig;
  rig.Open();
  rig.Link()->OnDisconnect(20001, rig.m_lower);
  rig.Link()->OnDisconnect(20001, rig.m_lower);
  EXPECT_EQ(std::vector<int>{20001}, rig.m_sink.m_disconnects);
}

TEST(UdpTPClient, SilenceFor120SecondsEndsTheLink) {
  FakeClock clock;
  UdpClientRig rig;
  rig.Open();
  Advance(clock, 115000, 5000);
  EXPECT_TRUE(rig.m_sink.m_disconnects.empty());
  EXPECT_GE(rig.m_lower->Count(6) + rig.m_lower->Count(12), 20u);  // probes every 5 s
  // This step reaches 120 s. The sink and the lower transport get 20004, while the five requests
  // give the peer 10014.
  Advance(clock, 5000, 5000);
  EXPECT_EQ(std::vector<int>{20004}, rig.m_sink.m_disconnects);
  EXPECT_EQ(std::vector<Bytes>(5, Bytes{2} + U32(10014)), rig.m_lower->Of(2));
  EXPECT_EQ(std::vector<int>{20004}, rig.m_lower->m_disconnects);
}

// One lost stream PDU that never comes back ends the link after 120 s (while the peer keeps
// the link alive otherwise).
TEST(UdpTPClient, StreamGapOpenFor120SecondsEndsTheLinkWith20016) {
  FakeClock clock;
  UdpClientRig rig;
  rig.Open();
  rig.Receive(StreamDatagram(0, {1}));
  rig.Receive(StreamDatagram(2, {3}));
  // 59 rounds of 2 s make 118 s. The keep-alive in each round holds off the silence limit, so what
  // remains to end the link is the missing number 1. The 400 ms steps let the repeated NACKs go
  // out.
  for (int s = 0; s < 118; s += 2) {
    Advance(clock, 2000, 400);
    rig.Receive({3});
  }
  EXPECT_TRUE(rig.m_sink.m_disconnects.empty());
  EXPECT_GT(rig.m_lower->Count(10), 100u);
  // Takes the gap past 120 s but is only 4 s after the last keep-alive, which rules out silence as
  // the cause. Number 2 goes down with the link and is never delivered around the gap.
  Advance(clock, 4000, 400);
  EXPECT_EQ(std::vector<int>{20016}, rig.m_sink.m_disconnects);
  EXPECT_EQ((std::vector<Bytes>{{1}}), rig.m_sink.m_blocks);
}

TEST(UdpTPClient, RoundTripReplyReplacesTheRTTOnlyWhenClearlyFaster) {
  FakeClock clock;
  UdpClientRig rig;
  rig.Open();
  // A reply echoes the tick of its request, so echoing a tick from ms ago makes the link measure
  // exactly ms while the fake clock stands still.
  auto reply = [&](DWORD ms) { rig.Receive(Bytes{7} + U32(get_tick_count() - ms)); };
  auto rtt = [&] {
    DWORD v = 0;
    rig.Link()->GetOption(TP_OPT_RTT, &v);
    return v;
  };
  reply(200);
  EXPECT_EQ(200u, rtt());
  // 185 is only 15 ms better than 200 and is ignored; 175 is 25 ms better and is taken.
  reply(185);
  EXPECT_EQ(200u, rtt());
  reply(175);
  EXPECT_EQ(175u, rtt());
  rig.m_lower->m_datagrams.clear();
  rig.Receive(Bytes{6} + U32(99));  // a request is answered with the same tick
  EXPECT_EQ((std::vector<Bytes>{Bytes{7} + U32(99)}), rig.m_lower->m_datagrams);
}

// ---- server ----

TEST(UdpTPServer, AnswersEveryRequestAndOpensOnce) {
  FakeClock clock;
  UdpServerRig rig;
  rig.Accept();
  rig.Receive({0, 3, 'g', 'r', 'p'});
  ASSERT_EQ(std::vector<int>{0}, rig.m_result.m_results);
  EXPECT_EQ((Bytes{1, 0, 0, 0, 0}), rig.m_lower->m_datagrams[0]);
  EXPECT_EQ(1u, rig.m_lower->Count(6));
  std::string group;
  rig.Link()->GetOption(TP_OPT_MULTICAST_ID, &group);
  EXPECT_EQ("grp", group);

  Advance(clock, 60000, 10000);
  // A sign of life halfway, so that silence plays no part in how this link ends.
  rig.Receive({3});
  Advance(clock, 59000, 1000);
  rig.Receive({0, 3, 'x', 'y', 'z'});  // 119 s after opening: answered, nothing else
  EXPECT_EQ(2u, rig.m_lower->Count(1));
  EXPECT_TRUE(rig.m_sink.m_disconnects.empty());
  rig.Link()->GetOption(TP_OPT_MULTICAST_ID, &group);
  EXPECT_EQ("grp", group);
  Advance(clock, 1000, 1000);
  // Still answered, yet taken as a restart: the old link sends the peer reason 0 and gives its
  // sink 10001, while the accept sink hears nothing new.
  rig.Receive({0, 3, 'g', 'r', 'p'});  // 120 s: the client must have restarted
  EXPECT_EQ(3u, rig.m_lower->Count(1));
  EXPECT_EQ(std::vector<Bytes>(5, Bytes{2, 0, 0, 0, 0}), rig.m_lower->Of(2));
  EXPECT_EQ(std::vector<int>{10001}, rig.m_sink.m_disconnects);
  EXPECT_EQ(1u, rig.m_result.m_results.size());
}

TEST(UdpTPServer, ServerThatNeverOpensDeletesItselfAfter60Seconds) {
  for (bool emptyRequest : {false, true}) {
    SCOPED_TRACE(emptyRequest);
    FakeClock clock;
    UdpServerRig rig;
    const DWORD before = CTPUdpBase::GetLiveCount();
    rig.Accept();
    EXPECT_EQ(before + 1, CTPUdpBase::GetLiveCount());
    if (emptyRequest) {
      rig.Receive({0, 0});  // answered, but opens nothing
      EXPECT_EQ((std::vector<Bytes>{{1, 0, 0, 0, 0}}), rig.m_lower->m_datagrams);
    }
    // The limit lies between the two checks, at 59 s and 61 s, and answering a request with an
    // empty text does not push it back.
    Advance(clock, 59000, 1000);
    EXPECT_EQ(before + 1, CTPUdpBase::GetLiveCount());
    Advance(clock, 2000, 1000);
    EXPECT_EQ(before, CTPUdpBase::GetLiveCount());
    EXPECT_TRUE(rig.m_result.m_results.empty());
  }
}

TEST(UdpTPServer, SilenceAndInvalidDataEndAnOpenLinkWithAReport) {
  FakeClock clock;
  {
    UdpServerRig rig;
    rig.Accept();
    rig.Receive({0, 1, 'g'});
    Advance(clock, 120000, 10000);
    EXPECT_EQ(std::vector<int>{20004}, rig.m_sink.m_disconnects);
    EXPECT_EQ(5u, rig.m_lower->Count(2));
  }
  UdpServerRig rig;
  rig.Accept();
  rig.Receive({0, 1, 'g'});
  rig.Receive({4});  // plain data cut short: the client is told, and so is the sink
  EXPECT_EQ(5u, rig.m_lower->Count(2));
  EXPECT_EQ(std::vector<int>{10009}, rig.m_sink.m_disconnects);
}

TEST(UdpTPServer, TransportLostBeforeARequestDeletesTheServerSilently) {
  FakeClock clock;
  UdpServerRig rig;
  const DWORD before = CTPUdpBase::GetLiveCount();
  rig.Accept();
  // Goes straight to the server, which is the lower transport's sink. No link has been opened, so
  // there is no one to report to and the server has to free itself.
  rig.m_lower->m_sink->OnDisconnect(20001, rig.m_lower);
  PumpMain();
  EXPECT_EQ(before, CTPUdpBase::GetLiveCount());
  EXPECT_TRUE(rig.m_result.m_results.empty());
}

}  // namespace
}  // namespace corvane_test
