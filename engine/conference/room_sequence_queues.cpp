/*
 * Connects a room to its current sequence manager. Creation requests go out through the
 * conference. The server's announcement builds the manager in OnRoomModule, and later queue
 * messages pass through the same method into it. Until that announcement, attaching fails and
 * other queue messages are dropped with 0.
 */
#include "engine/conference/room_sequence_queues.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/conference/arm_conf.h"
#include "engine/conference/arm_room.h"

CRoomSequenceQueues::CRoomSequenceQueues(CArmRoom* pRoom, CArmConf* pConf) : m_pRoom(pRoom), m_pConf(pConf) {}

CRoomSequenceQueues::~CRoomSequenceQueues() {
  // Clients may hold references that outlive the room, and the manager was built with a pointer to
  // this object.
  if (m_mgr) m_mgr->Detach();
}

uint32 CRoomSequenceQueues::GetSequenceUserID() {
  return m_pRoom ? m_pRoom->GetUserID() : 0;
}

uint32 CRoomSequenceQueues::GetSequenceRoomSvrID() {
  return m_pRoom ? m_pRoom->GetRoomSvrID() : 0;
}

int CRoomSequenceQueues::SendSequenceData(CDataPackage& pkg, uint16 wFlag) {
  return m_pConf ? m_pConf->SendData(pkg, wFlag) : RV_ERROR_WRONG_STATE;
}

// Wraps the message itself, since no manager need exist yet. The inner message is encoded first
// because the carrier is built around it. Null infos send a request with no records.
int CRoomSequenceQueues::CreateSequenceMgr(const CSequenceInfo* infos, int count) {
  // The message only reads the records; its constructor takes them as its caller's.
  CUcRoomModuleCreateSequenceRqst rqst(const_cast<CSequenceInfo*>(infos), infos ? count : 0);
  CDataPackage module(static_cast<unsigned>(rqst.GetLength()));
  int rv = rqst.Encode(module);
  if (rv != 0) return rv;
  CUcRoomAppDataBase carrier(GetSequenceUserID(), GetSequenceRoomSvrID(), module);
  CDataPackage pkg(static_cast<unsigned>(carrier.GetLength()));
  rv = carrier.Encode(pkg);
  return rv != 0 ? rv : SendSequenceData(pkg, 1);
}

int CRoomSequenceQueues::Attach2SequenceMgr(ISequenceMgr*& mgr, ISequenceMgrSink* pSink) {
  mgr = nullptr;
  if (!m_mgr) {
    LOG_THIS_WARN("CArmRoom::Attach2SequenceMgr, have no sequencemgr info");
    return RV_ERROR_FAILURE;
  }
  // This reference belongs to the caller, who must release it.
  m_mgr->AddReference();
  mgr = m_mgr.Get();
  m_mgr->Attach(pSink);
  return 0;
}

void CRoomSequenceQueues::TellHelperSink(IRoomHelperSink* pSink) {
  if (pSink && m_mgr && m_mgr->GetNum() > 0)
    pSink->OnSequenceMgrCreated(const_cast<CSequenceInfo*>(m_mgr->GetInfos()), m_mgr->GetNum());
}

int CRoomSequenceQueues::OnRoomModule(CUcRoomModulePduBase& pdu, IRoomHelperSink* helperSink) {
  // The type number alone picks the cast, so it must match the class of the message.
  if (pdu.GetType() == 12) {
    auto& notify = static_cast<CUcRoomModuleCreateSequencenotify&>(pdu);
    // Each announcement gets a fresh manager: request counts start at 0, and a sink attached to
    // the old one is not carried over, so its client has to attach again.
    CSmartPointer<CSequenceMgr> mgr(new CSequenceMgr(this));
    mgr->Init(notify.GetSettings(), notify.GetCount());
    // The old manager's clients keep their references; it can no longer send.
    if (m_mgr) m_mgr->Detach();
    // Stored before the helper sink is told, so a sink that attaches from inside the callback gets
    // the new manager.
    m_mgr = mgr;
    LOG_THIS_INFO("CArmRoom::HandleSequenceCreate, count=" << notify.GetCount());
    if (helperSink) helperSink->OnSequenceMgrCreated(notify.GetSettings(), notify.GetCount());
    return 0;
  }
  if (!m_mgr) return 0;
  CSmartPointer<CSequenceMgr> mgr = m_mgr;  // a sink may replace or release it meanwhile
  return mgr->OnReceive(&pdu);
}
