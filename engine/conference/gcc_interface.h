// IGCCInterface: one conference connection as the meeting facade drives it; IGCCSink: its
// events, implemented by the facade; IChannelCallback: the receiver of the messages of one data
// channel (a room, a module session, or the conference itself). ConfStatus and CConfInitParam
// are the connection's states and its initialisation record.
//
// Threads: engine main thread only. Sinks and callbacks are raw pointers, never owned.
#pragma once

#include <list>
#include <string>

#include "engine/base/engine_types.h"
#include "engine/base/reference_control.h"
#include "engine/pdu/pdu_records.h"
#include "engine/pdu/pdu_types.h"
#include "engine/selection/idc_ping_info.h"

class CUcPduBase;
class IUCRoom;

enum ConfStatus : int {
  CONF_NONE = 0,
  CONF_INITED = 1,
  CONF_PINGING = 2,
  CONF_GETSVR = 3,
  CONF_CONNECTING = 4,
  CONF_CMD_READY = 5,
  CONF_JOIN_REQUEST = 6,
  CONF_JOINED = 7,
  CONF_DATA_BINDING = 8,
  CONF_OPEN = 9,
  CONF_LEAVING = 10,
};

// Reasons the connection reports beyond the server's own.
enum : int {
  CONF_REASON_LINK_FAILED = 7,   // the links could not be opened
  CONF_REASON_LINK_LOST = 8,     // a link was lost or the join timed out
  CONF_REASON_BIND_REFUSED = 258,
  // The data link failed on three re-joins in a row: a final failure, not a reconnect.
  CONF_REASON_REJOIN_FAILED = 10001,
};

struct CConfInitParam {
  std::string m_strConfID;
  std::string m_strConfName;
  std::string m_strConfPass;  // sent to the server only; never logged
  std::string m_strMainIDC;
  ServiceType m_serviceType{};
  int64 m_llSiteID = 0;
  uint32 m_dwSiteLicense = 0;
  uint32 m_dwConfLicense = 0;
  uint32 m_dwPanelist = 0;
  int64 m_llUserID = 0;
  std::string m_strIDCID;
  IPOwner m_ipOwner{};
  std::string m_strAlbAddr;
  std::string m_strAlbAddr2;
  uint32 m_dwStartTime = 0;
  uint32 m_dwEndTime = 0;
  uint32 m_dwConfFlag = 0;
  uint16 m_wRoomNum = 0;
  uint32 m_dwReserved = 0;
  uint32 m_userRole = 0;
};

class IChannelCallback {
 public:
  virtual void OnChannelData(CUcPduBase& pdu) = 0;

 protected:
  ~IChannelCallback() = default;
};

class IGCCSink {
 public:
  enum NetStatus : int { NET_GOOD = 0, NET_BAD = 1, NET_STILL_BAD = 2 };

  virtual void OnPingConfirm(int result) = 0;
  virtual void OnJoinConfirm(int result, uint32 nodeId, uint32 svrNodeId, uint32 rootSvrId, uint32 resNum,
                             const CUCResource* res, uint32 defRoomId, uint16 defRoomResNum,
                             const CUCResource* defRoomRes) = 0;
  virtual void OnLeaveConfirm(int result) = 0;
  virtual void OnLeaveIndication(int reason, uint32 nodeId) = 0;
  virtual void OnRoomCreateConfirm(int result, uint16 roomId, uint32 resNum, const CUCResource* res) = 0;
  virtual void OnRoomCreateIndication(uint32 a, uint32 roomId, uint32 resNum, const CUCResource* res) = 0;
  virtual void OnRoomCloseConfirm(uint32 roomId, int reason) = 0;
  virtual void OnRoomCloseIndication(uint16 roomId, int reason, uint32 nodeId) = 0;
  virtual void OnNetStatus(NetStatus status, uint8 bSend) = 0;

 protected:
  ~IGCCSink() = default;
};

class IGCCInterface : public IReferenceControl {
 public:
  virtual ~IGCCInterface() = default;
  virtual int Init(IGCCSink* pSink, const CConfInitParam& param, const std::list<CIDCPingInfo>* idcList) = 0;
  // The server choice. bHost: 1 host, 2 presenter, 0 otherwise.
  virtual int Ping(uint8 bHost = 0) = 0;
  // Another data centre or ISP line (owner 0: the one the list names).
  virtual int SetISPNet(IPOwner owner, const std::string& strIDC) = 0;
  int SetISPNet(const std::string& strIDC) { return SetISPNet(IPOwner{}, strIDC); }
  virtual IPOwner GetISPNet() = 0;
  virtual void GetCurrentISPNet(IPOwner& owner, std::string& strIDC) = 0;
  void GetCurrentISPNet(std::string& strIDC) {
    IPOwner owner{};
    GetCurrentISPNet(owner, strIDC);
  }
  virtual int StopPing() = 0;
  virtual int Join(uint32 resNum, const CUCResource* res, uint32 defRoomResNum, const CUCResource* defRoomRes,
                   const CUCRosterInfo* userinfo) = 0;
  virtual int Leave(uint32 dwReason, uint8 bClose) = 0;
  virtual int CreateRoom(uint32 resNum, const CUCResource* res) = 0;
  virtual int CloseRoom(uint32 roomId) = 0;
  virtual int AttachRoom(uint32 roomId, IUCRoom*& room) = 0;
  virtual int SetOpt(uint32 id, void* value) = 0;
  virtual int GetOpt(uint32 id, void* out) = 0;
  virtual int ICMPPing(const std::string& host, void* sink, uint32, uint32) = 0;
  virtual int ICMPPingStop(const std::string& host) = 0;
};
