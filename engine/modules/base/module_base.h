// ModuleBase: the common base of every meeting module (chat, questions, votes, broadcasts,
// documents, sharing, audio, video, media files, file transfer). The room binds a module to the
// module session that the conference announced for it (Init); the module registers with it, and
// from then on reaches the other participants only through that session: to a channel
// (Broadcast), to one user (Unicast), to a server (Send2RootSvr, Send2MySvr), and, for modules
// that move files, through the session's file-block cache. ModuleBase keeps the registration's
// outcome (ready, after a server failover, the resources, the default channel) and the module's
// resource table in step with the session, and gives every session event an empty default.
//
// Nothing is queued here: a send refused before the module is ready is the caller's to repeat.
// Results: the int sends give the session's code (10001 without a session); the BOOL ones are 1
// when the session (or the cache) returned 0, else 0.
//
// Each module is one process-wide object derived from this class; its first own virtual
// operation is SetFeature(void*), through which the room hands it its configuration record.
//
// Threads: engine main thread only; no lock. Ownership: the module holds one reference of its
// session (so a session the meeting facade has let go stays safe to call: it answers failure);
// the room and the file block are not owned.
#pragma once

#include <string>

#include "engine/base/data_package.h"
#include "engine/base/export.h"
#include "engine/base/smart_pointer.h"
#include "engine/conference/meeting_session.h"
#include "engine/room/resource_mgr.h"

class RoomImpl;

// 0 while page requests name the SWF block type (the normal case); set_swfdoc_off() sets it to
// 1 for the rest of the process.
extern BYTE bSwf;

class ModuleBase : public IMeetingSessionSink {
 public:
  // 1 when the session accepted the registration request; readiness follows with
  // OnRegisterConfirm. A null session changes nothing.
  BOOL Init(IMeetingSession* pSession, RoomImpl* pRoom, IFileBlockSink* pSink);
  BOOL IsReady() const { return m_pSession && m_bReady ? TRUE : FALSE; }

  // IMeetingSessionSink: the registration, its end and the resource updates are handled here;
  // derived modules call these first when they override them.
  void OnRegisterConfirm(int nResult, const CSimpleResource* resources, DWORD nResource,
                         IFileBlock* fileBlock) override;
  void OnUnRegister(int reason) override;
  void OnUpdateResource(DWORD count, CUpdateResource* updates) override;
  void OnUnicast(DATAFLAG, LONGLONG, const BYTE*, DWORD) override {}
  void OnBroadcast(DATAFLAG, LONGLONG, DWORD, const BYTE*, DWORD) override {}
  void OnSvrData(DATAFLAG, const BYTE*, DWORD) override {}
  void OnSetUserData(const std::string&, const std::string&) override {}
  void OnSetUserData(const std::string&, LONGLONG) override {}
  void OnTokenSetConfirm(int, const std::string&, const std::string&, BOOL) override {}
  void OnTokenSetIndication(LONGLONG, const std::string&, const std::string&, BOOL) override {}
  void OnSessionNotify(DWORD, void*) override {}
  virtual ~ModuleBase();

  // Sending. The package forms send the package's bytes (all of its chain) and leave it as it is.
  int Broadcast(DWORD channel, DATAFLAG flag, CDataPackage& data, BOOL bFlag);
  int Broadcast(DWORD channel, DATAFLAG flag, const std::string& data, BOOL bFlag);
  int Unicast(LONGLONG userId, DATAFLAG flag, CDataPackage& data);
  // To the conference's root server, or to the server the local user is attached to; only once
  // the module is ready.
  BOOL Send2RootSvr(DATAFLAG flag, CDataPackage& data, BOOL bFlag);
  BOOL Send2MySvr(DATAFLAG flag, CDataPackage& data, BOOL bFlag);
  BOOL SetToken(const std::string& name, BOOL flag1, const std::string& value, BOOL flag2);
  BOOL UpdateResource(UpdateType type, const CSimpleResource& resource);
  BOOL UpdateResource(CUpdateResource& update);
  // The global user ID of a user ID of the session; 0 without a session or when unknown.
  LONGLONG QueryLLUserId(DWORD userId);

  // The file-block cache of the session (modules registered with a file-block sink only).
  // 1 when the cache accepted the call, 0 when it refused it and also when there is no file block
  // (before the registration is confirmed, after the session ended, or for a module without a
  // file-block sink): the call then reached nothing, and the caller keeps what it meant to store
  // or ask for until HasFileBlock().
  BOOL HasFileBlock() const { return m_pFileBlock ? TRUE : FALSE; }
  BOOL AllocFileHandle(DWORD count);
  BOOL SendCacheData(DWORD dwFileHandle, DWORD dwBlockHandle, const std::string& data, BOOL flag);
  BOOL SetFirstCacheData(DWORD dwFileHandle, DWORD dwBlockHandle);
  BOOL CancelCacheData(DWORD dwFileHandle);
  // While SWF pages are on every request asks with the plain form (flag 1); after
  // set_swfdoc_off() the caller's flag chooses.
  BOOL RequestCacheData(DWORD dwFileHanle, DWORD dwBlockHandle, CRPriority priority, BOOL flag);
  BOOL CancelRequestCacheData(DWORD dwFileHandle);
  BOOL ResetFileHandleOwner(DWORD dwFileHandle, BOOL bOwner, DWORD value);

  // State for the derived modules and tests.
  DWORD DefaultChannel() const { return m_defChan4All; }
  IMeetingSession* Session() const { return m_pSession.Get(); }
  IFileBlock* FileBlock() const { return m_pFileBlock; }
  RoomImpl* Room() const { return m_pRoom; }
  BOOL IsServerFailover() const { return m_bServerFailover; }
  const ResourceMgr& Resources() const { return m_resMgr; }

 protected:
  ModuleBase() = default;
  ModuleBase(const ModuleBase&) = delete;
  ModuleBase& operator=(const ModuleBase&) = delete;

  DWORD m_defChan4All = 0;
  CSmartPointer<IMeetingSession> m_pSession;
  IFileBlock* m_pFileBlock = nullptr;
  ResourceMgr m_resMgr;
  RoomImpl* m_pRoom = nullptr;
  BYTE m_bReady = 0;
  BYTE m_bServerFailover = 0;

 private:
  // 1 when the cache call returned 0, else 0.
  static BOOL CacheResult(int rv) { return rv == 0 ? TRUE : FALSE; }
};

extern "C" {
// Page requests stop naming the SWF block type for the rest of the process.
CORVANE_EXPORT void set_swfdoc_off();
}
