// TP message formats held against bytes written out by hand.
#include "engine/tp/tp_pdu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/log_capture.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Heap package headers, as the senders make them, freed with the chain.
struct Chain {
  explicit Chain(unsigned size) : head(new CDataPackage(size, nullptr, CDataPackage::DUPLICATED)) {}
  Chain(const Bytes& bytes) : head(new CDataPackage(bytes.size(), nullptr, CDataPackage::DUPLICATED)) {
    head->Write(bytes.data(), bytes.size());
  }
  ~Chain() { head->DestroyPackage(); }
  Bytes Flatten() const {
    std::string text = head->FlattenPackage();
    return Bytes(text.begin(), text.end());
  }
  CDataPackage* head;
};

Bytes Filled(size_t n, uint8_t first = 0) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(first + i);
  return b;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

template <class Pdu>
Bytes Encoded(const Pdu& pdu, unsigned capacity) {
  Chain out(capacity);
  EXPECT_EQ(0, pdu.Encode(*out.head));
  return out.Flatten();
}

// Decodes the fixed header after the type byte, as the receivers do.
template <class Pdu>
void DecodeAfterType(Pdu& pdu, const Bytes& wire) {
  Chain in(wire);
  ASSERT_EQ(0, in.head->AdvancePackageReadPtr(1));
  EXPECT_EQ(0, pdu.DecodeFixLength(*in.head));
}

TEST(TPPdu, FixedLengthsOfAllTypes) {
  const unsigned expected[] = {2, 5, 5, 1, 2, 5, 5, 5, 7, 11, 3, 7, 9, 9, 8, 12};
  for (unsigned type = 0; type < 16; ++type)
    EXPECT_EQ(expected[type], CTPPduBase::GetFixLength(type)) << type;
  EXPECT_EQ(0u, CTPPduBase::GetFixLength(16));
  EXPECT_EQ(0u, CTPPduBase::GetFixLength(255));
}

TEST(TPPdu, ExamplesByteForByte) {
  EXPECT_EQ(Bytes({0x03}), Encoded(CTPPduKeepalive(), 1));
  EXPECT_EQ(Bytes({0x00, 0x03, 0x61, 0x62, 0x63}), Encoded(CTPPduConnReq("abc"), 5));
  EXPECT_EQ(Bytes({0x01, 0x00, 0x00, 0x00, 0x00}), Encoded(CTPPduConnResp(0), 5));
  EXPECT_EQ(Bytes({0x02, 0x24, 0x4E, 0x00, 0x00}), Encoded(CTPPduDisconnReq(20004), 5));
  EXPECT_EQ(Bytes({0x0B, 0x01, 0x05, 0x00, 0x00, 0x00, 0x01}), Encoded(CTPPduNACK(5, 1, 1), 7));

  Chain three(Bytes{0xAA, 0xBB, 0xCC});
  CTPPduData small(three.head, 3);
  EXPECT_EQ(2u, small.GetFixLength());
  EXPECT_EQ(Bytes({0x04, 0x03, 0xAA, 0xBB, 0xCC}), Encoded(small, small.GetFixLength()));

  const Bytes body = Filled(300);
  Chain payload(body);
  CTPPduData large(payload.head, 300);
  EXPECT_EQ(5u, large.GetFixLength());
  EXPECT_EQ(Concat({0x05, 0x2C, 0x01, 0x00, 0x00}, body), Encoded(large, large.GetFixLength()));
}

TEST(TPPdu, DataHeaderAtTheOneByteBoundary) {
  struct Case {
    unsigned length;
    Bytes header;
  };
  const Case cases[] = {
      {1, {0x04, 0x01}},
      {255, {0x04, 0xFF}},
      {256, {0x05, 0x00, 0x01, 0x00, 0x00}},
      {70000, {0x05, 0x70, 0x11, 0x01, 0x00}},
  };
  for (const Case& c : cases) {
    const Bytes body = Filled(c.length, 7);
    Chain payload(body);
    CTPPduData pdu(payload.head, c.length);
    EXPECT_EQ(c.header.size(), pdu.GetFixLength()) << c.length;
    EXPECT_EQ(Concat(c.header, body), Encoded(pdu, pdu.GetFixLength())) << c.length;

    CTPPduData decoded(c.header[0]);
    DecodeAfterType(decoded, c.header);
    EXPECT_EQ(c.length, decoded.GetDataLength());
  }
}

TEST(TPPdu, DataSharesPayloadAndOutlivesTheMessage) {
  Chain payload(Filled(400));
  Chain out(5);
  {
    CTPPduData pdu(payload.head, 400);
    ASSERT_EQ(0, pdu.Encode(*out.head));
  }
  // The linked payload is the output's own duplicate over the same bytes.
  ASSERT_NE(nullptr, out.head->GetNext());
  EXPECT_EQ(payload.head->GetTopLevelReadPtr(), out.head->GetNext()->GetTopLevelReadPtr());
  EXPECT_EQ(405u, out.head->GetPackageLength());
  EXPECT_EQ(400u, payload.head->GetPackageLength());
}

