// CArmConf: the client end of one conference on a conference server. It opens the command link,
// joins with request 110, opens and binds the data link (119), keeps the rooms and the data
// channels of the conference, decodes every received conference message once and dispatches it
// by type and channel, and reports to the meeting facade through IGCCSink.
//
// The command link runs on TP over TCP. The data link races TP over reliable UDP against TCP
// when the join response names a UDP address of the server, no proxy is set for TP and UDP has
// not failed this conference (a reliable-UDP link that ends within 300 s three times in a row,
// or a stalled UDP stream, rules it out); otherwise it runs on TCP as well.
//
// Before the join it chooses its server (the data-centre probe and the load-balancer ping of the
// selection layer, arm_conf_server.cpp), follows the server's reconnect orders and sends the
// reconnect and load-balancer reports (arm_conf_leave.cpp), and paces and measures its sending
// (arm_conf_bandwidth.cpp). It keeps the conference's file-block cache (CArmCacheMgr) for its
// sessions and its room. While a session asks for it (the local user only listens), session
// media goes through the audio and video jitter buffer of its CAVBufferSwitch first.
//
// Threads: engine main thread only; the links and timers report there. Ownership: the facade
// holds the reference; the conference holds its links (CArmNet) and its rooms by reference and
// owns its resource records; sinks and channel receivers are not owned.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>

#include "engine/base/log_wrapper.h"
#include "engine/base/mutex_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/reference_control.h"
#include "engine/base/smart_pointer.h"
#include "engine/conference/arm_cache_mgr.h"
#include "engine/conference/arm_net.h"
#include "engine/conference/arm_room.h"
#include "engine/conference/av_buffer_switch.h"
#include "engine/conference/gcc_interface.h"
#include "engine/conference/conf_resource_mgr.h"
#include "engine/conference/meeting_config.h"
#include "engine/http/net_http_request.h"
#include "engine/net/net_address.h"
#include "engine/selection/arm_ping.h"
#include "engine/selection/check_idc.h"
#include "engine/thread/timer_wrapper.h"

class CRelativeTimeStamp;
class CUcSvrJoinConfRspn;
class CUcSvrBindDataChannRspn;
class CUcSvrLeaveConfRspn;
class CUcSvrLeaveConfRspnEx;
class CUcSvrConfCloseNotify;
class CUcSvrCreateRoomRspn;
class CUcSvrDestoryRoomRspn;
class CUcCreateRoomNotify;
class CUcSvrRealtimeStampSyncSet;
class CUcUserReconnectNotify;
class CUcSvrMcuBWReport;

