// CSimpleSession: the module-session facade. It offers a room's module session (IUCSession) to
// the meeting module of its type as IMeetingSession and IFileBlock, translates between global
// user IDs and the session's own IDs through the meeting facade, and reports the session's
// events to the module through IMeetingSessionSink and IFileBlockSink.
//
// Threads: the meeting facade's owner thread; Unicast, Multicast and Send2Svr also from other
// threads (the session decides; see CArmSession). Ownership: made and held by the meeting
// facade, handed to the module, which takes its own reference; it holds the session by
// reference; the facade and the sinks are not owned.
#pragma once

#include "engine/base/mutex_wrapper.h"
#include "engine/base/reference_control.h"
#include "engine/base/smart_pointer.h"
#include "engine/conference/meeting_session.h"
#include "engine/conference/uc_session.h"

class CSimpleConfWrapper;

class CSimpleSession : public IMeetingSession,
                       public IUCSessionSink,
                       public IFileBlock,
                       public CReferenceControlT<CSingleThreadMutexWrapper> {
 public:
  CSimpleSession(uint16 sessType, IUCSession* session, CSimpleConfWrapper* wrapper);
  ~CSimpleSession() override;

  // IMeetingSession
  int Register(IMeetingSessionSink* pSink, BOOL flag, IFileBlockSink* pFileSink) override;
  int UpdateResource(DWORD count, CUpdateResource* list) override;
  int Unicast(int64 llGlobalUserID, DATAFLAG flag, const BYTE* data, DWORD len) override;
  int Multicast(DWORD destId, DATAFLAG flag, const BYTE* data, DWORD len, BOOL mark) override;
  int Send2Svr(BOOL bRoot, DATAFLAG flag, const BYTE* data, DWORD len, BOOL mark) override;
  int SetUserData(const std::string& key, const std::string& value) override;
  int SetUserData(const std::string& key, int64 value) override;
  int SetToken(const std::string& name, BOOL bSetOrRemove, const std::string& desc, BOOL bClientOwner) override;
  DWORD GetUserMeetingID() override { return m_dwUserMeetingID; }
  int64 GetGlobalUserID(DWORD id) override;
  DWORD AddReference() override { return CReferenceControlT::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT::ReleaseReference(); }

  // IFileBlock
  int AllocFileHandle(DWORD value) override;
  int SendCacheData(DWORD dwFileHandle, DWORD dwBlockID, const std::string& data, BOOL flag) override;
  int SetFirstCacheData(DWORD dwFileHandle, DWORD dwBlockID) override;
  int CancelCacheData(DWORD dwFileHandle) override;
  int RequestCacheData(DWORD dwFileHandle, DWORD dwBlockID, CRPriority priority, BOOL direct) override;
  int CancelRequestCacheData(DWORD dwFileHandle) override;
  int ResetFileHandleOwner(DWORD dwFileHandle, BOOL bOwner, DWORD value) override;

  // IUCSessionSink
  void OnRegisterConfirm(int result, DWORD userId, DWORD svrId, const CUCResource* resources,
                         DWORD count) override;
  void OnUnRegister(int reason) override;
  void OnUpdateResource(DWORD count, CUCUpdateResource* list) override;
  void OnReceiveData(DWORD destId, DWORD srcId, WORD flag, CDataPackage& data) override;
  void OnQueryUserID(DWORD, DWORD) override {}
  void OnAllocFileHandle(DWORD first, DWORD second) override;
  void OnSendCacheData(DWORD fileHandle, DWORD blockId, int result) override;
  void OnRequestCacheData(DWORD fileHandle, DWORD blockId, CDataPackage& data) override;
  void OnSessionNotify(DWORD kind, void* data) override;
  void OnSetUserData(const std::string& key, const std::string& value) override;
  void OnSetUserData(const std::string& key, long long value) override;
  void OnTokenSetConfirm(int result, const std::string& name, const std::string& desc, BOOL set) override;
  void OnTokenSetIndication(DWORD owner, const std::string& name, const std::string& desc, BOOL set) override;
  void OnSendResult(DWORD ticket, DWORD destId, DATAFLAG flag, int result) override;

  // The session's own ID of a user node (0 stays 0 when the session is gone).
  void QueryUserID(DWORD id, DWORD& out);
  // The meeting facade ends: unregisters and lets the session go; the module is not told.
  void Clear();

  uint16 GetSessType() const { return m_sessType; }
  IUCSession* GetSession() const { return m_session.Get(); }
  uint32 GetSvrID() const { return m_dwSvrID; }
  uint32 GetRootSvrID() const { return m_dwRootSvrID; }

 private:
  void Detach();
  int Send(DWORD destId, DATAFLAG flag, const BYTE* data, DWORD len, BOOL mark);

  IMeetingSessionSink* m_pSink = nullptr;
  IFileBlockSink* m_pFileSink = nullptr;
  uint16 m_sessType = 0;
  CSmartPointer<IUCSession> m_session;
  CSimpleConfWrapper* m_pWrapper = nullptr;
  uint32 m_dwUserMeetingID = 0;
  uint32 m_dwSvrID = 0;
  uint32 m_dwRootSvrID = 0;
};
