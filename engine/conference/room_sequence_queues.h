// CRoomSequenceQueues: the room's part of the server-kept request queues. It asks the server to
// create queues (room-module 11 inside 3010), builds a new CSequenceMgr when the server
// announces them (12), routes the other queue messages to it, hands it out to clients and tells
// a room-helper sink about the queues. It stands for its room towards the manager
// (ISequenceRoom): the room's user ID, its server ID and the conference's send.
//
// Threads: engine main thread only. Ownership: a member of its room; it holds one reference to
// the current manager and detaches it when replaced or when the room goes. The room and the
// conference are not owned and must outlive it; sinks are not owned.
#pragma once

#include "engine/base/smart_pointer.h"
#include "engine/conference/sequence_mgr.h"
#include "engine/conference/uc_room.h"

class CArmConf;
class CArmRoom;

class CRoomSequenceQueues : public ISequenceRoom {
 public:
  CRoomSequenceQueues(CArmRoom* pRoom, CArmConf* pConf);
  ~CRoomSequenceQueues();
  CRoomSequenceQueues(const CRoomSequenceQueues&) = delete;
  CRoomSequenceQueues& operator=(const CRoomSequenceQueues&) = delete;

  // IRoomHelper slot 5: sends 11 with flag 1 in any room state; the send result.
  int CreateSequenceMgr(const CSequenceInfo* infos, int count);
  // IRoomHelper slot 6: the manager with a new reference and pSink attached, or 10001.
  int Attach2SequenceMgr(ISequenceMgr*& mgr, ISequenceMgrSink* pSink);
  // For GetRoomHelper: a new helper sink hears of the queues when there are any.
  void TellHelperSink(IRoomHelperSink* pSink);
  // A room-module message of the room's 3010: 12 builds a new manager (helperSink, when set,
  // hears of it), the others go to the manager when there is one. 0, or the manager's result.
  int OnRoomModule(CUcRoomModulePduBase& pdu, IRoomHelperSink* helperSink);

  CSequenceMgr* GetManager() const { return m_mgr.Get(); }

  // ISequenceRoom
  uint32 GetSequenceUserID() override;
  uint32 GetSequenceRoomSvrID() override;
  int SendSequenceData(CDataPackage& pkg, uint16 wFlag) override;

 private:
  CArmRoom* m_pRoom = nullptr;
  CArmConf* m_pConf = nullptr;
  CSmartPointer<CSequenceMgr> m_mgr;
};
