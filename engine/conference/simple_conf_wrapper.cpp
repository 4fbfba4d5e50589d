// The meeting facade: creation, initialisation, the join sequence, leave, options and teardown;
// the exported factory functions (simple_conf_wrapper_records.cpp converts IDs and records).
#include "engine/conference/simple_conf_wrapper.h"

#include <cstdlib>
#include <ctime>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/util_api.h"
#include "engine/conference/arm_conf.h"
#include "engine/conference/wcc_env.h"
#include "engine/net/dns_manager.h"
#include "engine/thread/assert_as.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"

namespace {

void ClearDns() {
  if (CDnsManager* dns = CDnsManager::Instance()) dns->ClearCache();
}

CUCResource FixedResource(uint16 type, uint32 value) {
  CUCResource res;
  res.m_wType = type;
  res.m_dwId = 0xFFFFFFFF;
  res.m_value.m_dwNumber = value;
  return res;
}

}  // namespace

IMeeting* CreateMeeting(BOOL bPrivateConf, BOOL bQueryServer) {
  return new CSimpleConfWrapper(bPrivateConf, bQueryServer);
}

void DestroyMeeting(IMeeting* pMeeting, BOOL) {
  if (auto* p = dynamic_cast<CSimpleConfWrapper*>(pMeeting)) p->Clear();
}

void NetChangeEx() {
  ClearDns();
}

CSimpleConfWrapper::CSimpleConfWrapper(BOOL bPrivateConf, BOOL bQueryServer)
    : m_bPrivateConf(bPrivateConf), m_bQueryServer(bQueryServer) {
  if (!m_bPrivateConf) InitWCCEnv(nullptr);
  m_ownerThread = GetCurrentThreadId();
  CThreadManager* mgr = CThreadManager::Instance();
  CThreadWrapper* main = mgr->GetMainThread();
  CThreadWrapper* own = main && IsThreadEqual(main->GetId(), m_ownerThread) ? main : mgr->GetNetworkThread(m_ownerThread);
  m_pMsgQueue = own ? own->GetMsgQueue() : nullptr;
  ClearDns();
}

CSimpleConfWrapper::~CSimpleConfWrapper() {
  clear_i();
  m_conf = nullptr;
  m_joinRes.clear();
  if (!m_bPrivateConf) ClearWCCEnv();
}

void CSimpleConfWrapper::Clear() {
  if (IsEqualCurrentThread(m_ownerThread) || !m_pMsgQueue) {
    delete this;
    return;
  }
  m_pMsgQueue->Post(new CDestroyMsg(this), IMsgQueue::MP_NORMAL);
}

void CSimpleConfWrapper::clear_i() {
  for (CSmartPointer<CSimpleSession>& session : m_sessions) {
    if (!session) continue;
    session->Clear();
    session = nullptr;
  }
  m_room = nullptr;
  m_mapGlobal2User.clear();
  m_mapUser2Global.clear();
  m_mapLeftUser2Global.clear();
  m_timer.Cancel();
}

