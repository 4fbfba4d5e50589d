// CArmPing: one question to the load balancer: which conference server, which alternatives and
// which meeting configuration. The request goes as an HTTP GET (CHttpPingTransport) when the
// primary address is an http or https URL, otherwise as a load-balancer ping message over TP on
// TCP (CTcpPingTransport), to the primary and the optional backup load balancer at once. An
// answer naming other servers may first be settled by probing them (CCheckIDC); an answer that
// is a list of data centres goes to the owner to probe. Exactly one OnPingResult or OnPingInfo
// reaches the owner, after which the object has stopped itself; a ping that cannot start is
// also reported (after Ping has returned its code), and so is a malformed data-centre list.
//
// Threads: everything on the engine main thread. Reference counted: the owner holds a
// reference and releases it after the result, also from inside its sink call (the deletion
// waits for the thread's next timer pass). The sink is not owned.
#pragma once

#include <list>
#include <string>

#include "engine/base/reference_control.h"
#include "engine/base/smart_pointer.h"
#include "engine/net/net_address.h"
#include "engine/pdu/pdu_types.h"
#include "engine/selection/idc_ping_info.h"
#include "engine/selection/ping_answer.h"
#include "engine/thread/reference_control_timer_delete.h"
#include "engine/thread/timer_wrapper.h"

class CCheckIDC;
class CDataPackage;
class CHttpPingTransport;
class CTcpPingTransport;

class IArmPingSink {
 public:
  // result 0: the server to connect to, the top server, its owner, data centre, host ID and the
  // meeting configuration (root "conf"); otherwise a failure code and maybe empty texts.
  virtual void OnPingResult(int result, const std::string& connectSvr, const std::string& topSvr,
                            IPOwner ipOwner, const std::string& idcID, const std::string& config,
                            const std::string& hostID) = 0;
  // The load balancer asks for these data centres to be probed before it is asked again.
  virtual void OnPingInfo(std::list<CIDCPingInfo>& list) = 0;

 protected:
  ~IArmPingSink() = default;
};

class CArmPing : public IIDCCheckResult,
                 public CReferenceControlTimerDeleteT<CSingleThreadMutexWrapper>,
                 public CTimerWrapperSink {
 public:
  CArmPing(const std::string& address, const std::string& backup, IArmPingSink* sink);
  ~CArmPing() override;

  // Builds and sends the request. 10015 when this object already holds one (nothing sent);
  // otherwise 0, or the transport's code when the ping cannot start (also reported to the sink
  // once, after this call, unless Stop comes first).
  int Ping(long long siteID, const std::string& confID, const std::string& confName,
           const std::string& confPassword, const std::string& mainIDC, ServiceType service, long long userID,
           std::string& idc, IPOwner ipOwner, unsigned siteLicense, unsigned joinTime, unsigned endTime,
           unsigned char failover, unsigned char bHost, UserRole role);
  // The plain user ping ("/albcmd/ping?" or message 13574); nothing in the engine calls it.
  int Ping(long long siteID, const std::string& confID, const std::string& confName,
           const std::string& confPassword, ServiceType service, long long userID, std::string idc,
           IPOwner ipOwner, unsigned char failover);
  // Stops and releases both transports; bAll also drops a running probe and the candidates.
  // The request stays: a stopped object does not ping again. 0.
  int Stop(unsigned char bAll);

  // From the transports: the final answer, and a data-centre list (10001 when malformed: then
  // the ping ends with OnPingResult(10001)).
  void HandleResponse(int result, const std::string& connectSvr, const std::string& topSvr, IPOwner ipOwner,
                      const std::string& idcID, const std::string& config, const std::string& hostID,
                      const std::string& otherSvrs);
  int HandlePingInfo(const std::string& xml);

  void OnIDCResult(const std::string& idc, IPOwner owner, DWORD spendTime) override;
  void OnTimer(CTimerWrapper* timer) override;

  // The host of an address: after "://" when there is one, up to the next ":".
  static std::string GetIP(const std::string& address);
  // The path and query of the HTTP create ping, every text value percent-encoded.
  static std::string CreatePingQuery(long long siteID, const std::string& confID, const std::string& mainIDC,
                                     ServiceType service, long long userID, const std::string& idc,
                                     IPOwner ipOwner, unsigned char failover, unsigned char bHost, UserRole role);
  static std::string UserPingQuery(long long siteID, const std::string& confID, ServiceType service,
                                   long long userID, const std::string& idc, IPOwner ipOwner,
                                   unsigned char failover);
  // The probe address of a candidate: "http://" host "/routing/" confID "_" seconds "/" file.
  static std::string RoutingUrl(const std::string& svr, const std::string& confID, unsigned seconds,
                                const std::string& fileName);

  bool IsHttp() const { return m_bHttp != 0; }
  // For tests: the transport in use, or null.
  CHttpPingTransport* HttpTransport() const { return m_http.Get(); }
  CTcpPingTransport* TcpTransport() const { return m_tcp.Get(); }

  // Read by the transports: the encoded request (null until Ping).
  CDataPackage* m_pRequest = nullptr;
  CNetAddress m_addrMain;
  CNetAddress m_addrBackup;
  // The server the conference uses now; the owner sets it right after Ping when it asks for a
  // replacement.
  std::string m_strCurrentSvr;

 private:
  int TrySendRequest();
  void Report(int result, const std::string& connectSvr, const std::string& topSvr, IPOwner ipOwner,
              const std::string& idcID, const std::string& config, const std::string& hostID);
  void ReportCandidate(const CPingSvrInfo& svr);
  void RetireProbe();

  std::string m_strAddress;
  std::string m_strBackup;
  std::string m_strConfID;
  IArmPingSink* m_pSink = nullptr;
  unsigned char m_bHttp = 0;
  bool m_bMainAddress = false;  // the primary text made an address (TCP mode)
  CSmartPointer<CTcpPingTransport> m_tcp;
  CSmartPointer<CHttpPingTransport> m_http;
  CCheckIDC* m_pCheckIDC = nullptr;
  std::list<CCheckIDC*> m_retiredChecks;  // deleted from the timer: one may be calling us now
  std::string m_strTopSvr;
  std::string m_strConfig;
  std::list<CPingSvrInfo> m_svrs;
  int m_pendingFailure = 0;  // a ping that could not start, reported from the timer
  CTimerWrapper m_timer;
};
