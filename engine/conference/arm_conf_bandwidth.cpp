// Pacing of the conference's command link: the server's bandwidth report, the growth of the pace
// while nothing holds it back, the periodic conference-clock check, and the pace-list notice.
#include <algorithm>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/tick_count.h"
#include "engine/conference/arm_conf.h"
#include "engine/conference/conference_pace.h"
#include "engine/pdu/conference_pdu.h"
#include "engine/pdu/mcu_status_pdu.h"

using conference_pace::kUnlimited;
using conference_pace::kUnlimitedFrom;

bool conference_pace::PaceFromReport(uint32 bw, uint16 voiceBW, uint32 dataRate, uint32& lastBW, uint32& pace) {
  if (bw >= kUnlimitedFrom) {
    pace = kUnlimited;
    return true;
  }
  if (dataRate <= 512) return false;
  if (dataRate >= 1.05 * voiceBW) {
    // The server gets less than the client sends: the command link gives way.
    if (bw < 4096) return false;
    lastBW = std::max<uint32>(bw - 4096, 2048);
  } else {
    if (lastBW == kUnlimited) return false;
    lastBW = static_cast<uint32>(lastBW * 1.1);
  }
  pace = lastBW;
  return true;
}

uint32 conference_pace::GrownPace(uint32 pace, uint32 sinceAdjustMs, bool& doubled) {
  doubled = false;
  if (pace == kUnlimited) return pace;
  if (sinceAdjustMs > 60000) {
    doubled = true;
    pace = pace >= kUnlimitedFrom ? kUnlimitedFrom : pace * 2;
  } else {
    pace = static_cast<uint32>(pace * (pace < 8192 ? 1.2 : 1.1));
  }
  return pace >= kUnlimitedFrom ? kUnlimited : pace;
}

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
  uint32 total = 0, data = 0;
  if (bw < kUnlimitedFrom) {
    const int rv = m_net->GetBW(total, data, 1);
    if (rv != 0) return rv;
  }
  uint32 pace = 0;
  if (conference_pace::PaceFromReport(bw, pdu.GetVoIPBW(), data, m_dwLastBW, pace)) m_net->SetSendBW(pace, 1);
  return 0;
}

void CArmConf::ReportBW() {
  if (!m_net || m_bNoPaceList || m_dwPaceBW == kUnlimited) return;
  const uint32 now = get_tick_count();
  if (!(now > m_dwLastSendAdjust + 10000)) return;
  bool doubled = false;
  m_dwPaceBW = conference_pace::GrownPace(m_dwPaceBW, now - m_dwLastSendAdjust, doubled);
  if (doubled) m_dwLastSendAdjust = now;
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
  CArmRoom* room = GetDefaultRoom();
  if (!room) return RV_ERROR_FAILURE;
  // The server learns whether this client paces its command link from a default-room resource.
  CUCUpdateResource update;
  update.m_dwUpdateType = UT_MODIFY;
  update.m_resource.m_wType = 6;
  update.m_resource.m_dwId = 0xFFFFFFFF;
  update.m_resource.m_strDesc = "PaceListNotity";
  update.m_resource.m_value.m_dwNumber = m_bNoPaceList;
  return room->UpdateResource(&update, 1);
}
