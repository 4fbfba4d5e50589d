#include "engine/conference/local_server/fake_svr.h"

#include "engine/base/byte_stream.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/tick_count.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/conference/arm_net.h"
#include "engine/pdu/conference_pdu.h"
#include "engine/pdu/mcu_pdu.h"
#include "engine/pdu/room_pdu.h"
#include "engine/pdu/session_pdu.h"
#include "engine/thread/assert_as.h"

namespace {

typedef CByteStreamT<CDataPackage, CLittleEndianConvertor> CLittleStream;

constexpr uint32 kServerNodeId = 0x10000000;
constexpr uint32 kFirstNodeId = 0x400100;

}  // namespace

int local_server::pdu_pd_apply::decode(CDataPackage& pkg) {
  CLittleStream is(pkg);
  is >> m_byHeader >> m_wType >> m_dwToken;
  return is.IsGood() ? 1 : 0;
}

int local_server::pdu_pd_apply::encode(CDataPackage& pkg) const {
  CLittleStream os(pkg);
  os << m_byHeader << m_wType << m_dwToken;
  return os.IsGood() ? 1 : 0;
}

CFakeSvr::CFakeSvr(CArmNet* pNet, uint8 bCmd, uint8) : m_pNet(pNet), m_bCmd(bCmd) {
  m_timer.Schedule(this, CTimeValueWrapper(0, kTickMs * 1000), 0);
}

CFakeSvr::~CFakeSvr() {
  LOG_THIS_INFO("CFakeSvr::~CFakeSvr");
  m_timer.Cancel();
  for (CDataPackage* p : m_rqstQueue) p->DestroyPackage();
  for (CDataPackage* p : m_echoQueue) p->DestroyPackage();
  m_rqstQueue.clear();
  m_echoQueue.clear();
}

int CFakeSvr::Connect(const CNetAddress&, const std::string&) {
  return 0;
}

int CFakeSvr::SendData(CDataPackage& pkg, uint16 wFlag) {
  if (wFlag & ARM_FLAG_LOOPBACK)
    m_echoQueue.push_back(pkg.DuplicatePackage());
  else if (ArmKind(wFlag) == ARM_KIND_CMD)
    m_rqstQueue.push_back(pkg.DuplicatePackage());
  return 0;
}

void CFakeSvr::Deliver(CDataPackage& pkg) {
  m_pNet->OnReceive(pkg, 1);
}

template <class P>
void CFakeSvr::Answer(P& pdu) {
  CDataPackage pkg(static_cast<unsigned>(pdu.GetLength()));
  int rv = pdu.Encode(pkg);
  if (rv != 0) {
    LOG_THIS_ERROR("CFakeSvr::Answer, can't encode type=" << pdu.GetType() << ", rv=" << rv);
    return;
  }
  Deliver(pkg);
}

void CFakeSvr::OnTimer(CTimerWrapper*) {
  CSmartPointer<IArmTransport> self(this);
  if (!m_bReady) {
    m_bReady = 1;
    m_pNet->OnTransportReady(0, m_bCmd, 0);
  }
  while (Held() && !m_rqstQueue.empty()) {
    CDataPackage* request = m_rqstQueue.front();
    m_rqstQueue.pop_front();
    CUcPduBase* raw = nullptr;
    int rv = CUcPduBase::DecodePdu(*request, raw);
    CSmartPointer<CUcPduBase> pdu(raw);
    request->DestroyPackage();
    if (rv != 0 || !raw) {
      LOG_THIS_WARN("CFakeSvr::OnRecvData, can't decode the data,rv = " << rv);
      continue;
    }
    if (Handle(*raw) != 0) return;
  }
  while (Held() && !m_echoQueue.empty()) {
    CDataPackage* echo = m_echoQueue.front();
    m_echoQueue.pop_front();
    Deliver(*echo);
    echo->DestroyPackage();
  }
}

std::unique_ptr<CUCResource> CFakeSvr::Channel(const std::string& name, uint32 number) {
  auto res = std::make_unique<CUCResource>();
  res->m_wType = 0;
  res->m_dwId = 0xFFFFFFFF;
  res->m_strDesc = name;
  res->m_value.m_dwNumber = number;
  return res;
}

std::vector<CUCResource*> CFakeSvr::Pointers(const ResourceList& list) {
  std::vector<CUCResource*> out;
  out.reserve(list.size());
  for (const auto& res : list) out.push_back(res.get());
  return out;
}