class CArmConf : public IGCCInterface,
                 public IArmNetSink,
                 public CTimerWrapperSink,
                 public IChannelCallback,
                 public IArmPingSink,
                 public IIDCCheckResult,
                 public IArmCacheOwner,
                 public CReferenceControlT<CSingleThreadMutexWrapper> {
 public:
  static constexpr uint32 kJoinTimeoutMs = 30000;
  static constexpr uint32 kDataRetryMs = 1000;
  static constexpr uint32 kSyncMs = 10000;
  static constexpr uint32 kWaitDataMs = 20000;
  static constexpr uint32 kReleaseMs = 3000;
  static constexpr uint32 kSyncPeriodMs = 300000;
  static constexpr uint16 kMaxRejoinFails = 3;
  // Reliable UDP: a link that lived this long counts as sound; this many shorter ones in a row
  // rule UDP out for the link kind; a lost link with this reason (a stream gap held 120 s) rules
  // it out for both.
  static constexpr uint32 kUdpLongLivedMs = 300000;
  static constexpr uint32 kUdpShortLivedLimit = 3;
  static constexpr int kUdpStreamStalled = 20016;

  // A data channel of the conference.
  struct CSubChannelInfo {
    uint32 dwUserID = 0;
    uint8 bConfirmed = 0;
    uint8 bSvr = 0;
    uint8 bLeft = 0;
    IChannelCallback* pCallback = nullptr;
  };

  // pFactory makes the TP connectors of the links (the TP manager when null); tests pass their own.
  explicit CArmConf(IConnectorFactory* pFactory = nullptr);
  ~CArmConf() override;

  DWORD AddReference() override { return CReferenceControlT::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT::ReleaseReference(); }

  // IGCCInterface
  int Init(IGCCSink* pSink, const CConfInitParam& param, const std::list<CIDCPingInfo>* idcList) override;
  int Ping(uint8 bHost = 0) override;
  using IGCCInterface::SetISPNet;
  int SetISPNet(IPOwner owner, const std::string& strIDC) override;
  IPOwner GetISPNet() override;
  using IGCCInterface::GetCurrentISPNet;
  void GetCurrentISPNet(IPOwner& owner, std::string& strIDC) override;
  int StopPing() override;
  int Join(uint32 resNum, const CUCResource* res, uint32 defRoomResNum, const CUCResource* defRoomRes,
           const CUCRosterInfo* userinfo) override;
  int Leave(uint32 dwReason, uint8 bClose) override;
  int CreateRoom(uint32 resNum, const CUCResource* res) override;
  int CloseRoom(uint32 roomId) override;
  int AttachRoom(uint32 roomId, IUCRoom*& room) override;
  int SetOpt(uint32 id, void* value) override;
  int GetOpt(uint32 id, void* out) override;
  // Not supported here.
  int ICMPPing(const std::string&, void*, uint32, uint32) override { return RV_ERROR_FAILURE; }
  int ICMPPingStop(const std::string&) override { return RV_ERROR_FAILURE; }

  // IArmNetSink
  void OnTransportReady(int nResult, uint8 bCmd) override;
  void OnTransportOver(int nReason, uint8 bCmd) override;
  void OnReceive(CDataPackage& pkg, uint8 bCmd) override;
  void OnSend(uint8 bCmd) override;

  // The server choice (arm_conf_server.cpp).
  // The in-place re-ping of an open conference (a server order of type 2).
  int PingEx();
  // Keeps the data-centre list and probes it; the probe may answer before this returns.
  void SetPingInfo(const std::list<CIDCPingInfo>& list);
  void OnPingResult(int result, const std::string& connectSvr, const std::string& topSvr, IPOwner ipOwner,
                    const std::string& idcID, const std::string& config, const std::string& hostID) override;
  void OnPingInfo(std::list<CIDCPingInfo>& list) override;
  void OnIDCResult(const std::string& idc, IPOwner owner, DWORD spendTime) override;

  void OnTimer(CTimerWrapper* timer) override;
  // The conference's own channels only log what reaches them.
  void OnChannelData(CUcPduBase& pdu) override;

  // Sends one encoded conference message (rooms, sessions and the cache use it too).
  int SendData(CDataPackage& pkg, uint16 wFlag) override;
  uint8 CanSend() { return m_net ? m_net->CanSend() : 0; }

  // Rooms and channels (the layer side).
  int CreateRoom(uint32 roomId, uint32 a, uint32 b, const CUCResource* res, uint32 resNum);
  CArmRoom* GetDefaultRoom();
  void RemoveAroom(uint32 roomId, uint8& locked);
  void CloseRooms(int reason);
  int CreateChannel(uint32 userId, uint32 channelId, IChannelCallback* cb, uint8 bSvr);
  int JoinChannel(uint32 userId, uint32 channelId, const std::string& description, CUcID id, IChannelCallback* cb,
                  uint8 bSvr);
  int ConfirmChannel(uint32 channelId, int result);
  int RemoveChannel(uint32 channelId, uint8 bConfirmed);
  int LeaveChannel(uint32 userId, uint32 channelId, uint8 bSvr, uint8 bRemove);
  int LeaveAllChannel(uint32 userId);
  int HandleRoomData(CUcPduBase& pdu, uint8 bFromBuffer) override;
  void CheckWaitData();
  // The desktop-sharing channels (passed by the jitter buffer at once) and the buffer's switch:
  // on makes the buffer, off has it hand back what it holds first.
  void ASChannel(uint32 channelId, uint8 bAdd) { m_avSwitch.ASChannel(channelId, bAdd); }
  uint8 IsASChannel(uint32 channelId) { return m_avSwitch.IsASChannel(channelId); }
  void BufferAV(uint8 bBuffer) { m_avSwitch.BufferAV(bBuffer); }
  // The jitter buffer while buffering is on, else null.
  CAVBuffer* GetAVBuffer() const { return m_avSwitch.GetBuffer(); }

  // Conference time.
  int VerifyRootTime2Svr(uint32 rootTime, uint32 halfRtt, uint8 bForce);
  uint32 GetConfTime();
  // Bandwidth and pacing (arm_conf_bandwidth.cpp).
  void ReportBW();
  int Notify2SvrPaceListInfo();
  void SetSpeakerNum(uint16 n) {
    if (m_net) m_net->SetSpeakerNum(n);
  }
  // Sent after each join request and from the 10 s tick.
  void CheckReportReconnect();
  void Notify2Alb();
  void CheckSysc();

  // The server choice as it stands, for the layers above and for tests.
  const std::string& GetConfig() const { return m_strConfig; }
  const std::string& GetCurrentSvr() const { return m_strCurrentSvr; }
  const std::string& GetConnectSvr() const { return m_strConnectSvr; }
  const std::string& GetTopSvr() const { return m_strTopSvr; }
  const std::string& GetHostID() const { return m_strHostID; }
  const std::string& GetSetting() const { return m_strSetting; }
  const std::string& GetErrReport() const { return m_strErrReport; }
  const std::string& GetKeyWordUrl() const { return m_strKeyWordUrl; }
  uint16 GetAudioCodec() const { return m_wAudioCodec; }
  uint32 GetSameSvrTryNum() const { return m_dwSameSvrTryNum; }
  uint8 IsCheckingIDC() const { return !m_bCheckIDC; }
  CArmPing* GetPing() const { return m_ping.Get(); }
  uint32 GetPaceBW() const { return m_dwPaceBW; }
  uint32 GetLastBW() const { return m_dwLastBW; }
  uint32 GetBWLowTick() const { return m_dwBWLowTick; }

  // State for the layers above and for tests.
  ConfStatus GetStatus() const { return m_status; }
  // The facade this connection reports to; null once it has let it go (an own leave completed,
  // the server closed the meeting).
  IGCCSink* GetSink() const { return m_pSink; }
  int CheckStatus(ConfStatus status) const { return m_status == status ? 0 : RV_ERROR_WRONG_STATE; }
  uint32 GetNodeID() const { return m_nodeID; }
  uint32 GetSvrNodeID() const { return m_dwSvrNodeID; }
  uint32 GetRootSvrID() const { return m_dwRootSvrID; }
  uint8 IsFailover() const { return m_bFailover; }
  uint32 GetLastToken() const { return m_dwLastToken; }
  uint32 GetSendFailTick() const override { return m_dwSendFailTick; }
  // The conference's file-block cache; null once the conference has ended.
  CArmCacheMgr* GetCacheMgr() const { return m_cacheMgr.Get(); }
  CArmNet* GetNet() const { return m_net.Get(); }
  // Whether a link kind (bCmd) may still be offered reliable UDP, and its short-lived count.
  uint8 IsUdpAllowed(uint8 bCmd) const { return m_bUdpAllowed[bCmd ? 1 : 0]; }
  uint32 GetUdpLoss(uint8 bCmd) const { return m_dwUdpLoss[bCmd ? 1 : 0]; }
  const std::map<uint32, CSubChannelInfo>& GetChannels() const { return m_channels; }
  size_t RoomCount() const { return m_rooms.size(); }
  size_t WaitDataCount() const { return m_waitData.size(); }
  const CConfInitParam& GetParam() const { return m_param; }
  // The own role the rooms keep, the own roster record and the notify-user flag.
  uint32 GetRole() const { return m_role; }
  void SetRole(uint32 role) { m_role = role; }
  const CUCRosterInfo* GetUserInfo() const { return m_userinfo.get(); }
  void SetUserInfo(const CUCRosterInfo& info) {
    if (!m_userinfo) m_userinfo = std::make_unique<CUCRosterInfo>();
    *m_userinfo = info;
  }
  uint8 IsNotifyUser() const { return m_bNotifyUser; }
  // The meeting configuration the load balancer delivered (GetOpt 5); the server choice sets it.
  void SetMeetingConfig(const std::string& text) { m_strConfig = text; }

 private:
  void SetStatus(ConfStatus status) { m_status = status; }
  void DropNet();
  void SendJoinRequest();
  void ReplaceConfRes(uint32 resNum, const CUCResource* res);
  void ReplaceDefRoomRes(uint32 defRoomResNum, const CUCResource* defRoomRes);
  // Encodes a message into a package of its length and sends it.
  template <class P>
  int SendPdu(P& pdu, uint16 wFlag) {
    CDataPackage pkg(static_cast<unsigned>(pdu.GetLength()));
    int rv = pdu.Encode(pkg);
    if (rv != 0) {
      LOG_THIS_ERROR("CConf::SendPdu, can't encode type=" << pdu.GetType() << ", rv=" << rv);
      return rv;
    }
    return SendData(pkg, wFlag);
  }
  void CalBW(uint8 bSend, uint8 bForce);
  // Reads m_strConfig into the settings; a refused configuration changes none of them.
  bool ParseCofig();
  // A new load-balancer ping in m_ping, asking for idc.
  CSmartPointer<CArmPing> StartPing(std::string idc, uint8 bHost);
  // The second address of the join's data link: the server's UDP address when reliable UDP may
  // be offered, else empty (TCP only).
  std::string DataUdpAddress(const CUcSvrJoinConfRspn& pdu) const;
  // A lost link's part in whether reliable UDP is offered again.
  void CountUdpLoss(int nReason, uint8 bCmd);
  // A data-link failure of a join: back to a state the re-join starts from; the third in a row
  // is reported as final.
  void DataLinkFailed(int reason, uint32 nodeId);
  // Opens the data link; false when the link did not even start, which no later event reports.
  bool OpenDataLink(const std::string& strOtherAddress);
  // A data-link connect that failed: another try after a second, or the end of the third.
  void DataConnectFailed();
  // No leave response within the time limit: the leave ends here.
  void LeaveTimedOut();

  // Handlers of received messages.
  void Dispatch(CUcPduBase& pdu);
  void HandleJoinResponse(CUcSvrJoinConfRspn& pdu);
  void HandleBindResponse(CUcSvrBindDataChannRspn& pdu);
  void HandleLeaveConfirm(CUcSvrLeaveConfRspn& pdu);
  void HandleLeaveConfirmEx(CUcSvrLeaveConfRspnEx& pdu);
  void HandleConfClosed(CUcSvrConfCloseNotify& pdu);
  void HandleRoomCreateConfirm(CUcSvrCreateRoomRspn& pdu);
  void HandleRoomCreateNotify(CUcCreateRoomNotify& pdu);
  void HandleRoomDestroyed(CUcSvrDestoryRoomRspn& pdu);
  void HandleTimeSync(CUcSvrRealtimeStampSyncSet& pdu);
  int HandleReconnect(CUcUserReconnectNotify& pdu);
  int HandleBWReport(CUcSvrMcuBWReport& pdu);
  void HandleRoomRegister(CUcPduBase& pdu);
  // The server choice (Part of the conference's state, kept across re-joins).
  CSmartPointer<CArmPing> m_ping;
  std::unique_ptr<CCheckIDC> m_pCheckIDC;
  uint8 m_bCheckIDC = 1;
  uint8 m_bPingHost = 0;
  std::list<CIDCPingInfo> m_idcList;
  IPOwner m_IPBelong{};
  std::string m_strIDC;
  std::string m_strHostID;
  std::string m_strConfig;
  std::string m_strSetting;
  uint32 m_dwSameSvrTryNum = 0;
  uint8 m_bAlbReport = 0;
  // The meeting configuration's settings beside m_param's.
  std::string m_strErrReport;
  std::string m_strKeyWordUrl;
  uint16 m_wAudioCodec = 0;
  // The reports' request (the last one; replaced by the next).
  CSmartPointer<IHttpRequest> m_report;
  // Data-link failures of joins in a row since the conference was last open.
  uint16 m_wRejoinFails = 0;
  // Pacing.
  uint32 m_dwLastSendAdjust = 0;
  uint32 m_dwPaceBW = 0xFFFFFFFF;
  uint32 m_dwLastBW = 0xFFFFFFFF;
  uint32 m_dwBWLowTick = 0;

  IConnectorFactory* m_pFactory = nullptr;
  IGCCSink* m_pSink = nullptr;
  ConfStatus m_status = CONF_NONE;
  CConfInitParam m_param;
  CSmartPointer<CArmNet> m_net;
  uint32 m_dwDefRoomID = 0;
  std::map<uint32, CSmartPointer<CArmRoom>> m_rooms;
  CNetAddress m_svrAddr;
  std::string m_strTopSvr;
  std::string m_strConnectSvr;
  uint8 m_bHaveTopSvr = 1;
  uint32 m_nodeID = 0;
  uint32 m_dwSvrNodeID = 0;
  uint32 m_dwRootSvrID = 0;
  std::unique_ptr<CResourceMgr> m_pConfRes;
  std::unique_ptr<CResourceMgr> m_pDefRoomRes;
  uint16 m_wDataTryNum = 0;
  CTimerWrapper m_timerDataRetry;
  // Reliable UDP for the links: allowed per link kind (data 0, command 1) until it proves
  // short-lived three times in a row or its stream stalls (20016); the short-lived count and the
  // tick each link became ready.
  uint8 m_bUdpAllowed[2] = {1, 1};
  uint32 m_dwUdpLoss[2] = {0, 0};
  uint32 m_dwReadyTick[2] = {0, 0};
  std::map<uint32, CSubChannelInfo> m_channels;
  uint8 m_bNoPaceList = 0;
  uint8 m_bFailover = 0;
  uint32 m_dwLastToken = 0xFFFFFFFF;
  CTimerWrapper m_timerSync;
  CTimerWrapper m_timerJoin;
  uint32 m_dwSendStart = 0;
  uint32 m_dwRecvStart = 0;
  uint32 m_dwLastBWLog = 0;
  uint32 m_dwTotalRecv = 0;
  uint32 m_dwSendBW = 0;
  uint32 m_dwRecvBW = 0;
  std::unique_ptr<CUCRosterInfo> m_userinfo;
  uint8 m_bClientRejoin = 0;
  uint32 m_dwLastSyncTick = 0xFFFFFFFF;
  uint32 m_dwFirstRTT = 0;
  uint8 m_bDefRoomLocked = 0;
  uint8 m_bNetBad = 0;
  uint32 m_dwSendFailTick = 0;
  std::string m_strCurrentSvr;
  CRelativeTimeStamp* m_pTimeStamp = nullptr;
  uint32 m_dwNetBadNotify = 0;
  std::list<CSmartPointer<CUcPduBase>> m_waitData;
  CTimerWrapper m_timerWaitData;
  CTimerWrapper m_timerRelease;
  uint8 m_bNotifyUser = 1;
  uint8 m_bReportReconnect = 0;
  uint32 m_role = 0;
  CSmartPointer<CArmCacheMgr> m_cacheMgr;
  // Its buffer hands messages back to this conference: dropped first by the destructor.
  CAVBufferSwitch m_avSwitch{this};
};