TEST(TPPdu, DataErrorsAreLogged) {
  corvane_test::LogCapture log;
  CTPPduData empty(nullptr, 0);
  EXPECT_EQ(0u, empty.GetFixLength());
  EXPECT_EQ(1u, log.Count("m_dwLen > 0"));
  CTPPduData wrong(TP_PDU_KEEPALIVE);
  EXPECT_EQ(1u, log.Count("m_type == TP_PDU_DATA || m_type == TP_PDU_LARGE_DATA"));
}

TEST(TPPdu, ConnectionRequestTexts) {
  EXPECT_EQ(Bytes({0x00, 0x00}), Encoded(CTPPduConnReq(""), 2));
  CTPPduConnReq empty;
  DecodeAfterType(empty, {0x00, 0x00});
  EXPECT_EQ(0, empty.GetIdLength());

  CTPPduConnReq decoded;
  DecodeAfterType(decoded, {0x00, 0xFF});
  EXPECT_EQ(255, decoded.GetIdLength());

  corvane_test::LogCapture log;
  CTPPduConnReq low(
      std::string("\x1F"
                  "a"));
  CTPPduConnReq high(
      std::string("\x80"
                  "a"));
  EXPECT_EQ(2u, log.Count("m_multicastId.at(0)>=0x20"));
  CTPPduConnReq edge(std::string("\x7F"));
  EXPECT_EQ(2u, log.Count("m_multicastId.at(0)>=0x20"));

  // A text over 255 bytes is refused by the callers; encoded it keeps its framing.
  const std::string longText(300, 'x');
  CTPPduConnReq tooLong(longText);
  EXPECT_EQ(1u, log.Count("m_multicastId.length()<=0xFF"));
  const Bytes wire = Encoded(tooLong, 2 + tooLong.GetIdLength());
  ASSERT_EQ(2u + 44u, wire.size());
  EXPECT_EQ(44, wire[1]);
}

TEST(TPPdu, FixedHeadersRoundTrip) {
  CTPPduConnResp resp;
  DecodeAfterType(resp, Encoded(CTPPduConnResp(-7), 5));
  EXPECT_EQ(-7, resp.GetResult());

  CTPPduDisconnReq disc;
  DecodeAfterType(disc, Encoded(CTPPduDisconnReq(20004), 5));
  EXPECT_EQ(20004, disc.GetReason());

  EXPECT_EQ(Bytes({0x06, 0x78, 0x56, 0x34, 0x12}), Encoded(CTPPduRTT(DWORD{0x12345678}), 5));
  CTPPduRTT rtt(TP_PDU_RTT_RESP);
  DecodeAfterType(rtt, {0x07, 0x78, 0x56, 0x34, 0x12});
  EXPECT_EQ(0x12345678u, rtt.GetTick());
  rtt.SetType(TP_PDU_RTT_REQ);
  EXPECT_EQ(Bytes({0x06, 0x78, 0x56, 0x34, 0x12}), Encoded(rtt, 5));

  const Bytes rtt2 = {0x0C, 0x01, 0x00, 0x00, 0x00, 0xE8, 0x03, 0x00, 0x00};
  EXPECT_EQ(rtt2, Encoded(CTPPduRTT2(1, 1000, TP_PDU_RTT2_REQ), 9));
  CTPPduRTT2 decoded(TP_PDU_RTT2_RESP);
  DecodeAfterType(decoded, rtt2);
  EXPECT_EQ(1u, decoded.GetTick());
  EXPECT_EQ(1000u, decoded.GetBytes());
}

TEST(TPPdu, ReliableUdpDataHeaders) {
  const Bytes body = {0xA1, 0xA2, 0xA3};
  Chain payload(body);

  CTPPduRUDPData data(0x01020304, payload.head, TP_PDU_RUDP_DATA);
  EXPECT_EQ(Concat({0x08, 0x04, 0x03, 0x02, 0x01, 0x03, 0x00}, body), Encoded(data, 7));

  CTPPduRUDPDataSplitFirst first(5000, 9, payload.head);
  EXPECT_EQ(Concat({0x09, 0x09, 0x00, 0x00, 0x00, 0x03, 0x00, 0x88, 0x13, 0x00, 0x00}, body),
            Encoded(first, 11));

  CTPPduRUDPChannelData channel(2, 1, payload.head, TP_PDU_RUDP_CHANNEL_DATA);
  EXPECT_EQ(Concat({0x0E, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x01}, body), Encoded(channel, 8));

  CTPPduRUDPChannelDataSplitFirst channelFirst(4000, 3, 1, payload.head);
  EXPECT_EQ(Concat({0x0F, 0x03, 0x00, 0x00, 0x00, 0x03, 0x00, 0x01, 0xA0, 0x0F, 0x00, 0x00}, body),
            Encoded(channelFirst, 12));

  CTPPduRUDPChannelDataSplitFirst decoded;
  DecodeAfterType(decoded, {0x0F, 0x03, 0x00, 0x00, 0x00, 0x03, 0x00, 0x01, 0xA0, 0x0F, 0x00, 0x00});
  EXPECT_EQ(3u, decoded.GetSeq());
  EXPECT_EQ(3u, decoded.GetDataLength());
  EXPECT_EQ(1u, decoded.GetChannel());
  EXPECT_EQ(4000u, decoded.GetTotalLength());

  // Without a payload the stream messages write nothing at all.
  EXPECT_EQ(Bytes(), Encoded(CTPPduRUDPData(TP_PDU_RUDP_DATA), 7));
  EXPECT_EQ(Bytes(), Encoded(CTPPduRUDPChannelData(TP_PDU_RUDP_CHANNEL_DATA), 8));
}

