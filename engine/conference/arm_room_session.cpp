// The room's module sessions: created on the server's create response or notice (a notice that
// comes before the first roster waits for it), closed on the close response or with the room,
// handed to the facade, and the room's own application data.
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/conference/arm_conf.h"
#include "engine/conference/arm_room.h"
#include "engine/pdu/room_pdu.h"
#include "engine/thread/assert_as.h"

namespace {

// The room's own application data, as a recorder sees it.
constexpr WORD kRoomDataType = 18;

}  // namespace

// The pointer is borrowed: no reference is added, and it lasts as long as the session stays in
// m_sessions or is held elsewhere.
CArmSession* CArmRoom::GetSession(WORD sessionType) const {
  auto it = m_sessions.find(sessionType);
  return it == m_sessions.end() ? nullptr : it->second.Get();
}

int CArmRoom::CreateSession(WORD sessionType, const CUCResource* res, WORD count) {
  if (m_status != ROOM_REGISTERED) return RV_ERROR_WRONG_STATE;
  // An existing session counts as success, but nothing is sent and so no confirmation follows. For
  // a new type the object is made later, by HandleSessionCreateConfirm.
  if (m_sessions.count(sessionType)) return 0;
  CResourceMgr copy(res, count);
  CUcSvrRoomCreateSessRqst rqst(m_dwUserID, m_dwRoomID, sessionType, static_cast<uint16>(copy.Count()), copy.Data());
  return SendPdu(rqst);
}

// Sends the request and leaves the session in the map; HandleSessionClose removes it when the
// response comes.
int CArmRoom::CloseSession(WORD sessionType, int reason) {
  if (m_status != ROOM_REGISTERED) return RV_ERROR_WRONG_STATE;
  CUcSvrRoomDestorySessRqst rqst(m_dwUserID, m_dwRoomID, sessionType, reason);
  return SendPdu(rqst);
}

int CArmRoom::AttachUser(WORD sessionType, IUCSession*& session) {
  session = nullptr;
  CArmSession* found = GetSession(sessionType);
  if (!found) return RV_ERROR_NOT_FOUND;
  // This reference is the caller's, who has to release the session when done.
  found->AddReference();
  // Gives the recorder to a session created after the recording began. If the session already has
  // one, it refuses and that result is ignored.
  if (m_pRecorder) found->AttachRecorder(m_pRecorder);
  session = found;
  return 0;
}

// One recorder at a time. It is passed to the sessions that exist now; those created later get it
// in AttachUser.
int CArmRoom::AttachRecorder(IUCRecorder* recorder) {
  if (m_pRecorder) return RV_ERROR_WRONG_STATE;
  m_pRecorder = recorder;
  for (auto& entry : m_sessions) entry.second->AttachRecorder(recorder);
  return 0;
}

int CArmRoom::DetachRecorder() {
  if (!m_pRecorder) return RV_ERROR_WRONG_STATE;
  m_pRecorder = nullptr;
  for (auto& entry : m_sessions) entry.second->DetachRecorder();
  return 0;
}

void CArmRoom::RecorderRoomClose() {
  if (!m_pRecorder) return;
  // DetachRecorder clears the member, so the pointer is kept for the last call. As the member is
  // already null by then, a second close finds no recorder and reports nothing.
  IUCRecorder* recorder = m_pRecorder;
  DetachRecorder();
  recorder->OnRoomClose(m_dwRoomID);
}

int CArmRoom::SendData(DWORD channelId, WORD flag, CDataPackage& data, bool bMark) {
  if (m_status != ROOM_REGISTERED) return RV_ERROR_WRONG_STATE;
  if (m_pRecorder) {
    // The recorder may read from the package. Its read position is saved before and restored
    // after, so that the whole content is still sent.
    data.SavePackageReadPtr();
    m_pRecorder->OnSendData(kRoomDataType, channelId, flag, data);
    data.RewindPackage(1);
  }
  // The mark travels as the top bit of the flag, so 0x0002 goes out as 0x8002. The recorder has
  // seen the flag without it.
  const uint16 wire = bMark ? static_cast<uint16>(flag | 0x8000) : flag;
  CUcSvrRoomappData pdu(m_dwUserID, channelId, wire, data);
  return SendPdu(pdu, wire);
}

// Has no status check of its own; sessions use it for their encoded messages, their registration
// among them.
int CArmRoom::SendData(CDataPackage& data, WORD flag) {
  return m_pConf ? m_pConf->SendData(data, flag) : RV_ERROR_WRONG_STATE;
}

