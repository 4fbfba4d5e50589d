// The reliable UDP stream receive buffer driven by tuples of (operation, sequence number,
// length, announced total): in-order, duplicate, far-ahead and split PDUs and timer ticks. The
// hold and the split messages must stay within their caps whatever arrives.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/tp/tp_pdu.h"
#include "engine/tp/udp_recv_buffer.h"

#include "fuzz/rudp_fuzz_support.h"

namespace {

using rudp_fuzz::Check;
using rudp_fuzz::g_nowUs;

class Owner : public IUdpBufferOwner {
 public:
  int SendPduData(CDataPackage& pdu) override {
    Check(pdu.GetPackageLength() <= 3 + 4 * CUdpRecvBuffer::kMaxRequestNum);
    return idle ? 10015 : 0;
  }
  void DeliverToSink(CDataPackage& payload) override {
    Check(!idle);
    Check(payload.GetPackageLength() <= CUdpRecvBuffer::kMaxMessageSize);
  }
  bool IsIdle() const override { return idle; }
  void OnBufferFailure(int reason) override {
    Check(reason == 10009 || reason == 20016);
    idle = true;
  }
  bool idle = false;
};

char g_payload[65535];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 11 * 4096) return 0;
  rudp_fuzz::UseFakeClock();
  Owner owner;
  {
    CUdpRecvBuffer buffer(&owner);
    for (size_t at = 0; at + 11 <= size && !owner.idle; at += 11) {
      uint8_t op = data[at];
      uint32_t sn, total;
      uint16_t len;
      memcpy(&sn, data + at + 1, 4);
      memcpy(&len, data + at + 5, 2);
      memcpy(&total, data + at + 7, 4);
      if (op & 0x80) sn = buffer.GetCallbackSN() + (sn & 0x3FFF);  // near the gap, where it matters
      CDataPackage payload(len, g_payload, CDataPackage::DONT_DELETE, len);
      switch (op & 3) {
        case 0:
          buffer.RecvData(new CTPPduRUDPData(sn, &payload, TP_PDU_RUDP_DATA));
          break;
        case 1:
          if (op & 0x40) total = len + (total & 0xFFFF);  // a total the pieces can meet
          buffer.RecvData(new CTPPduRUDPDataSplitFirst(total, sn, &payload));
          break;
        default:
          g_nowUs += static_cast<int64_t>(len) * 4000;  // up to about 260 s
          buffer.OnTimer(nullptr);
          break;
      }
      Check(buffer.GetHeldBytes() <= CUdpRecvBuffer::kMaxHeldBytes);
      Check(buffer.GetHeldCount() <= CUdpRecvBuffer::kMaxHeldPdus);
    }
  }
  CSystemClock::SetSource(nullptr);
  return 0;
}
