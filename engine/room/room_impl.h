// RoomImpl: the engine's one meeting room. It owns the meeting facade, joins and leaves
// through it and is its sink; it keeps the room's resource table, the privilege strategy and,
// through UserMgr, the participants, and reports the milestones to its reactions (the
// facade's timers and the application's IRoomEvent).
//
// Made by the facade through the installed room maker (room_install.cpp) and destroyed
// first by the facade's destructor. Threads: engine main thread only; no locks.
#pragma once

#include <string>

#include "engine/conference/meeting.h"
#include "engine/room/gifts_client.h"
#include "engine/room/resource_mgr.h"
#include "engine/room/room_reactions.h"
#include "engine/sdk/prvg_strategy.h"
#include "engine/sdk/room_port.h"

class CorvaneImpl;
class UserMgr;
struct RoomModuleEntry;

class RoomImpl : public IMeetingSink, public PrvgStrategySink, public IRoomPort, public IRoomSteps {
 public:
  // meeting null: the room makes its own facade (query mode) and destroys it; a given facade
  // is the caller's.
  explicit RoomImpl(CorvaneImpl& facade, IMeeting* meeting = nullptr);
  ~RoomImpl() override;
  RoomImpl(const RoomImpl&) = delete;
  RoomImpl& operator=(const RoomImpl&) = delete;

  // IRoomPort and the steps of the reactions' timers.
  BOOL JoinRoom() override;
  BOOL LeaveRoom(BOOL bClosed) override;
  void SetMyStatus(DWORD status) override;
  UserInfo* MyUserInfo() override;
  UserInfo* QueryUserById(LONGLONG userId) override;
  void PushRollCallContent(LONGLONG userId) override;
  PrvgStrategy* Privileges() override { return &m_prvgStrategy; }
  BOOL UpdateUser(LONGLONG userId, const std::string& name, const std::string& userData) override;
  BOOL RollcallAck() override;
  void JoinRoomFinished() override;
  void QueryBandwidth(DWORD& send, DWORD& recv) override;
  void whenRollcallStarted() override;
  void whenRollcallTimeout() override;
  LONGLONG ConfiguredUserId() override;

  // Clears the room's resource state without a report.
  void Reset();

  // IMeetingSink
  void OnJoinConfirm(int result, DWORD count, const CSimpleResource* resources) override;
  void OnLeaveConfirm(int result) override;
  void OnLeaveIndication(int reason) override;
  void OnRoster(DWORD count, CUCRosterUpdate* list) override;
  void OnSessionIndication(SessType type, IMeetingSession* session, BOOL flag) override;
  void OnResourceUpdate(DWORD count, const CUpdateResource* list) override;
  void OnUserRole(int64 userId, UserRole role, int64 llSetUserID) override;
  void OnUserPriviledge(int64 userId, int64 llOperatorUserID, int64 privilege) override;
  void OnStatus(int64 userId, int64 llOperatorUserID, DWORD status) override;
  void OnOrder(int64 userId, int64 llSetUserID, int64 order) override;
  void OnEjectUser(int64 llUser, int64 llOperatorUserID) override;
  void OnEjectUserEx(int64 llUser, int64 llOperatorUserID, int nReason) override;
  void OnRoomLock(int64 llOperatorUserID, BOOL bLock) override;
  void OnUnicast(DATAFLAG flag, int64 llSender, const BYTE* data, DWORD len) override;
  void OnBroadcast(DATAFLAG flag, int64 llSender, DWORD destId, const BYTE* data, DWORD len) override;
  void OnSvrData(DATAFLAG flag, const BYTE* data, DWORD len) override;
  void OnPublish(ActionType type, int64 llHandleUser) override;
  void OnRecord(ActionType type, int64 llHandleUser, const std::string& strID, const std::string& strURL) override;
  void OnSetUserData(const std::string& key, const std::string& value) override;
  void OnSetUserData(const std::string& key, int64 value) override;
  void OnTokenSetConfirm(int result, const std::string& name, const std::string& desc, BOOL set) override;
  void OnTokenSetIndication(int64 llOwner, const std::string& name, const std::string& desc, BOOL set) override;
  void OnBroadConfig(const std::string& strMsgXML, BOOL updateAfter) override;
  void OnTelSysStatus(BOOL bCanCall) override;
  void OnNetStatus(BYTE quality, BOOL bSend) override;
  void OnBroadMsgEx(const std::string& strMsgXML) override;
  void OnTelCallStatus(const std::string& strPhoneNum, int status, int nCallStatus) override;
  void OnUserNum(DWORD dwUserNum) override;

  // PrvgStrategySink: the local user's privilege changed.
  void OnPriChanged(long long mask) override;

  // Tests: the gifts client maker (not owned; null restores the engine's own).
  void SetGiftsClientMaker(IGiftsClientMaker* maker) { m_pGifts = maker ? maker : &m_noGifts; }
  RoomReactions& Reactions() { return m_reactions; }
  ResourceMgr& Resources() { return m_resourceMgr; }
  IMeeting* Meeting() const { return m_pIMeeting; }
  bool IsJoined() const { return m_bJoined; }
  bool IsServerFailover() const { return m_bServerFailover; }
  bool IsLocked() const { return m_bLocked; }
  DWORD AllChannel() const { return m_dwAllChannel; }

  // Publish and record states (0 never started, 1 started, 2 stopped, 3 paused).
  BYTE m_publishState = 0;
  BYTE m_recordState = 0;
  BYTE m_savedPublishState = 0;
  BYTE m_savedRecordState = 0;
  DWORD m_dwPublishTime = 0;
  DWORD m_dwLessonStartTime = 0;
  std::string m_strCurrentIDC;

 private:
  static bool Running(BYTE state) { return state != 0 && state != 2; }
  // Steps of other room operations that this engine does not have yet: each logs once and fails.
  BOOL Publish(BYTE state);
  BOOL Record(BYTE state);
  void SetPublishTime(DWORD time);
  void SetLessonTime(DWORD time);
  void StartReconnect();
  void WriteRoomDefaults();
  // Tells the application the record reminder of key 38 (absent: off).
  void ReportRecordRemind();
  // The feature record of a session type's module, built from the configuration and handed over.
  void SetModuleFeature(SessType type, const RoomModuleEntry& module);
  // Deletes the modules the room made, in the engine's order.
  void ReleaseModules();

  CorvaneImpl& m_facade;
  PrvgStrategy m_prvgStrategy{this};
  ResourceMgr m_resourceMgr;
  IMeeting* m_pIMeeting = nullptr;
  bool m_ownMeeting = false;
  IHongBao* m_pHongBao = nullptr;
  NoGiftsClient m_noGifts;
  IGiftsClientMaker* m_pGifts = &m_noGifts;
  DWORD m_dwAllChannel = 0;
  bool m_bServerFailover = false;
  bool m_bJoined = false;
  bool m_bLocked = false;
  DWORD m_dwMyStatus = 0;
  DWORD m_webLayout = 0;
  bool m_bShowWebUsercount = false;
  bool m_bShowWebUserlist = false;
  // The user wants to be in the room (from JoinRoom to LeaveRoom); a reconnect is under way;
  // the leave was already reported to the application.
  bool m_bWantRoom = false;
  bool m_bReconnecting = false;
  bool m_bLeaveReported = false;
  RoomReactions m_reactions{m_facade, *this};
};