void CArmRoom::HandleSessionCreateConfirm(CUcPduBase& pdu) {
  auto& rspn = static_cast<CUcSvrRoomCreateSessRspn&>(pdu);
  // On the wire the session's server ID comes before the root server ID (the message's getters
  // name the two the other way round).
  const uint32 svrId = rspn.GetRootSvrId();
  const uint32 rootSvrId = rspn.GetSessSvrId();
  const uint16 type = rspn.GetSessionType();
  // A session of this type that already exists is kept, so references to it stay good. The sink is
  // told the result in each case, after the map is up to date.
  if (rspn.GetResult() == 0 && !m_sessions.count(type)) m_sessions[type] = new CArmSession(type, rootSvrId, svrId, this);
  if (m_pSink) m_pSink->OnSessionCreateConfirm(rspn.GetResult(), type, rspn.GetRes(), rspn.GetResNum(), svrId);
}

void CArmRoom::HandleSessionNotify(CUcSvrRoomCreateSessNotify& pdu) {
  if (!m_bRosterReady) {
    UC_ASSERT_AS(!m_sessionnotify, "m_sessionnotify.Get() == NULL");
    // Holding a reference keeps the message beyond this call, until OnTimer replays it or
    // DropSessionNotice discards it.
    m_sessionnotify = &pdu;
    return;
  }
  CSmartPointer<CArmRoom> self(this);
  // The records the message could read; a count beyond them announces nothing more.
  const uint16 count = pdu.GetSessions() ? pdu.GetCount() : 0;
  for (uint16 i = 0; i < count; ++i) {
    const CSessionInfo& info = pdu.GetSessions()[i];
    const uint16 type = info.m_wSessionType;
    if (!m_sessions.count(type)) m_sessions[type] = new CArmSession(type, info.m_dwThirdId, info.m_dwSecondId, this);
    // The last argument is true for the final record alone: three records give false, false, true.
    // An empty notice brings no callback.
    if (m_pSink) m_pSink->OnSessionCreateIndication(type, info.m_dwFirstId, info.m_dwSecondId, i + 1 == count);
  }
}

void CArmRoom::OnTimer(CTimerWrapper*) {
  CSmartPointer<CUcSvrRoomCreateSessNotify> held = m_sessionnotify;
  // Cleared before the replay, so the member is empty again when HandleSessionNotify runs.
  m_sessionnotify = nullptr;
  if (held) HandleSessionNotify(*held);
}

// Both steps are needed: clearing drops the message, and cancelling keeps a scheduled turn from
// coming after the close.
void CArmRoom::DropSessionNotice() {
  m_sessionnotify = nullptr;
  m_timer.Cancel();
}

void CArmRoom::HandleSessionClose(CUcPduBase& pdu) {
  CSmartPointer<CArmRoom> self(this);
  auto& rspn = static_cast<CUcRoomSvrDestorySessRspn&>(pdu);
  auto it = m_sessions.find(rspn.GetSessionType());
  if (it != m_sessions.end()) {
    // The map may hold the last reference, so the session is kept here across the erase. It leaves
    // the map first, so a callback from NotifyClose no longer finds it by type.
    CSmartPointer<CArmSession> session = it->second;
    m_sessions.erase(it);
    session->NotifyClose(rspn.GetCode());
  }
  // The sink is told even if no session of this type was known.
  if (m_pSink) m_pSink->OnSessionClose(rspn.GetSessionType(), rspn.GetCode(), rspn.GetFirstId());
}

int CArmRoom::HandleSessionRegister(CUcSvrSessRegisterRspn& pdu) {
  CArmSession* session = GetSession(pdu.GetSessionType());
  if (!session) {
    LOG_THIS_WARN("CRoom::HandleSessionRegister, can't find the session, sess type=" << pdu.GetSessionType()
                                                                                     << ", room=" << m_dwRoomID);
    return RV_ERROR_NOT_FOUND;
  }
  return session->HandleSessionRegister(pdu);
}

void CArmRoom::CloseAllSession() {
  std::map<uint32, CSmartPointer<CArmSession>> sessions;
  // The map is emptied before the first callback, so sinks that look up or close sessions can't
  // disturb the loop. The local map keeps the sessions alive until it ends.
  sessions.swap(m_sessions);
  for (auto& entry : sessions) entry.second->NotifyClose(0);
}
