// CSequenceMgr: the client side of the request queues a room's server keeps for all its users.
// Each request goes out as a room-module message inside the room app data 3010; the server's
// answers and notices come back through the room (OnReceive). Per queue it keeps the limits
// (CSequenceInfo) and two counters taken from the last publication: the entries of this user
// and all entries other than type 1. Everything is reported to one ISequenceMgrSink.
//
// The manager reaches its room only through ISequenceRoom (the room's user ID and server ID and
// a way to send an encoded conference message); the room detaches itself before it goes, and
// from then on every request answers 10015.
//
// Threads: engine main thread only. Ownership: reference counted; the room holds one reference
// and Attach2SequenceMgr hands out more; the last release deletes the manager from a zero-delay
// timer. The room and the sink are not owned. Lists and entries passed to the sink belong to
// the message and live only during the call.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "engine/base/data_package.h"
#include "engine/base/engine_types.h"
#include "engine/base/mutex_wrapper.h"
#include "engine/base/reference_control.h"
#include "engine/pdu/room_module_pdu.h"
#include "engine/thread/reference_control_timer_delete.h"

class ISequenceMgr : public IReferenceControl {
 public:
  virtual ~ISequenceMgr() = default;
  virtual int Register(int nIndex) = 0;
  virtual int Request(int nIndex, SequenceType type, const std::string& desc, BOOL bForceFirst, int param) = 0;
  virtual int RequestForOther(int nIndex, DWORD userId, SequenceType type, const std::string& desc, BOOL bForceFirst,
                              int param) = 0;
  virtual int SetFirst(int nIndex, const std::string& id) = 0;
  virtual int Cancel(int nIndex, const std::string& id) = 0;
  virtual int CancelAll(int nIndex) = 0;
  virtual int CancelOneUser(int nIndex, DWORD userId) = 0;
  virtual int PauseAutoSelect(int nIndex) = 0;
  virtual int ResumeAutoSelect(int nIndex) = 0;
  virtual int ManualSelect(int nIndex, const std::string& id) = 0;
  virtual int ManualSelect(int nIndex, DWORD userId, SequenceType type, const std::string& desc, int param) = 0;
  virtual int ManualUnselectCurrent(int nIndex) = 0;
  virtual int UpdateSequenceInfo(int nIndex, CSequenceInfo& info) = 0;
};

class ISequenceMgrSink {
 public:
  virtual void OnRegisterResponse(int nIndex, int result, std::list<CSequenceData*>& entries, CSequenceData* current,
                                  BOOL flag) = 0;
  virtual void OnSequenceList(int nIndex, std::list<CSequenceData*>& entries) = 0;
  virtual void OnRequestResponse(int nIndex, int result) = 0;
  virtual void OnPauseAutoSelect(int nIndex) = 0;
  virtual void OnResumeAutoSelect(int nIndex) = 0;
  virtual void OnCurrentSelect(int nIndex, CSequenceData* current, int value, DWORD id) = 0;
  virtual void OnSetFirstNotify(int nIndex, DWORD value, const std::string& text) = 0;
  virtual void OnCancelOtherNotify(int nIndex, DWORD value, CSequenceData* entry) = 0;
  virtual void OnRequestForOtherNotify(int nIndex, DWORD value, CSequenceData* entry) = 0;

 protected:
  ~ISequenceMgrSink() = default;
};

// What the manager needs of its room.
class ISequenceRoom {
 public:
  // The room's own user ID (the sender of 3010) and its server's ID (the destination).
  virtual uint32 GetSequenceUserID() = 0;
  virtual uint32 GetSequenceRoomSvrID() = 0;
  // Sends one encoded conference message with the conference's send flag; the send result.
  virtual int SendSequenceData(CDataPackage& pkg, uint16 wFlag) = 0;

 protected:
  ~ISequenceRoom() = default;
};

class CSequenceMgr : public ISequenceMgr, public CReferenceControlTimerDeleteT<CSingleThreadMutexWrapper> {
 public:
  explicit CSequenceMgr(ISequenceRoom* pRoom);
  ~CSequenceMgr() override;

  DWORD AddReference() override { return CReferenceControlTimerDeleteT::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlTimerDeleteT::ReleaseReference(); }

  // The queues' limits: the first call sets their number; later calls must give the same
  // number and replace the limits (counters kept). 0, or 10001 for another number.
  int Init(const CSequenceInfo* infos, int count);
  int Attach(ISequenceMgrSink* pSink) {
    m_pSink = pSink;
    return 0;
  }
  // The room goes: requests answer 10015 from now on.
  void Detach() { m_pRoom = nullptr; }
  // A room-module message from the server (31 to 54); 0, or 10001 for an index out of range.
  int OnReceive(CUcRoomModulePduBase* pdu);
  // Wraps an encoded room-module message into 3010 and sends it with flag 1.
  int SendData(CDataPackage& data);

  // ISequenceMgr
  int Register(int nIndex) override;
  int Request(int nIndex, SequenceType type, const std::string& desc, BOOL bForceFirst, int param) override;
  int RequestForOther(int nIndex, DWORD userId, SequenceType type, const std::string& desc, BOOL bForceFirst,
                      int param) override;
  int SetFirst(int nIndex, const std::string& id) override;
  int Cancel(int nIndex, const std::string& id) override;
  int CancelAll(int nIndex) override;
  int CancelOneUser(int nIndex, DWORD userId) override;
  int PauseAutoSelect(int nIndex) override;
  int ResumeAutoSelect(int nIndex) override;
  int ManualSelect(int nIndex, const std::string& id) override;
  int ManualSelect(int nIndex, DWORD userId, SequenceType type, const std::string& desc, int param) override;
  int ManualUnselectCurrent(int nIndex) override;
  int UpdateSequenceInfo(int nIndex, CSequenceInfo& info) override;

  // State for the room and tests.
  int GetNum() const { return m_nNum; }
  const CSequenceInfo* GetInfos() const { return m_infos.empty() ? nullptr : m_infos.data(); }
  int GetRequestNum(int nIndex) const { return InRange(nIndex) ? m_nRequestNum[nIndex] : 0; }
  int GetTotalNum(int nIndex) const { return InRange(nIndex) ? m_nTotalNum[nIndex] : 0; }
  ISequenceMgrSink* GetSink() const { return m_pSink; }

 private:
  bool InRange(int nIndex) const { return nIndex >= 0 && nIndex < m_nNum; }
  // The room and index checks of a request: 0, 10015 or 10008.
  int Check(int nIndex) const;
  template <class P>
  int SendPdu(const P& pdu);
  uint32 UserID() const;
  // The entry a request sends: the ID text empty.
  static CSequenceData Entry(DWORD userId, SequenceType type, const std::string& desc, int param);
  // Entries other than type 1 in the list, and of those the ones of this user.
  static int Counted(const std::vector<CSequenceData*>& entries, uint32 userId, int* own);

  ISequenceRoom* m_pRoom = nullptr;
  ISequenceMgrSink* m_pSink = nullptr;
  std::vector<CSequenceInfo> m_infos;
  int m_nNum = 0;
  std::vector<int> m_nRequestNum;
  std::vector<int> m_nTotalNum;
};
