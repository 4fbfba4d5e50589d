// CArmRoom: the client end of one room of a conference: registration with its confirm, the
// room's channels, the roster, roles, privileges, status, order, resources, lock and ejection in
// both directions, reported to the meeting facade through IUCRoomSink. It also brings the
// room's module sessions (CArmSession) into being when the server announces or confirms them
// and closes them, carries room data, tokens, user data, publishing, recording, telephone
// invitations, silencing notices and room broadcasts (arm_room_session.cpp, arm_room_app.cpp).
//
// The room makes the meeting's gifts, tips and praise client on the first GetHongbaoAPI and
// keeps it; a room made later in the same meeting (a fail-over's new default room) takes over
// the live client, while a room of another meeting or user makes its own.
//
// An ejection addressed to this user is obeyed only when it comes from the conference's server
// nodes or from a user whom the roster holds as host or presenter; others are logged and dropped.
//
// Threads: engine main thread only. Ownership: the conference's room table and the facade hold
// references; the room holds its sessions and a held session notice by reference; it does not
// own its conference, its sinks or a recorder.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/base/mutex_wrapper.h"
#include "engine/base/reference_control.h"
#include "engine/conference/gcc_interface.h"
#include "engine/conference/conf_resource_mgr.h"
#include "engine/conference/room_sequence_queues.h"
#include "engine/conference/uc_room.h"
#include "engine/base/smart_pointer.h"
#include "engine/conference/arm_session.h"
#include "engine/conference/uc_session.h"
#include "engine/pdu/session_pdu.h"
#include "engine/thread/timer_wrapper.h"

class CArmConf;
class CUcSvrRegisterRoomRspn;
class CUcSvrUnRegisterRoomRspn;
class CArmSession;
class CUcSvrRoomCreateSessNotify;
class CUcSvrSessRegisterRspn;
class CHongbaoImp;

