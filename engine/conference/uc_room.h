// IUCRoom: one room of a conference as the meeting facade drives it; IUCRoomSink: its events,
// implemented by the facade; IRoomHelper: the room's second face (silencing, request queues).
//
// Threads: engine main thread only. Sinks are raw pointers, never owned. The caller holds a
// room by reference (AddReference / ReleaseReference).
#pragma once

#include <string>

#include "engine/base/data_package.h"
#include "engine/base/engine_types.h"
#include "engine/base/reference_control.h"
#include "engine/pdu/pdu_records.h"
#include "engine/pdu/pdu_types.h"

class IUCRoomSink;
class IUCSession;
class IUCRecorder;
class IRoomHelper;
class IRoomHelperSink;
class IHongBao;
class IHongBaoSink;
class CSequenceInfo;
class ISequenceMgr;
class ISequenceMgrSink;

// Options of IUCRoom::SetOpt and GetOpt.
enum : uint32 {
  ROOM_OPT_TYPE1_RES = 257,     // GetOpt: the value of the last type-1 resource given to UpdateResource
  ROOM_OPT_FILE_HANDLE = 258,   // SetOpt: the file handle of the cached block option 260 returns
  ROOM_OPT_BLOCK_ID = 259,      // SetOpt: its block ID
  ROOM_OPT_CACHE_DATA = 260,    // GetOpt: that block's data when whole, else null
  ROOM_OPT_VOICE_DISCARD = 261, // SetOpt: passed to the conference
};

class IUCRoom : public IReferenceControl {
 public:
  virtual ~IUCRoom() = default;
  virtual int Init(IUCRoomSink* pSink) = 0;
  virtual int Register(DWORD dwFlags, const CUCRosterInfo& info) = 0;
  virtual int UnRegister(DWORD reason) = 0;
  virtual int UpdateRosterInfo(const CUCRosterInfo& info) = 0;
  virtual int SetUserRole(UserRole role, DWORD userId) = 0;
  virtual int SetUserPriviledge(int64 privilege, DWORD userId) = 0;
  virtual int SetStatus(DWORD status, DWORD userId) = 0;
  virtual int SetOrder(int64 order, DWORD userId) = 0;
  virtual int UpdateResource(const CUCUpdateResource* list, DWORD count) = 0;
  virtual int Lock(BOOL lock) = 0;
  virtual int Publish(ActionType action, DWORD value) = 0;
  virtual int Record(ActionType action, BOOL value) = 0;
  virtual int SetToken(const std::string& name, BOOL bSetOrRemove, const std::string& desc, BOOL bClientOwner) = 0;
  virtual int SetUserData(const std::string& key, const std::string& value) = 0;
  virtual int SetUserData(const std::string& key, int64 value) = 0;
  virtual int EjectUser(DWORD userId) = 0;
  virtual int EjectUserEx(DWORD userId, int reason) = 0;
  virtual int SendData(DWORD channelId, WORD flag, CDataPackage& data, bool bMark) = 0;
  virtual int AttachUser(WORD sessionType, IUCSession*& session) = 0;
  virtual int SetOpt(DWORD option, void* value) = 0;
  virtual int GetOpt(DWORD option, void* value) = 0;
  virtual int AttachRecorder(IUCRecorder* recorder) = 0;
  virtual int DetachRecorder() = 0;
  virtual int GetRoomHelper(IRoomHelperSink* pSink, IRoomHelper*& helper) = 0;
  virtual int InvitePhone(const std::string& phone, int64& userId, const std::string& name) = 0;
  virtual int CancelPhone(const std::string& phone) = 0;
  virtual int GetHongbaoAPI(const std::string& address, IHongBaoSink* pSink, IHongBao*& api) = 0;

  virtual uint32 GetRoomID() const = 0;
};

class IUCRoomSink {
 public:
  virtual void OnRegisterConfirm(int result, DWORD userId, DWORD resCount, const CUCResource* res) = 0;
  virtual void OnUnregisterConfirm(int result) = 0;
  virtual void OnUnregisterNotify(int reason, DWORD userId) = 0;
  virtual void OnSessionCreateConfirm(int result, WORD sessionType, CUCResource* res, DWORD resCount,
                                      DWORD svrId) = 0;
  virtual void OnSessionCreateIndication(WORD sessionType, DWORD id, DWORD svrId, BOOL bLast) = 0;
  virtual void OnSessionClose(WORD sessionType, int reason, DWORD senderId) = 0;
  virtual void OnRoster(DWORD count, CUCRosterUpdate* updates) = 0;
  virtual void OnResourceUpdate(DWORD count, const CUCUpdateResource* list) = 0;
  virtual void OnUserRole(DWORD userId, UserRole role, DWORD senderId) = 0;
  virtual void OnUserPriviledge(DWORD userId, DWORD senderId, int64 privilege) = 0;
  virtual void OnStatus(DWORD userId, DWORD senderId, DWORD status) = 0;
  virtual void OnOrder(DWORD userId, DWORD operatorId, int64 order) = 0;
  virtual void OnEjectUser(DWORD senderId, DWORD userId) = 0;
  virtual void OnRoomLock(DWORD senderId, BOOL lock) = 0;
  virtual void OnReceiveData(DWORD channelId, DWORD senderId, WORD flag, CDataPackage& data) = 0;
  virtual void OnPublish(ActionType action, DWORD userId) = 0;
  virtual void OnRecord(ActionType action, DWORD userId) = 0;
  virtual void OnSetUserData(const std::string& key, const std::string& value) = 0;
  virtual void OnSetUserData(const std::string& key, int64 value) = 0;
  virtual void OnTokenSetConfirm(int result, const std::string& name, const std::string& desc, BOOL set) = 0;
  virtual void OnTokenSetIndication(DWORD owner, const std::string& name, const std::string& desc, BOOL set) = 0;
  virtual void OnBroadConfig(const std::string& text) = 0;
  virtual void OnBroadMsgEx(const std::string& text) = 0;
  virtual void OnRoleNotify(DWORD a, DWORD b) = 0;
  virtual void OnTelSysStatus(BOOL available) = 0;
  virtual void OnRecordStop(const std::string& url, const std::string& id) = 0;
  virtual void OnEjectUserEx(DWORD senderId, DWORD userId, int reason) = 0;
  virtual void OnTelCallStatus(const std::string& id, int reason, int value) = 0;
  virtual void OnUserNum(DWORD count) = 0;

 protected:
  ~IUCRoomSink() = default;
};

class IRoomHelper : public IReferenceControl {
 public:
  virtual ~IRoomHelper() = default;
  virtual int Shutup(DWORD userId, DWORD value) = 0;
  virtual int CreateSequenceMgr(CSequenceInfo* infos, int count) = 0;
  virtual int Attach2SequenceMgr(ISequenceMgr*& mgr, ISequenceMgrSink* pSink) = 0;
  virtual int SavePicture(const std::string&, const std::string&) = 0;
};

class IRoomHelperSink {
 public:
  virtual void OnShutup(DWORD senderId, DWORD userId) = 0;
  virtual void OnSequenceMgrCreated(CSequenceInfo* infos, int count) = 0;
  virtual void OnUnused() {}
  virtual void OnRoomBroadMsg(const std::string& text) = 0;

 protected:
  ~IRoomHelperSink() = default;
};
