// CSimpleConfWrapper: the meeting facade. It hides the conference connection (IGCCInterface),
// the default room (IUCRoom) and the module sessions behind IMeeting, converts global user IDs
// and node IDs both ways, and reports to the engine's room through IMeetingSink.
//
// Each module session the room announces is wrapped in one CSimpleSession (one per session
// type, a newer announcement replacing the older) that the engine's room hands to its module.
//
// Threads: every operation and event on the creating thread (m_ownerThread); DestroyMeeting may
// come from any thread and is then handed to the owner through its message queue. Ownership:
// the facade holds the connection and the default room by reference and owns its join
// resources; the sink is not owned.
#pragma once

#include <map>
#include <vector>

#include "engine/base/smart_pointer.h"
#include "engine/conference/gcc_interface.h"
#include "engine/conference/meeting.h"
#include "engine/conference/simple_session.h"
#include "engine/conference/uc_room.h"
#include "engine/thread/msg_queue.h"
#include "engine/thread/thread_id.h"
#include "engine/thread/timer_wrapper.h"

class CSimpleConfWrapper : public IMeeting, public IGCCSink, public IUCRoomSink, public CTimerWrapperSink {
 public:
  static constexpr uint32 kQueryRetryMs = 3000;
  // Server queries that failed with a code other than 3, 4, 5 and 15 are repeated this often
  // before the failure is reported (SetQueryRetryLimit changes it).
  static constexpr uint32 kDefaultQueryRetries = 20;
  static constexpr int kMaxSessType = 21;

  CSimpleConfWrapper(BOOL bPrivateConf, BOOL bQueryServer);
  ~CSimpleConfWrapper() override;

  // IMeeting (creation, join and options)
  int Init(CMeetInitParam& param, DWORD dwResourceNum, const CSimpleResource* resources,
           const CUCRosterInfo& userInfo, IMeetingSink* pSink) override;
  int Join(UserRole role, BOOL bInvisible) override;
  int Leave(BOOL bClose) override;
  DWORD GetConfTimeStamp() override;
  int GetMeetingConfig(std::string& config) override;
  int GetOpt(DWORD option, void* value) override;
  int SetOpt(DWORD option, void* value) override;

  // IMeeting (commands)
  int UpdateRosterInfo(const CUCRosterInfo& info) override;
  int SetUserRole(UserRole role, int64 llGlobalUserID) override;
  int SetUserPriviledge(int64 privilege, int64 llGlobalUserID) override;
  int SetStatus(DWORD status, int64 llGlobalUserID) override;
  int SetOrder(int64 order, int64 llGlobalUserID) override;
  int Lock(BOOL bLock) override;
  int Publish(ActionType action, DWORD value) override;
  int Record(ActionType action, BOOL value) override;
  int SetToken(const std::string& name, BOOL bSetOrRemove, const std::string& desc, BOOL bClientOwner) override;
  int SetUserData(const std::string& key, const std::string& value) override;
  int SetUserData(const std::string& key, int64 value) override;
  int EjectUser(int64 llGlobalUserID) override;
  int EjectUserEx(int64 llGlobalUserID, int reason) override;
  int Unicast(int64 llGlobalUserID, DATAFLAG flag, const BYTE* data, DWORD len) override;
  int Multicast(DWORD destId, DATAFLAG flag, const BYTE* data, DWORD len, BOOL mark) override;
  int Send2Svr(BOOL bRoot, DATAFLAG flag, const BYTE* data, DWORD len, BOOL mark) override;
  int UpdateResource(const CUpdateResource* list, DWORD count) override;
  int InvitePhone(const std::string& name, int64 llGlobalUserID, const std::string& phone) override;
  int CancelPhone(const std::string& phone) override;
  int SetISPNet(const std::string& strIDCID) override;
  void GetCurrentISPNet(std::string& strIDCID) override;
  IUploadService* CreateUploadService(const std::string& url, IUploadServiceSink* pSink) override;
  void DestroyUploadService(IUploadService* service) override;
  IHongBao* CreateHongbao(const std::string& strHongBaoServiceAddress, IHongBaoSink* pSink) override;

  // IGCCSink
  void OnPingConfirm(int result) override;
  void OnJoinConfirm(int result, uint32 nodeId, uint32 svrNodeId, uint32 rootSvrId, uint32 resNum,
                     const CUCResource* res, uint32 defRoomId, uint16 defRoomResNum,
                     const CUCResource* defRoomRes) override;
  void OnLeaveConfirm(int result) override;
  void OnLeaveIndication(int reason, uint32 nodeId) override;
  void OnRoomCreateConfirm(int, uint16, uint32, const CUCResource*) override {}
  void OnRoomCreateIndication(uint32, uint32, uint32, const CUCResource*) override {}
  void OnRoomCloseConfirm(uint32, int) override {}
  void OnRoomCloseIndication(uint16, int, uint32) override {}
  void OnNetStatus(NetStatus status, uint8 bSend) override;

