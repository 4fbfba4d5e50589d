#include "engine/tp/send_buffer_ttl.h"

#include "engine/base/log_wrapper.h"
#include "engine/tp/tp_pdu.h"

void CSendBufferTTL::CSaveData::Set(DWORD sn, int ttl, CDataPackage& pdu) {
  Free();
  m_sn = sn;
  m_ttl = ttl;
  m_data = pdu.DuplicatePackage();
}

void CSendBufferTTL::CSaveData::Free() {
  if (m_data) m_data->DestroyPackage();
  m_data = nullptr;
}

CSendBufferTTL::CSendBufferTTL(IUdpBufferOwner* owner) : m_pTP(owner), m_ring(kRingSize) {}

int CSendBufferTTL::AddData(CDataPackage& pdu, DWORD sn, int ttl, BYTE byChannelID) {
  UC_ASSERT(byChannelID == 1);
  m_ring[sn % kRingSize].Set(sn, ttl, pdu);
  return 0;
}

bool CSendBufferTTL::Ack(const CTPPduNACK* nack) {
  if (nack->GetType() != TP_PDU_NACK || !nack->GetSeqs()) return true;
  for (DWORD sn : *nack->GetSeqs()) {
    CSaveData& slot = m_ring[sn % kRingSize];
    if (slot.m_sn != sn || !slot.m_data) continue;  // left the ring
    slot.m_data->SavePackageReadPtr();
    m_pTP->SendPduData(*slot.m_data);
    slot.m_data->RewindPackage(1);
  }
  return true;
}

void CSendBufferTTL::Clear() {
  for (CSaveData& slot : m_ring) slot.Free();
}