void CFakeSvr::AddDefaultRoomChannels() {
  const uint32 audio = NextChannel();
  m_roomReses.push_back(Channel("GEN_ROOM_DEF_CHANN_GET_A", audio));
  m_roomReses.push_back(Channel("GEN_ROOM_DEF_CHANN_GET_V", NextChannel()));
  NextChannel();
  m_roomReses.push_back(Channel("GEN_ROOM_DEF_CHANN_A_SVR", audio));
  NextChannel();
  m_roomReses.push_back(Channel("GEN_ROOM_DEF_CHANN_A", audio));
}

int CFakeSvr::Handle(CUcPduBase& pdu) {
  switch (pdu.GetType()) {
    case 110:
      return HandleJoin();
    case 112:
      return HandleLeave(pdu);
    case 114:
      return HandleCreateRoom(pdu);
    case 116:
      return HandleDestroyRoom(pdu);
    case 119: {
      CUcSvrBindDataChannRspn answer(std::string(), 0, 0, 0);
      Answer(answer);
      return 0;
    }
    case 210:
      return HandleRegisterRoom(pdu);
    case 233:
    case 314:
      return HandleRosterApply(pdu);
    case 214: {
      auto& rq = static_cast<CUcSvrSetUserRoleRoomRqst&>(pdu);
      CUcSvrSetUserRoleRoomRspn answer(rq.GetDstId(), rq.GetFirstId(), rq.GetFirstId(), rq.GetUserId(),
                                       rq.GetRole());
      Answer(answer);
      return 0;
    }
    case 216: {
      auto& rq = static_cast<CUcSvrSetUserPriRoomRqst&>(pdu);
      CUcSvrSetUserPriRoomRspn answer(rq.GetDstId(), rq.GetFirstId(), rq.GetUserId(), rq.GetPrivilege());
      Answer(answer);
      return 0;
    }
    case 218: {
      auto& rq = static_cast<CUcUserStatusRoomRqst&>(pdu);
      CUcUserStatusRoomRspn answer(rq.GetDstId(), rq.GetFirstId(), rq.GetFirstId(), rq.GetStatus());
      Answer(answer);
      return 0;
    }
    case 220:
      return HandleRoomUpdate(pdu);
    case 227:
      return HandleCreateSession(pdu);
    case 229:
      return HandleCloseSession(pdu);
    case 1011:
      return HandleRegisterSession(pdu);
    case 1013: {
      auto& rq = static_cast<CUcSvrSessUnRegisterRqst&>(pdu);
      CUcSvrSessUnRegisterRspn answer(rq.GetDstId(), rq.GetFirstId(), rq.GetDstId(), 0);
      Answer(answer);
      return 0;
    }
    case 1015:
      return HandleSessionAppData(pdu);
    case 1016:
      return HandleSessionUpdate(pdu);
    case 1020: {
      auto& rq = static_cast<CUcSvrSessAFHandleRqst&>(pdu);
      CUcSvrSessAFHandleRspn answer(rq.GetDstId(), rq.GetFirstId(), m_dwFileHandle, rq.GetHandleNum());
      m_dwFileHandle += rq.GetHandleNum();
      Answer(answer);
      return 0;
    }
    case 20210: {
      // The confirm names the channel first and the joining user as its destination.
      auto& rq = static_cast<CUcSvrMcuJoinChannRqst&>(pdu);
      CUcSvrMcuJoinChannRspn answer(rq.GetChannelId(), rq.GetNodeId(), 0);
      Answer(answer);
      return 0;
    }
    default:
      return 0;
  }
}

int CFakeSvr::HandleJoin() {
  std::unique_ptr<CUCResource> confChannel = Channel("GEN_CONF_DEF_CHANN", NextChannel());
  const uint32 roomId = NextRoom();
  AddDefaultRoomChannels();
  CUcSvrJoinConfRspn answer(0, kFirstNodeId, kServerNodeId, kServerNodeId, {confChannel.get()}, roomId, roomId,
                            Pointers(m_roomReses), {"127.0.0.1:1110"});
  Answer(answer);
  return 0;
}

int CFakeSvr::HandleLeave(CUcPduBase& pdu) {
  auto& rq = static_cast<CUcSvrLeaveConfRqst&>(pdu);
  const uint32 node = rq.GetSrcId();
  CUcSvrLeaveConfRspn answer(node, node, 0, 0, node, 0);
  Answer(answer);
  return RV_ERROR_FAILURE;  // the rest of the queue waits for the next tick
}

