// CSendBufferTTL: the ring of the last 512 channel PDUs sent, from which the sender resends what
// the receiver asks for. Number n lives in slot n mod 512, so a PDU can be resent until the one
// numbered 512 higher takes its slot; no clock is involved.
//
// Owned by its connection; network thread only. Each slot owns a duplicate of its PDU.
#pragma once

#include <vector>

#include "engine/base/data_package.h"
#include "engine/tp/udp_buffer_owner.h"

class CTPPduNACK;

class CSendBufferTTL {
 public:
  static constexpr DWORD kRingSize = 512;

  class CSaveData {
   public:
    CSaveData() = default;
    ~CSaveData() { Free(); }
    CSaveData(const CSaveData&) = delete;
    CSaveData& operator=(const CSaveData&) = delete;

    void Set(DWORD sn, int ttl, CDataPackage& pdu);
    void Free();

    DWORD m_sn = 0;
    int m_ttl = 0;
    CDataPackage* m_data = nullptr;  // owned duplicate
  };

  explicit CSendBufferTTL(IUdpBufferOwner* owner);

  // Keeps a duplicate of the encoded PDU in its slot; 0.
  int AddData(CDataPackage& pdu, DWORD sn, int ttl, BYTE byChannelID);
  // Resends what a NACK lists and the ring still holds; an ACK changes nothing. true.
  bool Ack(const CTPPduNACK* nack);
  // Frees every slot's PDU; the ring stays usable.
  void Clear();

 private:
  IUdpBufferOwner* m_pTP = nullptr;
  std::vector<CSaveData> m_ring;
};
