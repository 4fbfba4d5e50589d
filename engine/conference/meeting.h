// IMeeting: the meeting facade, the engine room's only way into a conference; IMeetingSink: its
// events, implemented by the engine's room. Above the facade a participant is a 64-bit global
// user ID; below it a 32-bit node ID; the facade converts both ways.
//
// Threads: every operation and every event on the thread that created the facade (the engine
// main thread); only DestroyMeeting may come from another thread. Sinks are never owned; lists
// and bytes handed to a sink live for the call only.
#pragma once

#include <list>
#include <string>

#include "engine/base/engine_types.h"
#include "engine/base/export.h"
#include "engine/pdu/pdu_records.h"
#include "engine/pdu/pdu_types.h"

class IMeetingSession;
class IUploadService;
class IUploadServiceSink;
class IHongBao;
class IHongBaoSink;

typedef uint16 DATAFLAG;
typedef uint16 SessType;

// A resource as the facade's users see it: its owner is a global user ID.
struct CSimpleResource {
  uint16 m_wType = 255;
  std::string m_strDesc;
  int64 m_llId = 0;
  uint32 m_dwValue = 0xFFFFFFFF;
  std::string m_strValue;  // meaningful when m_dwValue is 0xFFFFFFFF
};

struct CUpdateResource {
  uint32 m_dwUpdateType = UT_ADD;
  CSimpleResource m_resource;
};

// One data centre of the launch data.
struct CAccessInfo {
  std::string id;
  std::string name;
  int type = 0;
  std::string url;
};

// The launch data the facade is initialised from.
struct CMeetInitParam {
  std::string m_strConfID;        // "ConfID"
  std::string m_strConfName;      // "ConfName"
  std::string m_strConfPassword;  // "ConfPassword"; never logged
  uint32 m_serviceType = 0;       // "ServiceType"
  int64 m_llSiteID = 0;           // "OwnerSiteID"
  int64 m_llUserID = 0;           // "GlobalUserID"
  uint32 m_userRole = 0;          // "UserRole"
  std::string m_strMainIDC;       // "IDCId_Top"
  std::string m_strAlbAddr;       // "ALBAddress"
  std::string m_strAlbAddr2;      // "ALBAddress2"
  std::list<CAccessInfo> m_idcs;  // "id%u", "name%u", "type%u", "url%u" from 1
};

class IMeetingSink {
 public:
  virtual void OnJoinConfirm(int result, DWORD count, const CSimpleResource* resources) = 0;
  virtual void OnLeaveConfirm(int result) = 0;
  virtual void OnLeaveIndication(int reason) = 0;
  virtual void OnRoster(DWORD count, CUCRosterUpdate* list) = 0;
  virtual void OnSessionIndication(SessType type, IMeetingSession* session, BOOL flag) = 0;
  virtual void OnResourceUpdate(DWORD count, const CUpdateResource* list) = 0;
  virtual void OnUserRole(int64 userId, UserRole role, int64 llSetUserID) = 0;
  virtual void OnUserPriviledge(int64 userId, int64 llOperatorUserID, int64 privilege) = 0;
  virtual void OnStatus(int64 userId, int64 llOperatorUserID, DWORD status) = 0;
  virtual void OnOrder(int64 userId, int64 llSetUserID, int64 order) = 0;
  virtual void OnEjectUser(int64 llUser, int64 llOperatorUserID) = 0;
  virtual void OnEjectUserEx(int64 llUser, int64 llOperatorUserID, int nReason) = 0;
  virtual void OnRoomLock(int64 llOperatorUserID, BOOL bLock) = 0;
  virtual void OnUnicast(DATAFLAG flag, int64 llSender, const BYTE* data, DWORD len) = 0;
  virtual void OnBroadcast(DATAFLAG flag, int64 llSender, DWORD destId, const BYTE* data, DWORD len) = 0;
  virtual void OnSvrData(DATAFLAG flag, const BYTE* data, DWORD len) = 0;
  virtual void OnPublish(ActionType type, int64 llHandleUser) = 0;
  virtual void OnRecord(ActionType type, int64 llHandleUser, const std::string& strID,
                        const std::string& strURL) = 0;
  virtual void OnSetUserData(const std::string& key, const std::string& value) = 0;
  virtual void OnSetUserData(const std::string& key, int64 value) = 0;
  virtual void OnTokenSetConfirm(int result, const std::string& name, const std::string& desc, BOOL set) = 0;
  virtual void OnTokenSetIndication(int64 llOwner, const std::string& name, const std::string& desc, BOOL set) = 0;
  virtual void OnBroadConfig(const std::string& strMsgXML, BOOL updateAfter) = 0;
  virtual void OnTelSysStatus(BOOL bCanCall) = 0;
  virtual void OnNetStatus(BYTE quality, BOOL bSend) = 0;
  virtual void OnBroadMsgEx(const std::string& strMsgXML) = 0;
  virtual void OnTelCallStatus(const std::string& strPhoneNum, int status, int nCallStatus) = 0;
  virtual void OnUserNum(DWORD dwUserNum) = 0;
  virtual ~IMeetingSink() = default;
};

