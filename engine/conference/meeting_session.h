// IMeetingSession: a meeting module's way into its module session (registering, sending, the
// session's user data and tokens); IFileBlock: the module's way into the file-block cache;
// IMeetingSessionSink and IFileBlockSink: their events, implemented by the modules. Above this
// line a participant is a 64-bit global user ID.
//
// Threads: the meeting facade's owner thread (the engine main thread), except Unicast,
// Multicast and Send2Svr, which any thread may call: a send from another thread answers
// UC_SEND_PENDING and its result follows once through IMeetingSessionSink::OnSendResult.
// Sinks are never owned; lists and bytes handed to a sink live for the call only.
#pragma once

#include <string>

#include "engine/base/engine_types.h"
#include "engine/conference/meeting.h"
#include "engine/pdu/session_cache_pdu.h"

class IFileBlock;

class IMeetingSessionSink {
 public:
  virtual void OnRegisterConfirm(int result, const CSimpleResource* resources, DWORD count, IFileBlock* fileBlock) = 0;
  virtual void OnUnRegister(int reason) = 0;
  virtual void OnUpdateResource(DWORD count, CUpdateResource* list) = 0;
  virtual void OnUnicast(DATAFLAG flag, int64 llSender, const BYTE* data, DWORD len) = 0;
  virtual void OnBroadcast(DATAFLAG flag, int64 llSender, DWORD destId, const BYTE* data, DWORD len) = 0;
  virtual void OnSvrData(DATAFLAG flag, const BYTE* data, DWORD len) = 0;
  virtual void OnSetUserData(const std::string& key, const std::string& value) = 0;
  virtual void OnSetUserData(const std::string& key, int64 value) = 0;
  virtual void OnTokenSetConfirm(int result, const std::string& name, const std::string& desc, BOOL set) = 0;
  virtual void OnTokenSetIndication(int64 llOwner, const std::string& name, const std::string& desc, BOOL set) = 0;
  virtual void OnSessionNotify(DWORD kind, void* data) = 0;
  // The result of a send that answered UC_SEND_PENDING, with the send's ticket.
  virtual void OnSendResult(DWORD ticket, int result) { (void)ticket, (void)result; }

 protected:
  ~IMeetingSessionSink() = default;
};

class IFileBlockSink {
 public:
  virtual void OnAllocFileHandle(DWORD first, DWORD second) = 0;
  virtual void OnSendCacheData(DWORD dwFileHandle, DWORD dwBlockID, int result) = 0;
  virtual void OnRequestCacheData(DWORD dwFileHandle, DWORD dwBlockID, const BYTE* data, DWORD len) = 0;

 protected:
  ~IFileBlockSink() = default;
};

class IMeetingSession {
 public:
  virtual int Register(IMeetingSessionSink* pSink, BOOL flag, IFileBlockSink* pFileSink) = 0;
  virtual int UpdateResource(DWORD count, CUpdateResource* list) = 0;
  virtual int Unicast(int64 llGlobalUserID, DATAFLAG flag, const BYTE* data, DWORD len) = 0;
  virtual int Multicast(DWORD destId, DATAFLAG flag, const BYTE* data, DWORD len, BOOL mark) = 0;
  virtual int Send2Svr(BOOL bRoot, DATAFLAG flag, const BYTE* data, DWORD len, BOOL mark) = 0;
  virtual int SetUserData(const std::string& key, const std::string& value) = 0;
  virtual int SetUserData(const std::string& key, int64 value) = 0;
  virtual int SetToken(const std::string& name, BOOL bSetOrRemove, const std::string& desc, BOOL bClientOwner) = 0;
  virtual DWORD GetUserMeetingID() = 0;
  virtual int64 GetGlobalUserID(DWORD id) = 0;
  virtual ~IMeetingSession() = default;
  virtual DWORD AddReference() = 0;
  virtual DWORD ReleaseReference() = 0;
};

class IFileBlock {
 public:
  virtual int AllocFileHandle(DWORD value) = 0;
  virtual int SendCacheData(DWORD dwFileHandle, DWORD dwBlockID, const std::string& data, BOOL flag) = 0;
  virtual int SetFirstCacheData(DWORD dwFileHandle, DWORD dwBlockID) = 0;
  virtual int CancelCacheData(DWORD dwFileHandle) = 0;
  virtual int RequestCacheData(DWORD dwFileHandle, DWORD dwBlockID, CRPriority priority, BOOL direct) = 0;
  virtual int CancelRequestCacheData(DWORD dwFileHandle) = 0;
  virtual int ResetFileHandleOwner(DWORD dwFileHandle, BOOL bOwner, DWORD value) = 0;

 protected:
  ~IFileBlock() = default;
};