int CSimpleConfWrapper::Init(CMeetInitParam& param, DWORD dwResourceNum, const CSimpleResource* resources,
                             const CUCRosterInfo& userInfo, IMeetingSink* pSink) {
  if (m_conf && ConfEnded()) {
    // The meeting was left or ended: that connection reports nothing any more, so the next join
    // takes a new one. A connection that only lost its link is kept for the re-join.
    LOG_THIS_INFO("CSimpleConfWrapper::Init, the former conference connection has ended, a new one follows");
    m_conf = nullptr;
    m_bConfLeft = 0;
    m_bLinkLost = 0;
  }
  if (m_conf && m_bLinkLost) {
    // The room's re-join starts with Init, as every join does; the kept connection carries it,
    // with the parameters of the first Init. A refusal, as before, but no misuse to report.
    LOG_THIS_INFO("CSimpleConfWrapper::Init, the conference connection is kept for the re-join");
    return RV_ERROR_ALREADY_OPEN;
  }
  if (m_conf && m_bRoomRefused) {
    // The room refused its registration and the room joins again (a refusal it does not report
    // as final): the conference is still joined, so the Join that follows registers the room anew.
    LOG_THIS_INFO("CSimpleConfWrapper::Init, the conference connection is kept to register the room again");
    return RV_ERROR_ALREADY_OPEN;
  }
  if (m_conf) {
    UC_ASSERT_AS(false, "m_conf.Get() == NULL");
    return RV_ERROR_ALREADY_OPEN;
  }
  m_initParam.m_strConfID = param.m_strConfID;
  m_initParam.m_strConfName = param.m_strConfName;
  m_initParam.m_strConfPass = param.m_strConfPassword;
  m_initParam.m_serviceType = static_cast<ServiceType>(param.m_serviceType);
  m_initParam.m_llSiteID = param.m_llSiteID;
  m_initParam.m_llUserID = param.m_llUserID;
  m_initParam.m_userRole = param.m_userRole;
  m_initParam.m_strMainIDC = param.m_strMainIDC;
  m_initParam.m_strAlbAddr = param.m_strAlbAddr;
  m_initParam.m_strAlbAddr2 = param.m_strAlbAddr2;
  m_initParam.m_dwSiteLicense = m_initParam.m_dwConfLicense = m_initParam.m_dwPanelist = 0;
  m_initParam.m_dwEndTime = m_initParam.m_dwConfFlag = m_initParam.m_dwReserved = 0;
  m_initParam.m_dwStartTime = static_cast<uint32>(time(nullptr));
  m_initParam.m_wRoomNum = 1;

  std::list<CIDCPingInfo> idcs;
  for (const CAccessInfo& a : param.m_idcs) {
    idcs.emplace_back(a.url, a.id, static_cast<uint16>(a.type));
  }

  if (m_bPrivateConf) {
    m_conf = new CArmConf;
  } else {
    IGCCInterface* conf = nullptr;
    if (CreateWCC(&conf) != 0 || !conf) return RV_ERROR_FAILURE;
    m_conf = conf;
  }
  int rv = m_conf->Init(this, m_initParam, &idcs);
  LOG_THIS_INFO("CSimpleConfWrapper::Init, rv=" << rv << ",dwResourceNum=" << dwResourceNum);
  if (rv != 0) return rv;
  if (!m_bQueryServer) {
    uint8 direct = 1;
    m_conf->SetOpt(0, &direct);
  }
  m_userInfo = userInfo;
  m_joinRes.clear();
  m_joinRes.push_back(FixedResource(22, 0));
  m_joinRes.push_back(FixedResource(34, 1));
  if (resources && dwResourceNum) {
    m_joinRes.resize(2 + static_cast<size_t>(dwResourceNum));
    Resource2Platform(resources, dwResourceNum, &m_joinRes[2]);
  }
  m_pSink = pSink;
  return 0;
}

int CSimpleConfWrapper::Join(UserRole role, BOOL bInvisible) {
  if (!m_conf) {
    UC_ASSERT_AS(false, "m_conf.Get()");
    return RV_ERROR_NOT_OPEN;
  }
  m_userInfo.m_dwRole = role;
  m_bInvisible = bInvisible;
  if (m_bRoomRefused && m_room) {
    m_bRoomRefused = 0;
    return m_room->Register(m_bInvisible ? 0x20002 : 0x20001, m_userInfo);
  }
  m_mapGlobal2User.clear();
  if (m_bQueryServer) return m_conf->Ping();  // the host and presenter flags travel with the server choice
  // Straight to the server: a conference back at its start after a lost link goes to the same
  // server again, as the first join did.
  if (static_cast<CArmConf*>(m_conf.Get())->GetStatus() == CONF_INITED) {
    uint8 direct = 1;
    m_conf->SetOpt(0, &direct);
  }
  return m_conf->Join(0, nullptr, 0, nullptr, &m_userInfo);
}

