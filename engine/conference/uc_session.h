// IUCSession: one module session of a room as the module-session facade drives it;
// IUCSessionSink: its events, implemented by that facade; IUCRecorder: an optional tap on the
// outgoing data of rooms and sessions (nothing in the engine attaches one).
//
// Threads: engine main thread only, except IUCSession::SendData, which any thread may call.
// Sinks are raw pointers, never owned. The caller holds a session by reference.
#pragma once

#include <string>

#include "engine/base/data_package.h"
#include "engine/base/engine_types.h"
#include "engine/base/reference_control.h"
#include "engine/pdu/pdu_records.h"
#include "engine/pdu/pdu_types.h"
#include "engine/pdu/session_cache_pdu.h"

typedef uint16 DATAFLAG;

// A send from a thread other than the engine main thread that passed its admission: it was
// handed to the main thread, and its result follows exactly once through
// IUCSessionSink::OnSendResult.
constexpr int UC_SEND_PENDING = 10018;

// Session options.
enum : uint32 {
  SESS_OPT_VOICE_DISCARD = 261,  // SetOpt: passed to the room
  SESS_OPT_MAX_SEND_KBPS = 513,  // SetOpt: u32 kilobits per second, 0 unlimited
  SESS_OPT_ROOT_SVR_ID = 514,    // GetOpt: u32 root server ID
};

class IUCSessionSink;

class IUCSession : public IReferenceControl {
 public:
  virtual ~IUCSession() = default;
  virtual int Init(IUCSessionSink* pSink) = 0;
  virtual int Register() = 0;
  virtual int Unregister(int reason) = 0;
  virtual int UpdateResource(DWORD count, CUCUpdateResource* list) = 0;
  virtual int QueryUserID(DWORD id) = 0;
  virtual int QueryUserID(DWORD userId, DWORD& sessionUserId) = 0;
  virtual int SendData(DWORD destId, DATAFLAG flag, CDataPackage& data, BOOL mark) = 0;
  virtual int SetOpt(DWORD option, void* value) = 0;
  virtual int GetOpt(DWORD option, void* value) = 0;
  virtual int AllocFileHandle(DWORD value) = 0;
  virtual int SendCacheData(DWORD fileHandle, DWORD blockId, CDataPackage& data, BOOL flag) = 0;
  virtual int SetFirstCacheData(DWORD fileHandle, DWORD blockId) = 0;
  virtual int CancelCacheData(DWORD fileHandle) = 0;
  virtual int RequestCacheData(DWORD fileHandle, DWORD blockId, CRPriority priority, BOOL direct) = 0;
  virtual int CancelRequestCacheData(DWORD fileHandle) = 0;
  virtual int ResetFileHandleOwner(DWORD fileHandle, BOOL bOwner, DWORD value) = 0;
  virtual int SetUserData(const std::string& key, const std::string& value) = 0;
  virtual int SetUserData(const std::string& key, long long value) = 0;
  virtual int SetToken(const std::string& name, BOOL bSetOrRemove, const std::string& desc, BOOL bClientOwner) = 0;
};

class IUCSessionSink {
 public:
  virtual void OnRegisterConfirm(int result, DWORD userId, DWORD svrId, const CUCResource* resources,
                                 DWORD count) = 0;
  virtual void OnUnRegister(int reason) = 0;
  virtual void OnUpdateResource(DWORD count, CUCUpdateResource* list) = 0;
  virtual void OnReceiveData(DWORD destId, DWORD srcId, WORD flag, CDataPackage& data) = 0;
  virtual void OnQueryUserID(DWORD id, DWORD answer) = 0;
  virtual void OnAllocFileHandle(DWORD first, DWORD second) = 0;
  virtual void OnSendCacheData(DWORD fileHandle, DWORD blockId, int result) = 0;
  virtual void OnRequestCacheData(DWORD fileHandle, DWORD blockId, CDataPackage& data) = 0;
  virtual void OnSessionNotify(DWORD kind, void* data) = 0;
  virtual void OnSetUserData(const std::string& key, const std::string& value) = 0;
  virtual void OnSetUserData(const std::string& key, long long value) = 0;
  virtual void OnTokenSetConfirm(int result, const std::string& name, const std::string& desc, BOOL set) = 0;
  virtual void OnTokenSetIndication(DWORD owner, const std::string& name, const std::string& desc, BOOL set) = 0;
  // The result of a send that returned UC_SEND_PENDING; ticket is the one that send was given
  // (CArmSession::SendDataEx). Main thread.
  virtual void OnSendResult(DWORD ticket, DWORD destId, DATAFLAG flag, int result) {
    (void)ticket, (void)destId, (void)flag, (void)result;
  }

 protected:
  ~IUCSessionSink() = default;
};

class IUCRecorder {
 public:
  virtual void OnSendData(WORD sessionType, DWORD destId, WORD flag, CDataPackage& data) = 0;
  virtual void OnRoomClose(DWORD roomId) = 0;

 protected:
  ~IUCRecorder() = default;
};
