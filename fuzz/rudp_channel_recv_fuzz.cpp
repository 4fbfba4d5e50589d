// The reliable UDP channel receive buffer and the channel resend ring driven by tuples of
// (operation, sequence number, length): channel PDUs in either mode, resend requests and timer
// ticks. The records stay within the sender's ring whatever arrives.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/tp/send_buffer_ttl.h"
#include "engine/tp/tp_pdu.h"
#include "engine/tp/udp_recv_buffer_rtt.h"

#include "fuzz/rudp_fuzz_support.h"

namespace {

using rudp_fuzz::Check;
using rudp_fuzz::g_nowUs;

class Owner : public IUdpBufferOwner {
 public:
  int SendPduData(CDataPackage& pdu) override {
    Check(pdu.GetPackageLength() <= 8 + 65535);
    return 0;
  }
  void DeliverToSink(CDataPackage&) override { ++delivered; }
  bool IsIdle() const override { return false; }
  void OnBufferFailure(int) override { Check(false); }  // channel data never ends the link
  unsigned delivered = 0;
};

char g_payload[65535];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 7 * 8192) return 0;
  rudp_fuzz::UseFakeClock();
  {
    Owner owner;
    CUdpRecvBufferRTT buffer(&owner);
    CSendBufferTTL ring(&owner);
    buffer.SetOrdered(data[0] & 1);
    buffer.SetMaxDelay(data[0] & 2 ? 750 : 1000);
    CTPPduNACK::SeqList asked;
    for (size_t at = 1; at + 7 <= size; at += 7) {
      uint8_t op = data[at];
      uint32_t sn;
      uint16_t len;
      memcpy(&sn, data + at + 1, 4);
      memcpy(&len, data + at + 5, 2);
      if (op & 0x80) sn = buffer.GetCallbackSN() + (sn & 0x3FF);
      CDataPackage payload(len, g_payload, CDataPackage::DONT_DELETE, len);
      switch (op & 3) {
        case 0: {
          CTPPduRUDPChannelData pdu(sn, 1, &payload, TP_PDU_RUDP_CHANNEL_DATA);
          buffer.RecvData(&pdu);
          break;
        }
        case 1: {  // the sender's side: keep it, and collect a request for it
          CTPPduRUDPChannelData pdu(sn, 1, &payload, TP_PDU_RUDP_CHANNEL_DATA);
          CDataPackage* out = new CDataPackage(8, nullptr, CDataPackage::DUPLICATED);
          pdu.Encode(*out);
          ring.AddData(*out, sn, 750, 1);
          out->DestroyPackage();
          if (asked.size() < 255) asked.push_back(sn ^ (len & 0x3FF));
          break;
        }
        case 2: {
          CTPPduNACK nack(asked, 1, 0);
          ring.Ack(&nack);
          asked.clear();
          break;
        }
        default:
          g_nowUs += static_cast<int64_t>(len) * 400;  // up to about 26 s
          buffer.OnTimer(nullptr);
          break;
      }
      Check(buffer.GetRecordCount() <= CUdpRecvBufferRTT::kWindow);
    }
  }
  CSystemClock::SetSource(nullptr);
  return 0;
}
