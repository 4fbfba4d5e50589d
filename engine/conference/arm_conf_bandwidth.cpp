// Pacing of the conference's command link: the server's bandwidth report, the growth of the pace
// while nothing holds it back, the periodic conference-clock check, and the pace-list notice.
#include <algorithm>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/tick_count.h"
#include "engine/conference/arm_conf.h"
#include "engine/pdu/conference_pdu.h"
#include "engine/pdu/mcu_status_pdu.h"

namespace {

constexpr uint32 kUnlimited = 0xFFFFFFFF;
constexpr uint32 kUnlimitedFrom = 0x20000;

}  // namespace

int CArmConf::HandleBWReport(CUcSvrMcuBWReport& pdu) {
  if (m_bNoPaceList || !m_net) return 0;
  const uint32 now = get_tick_count();
  const uint32 bw = pdu.GetBW();
  if (pdu.GetVoIPBW() == 0xFFFF) {
    // A network-quality notice, not a rate. The jitter buffer, once it exists, has its own view.
    if (bw >= 0x8000) {
      m_dwBWLowTick = now;
      if (m_pSink) m_pSink->OnNetStatus(IGCCSink::NET_BAD, 0);
    } else {
      if (m_pSink) m_pSink->OnNetStatus(IGCCSink::NET_GOOD, 0);
      m_dwBWLowTick = 0;
    }
    return 0;
  }
  if (bw >= kUnlimitedFrom) {
    m_net->SetSendBW(kUnlimited, 1);
    return 0;
  }
  uint32 total = 0, data = 0;
  const int rv = m_net->GetBW(total, data, 1);
  if (rv != 0) return rv;
  if (data <= 512) return 0;
  if (data >= 1.05 * pdu.GetVoIPBW()) {
    // The server gets less than the client sends: the command link gives way.
    if (bw >= 4096) {
      m_dwLastBW = std::max<uint32>(bw - 4096, 2048);
      m_net->SetSendBW(m_dwLastBW, 1);
    }
  } else if (m_dwLastBW != kUnlimited) {
    m_dwLastBW = static_cast<uint32>(m_dwLastBW * 1.1);
    m_net->SetSendBW(m_dwLastBW, 1);
  }
  return 0;
}

void CArmConf::ReportBW() {
  if (!m_net || m_bNoPaceList || m_dwPaceBW == kUnlimited) return;
  const uint32 now = get_tick_count();
  if (!(now > m_dwLastSendAdjust + 10000)) return;
  if (now - m_dwLastSendAdjust > 60000) {
    m_dwPaceBW = m_dwPaceBW > kUnlimitedFrom ? kUnlimitedFrom : m_dwPaceBW * 2;
    m_dwLastSendAdjust = now;
  } else {
    m_dwPaceBW = static_cast<uint32>(m_dwPaceBW * (m_dwPaceBW < 8192 ? 1.2 : 1.1));
  }
  if (m_dwPaceBW >= kUnlimitedFrom) m_dwPaceBW = kUnlimited;
  m_net->SetSendBW(m_dwPaceBW, 1);
}

void CArmConf::CheckSysc() {
  const uint32 now = get_tick_count();
  if (m_dwLastSyncTick == 0xFFFFFFFF || now - m_dwLastSyncTick < kSyncPeriodMs) return;
  CUcSvrRealtimeStampSyncCheck check(GetConfTime(), now);
  SendPdu(check, ARM_KIND_CMD);
  m_dwLastSyncTick = now;
}

int CArmConf::Notify2SvrPaceListInfo() {
  if (!GetDefaultRoom()) return RV_ERROR_FAILURE;
  // The room's resource update comes with the room layer.
  LOG_THIS_WARN("CConf::Notify2SvrPaceListInfo, the room cannot update its resources yet, nopace="
                << static_cast<int>(m_bNoPaceList));
  return RV_ERROR_NOT_IMPLEMENTED;
}
