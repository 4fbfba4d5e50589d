// RoomImpl: the engine's one meeting room. It owns the meeting facade, joins and leaves
// through it and is its sink; it keeps the room's resource table, the privilege strategy and,
// through UserMgr, the participants, and reports the milestones to its reactions (the
// facade's timers and the application's IRoomEvent). As IRoomControl it carries the host's
// controls and the room's services (roles and user control, status and hands, publishing and
// recording, room data, roll call, tokens, telephone, web-page settings, messages, the lesson
// timer, gifts, tips and praise), each in a room_*.cpp unit of its own.
//
// Control messages from other clients (user-control records, log requests, roll calls,
// ejections) are obeyed only from a host or presenter of the user list or from the server.
//
// Made by the facade through the installed room maker (room_install.cpp) and destroyed
// first by the facade's destructor. Threads: engine main thread only; no locks.
#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/base/smart_pointer.h"
#include "engine/conference/meeting.h"
#include "engine/conference/meeting_session.h"
#include "engine/http/web_service_access.h"
#include "engine/room/resource_mgr.h"
#include "engine/room/room_reactions.h"
#include "engine/sdk/prvg_strategy.h"
#include "engine/sdk/room_control.h"
#include "engine/sdk/room_port.h"
#include "engine/gifts/hongbao.h"
#include "engine/upload/upload_service.h"

class CorvaneImpl;
class UserMgr;
struct RoomModuleEntry;

