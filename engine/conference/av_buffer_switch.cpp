/*
 * Turns the jitter buffer on and off for the conference and stands between the two: Take diverts
 * session data into the buffer, and what the buffer releases returns through HandleRoomData with a
 * flag that keeps Take from catching it again.
 */
#include "engine/conference/av_buffer_switch.h"

#include <algorithm>

#include "engine/base/log_wrapper.h"
#include "engine/conference/arm_conf.h"

CAVBufferSwitch::~CAVBufferSwitch() = default;

void CAVBufferSwitch::BufferAV(uint8 bBuffer) {
  LOG_THIS_INFO("CConf::BufferAV, buffer=" << unsigned(bBuffer) << ", have=" << (m_buffer ? 1 : 0));
  if (bBuffer) {
    if (!m_buffer) m_buffer = std::make_unique<CAVBuffer>(this);
    return;
  }
  if (!m_buffer) return;
  // Taken out first: a release may turn the switch again.
  std::unique_ptr<CAVBuffer> buffer = std::move(m_buffer);
  // With m_buffer already empty, released messages and new arrivals pass Take untouched; the local
  // pointer deletes the buffer once the flush returns.
  buffer->NoData();
}

void CAVBufferSwitch::Drop() {
  m_buffer.reset();
  m_asChannels.clear();
}

void CAVBufferSwitch::ASChannel(uint32 channelId, uint8 bAdd) {
  auto it = std::find(m_asChannels.begin(), m_asChannels.end(), channelId);
  if (bAdd && it == m_asChannels.end()) m_asChannels.push_back(channelId);
  if (!bAdd && it != m_asChannels.end()) m_asChannels.erase(it);
  LOG_THIS_INFO("CConf::ASChannel, id=" << channelId << ", add=" << unsigned(bAdd)
                                        << ", size=" << m_asChannels.size());
}

bool CAVBufferSwitch::Take(CUcPduBase& pdu, uint8 bFromBuffer, int& rv) {
  if (bFromBuffer || !m_buffer || pdu.GetType() != 1015) return false;
  // The type test above is what makes this cast valid, as 1015 marks the CUcSvrSessAppData
  // message.
  rv = m_buffer->Recv(static_cast<CUcSvrSessAppData&>(pdu));
  return true;
}

int CAVBufferSwitch::HandleRoomData(CUcPduBase& pdu, uint8 bFromBuffer) {
  return m_pConf ? m_pConf->HandleRoomData(pdu, bFromBuffer) : 0;
}

uint32 CAVBufferSwitch::GetConfTime() {
  return m_pConf ? m_pConf->GetConfTime() : 0;
}

uint8 CAVBufferSwitch::IsASChannel(uint32 channelId) {
  return std::find(m_asChannels.begin(), m_asChannels.end(), channelId) != m_asChannels.end() ? 1 : 0;
}