int CFakeSvr::HandleCreateRoom(CUcPduBase& pdu) {
  auto& rq = static_cast<CUcSvrCreateRoomRqst&>(pdu);
  const uint32 roomId = NextRoom();
  AddDefaultRoomChannels();
  for (uint16 i = 0; rq.GetRes() && i < rq.GetResNum(); ++i) {
    const CUCResource& asked = rq.GetRes()[i];
    std::unique_ptr<CUCResource> res = Channel(asked.m_strDesc, NextChannel());
    res->m_wType = asked.m_wType;
    res->m_dwId = asked.m_dwId;
    m_roomReses.push_back(std::move(res));
  }
  CUcSvrCreateRoomRspn answer(0, rq.GetDstId(), rq.GetFirstId(), rq.GetFirstId(), roomId, roomId,
                              Pointers(m_roomReses));
  Answer(answer);
  return 0;
}

int CFakeSvr::HandleDestroyRoom(CUcPduBase& pdu) {
  auto& rq = static_cast<CUcSvrDestoryRoomRqst&>(pdu);
  m_roomReses.clear();
  // The answer names the requester and the room it asked to destroy.
  CUcSvrDestoryRoomRspn answer(rq.GetDstId(), rq.GetFirstId(), 0, rq.GetThirdId(), rq.GetRoomId());
  Answer(answer);
  return 0;
}

int CFakeSvr::HandleRegisterRoom(CUcPduBase& pdu) {
  auto& rq = static_cast<CUcSvrRegisterRoomRqst&>(pdu);
  const uint32 user = NextNode();
  Registration& entry = m_registered[rq.GetDstId()];
  entry.roster = rq.GetRoster();
  entry.roster.m_dwFirst = user;
  // The room keeps the last all-users channel of the list as its own; so does the roster.
  for (const auto& res : m_roomReses)
    if (res->m_wType == 0 &&
        (res->m_strDesc == "GEN_ROOM_DEF_CHANN_A_SVR" || res->m_strDesc == "GEN_ROOM_DEF_CHANN_GET_A"))
      entry.channelAll = res->m_value.m_dwNumber;
  CUcSvrRegisterRoomRspn answer(rq.GetDstId(), rq.GetFirstId(), 0, user, rq.GetDstId(), Pointers(m_roomReses),
                                {});
  Answer(answer);
  return 0;
}

// The whole roster of a room is the user registered in it, sent as added on the room's
// all-users channel. A room nobody registered in has no roster to send.
int CFakeSvr::HandleRosterApply(CUcPduBase& pdu) {
  auto it = m_registered.find(pdu.GetDstId());
  if (it == m_registered.end()) return 0;
  auto* updates = new CUCRosterUpdate[1];
  updates[0].m_dwUpdateType = UT_ADD;
  updates[0].m_roster = it->second.roster;
  CUcRosterNotifyRoom notice(kServerNodeId, it->second.channelAll, 1, updates);
  Answer(notice);
  if (!notice.GetUpdates()) delete[] updates;  // the message forgets what it encoded
  return 0;
}

int CFakeSvr::HandleRoomUpdate(CUcPduBase& pdu) {
  auto& rq = static_cast<CUcUpdateResourceRoomRqst&>(pdu);
  const uint16 count = rq.GetCount();
  CUCUpdateResource* out = count ? new CUCUpdateResource[count] : nullptr;
  uint16 accepted = 0;
  for (uint16 i = 0; rq.GetUpdates() && i < count; ++i) {
    const CUCUpdateResource& in = rq.GetUpdates()[i];
    if (in.m_dwUpdateType != 0 || in.m_resource.m_wType != 0) continue;
    // Accepted records are packed at the front of the answer.
    CUCUpdateResource& rec = out[accepted++];
    rec.m_dwUpdateType = 0;
    rec.m_resource.m_wType = 0;
    rec.m_resource.m_strDesc = in.m_resource.m_strDesc;
    rec.m_resource.m_dwId = in.m_resource.m_dwId;
    rec.m_resource.m_value.m_dwNumber = NextChannel();
  }
  CUcUpdateResourceRoomRspn answer(rq.GetDstId(), rq.GetFirstId(), accepted, out);
  Answer(answer);
  if (!answer.GetUpdates()) delete[] out;  // the answer forgets what it encoded
  return 0;
}

