// CArmSession: one meeting module's session inside a room. It registers with the server, keeps
// the session's channels, sends the module's data to channels and users, holds the last video
// key-frame run of a channel nobody subscribes to, relays the module's file-block operations to
// the conference's cache, sets and receives session user data and tokens, and turns every
// session message from the server into a call on its sink.
//
// Sends: SendData may come from any thread. Its admission (burst limit: at most three counted
// sends in any 5 ms window; per-second byte budget) runs on the caller's thread under m_sendLock.
// On the main thread the send runs at once and its result is returned. From another thread the
// send is posted to the main thread and UC_SEND_PENDING is returned; the real result follows
// exactly once through IUCSessionSink::OnSendResult with the send's ticket (SendDataEx hands it
// out). A send the main thread's queue refuses is reported by the return value instead.
//
// Threads: everything but SendData on the engine main thread. Ownership: the room's session
// map and the facade hold references; the last release deletes the session from a timer on the
// releasing thread. The room and the sink are not owned.
#pragma once

#include <atomic>
#include <list>
#include <map>
#include <string>

#include "engine/base/mutex_wrapper.h"
#include "engine/base/smart_pointer.h"
#include "engine/conference/gcc_interface.h"
#include "engine/conference/uc_session.h"
#include "engine/thread/msg_queue.h"
#include "engine/thread/reference_control_timer_delete.h"

class CArmRoom;
class CArmConf;
class CArmCacheMgr;
class CUcSvrSessRegisterRspn;