  // IUCRoomSink
  void OnRegisterConfirm(int result, DWORD userId, DWORD resCount, const CUCResource* res) override;
  void OnUnregisterConfirm(int result) override;
  void OnUnregisterNotify(int reason, DWORD userId) override;
  void OnSessionCreateConfirm(int, WORD, CUCResource*, DWORD, DWORD) override {}
  void OnSessionCreateIndication(WORD sessionType, DWORD id, DWORD svrId, BOOL bLast) override;
  void OnSessionClose(WORD, int, DWORD) override {}
  void OnRoster(DWORD count, CUCRosterUpdate* updates) override;
  void OnResourceUpdate(DWORD count, const CUCUpdateResource* list) override;
  void OnUserRole(DWORD userId, UserRole role, DWORD senderId) override;
  void OnUserPriviledge(DWORD userId, DWORD senderId, int64 privilege) override;
  void OnStatus(DWORD userId, DWORD senderId, DWORD status) override;
  void OnOrder(DWORD userId, DWORD operatorId, int64 order) override;
  void OnEjectUser(DWORD senderId, DWORD userId) override;
  void OnRoomLock(DWORD senderId, BOOL lock) override;
  void OnReceiveData(DWORD channelId, DWORD senderId, WORD flag, CDataPackage& data) override;
  void OnPublish(ActionType action, DWORD userId) override;
  void OnRecord(ActionType action, DWORD userId) override;
  void OnSetUserData(const std::string& key, const std::string& value) override;
  void OnSetUserData(const std::string& key, int64 value) override;
  void OnTokenSetConfirm(int result, const std::string& name, const std::string& desc, BOOL set) override;
  void OnTokenSetIndication(DWORD owner, const std::string& name, const std::string& desc, BOOL set) override;
  void OnBroadConfig(const std::string& text) override;
  void OnBroadMsgEx(const std::string& text) override;
  void OnRoleNotify(DWORD, DWORD) override {}
  void OnTelSysStatus(BOOL available) override;
  void OnRecordStop(const std::string& url, const std::string& id) override;
  void OnEjectUserEx(DWORD senderId, DWORD userId, int reason) override;
  void OnTelCallStatus(const std::string& id, int reason, int value) override;
  void OnUserNum(DWORD count) override;

  void OnTimer(CTimerWrapper* timer) override;

  // ID and record conversion.
  static uint32 UserNode(uint32 id) { return (id & 0xFFFFFF00u) | 0x15u; }
  int64 GetGlobalIDByUserID(DWORD id) const;
  DWORD GetUserIDByGlobalID(int64 id) const;
  void Resource2Simple(const CUCResource* list, DWORD count, CSimpleResource* out) const;
  void Resource2Platform(const CSimpleResource* list, DWORD count, CUCResource* out) const;
  void ResourceUpdate2Simple(const CUCUpdateResource* list, DWORD count, CUpdateResource* out) const;
  void ResourceUpdate2Platform(const CUpdateResource* list, DWORD count, CUCUpdateResource* out) const;

  // Ends the facade on its owner thread (at once there, else through its message queue).
  void Clear();

  // The retry bound of failed server queries; 0: report the first failure.
  void SetQueryRetryLimit(uint32 n) { m_dwQueryRetryLimit = n; }

  // State for tests.
  IGCCInterface* GetConf() const { return m_conf.Get(); }
  IUCRoom* GetRoom() const { return m_room.Get(); }
  const CUCRosterInfo& GetUserInfo() const { return m_userInfo; }
  const CConfInitParam& GetInitParam() const { return m_initParam; }
  const std::vector<CUCResource>& GetJoinRes() const { return m_joinRes; }
  uint32 GetNodeID() const { return m_dwNodeID; }
  uint32 GetRoomUserID() const { return m_dwRoomUserID; }
  size_t PresentCount() const { return m_mapUser2Global.size(); }
  size_t LeftCount() const { return m_mapLeftUser2Global.size(); }
  bool IsRetryScheduled() const { return m_timer.IsScheduled(); }
  CSimpleSession* GetSession(uint16 type) const { return type < kMaxSessType ? m_sessions[type].Get() : nullptr; }

 private:
  class CDestroyMsg : public IMsg {
   public:
    explicit CDestroyMsg(CSimpleConfWrapper* p) : m_p(p) {}
    int OnMsgHandled() override {
      m_p->Clear();
      return 0;
    }

   private:
    CSimpleConfWrapper* m_p;
  };

  void clear_i();
  // The connection has ended (own leave confirmed, its sink let go, or no longer initialised)
  // and cannot carry another join.
  bool ConfEnded() const;
  // The room, or the assertion and null.
  IUCRoom* Room() const;
  int SendToNode(DWORD node, DATAFLAG flag, const BYTE* data, DWORD len, bool mark);

  CSmartPointer<IGCCInterface> m_conf;
  CSmartPointer<IUCRoom> m_room;
  CUCRosterInfo m_userInfo;
  std::vector<CUCResource> m_joinRes;
  IMeetingSink* m_pSink = nullptr;
  uint32 m_dwNodeID = 0;
  uint32 m_dwRootSvrID = 0;
  uint32 m_dwSvrNodeID = 0;
  uint32 m_dwRoomUserID = 0;
  uint8 m_bInvisible = 0;
  std::map<int64, uint32> m_mapGlobal2User;
  std::map<uint32, int64> m_mapUser2Global;
  std::map<uint32, int64> m_mapLeftUser2Global;
  CTimerWrapper m_timer;
  CConfInitParam m_initParam;
  uint8 m_bPrivateConf = 0;
  uint8 m_bQueryServer = 0;
  OS_THREAD_ID m_ownerThread{};
  IMsgQueue* m_pMsgQueue = nullptr;
  uint8 m_bSupportAAC = 0;
  uint8 m_bConfLeft = 0;  // the own leave was confirmed
  uint8 m_bLinkLost = 0;  // a leave indication came and no join has been confirmed since
  uint8 m_bRoomRefused = 0;  // the room refused the registration: the re-join registers it again
  uint32 m_dwQueryRetryLimit = kDefaultQueryRetries;
  uint32 m_dwQueryRetries = 0;
  CSmartPointer<CSimpleSession> m_sessions[kMaxSessType];
};