class IMeeting {
 public:
  virtual int Init(CMeetInitParam& param, DWORD dwResourceNum, const CSimpleResource* resources,
                   const CUCRosterInfo& userInfo, IMeetingSink* pSink) = 0;
  virtual int Join(UserRole role, BOOL bInvisible) = 0;
  virtual int Leave(BOOL bClose) = 0;
  virtual int UpdateRosterInfo(const CUCRosterInfo& info) = 0;
  virtual int SetUserRole(UserRole role, int64 llGlobalUserID) = 0;
  virtual int SetUserPriviledge(int64 privilege, int64 llGlobalUserID) = 0;
  virtual int SetStatus(DWORD status, int64 llGlobalUserID) = 0;
  virtual int SetOrder(int64 order, int64 llGlobalUserID) = 0;
  virtual int Lock(BOOL bLock) = 0;
  virtual int Publish(ActionType action, DWORD value) = 0;
  virtual int Record(ActionType action, BOOL value) = 0;
  virtual int SetToken(const std::string& name, BOOL bSetOrRemove, const std::string& desc, BOOL bClientOwner) = 0;
  virtual int SetUserData(const std::string& key, const std::string& value) = 0;
  virtual int SetUserData(const std::string& key, int64 value) = 0;
  virtual int EjectUser(int64 llGlobalUserID) = 0;
  virtual int EjectUserEx(int64 llGlobalUserID, int reason) = 0;
  virtual int Unicast(int64 llGlobalUserID, DATAFLAG flag, const BYTE* data, DWORD len) = 0;
  virtual int Multicast(DWORD destId, DATAFLAG flag, const BYTE* data, DWORD len, BOOL mark) = 0;
  virtual int Send2Svr(BOOL bRoot, DATAFLAG flag, const BYTE* data, DWORD len, BOOL mark) = 0;
  virtual int UpdateResource(const CUpdateResource* list, DWORD count) = 0;
  virtual int InvitePhone(const std::string& name, int64 llGlobalUserID, const std::string& phone) = 0;
  virtual int CancelPhone(const std::string& phone) = 0;
  virtual DWORD GetConfTimeStamp() = 0;
  virtual int GetMeetingConfig(std::string& config) = 0;
  virtual int SetISPNet(const std::string& strIDCID) = 0;
  virtual void GetCurrentISPNet(std::string& strIDCID) = 0;
  virtual IUploadService* CreateUploadService(const std::string& url, IUploadServiceSink* pSink) = 0;
  virtual void DestroyUploadService(IUploadService* service) = 0;
  virtual IHongBao* CreateHongbao(const std::string& strHongBaoServiceAddress, IHongBaoSink* pSink) = 0;
  virtual int GetOpt(DWORD option, void* value) = 0;
  virtual int SetOpt(DWORD option, void* value) = 0;
  virtual ~IMeeting() = default;
};

// Facade options of GetOpt and SetOpt.
enum : uint32 {
  MEETING_OPT_AUDIO_CODEC = 6,  // u32: the meeting's audio codec code (join resource 0)
  MEETING_OPT_SUPPORT_AAC = 7,  // byte: this client plays AAC, so any codec is accepted
};

extern "C" {
// An engine thread only (the main thread or one the thread manager knows).
CORVANE_EXPORT IMeeting* CreateMeeting(BOOL bPrivateConf, BOOL bQueryServer);
// Any thread; null does nothing; the facade must not be used afterwards.
CORVANE_EXPORT void DestroyMeeting(IMeeting* pMeeting, BOOL);
// The network changed: empties the DNS cache.
CORVANE_EXPORT void NetChangeEx();
}