class CArmSession : public IUCSession,
                    public IChannelCallback,
                    public CReferenceControlTimerDeleteT<CMutexWrapper> {
 public:
  enum SessStatus : uint32 {
    SESS_STATUS_NONE = 0,
    SESS_STATUS_INIT = 1,
    SESS_STATUS_REGISTERING = 2,
    SESS_STATUS_OPEN = 3,
  };
  static constexpr uint16 kBurstSends = 3;
  static constexpr uint32 kBurstWindowMs = 5;
  static constexpr uint32 kBudgetWindowMs = 1000;
  // Session type that may send in any state.
  static constexpr uint16 kAnyStateSessType = 19;

  CArmSession(uint16 sessionType, uint32 rootSvrId, uint32 svrId, CArmRoom* room);
  ~CArmSession() override;

  DWORD AddReference() override { return CReferenceControlTimerDeleteT::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlTimerDeleteT::ReleaseReference(); }

  // IUCSession
  int Init(IUCSessionSink* pSink) override;
  int Register() override;
  int Unregister(int reason) override;
  int UpdateResource(DWORD count, CUCUpdateResource* list) override;
  int QueryUserID(DWORD id) override;
  int QueryUserID(DWORD userId, DWORD& sessionUserId) override;
  int SendData(DWORD destId, DATAFLAG flag, CDataPackage& data, BOOL mark) override;
  int SetOpt(DWORD option, void* value) override;
  int GetOpt(DWORD option, void* value) override;
  int AllocFileHandle(DWORD value) override;
  int SendCacheData(DWORD fileHandle, DWORD blockId, CDataPackage& data, BOOL flag) override;
  int SetFirstCacheData(DWORD fileHandle, DWORD blockId) override;
  int CancelCacheData(DWORD fileHandle) override;
  int RequestCacheData(DWORD fileHandle, DWORD blockId, CRPriority priority, BOOL direct) override;
  int CancelRequestCacheData(DWORD fileHandle) override;
  int ResetFileHandleOwner(DWORD fileHandle, BOOL bOwner, DWORD value) override;
  int SetUserData(const std::string& key, const std::string& value) override;
  int SetUserData(const std::string& key, long long value) override;
  int SetToken(const std::string& name, BOOL bSetOrRemove, const std::string& desc, BOOL bClientOwner) override;

  // IChannelCallback
  void OnChannelData(CUcPduBase& pdu) override;

  // SendData that also gives the send's ticket (set only when UC_SEND_PENDING is returned).
  int SendDataEx(DWORD destId, DATAFLAG flag, CDataPackage& data, BOOL mark, DWORD* ticket);

  // The room's side.
  int HandleSessionRegister(CUcSvrSessRegisterRspn& pdu);
  void NotifyClose(int reason);
  int AttachRecorder(IUCRecorder* recorder);
  int DetachRecorder();

  // State for the room and tests.
  uint16 GetSessionType() const { return nSessionType; }
  uint32 GetStatus() const { return m_status; }
  uint32 GetUserID() const { return m_dwUserID; }
  uint32 GetSvrID() const { return m_dwSvrID; }
  uint32 GetRootSvrID() const { return m_dwRootSvrID; }
  size_t VideoCacheCount() const { return m_videoCache.size(); }
  const std::list<uint32>& UnsubscribedChannels() const { return m_unsubscribedChannels; }

 private:
  class CSendDataEvent : public IMsg {
   public:
    CSendDataEvent(CArmSession* session, DWORD ticket, DWORD destId, DATAFLAG flag, CDataPackage& data, BOOL mark);
    ~CSendDataEvent() override;
    int OnMsgHandled() override;

   private:
    CSmartPointer<CArmSession> m_session;
    DWORD m_dwTicket;
    DWORD m_dwDestId;
    DATAFLAG m_wFlag;
    CDataPackage* m_pData;
    BOOL m_bMark;
  };
  struct CCacheData {
    CDataPackage* pData;  // owned
    uint16 wFlag;
  };

  CArmConf* Conf() const;
  uint8 IsFailover() const;
  template <class P>
  int SendToRoom(P& pdu);
  template <class P>
  int SendToConf(P& pdu, uint16 flag);
  // Admission on the caller's thread: 0, or the refusal. May add 0x100 to flag.
  int Admit(DATAFLAG& flag, unsigned length);
  int SendData_i(DWORD destId, DATAFLAG flag, CDataPackage& data, BOOL mark);
  void KeepVideo(DATAFLAG flag, CDataPackage& data);
  void ClearVideoCache();
  void ReplayVideo(uint32 channel);
  void HandleSubscription(uint32 channel, uint8 sub);
  void HandleUnregister(CUcPduBase& pdu);
  void HandleResourceUpdate(CUcPduBase& pdu);
  void HandleUserData(const std::string& key, const std::string& value);
  // The conference's desktop-sharing channel list and its jitter-buffer switch.
  void SharingChannel(uint32 channel, uint8 bAdd);
  void BufferAV(uint8 bBuffer);
  // The file-block cache (arm_session_cache.cpp); null once the conference has ended.
  CArmCacheMgr* CacheMgr() const;
  void CacheSessionFailover();
  // A whole block to the sink, or the assertion when the cache no longer holds it.
  void DeliverBlock(DWORD fileHandle, DWORD blockId);
  void HandleCacheSendConfirm(CUcPduBase& pdu);
  int HandleCacheData(CUcPduBase& pdu);
  void HandleCacheURL(CUcPduBase& pdu);

  CArmRoom* m_pRoom = nullptr;
  uint32 m_dwRootSvrID = 0;
  uint32 m_dwSvrID = 0;
  uint32 m_dwUserID = 0;
  IUCSessionSink* m_pSink = nullptr;
  uint16 nSessionType = 0;
  std::map<uint32, uint32> m_userIdMap;
  uint32 m_status = SESS_STATUS_NONE;
  IUCRecorder* m_pRecorder = nullptr;
  // Admission, shared by every sending thread: under m_sendLock.
  CMutexWrapper m_sendLock;
  uint16 m_wSendCount = 0;
  uint32 m_dwBurstStart = 0;
  uint32 m_dwBwWindowStart = 0;
  INT m_nMaxSendBytes = 0;
  INT m_nSendBudget = 0;
  std::atomic<uint8> m_bSpeakerFlag{1};
  std::atomic<DWORD> m_dwNextTicket{1};
  std::list<uint32> m_unsubscribedChannels;
  std::list<CCacheData> m_videoCache;
};
