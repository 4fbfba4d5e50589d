// CArmConf, sending: data to the server with its bandwidth sample, the pacing budget after each
// send, the conference clock, and the options its user sets and reads.
#include "engine/conference/arm_conf.h"

#include <algorithm>

#include "engine/base/log_wrapper.h"
#include "engine/base/relative_time_stamp.h"
#include "engine/base/result_codes.h"
#include "engine/base/tick_count.h"
#include "engine/conference/arm_transport.h"
#include "engine/pdu/conference_pdu.h"
#include "engine/thread/assert_as.h"

// Sends packages over the link and turns the results into network notices, bandwidth samples and a
// pace for the command link. A failed send marks the network bad, and OnSend clears that mark and
// sets the new pace. CalBW measures both directions, fed by SendData here and by the receive path,
// and GetOpt reads its figures. The options can lift the pacing or name the server directly.
int CArmConf::SendData(CDataPackage& pkg, uint16 wFlag) {
  if (!m_net || m_status > CONF_OPEN) return RV_ERROR_WRONG_STATE;
  int rv = m_net->SendData(pkg, wFlag);
  const uint32 now = get_tick_count();
  if (ArmIsVoice(wFlag)) {
    if (rv == 0) {
      m_dwNetBadNotify = 0;
    } else if (rv == RV_ERROR_NOT_IMPLEMENTED) {
      // The first such voice failure only sets a deadline. With failures at ticks 1000, 4000 and
      // 6200, the deadline is 6000, the second stays silent, and the third notifies and moves the
      // deadline to 11200.
      if (m_dwNetBadNotify == 0) {
        m_dwNetBadNotify = now + 5000;
      } else if (static_cast<int32_t>(now - m_dwNetBadNotify) >= 0) {
        if (m_pSink) m_pSink->OnNetStatus(IGCCSink::NET_STILL_BAD, 1);
        m_dwNetBadNotify = now + 5000;
      }
    }
  }
  if (rv != 0) {
    m_dwSendFailTick = now;
    // The flag limits this to one notice per bad spell, until OnSend resets it.
    if (!m_bNetBad) {
      m_bNetBad = 1;
      if (m_pSink) m_pSink->OnNetStatus(IGCCSink::NET_BAD, 1);
    }
    // The caller sees success for this code, though the failure has been recorded above.
    return rv == RV_ERROR_NOT_IMPLEMENTED ? 0 : rv;
  }
  CalBW(1, 0);
  m_dwSendFailTick = 0;
  return 0;
}

void CArmConf::CalBW(uint8 bSend, uint8 bForce) {
  const uint32 now = get_tick_count();
  if (bSend) {
    // The strict comparison keeps the divisor above zero, even when bForce skips the five-second
    // window.
    if (m_dwSendStart < now && (bForce || now - m_dwSendStart >= 5000)) {
      m_dwSendBW = m_net ? static_cast<uint32>(m_net->GetTotalSend() * 8000.0 / (now - m_dwSendStart)) : 0;
      if (m_net) m_net->ResetTotalSend();
      m_dwSendStart = now;
    }
  } else if (m_dwRecvStart < now && (bForce || now - m_dwRecvStart >= 5000)) {
    // Bytes times 8000 over milliseconds gives bits per second: 62500 bytes in 5000 ms make
    // 100000.
    m_dwRecvBW = static_cast<uint32>(m_dwTotalRecv * 8000.0 / (now - m_dwRecvStart));
    m_dwTotalRecv = 0;
    m_dwRecvStart = now;
  }
  if (now >= m_dwLastBWLog + 5000 && m_net) {
    LOG_THIS_INFO("CConf::CalBW, send=" << m_dwSendBW << ", recv=" << m_dwRecvBW << ", av=" << m_net->m_dwAVSendNum
                                        << ", data=" << m_net->m_dwDataSendNum << ", cmd=" << m_net->m_dwCmdSendNum);
    m_net->m_dwAVSendNum = m_net->m_dwDataSendNum = m_net->m_dwCmdSendNum = 0;
    m_dwLastBWLog = now;
  }
}

void CArmConf::OnSend(uint8 bCmd) {
  if (m_bNetBad) {
    m_bNetBad = 0;
    if (m_pSink) m_pSink->OnNetStatus(IGCCSink::NET_GOOD, 1);
  }
  if (bCmd == 0 && !m_bNoPaceList && m_net) {
    // The command link is paced at its own current rate; ReportBW lets it grow from there.
    m_dwLastSendAdjust = get_tick_count();
    uint32 total = 0, data = 0;
    m_net->GetBW(total, data, 1);
    // What data does not use goes to the command link, with a floor of 4096: a total of 50000 with
    // 20000 of data leaves 30000, while 22000 leaves 2000 and is raised to 4096.
    m_dwPaceBW = std::max<uint32>(total - data, 4096);
    m_net->SetSendBW(m_dwPaceBW, 1);
  }
}

uint32 CArmConf::GetConfTime() {
  return m_pTimeStamp->GetRelativeTimeStamp();
}

int CArmConf::SetOpt(uint32 id, void* value) {
  if (!value) return RV_ERROR_INVALID_ARG;
  switch (id) {
    case 0: {
      if (!*static_cast<uint8*>(value)) return 0;
      // Direct-server mode: the load-balancer address is the conference server.
      m_svrAddr.Set(m_param.m_strAlbAddr.c_str());
      auto afterScheme = [](const std::string& text) {
        size_t pos = text.find("://");
        return pos == std::string::npos ? text : text.substr(pos + 3);
      };
      m_strConnectSvr = afterScheme(m_param.m_strAlbAddr);
      // Without a second address, the first one also serves as the top server.
      m_strTopSvr = m_param.m_strAlbAddr2.empty() ? m_strConnectSvr : afterScheme(m_param.m_strAlbAddr2);
      m_bHaveTopSvr = 1;
      SetStatus(CONF_GETSVR);
      return 0;
    }
    case 2:
      m_bNoPaceList = *static_cast<uint8*>(value);
      // At this value ReportBW returns at once, so the pace no longer grows.
      if (m_bNoPaceList) m_dwPaceBW = 0xFFFFFFFF;
      if (m_net) {
        m_net->SetNoPaceList(m_bNoPaceList);
        if (m_bNoPaceList)
          m_net->SetSendBW(0xFFFFFFFF, 1);
        else
          m_net->ClearCache();
      }
      return 0;
    case 261:
      // The value is inverted: nonzero switches the discarding off.
      if (m_net) m_net->SetVoIPDiscard(!*static_cast<uint8*>(value));
      return 0;
    default:
      return RV_ERROR_NOT_IMPLEMENTED;
  }
}

int CArmConf::GetOpt(uint32 id, void* out) {
  if (!out) return RV_ERROR_INVALID_ARG;
  switch (id) {
    case 3:
    case 4: {
      // A reference, so that the value CalBW writes below is the one returned.
      uint32& bw = id == 3 ? m_dwSendBW : m_dwRecvBW;
      if (!m_net || m_net->IsFakeSvr()) {
        *static_cast<uint32*>(out) = 0;
        return 0;
      }
      // Zero may mean that no window has ended yet, so a sample is forced from the time elapsed so
      // far.
      if (bw == 0) CalBW(id == 3, 1);
      *static_cast<uint32*>(out) = bw;
      return 0;
    }
    case 5:
      *static_cast<std::string*>(out) = m_strConfig;
      return 0;
    default:
      return RV_ERROR_NOT_IMPLEMENTED;
  }
}