int CSimpleConfWrapper::Leave(BOOL bClose) {
  if (!m_conf) {
    UC_ASSERT_AS(false, "m_conf.Get()");
    return RV_ERROR_NOT_OPEN;
  }
  return m_conf->Leave(0, bClose);
}

DWORD CSimpleConfWrapper::GetConfTimeStamp() {
  auto* conf = static_cast<CArmConf*>(m_conf.Get());
  return conf ? conf->GetConfTime() : 0;
}

int CSimpleConfWrapper::GetMeetingConfig(std::string& config) {
  if (!m_conf) return RV_ERROR_NOT_OPEN;
  return m_conf->GetOpt(5, &config);
}

int CSimpleConfWrapper::GetOpt(DWORD option, void* value) {
  if (!value) return RV_ERROR_INVALID_ARG;
  if (option == MEETING_OPT_AUDIO_CODEC) {
    *static_cast<uint32*>(value) = m_joinRes.empty() ? 0 : m_joinRes[0].m_value.m_dwNumber;
    return 0;
  }
  if (m_conf) m_conf->GetOpt(option, value);
  return 0;
}

int CSimpleConfWrapper::SetOpt(DWORD option, void* value) {
  if (!value) return RV_ERROR_INVALID_ARG;
  if (option == MEETING_OPT_SUPPORT_AAC) {
    m_bSupportAAC = *static_cast<uint8*>(value);
    LOG_THIS_INFO("CSimpleConfWrapper::SetOpt, support aac=" << static_cast<int>(m_bSupportAAC));
    return 0;
  }
  if (option == MEETING_OPT_AUDIO_CODEC) {
    if (m_joinRes.empty()) return RV_ERROR_WRONG_STATE;
    m_joinRes[0].m_value.m_dwNumber = *static_cast<uint32*>(value);
    return 0;
  }
  return m_conf ? m_conf->SetOpt(option, value) : 0;
}

void CSimpleConfWrapper::OnPingConfirm(int result) {
  if (!m_conf) return;  // only the connection the facade holds reports here
  if (result == 0) {
    m_dwQueryRetries = 0;
    if (!m_joinRes.empty() && m_joinRes[0].m_value.m_dwNumber == 0) {
      std::string config;
      m_conf->GetOpt(5, &config);
      std::string conf;
      unsigned pos = 0;
      if (!config.empty()) CUtilAPI::XMLGetElement(config, pos, "conf", conf, 1);
      if (!conf.empty()) {
        // The configuration document names the audio codec "codec", as the configuration
        // parser and the audio module read it.
        std::string audio, codec;
        pos = 0;
        CUtilAPI::XMLGetElement(conf, pos, "audio", audio, 1);
        if (!audio.empty()) CUtilAPI::XMLGetAttribute(audio, "codec", codec);
        if (!codec.empty()) {
          m_joinRes[0].m_value.m_dwNumber = static_cast<uint32>(atol(codec.c_str()));
          LOG_THIS_INFO("CSimpleConfWrapper::OnPingConfirm,CODEC TYPE =" << m_joinRes[0].m_value.m_dwNumber);
          if (!m_bSupportAAC && m_joinRes[0].m_value.m_dwNumber != 97) {
            if (m_pSink) m_pSink->OnJoinConfirm(17, 0, nullptr);
            return;
          }
        }
        if (m_joinRes.size() >= 2) {
          std::string notify;
          CUtilAPI::XMLGetAttribute(conf, "usernotify", notify);
          m_joinRes[1].m_value.m_dwNumber = notify == "false" ? 0 : 1;
        }
      }
    }
    m_conf->Join(static_cast<uint32>(m_joinRes.size()), m_joinRes.data(), 0, nullptr, &m_userInfo);
    return;
  }
  if (result == 3 || result == 4 || result == 5 || result == 15 || m_dwQueryRetries >= m_dwQueryRetryLimit) {
    // A query that keeps failing is reported rather than repeated for ever.
    m_dwQueryRetries = 0;
    if (m_pSink) m_pSink->OnJoinConfirm(result, 0, nullptr);
    return;
  }
  ++m_dwQueryRetries;
  m_timer.Schedule(this, CTimeValueWrapper(kQueryRetryMs / 1000, 0), 1);
}

