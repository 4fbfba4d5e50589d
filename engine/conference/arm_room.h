// CArmRoom: one room of a conference as the conference keeps it: its IDs, its resources and its
// lock flag, and the receiver of its channels' messages. Registration, the roster and the
// room's own messages come with the room layer; until then its message slots answer failure.
//
// Threads: engine main thread only. Ownership: the conference's room table holds a reference;
// the room does not own its conference.
#pragma once

#include <string>

#include "engine/base/mutex_wrapper.h"
#include "engine/base/reference_control.h"
#include "engine/conference/gcc_interface.h"
#include "engine/conference/resource_mgr.h"

class CArmConf;
class CUcSvrRegisterRoomRspn;

// A room as the facade sees it.
class IUCRoom : public IReferenceControl {
 public:
  virtual uint32 GetRoomID() const = 0;

 protected:
  virtual ~IUCRoom() = default;
};

class CArmRoom : public IUCRoom, public IChannelCallback, public CReferenceControlT<CSingleThreadMutexWrapper> {
 public:
  CArmRoom(uint32 roomId, uint32 a, uint32 b, uint32 resNum, const CUCResource* res, CArmConf* conf,
           uint32 rootSvrId);
  ~CArmRoom() override = default;

  DWORD AddReference() override { return CReferenceControlT::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT::ReleaseReference(); }
  uint32 GetRoomID() const override { return m_dwRoomID; }

  uint32 GetValueA() const { return m_dwA; }
  uint32 GetValueB() const { return m_dwB; }
  uint32 GetRootSvrID() const { return m_dwRootSvrID; }
  const CResourceMgr& GetResources() const { return m_res; }
  uint8 IsLocked() const { return m_bLocked; }
  void SetLocked(uint8 b) { m_bLocked = b; }

  // The conference closed the room with reason; bNotify: the room tells its own sink.
  void CloseNotify(int reason, uint8 bNotify);
  bool IsClosed() const { return m_bClosed; }
  int GetCloseReason() const { return m_nCloseReason; }

  // The room layer's slots: RV_ERROR_NOT_IMPLEMENTED until it exists.
  int HandleRegisterConfirm(CUcSvrRegisterRoomRspn& pdu);
  void OnChannelData(CUcPduBase& pdu) override;

 private:
  uint32 m_dwRoomID = 0;
  uint32 m_dwA = 0;
  uint32 m_dwB = 0;
  uint32 m_dwRootSvrID = 0;
  CResourceMgr m_res;
  CArmConf* m_pConf = nullptr;
  uint8 m_bLocked = 0;
  bool m_bClosed = false;
  int m_nCloseReason = 0;
};