TEST(TPPdu, MissingNumberLists) {
  struct Case {
    unsigned entries;
    unsigned firstWritten;  // 1-based position in the list of the first entry written
  };
  for (const Case c : {Case{0, 1}, Case{3, 1}, Case{255, 1}, Case{300, 46}}) {
    CTPPduNACK::SeqList seqs;
    for (unsigned i = 1; i <= c.entries; ++i) seqs.push_back(i);
    CTPPduNACK nack(seqs, 0, 0);
    const unsigned count = c.entries > 255 ? 255 : c.entries;
    EXPECT_EQ(count, nack.GetCount());

    Bytes expected = {0x0A, 0x00, static_cast<uint8_t>(count)};
    for (unsigned seq = c.firstWritten; seq <= c.entries; ++seq) {
      expected.insert(expected.end(), {static_cast<uint8_t>(seq), static_cast<uint8_t>(seq >> 8), 0, 0});
    }
    const Bytes wire = Encoded(nack, 3 + 4 * count);
    EXPECT_EQ(expected, wire) << c.entries;

    CTPPduNACK decoded(TP_PDU_NACK);
    Chain in(wire);
    in.head->AdvancePackageReadPtr(1);
    ASSERT_EQ(0, decoded.DecodeFixLength(*in.head));
    EXPECT_EQ(count, decoded.GetCount());
    EXPECT_EQ(4 * count, decoded.GetListLength());
    ASSERT_EQ(0, decoded.DecodeOther(*in.head));
    if (count == 0) {
      EXPECT_EQ(nullptr, decoded.GetSeqs());
    } else {
      ASSERT_NE(nullptr, decoded.GetSeqs());
      EXPECT_EQ(count, decoded.GetSeqs()->size());
      EXPECT_EQ(c.firstWritten, decoded.GetSeqs()->front());
      EXPECT_EQ(Bytes(wire), Encoded(decoded, wire.size()));
    }
  }
}

TEST(TPPdu, AcknowledgementFlagAndDecoding) {
  EXPECT_EQ(Bytes({0x0B, 0x00, 0x09, 0x00, 0x00, 0x00, 0x01}), Encoded(CTPPduNACK(9, 7, 0), 7));
  EXPECT_EQ(Bytes({0x0B, 0x02, 0x09, 0x00, 0x00, 0x00, 0x00}), Encoded(CTPPduNACK(9, 0, 2), 7));

  CTPPduNACK ack(TP_PDU_ACK);
  DecodeAfterType(ack, {0x0B, 0x01, 0x05, 0x00, 0x00, 0x00, 0x01});
  EXPECT_EQ(1, ack.GetChannel());
  EXPECT_EQ(5u, ack.GetSeq());
  EXPECT_EQ(1, ack.GetFlag());
  Chain empty(Bytes{});
  EXPECT_EQ(0, ack.DecodeOther(*empty.head));
  EXPECT_EQ(nullptr, ack.GetSeqs());
}

TEST(TPPdu, ShortInputFailsTheStream) {
  corvane_test::LogCapture log;
  CTPPduConnResp resp;
  Chain in(Bytes{0x01, 0x00});
  EXPECT_NE(0, resp.DecodeFixLength(*in.head));
  EXPECT_EQ(0u, in.head->GetPackageLength());

  // A list announcing more entries than there are keeps what it read, and re-encodes consistently.
  CTPPduNACK nack(TP_PDU_NACK);
  Chain list(Bytes{0x00, 0x03, 0x01, 0x00, 0x00, 0x00, 0x02});
  ASSERT_EQ(0, nack.DecodeFixLength(*list.head));
  EXPECT_NE(0, nack.DecodeOther(*list.head));
  ASSERT_NE(nullptr, nack.GetSeqs());
  EXPECT_EQ(1u, nack.GetSeqs()->size());
  EXPECT_EQ(Bytes({0x0A, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00}), Encoded(nack, 7));
}

}  // namespace