void CSimpleConfWrapper::OnTimer(CTimerWrapper*) {
  Join(static_cast<UserRole>(m_userInfo.m_dwRole), m_bInvisible);
}

void CSimpleConfWrapper::OnJoinConfirm(int result, uint32 nodeId, uint32 svrNodeId, uint32 rootSvrId,
                                       uint32 resNum, const CUCResource*, uint32 defRoomId, uint16,
                                       const CUCResource*) {
  if (!m_conf) return;
  if (result != 0 && result != 9) {
    UC_ASSERT_AS(resNum == 0, "dwResourceNum == 0");
    if (m_pSink) m_pSink->OnJoinConfirm(result, 0, nullptr);
    return;
  }
  m_bLinkLost = 0;
  m_dwNodeID = nodeId;
  m_dwSvrNodeID = svrNodeId;
  m_dwRootSvrID = rootSvrId;
  m_userInfo.m_dwFirst = nodeId;
  IUCRoom* room = nullptr;
  if (m_conf->AttachRoom(defRoomId, room) != 0 || !room) {
    LOG_THIS_ERROR("CSimpleConfWrapper::OnJoinConfirm, no default room, id=" << defRoomId);
    if (m_pSink) m_pSink->OnJoinConfirm(RV_ERROR_NOT_FOUND, 0, nullptr);
    return;
  }
  m_room = room;
  room->ReleaseReference();  // AttachRoom's reference is now m_room's
  m_room->Init(this);
  m_room->Register(m_bInvisible ? 0x20002 : 0x20001, m_userInfo);
  if (m_pSink) {
    std::string config;
    GetMeetingConfig(config);
    m_pSink->OnBroadConfig(config, 0);
  }
}

void CSimpleConfWrapper::OnRegisterConfirm(int result, DWORD userId, DWORD resCount, const CUCResource* res) {
  if (!m_room) {
    UC_ASSERT_AS(false, "m_room.Get()");
    return;
  }
  m_dwRoomUserID = userId;
  const int code = result & ~0x1000;
  m_bRoomRefused = code != 0 && code != 9 ? 1 : 0;
  LOG_THIS_INFO("CSimpleConfWrapper::OnRegisterConfirm,nResult=" << result << ", sink=" << m_pSink
                                                                  << ", user=" << userId);
  if (!m_pSink) return;
  std::vector<CSimpleResource> list(res ? resCount : 0);
  if (!list.empty()) Resource2Simple(res, resCount, list.data());
  m_pSink->OnJoinConfirm(result, static_cast<DWORD>(list.size()), list.empty() ? nullptr : list.data());
}

void CSimpleConfWrapper::OnUnregisterConfirm(int) {
  m_room = nullptr;
}

void CSimpleConfWrapper::OnUnregisterNotify(int, DWORD) {
  m_room = nullptr;
}

bool CSimpleConfWrapper::ConfEnded() const {
  const auto* conf = static_cast<const CArmConf*>(m_conf.Get());
  return m_bConfLeft || !conf->GetSink() || conf->GetStatus() == CONF_NONE;
}

void CSimpleConfWrapper::OnLeaveConfirm(int result) {
  m_bConfLeft = 1;
  m_bRoomRefused = 0;
  clear_i();
  if (m_pSink) m_pSink->OnLeaveConfirm(result);
}

void CSimpleConfWrapper::OnLeaveIndication(int reason, uint32) {
  m_bLinkLost = 1;
  m_bRoomRefused = 0;
  clear_i();
  if (m_pSink) m_pSink->OnLeaveIndication(reason);
}