int CFakeSvr::HandleCreateSession(CUcPduBase& pdu) {
  auto& rq = static_cast<CUcSvrRoomCreateSessRqst&>(pdu);
  const uint16 kind = rq.GetSessionType();
  auto list = std::make_unique<ResourceList>();
  list->push_back(Channel("GEN_SESS_DEF_CHANN_A", NextChannel()));
  if (kind == 1) list->push_back(Channel("VOIP_SPEAKER", NextChannel()));
  for (uint16 i = 0; rq.GetRes() && i < rq.GetResNum(); ++i) {
    const CUCResource& asked = rq.GetRes()[i];
    if (asked.m_wType != 0) continue;
    std::unique_ptr<CUCResource> res = Channel(asked.m_strDesc, NextChannel());
    res->m_dwId = asked.m_dwId;
    list->push_back(std::move(res));
  }
  const uint32 node = NextNode();
  m_sessionKinds[kind] = kind;
  CUcSvrRoomCreateSessRspn answer(rq.GetDstId(), rq.GetFirstId(), node, 0, kind, Pointers(*list), kind, kind);
  Answer(answer);
  m_session_reses.emplace(kind, std::move(list));  // an existing entry stays
  return 0;
}

int CFakeSvr::HandleCloseSession(CUcPduBase& pdu) {
  auto& rq = static_cast<CUcSvrRoomDestorySessRqst&>(pdu);
  m_session_reses.erase(rq.GetSessionType());
  CUcRoomSvrDestorySessRspn answer(rq.GetDstId(), rq.GetFirstId(), rq.GetFirstId(), rq.GetSessionType(), 0);
  Answer(answer);
  return 0;
}

int CFakeSvr::HandleRegisterSession(CUcPduBase& pdu) {
  auto& rq = static_cast<CUcSvrSessRegistRqst&>(pdu);
  const uint32 node = NextNode();
  const uint32 session = rq.GetDstId();
  std::vector<CUCResource*> res;
  auto it = m_session_reses.find(static_cast<uint16>(session & 0xFFFF));
  if (it == m_session_reses.end())
    UC_ASSERT_AS(false, "it != m_session_reses.end()");
  else
    res = Pointers(*it->second);
  CUcSvrSessRegisterRspn answer(0, session, rq.GetFirstId(), node, session, session,
                                static_cast<uint16>(session & 0xFFFF), res);
  Answer(answer);
  return 0;
}

int CFakeSvr::HandleSessionAppData(CUcPduBase& pdu) {
  auto& rq = static_cast<CUcSvrSessAppData&>(pdu);
  if ((rq.GetDataFlag() & 0xFF) != 1 || !rq.GetData()) return 0;
  auto kind = m_sessionKinds.find(rq.GetDstId());
  if (kind == m_sessionKinds.end() || kind->second != 3) return 0;
  CDataPackage* data = rq.GetData();
  uint16 type = 0;
  if (data->Peek(&type, sizeof(type), 1) != 0) return 0;
  type = static_cast<uint16>(CLittleEndianConvertor::Swap(type));
  if (type != local_server::pdu_pd_apply::kType) return 0;
  local_server::pdu_pd_apply apply;
  if (!apply.decode(*data)) return 0;
  if (++m_byApplySeq == 255) m_byApplySeq = 1;
  apply.m_dwToken = static_cast<uint32>(get_tick_count() * 256u + m_byApplySeq);
  CDataPackage payload(local_server::pdu_pd_apply::kLength);
  apply.encode(payload);
  CUcSvrSessAppData answer(rq.GetDstId(), rq.GetFirstId(), 1, payload);
  Answer(answer);
  return 0;
}

int CFakeSvr::HandleSessionUpdate(CUcPduBase& pdu) {
  auto& rq = static_cast<CUcSvrSessUpdateResourceRqst&>(pdu);
  const uint16 count = rq.GetUpdates() ? rq.GetCount() : 0;
  std::vector<CUCUpdateResource> out(count);
  uint32 videoChannel = 0;
  bool haveVideo = false;
  for (uint16 i = 0; i < count; ++i) {
    const CUCUpdateResource& in = rq.GetUpdates()[i];
    out[i] = in;
    if ((in.m_dwUpdateType == 0 || in.m_dwUpdateType == 2) && in.m_resource.m_wType == 0) {
      out[i].m_resource.m_value.m_dwNumber = NextChannel();
      out[i].m_resource.m_value.m_strText.clear();
      if (in.m_resource.m_strDesc.find("VIDEO_") != std::string::npos) {
        videoChannel = out[i].m_resource.m_value.m_dwNumber;
        haveVideo = true;
      }
    }
  }
  CUcSvrSessUpdateResourceRspn answer(rq.GetDstId(), rq.GetFirstId(), count, count ? out.data() : nullptr);
  Answer(answer);
  if (haveVideo && Held()) {
    CUcSvrSessionVideoSubChangNotify notice(videoChannel, rq.GetFirstId(), 1);
    Answer(notice);
  }
  return 0;
}
