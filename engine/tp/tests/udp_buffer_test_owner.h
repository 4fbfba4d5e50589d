// A stand-in connection for the reliable UDP buffers: it decodes every PDU the buffers send,
// keeps every message they deliver, and records the failures they report.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/data_package.h"
#include "engine/tp/tp_pdu.h"
#include "engine/tp/udp_buffer_owner.h"

namespace corvane_test {

struct SentPdu {
  uint8 type = 0xFF;
  uint8 channel = 0;
  DWORD seq = 0;  // ACK number, or the number of a resent data PDU
  uint8 flag = 0;
  std::vector<DWORD> list;  // NACK entries
  size_t length = 0;        // bytes of the whole PDU
};

class UdpBufferTestOwner : public IUdpBufferOwner {
 public:
  int SendPduData(CDataPackage& pdu) override {
    if (idle) return 10015;
    std::string bytes = pdu.FlattenPackage();
    SentPdu s;
    s.length = bytes.size();
    CDataPackage in(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                    static_cast<unsigned>(bytes.size()));
    uint8 type = 0xFF;
    in.Read(&type, 1);
    s.type = type;
    if (type == TP_PDU_ACK || type == TP_PDU_NACK) {
      CTPPduNACK nack(type);
      nack.DecodeFixLength(in);
      nack.DecodeOther(in);
      s.channel = nack.GetChannel();
      s.seq = nack.GetSeq();
      s.flag = nack.GetFlag();
      if (nack.GetSeqs()) s.list.assign(nack.GetSeqs()->begin(), nack.GetSeqs()->end());
    } else if (type == TP_PDU_RUDP_DATA || type == TP_PDU_RUDP_DATA_SPLIT_FIRST ||
               type == TP_PDU_RUDP_CHANNEL_DATA) {
      DWORD seq = 0;
      in.Read(&seq, 4);
      s.seq = seq;
    }
    sent.push_back(s);
    return 0;
  }
  void DeliverToSink(CDataPackage& payload) override {
    delivered.push_back(payload.FlattenPackage());
    payload.AdvancePackageReadPtr(payload.GetPackageLength());
    if (onDeliver) onDeliver();
  }
  bool IsIdle() const override { return idle; }
  void OnBufferFailure(int reason) override {
    failures.push_back(reason);
    idle = true;
  }

  // The PDUs of one type that were sent, in order.
  std::vector<SentPdu> Sent(uint8 type) const {
    std::vector<SentPdu> out;
    for (const SentPdu& s : sent)
      if (s.type == type) out.push_back(s);
    return out;
  }

  bool idle = false;
  std::vector<SentPdu> sent;
  std::vector<std::string> delivered;
  std::vector<int> failures;
  void (*onDeliver)() = nullptr;
};

// A payload of n bytes, each the low byte of seed + its index.
inline std::string PatternBytes(size_t n, unsigned seed = 0) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i);
  return s;
}

// Received PDUs as the connection's receive loop builds them (the payload is duplicated).
inline CTPPduRUDPData* StreamPdu(DWORD sn, const std::string& payload) {
  CDataPackage p(static_cast<unsigned>(payload.size()), payload.data(), CDataPackage::DONT_DELETE,
                 static_cast<unsigned>(payload.size()));
  return new CTPPduRUDPData(sn, &p, TP_PDU_RUDP_DATA);
}

inline CTPPduRUDPData* FirstPiece(DWORD sn, DWORD total, const std::string& payload) {
  CDataPackage p(static_cast<unsigned>(payload.size()), payload.data(), CDataPackage::DONT_DELETE,
                 static_cast<unsigned>(payload.size()));
  return new CTPPduRUDPDataSplitFirst(total, sn, &p);
}

inline std::unique_ptr<CTPPduRUDPChannelData> ChannelPdu(DWORD sn, const std::string& payload) {
  CDataPackage p(static_cast<unsigned>(payload.size()), payload.data(), CDataPackage::DONT_DELETE,
                 static_cast<unsigned>(payload.size()));
  return std::make_unique<CTPPduRUDPChannelData>(sn, 1, &p, TP_PDU_RUDP_CHANNEL_DATA);
}

inline std::unique_ptr<CTPPduNACK> Nack(const CTPPduNACK::SeqList& seqs, uint8 channel = 0) {
  return std::make_unique<CTPPduNACK>(seqs, channel, 1);
}

inline std::unique_ptr<CTPPduNACK> Ack(DWORD next, uint8 flag, uint8 channel = 0) {
  return std::make_unique<CTPPduNACK>(next, flag, channel);
}

}  // namespace corvane_test