class RoomImpl : public IMeetingSink,
                 public PrvgStrategySink,
                 public IRoomPort,
                 public IRoomSteps,
                 public IRoomControl,
                 public IUploadServiceSink,
                 public IHongBaoSink,
                 public IWebServiceAccessSink {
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
  BOOL SetMyStatus(DWORD status) override;
  UserInfo* MyUserInfo() override;
  UserInfo* QueryUserById(LONGLONG userId) override;
  BOOL PushRollCallContent(LONGLONG userId) override;
  PrvgStrategy* Privileges() override { return &m_prvgStrategy; }
  BOOL UpdateUser(LONGLONG userId, const std::string& name, const std::string& userData) override;
  BOOL RollcallAck() override;
  void JoinRoomFinished() override;
  void QueryBandwidth(DWORD& send, DWORD& recv) override;
  void whenRollcallStarted() override;
  void whenRollcallTimeout() override;
  LONGLONG ConfiguredUserId() override;
  IRoomControl* Control() override { return this; }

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

  // IRoomControl: user control and room state.
  BOOL Lock(BYTE lock) override;
  BOOL Publish(STATE state) override;
  DWORD GetPublishTime() override;
  BOOL Record(STATE state) override;
  BOOL SetData(const std::string& key, LONGLONG value) override;
  BOOL ControlUser(BYTE code, LONGLONG target) override;
  BOOL RefuseMedia(LONGLONG requester, BYTE kind) override;
  BOOL Handsup(const std::string& text) override;
  BOOL Handsdown(BYTE all) override;
  BOOL SetVideoDeviceStatus(BYTE on) override;
  // Roll call and class alarm.
  void SetRollcallDuration(int seconds) override { m_rollcallDuration = seconds; }
  BOOL Rollcall(int seconds) override;
  BOOL IsRollCalling() override;
  BOOL RollCallStart(DWORD seconds) override;
  BOOL RollCallOver() override;
  BOOL SaveRollcallResult() override;
  BOOL PushNotSignRollcall(const std::set<LONGLONG>& users) override;
  BOOL DoClassAlarm() override;
  // Data centres, tokens, roles, telephone and document conversion.
  BOOL GetCurrentIDC(std::string& idc) override;
  BOOL SetCurrentIDC(const std::string& idc) override;
  LONGLONG DetectToken() override;
  BOOL GetToken(LONGLONG type) override;
  BOOL ReleaseToken() override;
  BOOL SwitchRole(LONGLONG userId, DWORD role) override;
  BOOL CallPhone(const std::string& number) override;
  BOOL CancelCallPhone(const std::string& number) override;
  BOOL RemoteProcessDocument(const std::string& file, const std::string& param) override;
  BOOL RemoteProcessDocument(const std::string& file, const std::string& param, int mode) override;
  // The web page and the room's messages.
  BOOL SetWebLayout(RT_WEB_LAYOUT layout) override;
  BOOL PushUserQuantity2Web(BYTE push) override;
  BOOL PushUserList2Web(BYTE push) override;
  BOOL SetFakeUserBaseQuantity(DWORD quantity) override;
  DWORD GetFakeUserBaseQuantity() override;
  BOOL SetFakeUserBaseAlg(DWORD base, int algorithm) override;
  BOOL GetFakeUserBaseAlg(DWORD& base, int& algorithm) override;
  BOOL BroadcastMessage(const std::string& text, BYTE buffer) override;
  void NotifyMuiscBegin(const std::string& catalog) override;
  void NotifyMuiscEnd() override;
  // The lesson timer, the server's clock and the record reminder.
  BOOL StartLessonTimer() override;
  DWORD GetLessonTime() override;
  BOOL PauseLessonTimer() override;
  BOOL ResumeLessonTimer() override;
  BOOL IsLessonTimerPaused() override { return m_bLessonPaused ? TRUE : FALSE; }
  DWORD GetServerTime() override { return ConfTime(); }
  BOOL SetRecordRemindInfo(BYTE show, DWORD lastTime) override;
  // Gifts, tips and praise.
  BOOL QueryBalance() override;
  BOOL CreateRandomHongbao(DWORD sum, DWORD count, DWORD timeLimit, BYTE type, const std::string& comment,
                           std::string& id) override;
  BOOL CreateHongbaoForSomeBody(DWORD sum, DWORD timeLimit, LONGLONG toUserId, const std::string& toUserName,
                                const std::string& comment, std::string& id) override;
  BOOL GrabHongbao(const std::string& id) override;
  BOOL QueryHongbaoGrabList(const std::string& id) override;
  BOOL QueryHongbaoList() override;
  BOOL QuerySelfGrabList() override;
  BOOL QueryTipTotalAmount() override;
  BOOL QueryTipTopList(int max) override;
  BOOL SetPraiseInfo(const std::string& praiseType, DWORD total) override;
  BOOL GetPraiseInfo(const std::string& praiseType, LONGLONG userId) override;
  BOOL SendPraise(const std::string& praiseType, LONGLONG toUserId, const std::string& toUserName,
                  const std::string& comment) override;
  BOOL GetPraiseTotal(const std::string& praiseType) override;
  BOOL GetPraiseRecvList(const std::string& praiseType, DWORD max) override;

  // IHongBaoSink: the gifts service's answers, handed to the application.
  void OnQueryBalance(int result, unsigned int balance) override;
  void OnCreateHongbaoResult(int result, const std::string& id) override;
  void OnGrabHongbao(int result, const std::string& id, unsigned int amount) override;
  void OnQueryHongbaoList(const std::list<CHongbaoInfo>& list) override;
  void OnQueryHongbaoGrabList(const std::string& id, const std::list<CGrabInfo>& list) override;
  void OnQuerySelfGrabList(const std::list<CUserGrabInfo>& list) override;
  void OnQueryTipTotalAmount(int result, unsigned int amount) override;
  void OnQueryTipTopList(int result, const std::list<CTipInfo>& list) override;
  void OnSetPraiseInfo(int result, const std::string& praiseType, CPraiseUserInfo& info) override;
  void OnGetPraiseInfo(int result, const std::string& praiseType, CPraiseUserInfo& info) override;
  void OnSendPraise(int result, const std::string& praiseType, CPraiseUserInfo& info) override;
  void OnGetPraiseTotal(int result, const std::string& praiseType, unsigned int total) override;
  void OnGetPraiseRecvList(int result, const std::string& praiseType, const std::list<CPraiseInfo>& list) override;
  // A praise or medal of the broadcast message.
  void OnSendPraiseNotify(const std::string& praiseType, long long fromUserId, long long toUserId, unsigned int time,
                          const CPraiseUserInfo& from, const CPraiseUserInfo& to, const std::string& comment);

  // IUploadServiceSink: progress of a document conversion (logged).
  void OnUploadStatus(const std::string& file, int status, int percent) override;
  // IWebServiceAccessSink: the roll-call pushes' outcome (a failure is logged).
  void OnPostMessageResult(int result, const std::string& code, const std::string& message) override;

  // The broadcast module's lottery notice.
  void whenLotteryNotify(unsigned char type, const std::string& users);
  // A user-control command as the records carry it (target 0: everyone), from sender (0: the
  // server). Opening the local microphone or camera for somebody else asks the application
  // first, when it wants to ask its user.
  void whenControlUser(BYTE command, LONGLONG target, LONGLONG sender = 0);
  void whenControlUserOld(BYTE command, DWORD target32, LONGLONG sender = 0);

  RoomReactions& Reactions() { return m_reactions; }
  ResourceMgr& Resources() { return m_resourceMgr; }
  IMeeting* Meeting() const { return m_pIMeeting; }
  bool IsJoined() const { return m_bJoined; }
  bool IsServerFailover() const { return m_bServerFailover; }
  bool IsLocked() const { return m_bLocked; }
  DWORD AllChannel() const { return m_dwAllChannel; }
  DWORD MyStatus() const override { return m_dwMyStatus; }
  LONGLONG RollcallSender() const { return m_llRollcallSender; }
  DWORD LastRollcallEndTime() const { return m_dwLastRollcallEndTime; }
  DWORD LessonStartTime() const { return m_dwLessonStartTime; }
  DWORD LessonPauseTime() const { return m_dwLessonPauseTime; }
  // The users called in the last roll call started in this process: name and 0 or 1 (answered).
  static std::map<LONGLONG, std::pair<std::string, int>>& RollcallStatus();

  // Publish and record states: the meeting's actions (NONE before the first, START, STOP, PAUSE).
  BYTE m_publishState = 0;
  BYTE m_recordState = 0;
  BYTE m_savedPublishState = 0;
  BYTE m_savedRecordState = 0;
  DWORD m_dwPublishTime = 0;
  DWORD m_dwLessonStartTime = 0;
  std::string m_strCurrentIDC;

 private:
  static bool Running(BYTE state) { return state != NONE && state != STOP; }
  // The conference clock in milliseconds; 0 without a meeting facade.
  DWORD ConfTime() const;
  // The local role has the host (1) or presenter (2) bit; a refusal of the named operation is
  // logged.
  bool MayLead(const char* operation = nullptr);
  // A control message's sender may command this client: the server, or a host or presenter of
  // the user list.
  bool MayCommand(LONGLONG sender, bool fromServer);
  // The room data of the three sink operations (fromServer: the server sent it).
  void OnRoomData(DATAFLAG flag, LONGLONG sender, bool fromServer, const BYTE* data, DWORD len);
  void OnEmsMessage(LONGLONG sender, bool fromServer, const std::string& text);
  void OnRoomRecord(LONGLONG sender, bool fromServer, const BYTE* data, DWORD len);
  void OnQueryUserLog(BYTE kind, const std::string& value);
  // Multicasts bytes to the room's all-users channel; the facade's result.
  int SendToAll(DATAFLAG flag, const std::string& bytes, BOOL mark);
  int SendToUser(LONGLONG userId, DATAFLAG flag, const std::string& bytes);
  BOOL SetPublishTime(DWORD time);
  BOOL SetLessonTime(DWORD start);
  BOOL PublishLessonValue(DWORD high, DWORD low);
  // The roll-call parameters under "udk.roll.call.publish.param".
  BOOL WriteRollcallParam(int owner, int timeout, int startTime);
  // The roll-call push queue for the configured address (made, re-pointed or dropped).
  void StructureURL();
  BOOL PostRollcall(const std::string& document);
  // The gifts service of this join, or null (logged) when there is none.
  IHongBao* Gifts(const char* operation);
  BOOL UploadDocument(const std::string& file, int kind, const std::string& param);
  void ReleaseServices();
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
  // The gifts service of the last join confirmed (the meeting facade's; it answers this room).
  CSmartPointer<IHongBao> m_pHongBao;
  // The conversion uploads' service, made by the meeting facade on the first request; freed
  // through it.
  IUploadService* m_pUploadService = nullptr;
  IWebServiceAccess* m_pWebAccess = nullptr;
  // The document module's session: its user IDs map the 32-bit targets of record 4097.
  CSmartPointer<IMeetingSession> m_pDocSession;
  DWORD m_dwAllChannel = 0;
  bool m_bServerFailover = false;
  bool m_bJoined = false;
  bool m_bLocked = false;
  DWORD m_dwMyStatus = 0;
  // Roll call: who called the roll this client answers; the duration of the one started here;
  // the earliest conference time of the next; the running one's owner, time-out and start.
  LONGLONG m_llRollcallSender = 0;
  int m_rollcallDuration = 0;
  DWORD m_dwLastRollcallEndTime = 0;
  int m_rollcallOwner = 0;
  int m_rollcallTimeout = 0;
  DWORD m_dwRollcallStartTime = 0;
  // The lesson timer's pause (seconds) and paused flag; the start is m_dwLessonStartTime.
  DWORD m_dwLessonPauseTime = 0;
  bool m_bLessonPaused = false;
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