class CArmRoom : public IUCRoom,
                 public IRoomHelper,
                 public IChannelCallback,
                 public CTimerWrapperSink,
                 public CReferenceControlT<CSingleThreadMutexWrapper> {
 public:
  enum RoomStatus : int {
    ROOM_NONE = 0,
    ROOM_INITED = 1,
    ROOM_REGISTERING = 2,
    ROOM_UNREGISTERING = 3,
    ROOM_REGISTERED = 4,
  };
  // Register flags: also join the video channel.
  static constexpr uint32 kRegisterVideo = 0x10000;

  CArmRoom(uint32 roomId, uint32 roomSvrId, uint32 a, uint32 resNum, const CUCResource* res, CArmConf* conf,
           uint32 rootSvrId);
  ~CArmRoom() override;

  DWORD AddReference() override { return CReferenceControlT::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT::ReleaseReference(); }

  // IUCRoom
  int Init(IUCRoomSink* pSink) override;
  int Register(DWORD dwFlags, const CUCRosterInfo& info) override;
  int UnRegister(DWORD reason) override;
  int UpdateRosterInfo(const CUCRosterInfo& info) override;
  int SetUserRole(UserRole role, DWORD userId) override;
  int SetUserPriviledge(int64 privilege, DWORD userId) override;
  int SetStatus(DWORD status, DWORD userId) override;
  int SetOrder(int64 order, DWORD userId) override;
  int UpdateResource(const CUCUpdateResource* list, DWORD count) override;
  int Lock(BOOL lock) override;
  int Publish(ActionType action, DWORD value) override;
  int Record(ActionType action, BOOL value) override;
  int SetToken(const std::string& name, BOOL bSetOrRemove, const std::string& desc, BOOL bClientOwner) override;
  int SetUserData(const std::string& key, const std::string& value) override;
  int SetUserData(const std::string& key, int64 value) override;
  int EjectUser(DWORD userId) override;
  int EjectUserEx(DWORD userId, int reason) override;
  int SendData(DWORD channelId, WORD flag, CDataPackage& data, bool bMark) override;
  int AttachUser(WORD sessionType, IUCSession*& session) override;
  int SetOpt(DWORD option, void* value) override;
  int GetOpt(DWORD option, void* value) override;
  int AttachRecorder(IUCRecorder* recorder) override;
  int DetachRecorder() override;
  int GetRoomHelper(IRoomHelperSink* pSink, IRoomHelper*& helper) override;
  int InvitePhone(const std::string& phone, int64& userId, const std::string& name) override;
  int CancelPhone(const std::string& phone) override;
  // api: the room's client, without a reference for the caller; a client the room has already
  // ignores address and pSink.
  int GetHongbaoAPI(const std::string& address, IHongBaoSink* pSink, IHongBao*& api) override;
  uint32 GetRoomID() const override { return m_dwRoomID; }

  // IRoomHelper
  int Shutup(DWORD userId, DWORD value) override;
  int CreateSequenceMgr(CSequenceInfo* infos, int count) override { return m_queues.CreateSequenceMgr(infos, count); }
  int Attach2SequenceMgr(ISequenceMgr*& mgr, ISequenceMgrSink* pSink) override {
    return m_queues.Attach2SequenceMgr(mgr, pSink);
  }
  int SavePicture(const std::string&, const std::string&) override { return RV_ERROR_NOT_IMPLEMENTED; }

  // IChannelCallback
  void OnChannelData(CUcPduBase& pdu) override;
  // Releases a session notice held back until the first roster.
  void OnTimer(CTimerWrapper* timer) override;

  // Module sessions (arm_room_session.cpp).
  int CreateSession(WORD sessionType, const CUCResource* res, WORD count);
  int CloseSession(WORD sessionType, int reason);
  // A session's encoded message, to the conference unchanged.
  int SendData(CDataPackage& data, WORD flag);
  CArmConf* GetConf() const { return m_pConf; }
  CArmSession* GetSession(WORD sessionType) const;
  size_t SessionCount() const { return m_sessions.size(); }
  bool IsSessionNoticeHeld() const { return m_sessionnotify.Get() != nullptr; }

  // The conference's side.
  int HandleRegisterConfirm(CUcSvrRegisterRoomRspn& pdu);
  // The conference closes the room with reason; bNotify: the sink hears OnUnregisterNotify and
  // the room may register again.
  void CloseNotify(int reason, uint8 bNotify);
  uint8 IsLocked() const { return m_bLock; }
  void SetLocked(uint8 b) { m_bLock = b; }
  uint8 IsFailover() const;
  CRoomSequenceQueues& GetSequenceQueues() { return m_queues; }

  // State for the facade and tests.
  int GetStatus() const { return m_status; }
  uint32 GetUserID() const { return m_dwUserID; }
  uint32 GetChannelAll() const { return m_dwChannelAll; }
  uint32 GetRoomSvrID() const { return m_dwRoomSvrID; }
  uint32 GetRootSvrID() const { return m_dwRootSvrID; }
  uint8 IsRosterReady() const { return m_bRosterReady; }
  const CResourceMgr& GetResources() const { return *m_pResMgr; }
  bool IsClosed() const { return m_bClosed; }
  int GetCloseReason() const { return m_nCloseReason; }
  // The role the roster holds for a user (by user node: the low byte is ignored); 0 when none.
  uint32 GetRosterRole(uint32 userId) const;

 private:
  // Encodes a message into a package of its length and hands it to the conference.
  template <class P>
  int SendPdu(P& pdu, uint16 wFlag = 1) {
    CDataPackage pkg(static_cast<unsigned>(pdu.GetLength()));
    int rv = pdu.Encode(pkg);
    if (rv != 0) {
      LogEncodeFailure(pdu.GetType(), rv);
      return rv;
    }
    return SendData(pkg, wFlag);
  }
  void LogEncodeFailure(uint16 type, int rv);
  void HandleUnregisterConfirm(CUcSvrUnRegisterRoomRspn& pdu);
  void KeepRoster(uint16 count, const CUCRosterUpdate* updates);
  // Whether an ejection from sender addressed to this user may be obeyed.
  bool MayControlMe(uint32 senderId) const;
  // Module sessions.
  void HandleSessionCreateConfirm(CUcPduBase& pdu);
  void HandleSessionNotify(CUcSvrRoomCreateSessNotify& pdu);
  void HandleSessionClose(CUcPduBase& pdu);
  int HandleSessionRegister(CUcSvrSessRegisterRspn& pdu);
  void CloseAllSession();
  void DropSessionNotice();
  void RecorderRoomClose();
  // Room application data, tokens, user data, records, telephone, broadcasts (arm_room_app.cpp).
  // Whether the message was one of theirs.
  bool HandleAppMessage(CUcPduBase& pdu);
  void HandleUserData(const std::string& key, const std::string& value);
  void HandleRoomModuleData(CUcPduBase& pdu);
  void HandleRoomBroadMsg(const std::string& text);

  std::unique_ptr<CResourceMgr> m_pResMgr;
  uint32 m_dwRoomID = 0;
  uint32 m_dwRootRoomId = 0;
  uint32 m_dwRoomSvrID = 0;
  // Kept as the server gave it, read by nothing yet; a unit that sees every member would warn.
  [[maybe_unused]] uint32 m_dwA = 0;
  uint32 m_dwUserID = 0;
  uint32 m_dwChannelAll = 0xFFFFFFFF;
  IUCRoomSink* m_pSink = nullptr;
  int m_status = ROOM_NONE;
  CArmConf* m_pConf = nullptr;
  uint32 m_dwRootSvrID = 0;
  uint32 m_dwRegisterFlags = 0;
  uint32 m_dwType1ResID = 0;
  uint32 m_dwFileHandle = 0xFFFFFFFF;
  uint32 m_dwBlockID = 0xFFFFFFFF;
  uint8 m_bLock = 0;
  uint8 m_bRosterReady = 0;
  // The roles of the users the roster announced, by user node.
  std::map<uint32, uint32> m_rosterRoles;
  std::map<uint32, CSmartPointer<CArmSession>> m_sessions;
  CSmartPointer<CUcSvrRoomCreateSessNotify> m_sessionnotify;
  CTimerWrapper m_timer;
  IUCRecorder* m_pRecorder = nullptr;
  IRoomHelperSink* m_pHelperSink = nullptr;
  CSmartPointer<CHongbaoImp> m_hongbao;
  bool m_bClosed = false;
  int m_nCloseReason = 0;
  // The request queues (room_sequence_queues.h); last, as it reads m_pConf.
  CRoomSequenceQueues m_queues{this, m_pConf};
};
