/*
 * Builds a single load-balancer query, gives it to the HTTP or TCP transport, and turns the answer
 * into a sink call. The constructor picks the transport from the primary address; Ping encodes the
 * request and TrySendRequest starts it. Answers come back through HandleResponse, which either
 * reports at once or fills m_svrs and starts a probe whose verdict arrives in OnIDCResult, or
 * through HandlePingInfo. Report calls the sink and then Stop(1), so an empty m_svrs also means
 * that no choice is pending. Work that must not run inside the current call, such as deleting a
 * probe or reporting a failed start, waits for m_timer.
 */
#include "engine/selection/arm_ping.h"

#include <strings.h>

#include "engine/base/data_package.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/tick_count.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/base/util_api.h"
#include "engine/selection/alb_ping_pdu.h"
#include "engine/selection/check_idc.h"
#include "engine/selection/http_ping_transport.h"
#include "engine/selection/tcp_ping_transport.h"
#include "engine/thread/assert_as.h"

namespace {

// A text value of a query, percent-encoded so that it can neither end its key nor add one.
std::string Encoded(const std::string& text) {
  std::string out;
  if (!text.empty()) CUtilAPI::URLEncode(reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()), out);
  return out;
}

bool StartsWithHttpScheme(const std::string& address) {
  for (const char* scheme : {"http://", "https://"}) {
    const size_t n = strlen(scheme);
    if (address.size() >= n && strncasecmp(address.c_str(), scheme, n) == 0) return true;
  }
  return false;
}

const std::string kEmpty;

}  // namespace

// Only the primary address decides the mode. The backup is parsed as a network address in TCP
// mode; in HTTP mode both texts go to the transport unparsed.
CArmPing::CArmPing(const std::string& address, const std::string& backup, IArmPingSink* sink)
    : m_strAddress(address), m_strBackup(backup), m_pSink(sink) {
  m_bHttp = StartsWithHttpScheme(address) ? 1 : 0;
  if (!m_bHttp) {
    // An address that does not parse is not fatal here: the flag stays false and the failure
    // surfaces when TrySendRequest connects.
    m_bMainAddress = !address.empty() && m_addrMain.Set(address.c_str()) == RV_OK;
    // TrySendRequest compares with the null address to see whether there is a backup, so an
    // unusable text must end up as exactly that value.
    if (!backup.empty() && m_addrBackup.Set(backup.c_str()) != RV_OK) m_addrBackup = CNetAddress::s_NullNetAddress;
  }
}

CArmPing::~CArmPing() {
  // Must come before the loop: Stop(1) moves a running probe onto the retired list, and the loop
  // then deletes it with the others.
  Stop(1);
  for (CCheckIDC* check : m_retiredChecks) delete check;
  if (m_pRequest) m_pRequest->DestroyPackage();
}

std::string CArmPing::GetIP(const std::string& address) {
  if (address.empty()) return std::string();
  const size_t scheme = address.find("://");
  const std::string rest = scheme == std::string::npos ? address : address.substr(scheme + 3);
  return rest.substr(0, rest.find(':'));
}

std::string CArmPing::CreatePingQuery(long long siteID, const std::string& confID, const std::string& mainIDC,
                                      ServiceType service, long long userID, const std::string& idc,
                                      IPOwner ipOwner, unsigned char failover, unsigned char bHost, UserRole role) {
  std::string q = "/albcmd/createping?siteid=" + std::to_string(siteID) + "&userid=" + std::to_string(userID) +
                  "&confid=" + Encoded(confID) + "&servicetype=" + std::to_string(static_cast<uint32>(service));
  if (!idc.empty()) {
    // The text may carry a host after the data centre. "dc1_h7" gives idc=dc1 and excepthostid=h7;
    // "dc1+h7" gives idc=dc1 and sethostid=h7. The underscore is looked for first, so a plus sign
    // in front of it stays part of the data centre.
    size_t cut = idc.find('_');
    char separator = '_';
    if (cut == std::string::npos) {
      cut = idc.find('+');
      separator = '+';
    }
    q += "&idc=" + Encoded(idc.substr(0, cut));
    // The npos test is needed because npos + 1 wraps to 0, which would send the whole text as a
    // host too. A trailing separator, as in "dc1_", leaves the host empty and adds no host key.
    const std::string host = cut == std::string::npos ? std::string() : idc.substr(cut + 1);
    if (!host.empty()) q += (separator == '_' ? "&excepthostid=" : "&sethostid=") + Encoded(host);
  }
  if (ipOwner != 0) q += "&ipowner=" + std::to_string(static_cast<int>(ipOwner));
  if (!mainIDC.empty()) q += "&mainidc=" + Encoded(mainIDC);
  // A host is sent without its role: the two keys exclude each other.
  if (bHost != 0) {
    q += "&ishost=true";
  } else {
    q += "&UserRole=" + std::to_string(static_cast<uint32>(role));
  }
  if (failover != 0) q += "&failover=true";
  return q + "&ver=1&port=true&public=false&getconfig=true";
}

// Unlike the create ping, this sends idc whole, without splitting off a host, and carries no main
// data centre, host flag or role.
std::string CArmPing::UserPingQuery(long long siteID, const std::string& confID, ServiceType service,
                                    long long userID, const std::string& idc, IPOwner ipOwner,
                                    unsigned char failover) {
  std::string q = "/albcmd/ping?siteid=" + std::to_string(siteID) + "&userid=" + std::to_string(userID) +
                  "&confid=" + Encoded(confID) + "&servicetype=" + std::to_string(static_cast<uint32>(service));
  if (!idc.empty()) q += "&idc=" + Encoded(idc);
  if (ipOwner != 0) q += "&ipowner=" + std::to_string(static_cast<int>(ipOwner));
  if (failover != 0) q += "&failover=true";
  return q + "&ver=1&port=true&public=false&getconfig=true";
}

std::string CArmPing::RoutingUrl(const std::string& svr, const std::string& confID, unsigned seconds,
                                 const std::string& fileName) {
  return "http://" + GetIP(svr) + "/routing/" + Encoded(confID) + "_" + std::to_string(seconds) + "/" + fileName;
}

namespace {

// The caller owns the new package. Ping stores it in m_pRequest, and the destructor releases it
// with DestroyPackage.
CDataPackage* TextPackage(const std::string& text) {
  CDataPackage* pkg = new CDataPackage(static_cast<unsigned>(text.size()), nullptr, CDataPackage::DUPLICATED);
  if (!text.empty()) pkg->Write(text.data(), static_cast<unsigned>(text.size()));
  return pkg;
}

CDataPackage* MessagePackage(CAlbPingBase& pdu) {
  CDataPackage* pkg =
      new CDataPackage(static_cast<unsigned>(pdu.GetEncodeLength()), nullptr, CDataPackage::DUPLICATED);
  const int rv = pdu.Encode(*pkg);
  if (rv != 0) UC_ASSERT(RV_SUCCEEDED(rv));  // sent all the same
  return pkg;
}

}  // namespace

// The two forms carry different data: the role goes out only over HTTP, while the conference name,
// password, site licence and the join and end times go out only in the message.
int CArmPing::Ping(long long siteID, const std::string& confID, const std::string& confName,
                   const std::string& confPassword, const std::string& mainIDC, ServiceType service,
                   long long userID, std::string& idc, IPOwner ipOwner, unsigned siteLicense, unsigned joinTime,
                   unsigned endTime, unsigned char failover, unsigned char bHost, UserRole role) {
  // m_pRequest doubles as the mark that this object has asked. Nothing resets it before the
  // destructor, so a second Ping is refused even after Stop.
  if (m_pRequest) return RV_ERROR_WRONG_STATE;
  // Kept beyond the request because HandleResponse needs it to build the probe addresses.
  m_strConfID = confID;
  if (m_bHttp) {
    m_pRequest =
        TextPackage(CreatePingQuery(siteID, confID, mainIDC, service, userID, idc, ipOwner, failover, bHost, role));
  } else {
    CAlbUserPingCreateRequest request(siteID, confID, confName, confPassword, mainIDC, static_cast<uint32>(service),
                                      userID, idc, static_cast<uint32>(ipOwner), siteLicense, joinTime, endTime,
                                      failover != 0, bHost != 0);
    m_pRequest = MessagePackage(request);
  }
  return TrySendRequest();
}

// Shares the single-use guard with the other overload. Over HTTP the conference name and password
// are left out.
int CArmPing::Ping(long long siteID, const std::string& confID, const std::string& confName,
                   const std::string& confPassword, ServiceType service, long long userID, std::string idc,
                   IPOwner ipOwner, unsigned char failover) {
  if (m_pRequest) return RV_ERROR_WRONG_STATE;
  m_strConfID = confID;
  if (m_bHttp) {
    m_pRequest = TextPackage(UserPingQuery(siteID, confID, service, userID, idc, ipOwner, failover));
  } else {
    CAlbUserPingRequest request(siteID, confID, confName, confPassword, static_cast<uint32>(service), userID, idc,
                                static_cast<uint32>(ipOwner), failover != 0);
    m_pRequest = MessagePackage(request);
  }
  return TrySendRequest();
}

// Needs m_pRequest to be set already, since the transports read it from this object. A transport
// is created on first use and kept until Stop.
int CArmPing::TrySendRequest() {
  int rv = RV_OK;
  if (m_bHttp) {
    if (!m_http) m_http = new CHttpPingTransport(this);
    rv = m_http->Connect(m_strAddress, m_strBackup);
  } else {
    if (!m_tcp) m_tcp = new CTcpPingTransport(this);
    // Without a usable primary address the transport refuses to start (10001).
    m_tcp->m_address = m_bMainAddress ? &m_addrMain : nullptr;
    // The transport gets pointers to members of this object, not copies, so both addresses must
    // stay in place while it runs.
    m_tcp->m_pBackupAddr = m_addrBackup == CNetAddress::s_NullNetAddress ? nullptr : &m_addrBackup;
    rv = m_tcp->Connect_i();
  }
  if (rv != RV_OK) {
    // The owner hears it too, once this call has returned.
    LOG_THIS_WARN("CArmPing::TrySendRequest, the ping cannot start, rv=" << rv);
    // Calling the sink here would reach the owner inside its own Ping call, before it has the
    // return code. The code is parked for OnTimer instead.
    m_pendingFailure = rv;
    m_timer.Schedule(this, CTimeValueWrapper::s_zero, 1);
  }
  return rv;
}

int CArmPing::Stop(unsigned char bAll) {
  if (m_tcp) m_tcp->Stop();
  if (m_http) m_http->Stop();
  m_tcp = nullptr;
  m_http = nullptr;
  // Cancels a failure that is still waiting for the timer, and keeps OnTimer from reporting one
  // twice, since Report ends here too.
  m_pendingFailure = 0;
  if (bAll) {
    RetireProbe();
    m_svrs.clear();
  }
  return RV_OK;
}

// The probe may be the caller further up the stack, as OnIDCResult runs from inside it, so it is
// only set aside here and deleted on the next timer pass.
void CArmPing::RetireProbe() {
  if (!m_pCheckIDC) return;
  m_retiredChecks.push_back(m_pCheckIDC);
  m_pCheckIDC = nullptr;
  m_timer.Schedule(this, CTimeValueWrapper::s_zero, 1);
}

// One timer serves two jobs: deleting retired probes and delivering a failed start. Swapping the
// list first means a probe retired by the Report below goes onto a fresh list with its own timer
// pass.
void CArmPing::OnTimer(CTimerWrapper*) {
  std::list<CCheckIDC*> retired;
  retired.swap(m_retiredChecks);
  for (CCheckIDC* check : retired) delete check;
  if (m_pendingFailure != 0) {
    const int rv = m_pendingFailure;
    Report(rv, kEmpty, kEmpty, static_cast<IPOwner>(0), kEmpty, kEmpty, kEmpty);
  }
}

void CArmPing::Report(int result, const std::string& connectSvr, const std::string& topSvr, IPOwner ipOwner,
                      const std::string& idcID, const std::string& config, const std::string& hostID) {
  // The owner may release this object inside the call: it is kept until the call is over.
  CSmartPointer<CArmPing> hold(this);
  LOG_THIS_INFO("CArmPing::Report, result=" << result << ", svr=" << connectSvr << ", idc=" << idcID);
  // The sink comes before Stop because the texts are references that may live in a transport Stop
  // releases.
  if (m_pSink) m_pSink->OnPingResult(result, connectSvr, topSvr, ipOwner, idcID, config, hostID);
  Stop(1);
}

void CArmPing::HandleResponse(int result, const std::string& connectSvr, const std::string& topSvr,
                              IPOwner ipOwner, const std::string& idcID, const std::string& config,
                              const std::string& hostID, const std::string& otherSvrs) {
  // An answer is final at once if it failed, or if it names no other servers and differs from the
  // server in use. With "s1" in use, "s2" alone is reported directly, while "s1" again goes on to
  // the candidate list.
  if (result != 0 || (otherSvrs.empty() && connectSvr != m_strCurrentSvr)) {
    Report(result, connectSvr, topSvr, ipOwner, idcID, config, hostID);
    return;
  }
  // Copies first: the texts may belong to a transport that Stop releases.
  const std::string connect = connectSvr, top = topSvr, idc = idcID, conf = config, host = hostID,
                    others = otherSvrs;
  // Has to precede the pushes below, because it also empties m_svrs.
  Stop(1);
  m_strTopSvr = top;
  m_strConfig = conf;
  // The load balancer's own choice goes in first; OnIDCResult falls back to the front of the list.
  m_svrs.push_back(CPingSvrInfo{connect, idc, host, static_cast<int>(ipOwner)});
  if (!m_strCurrentSvr.empty()) m_svrs.push_back(CPingSvrInfo{m_strCurrentSvr, "", "", 0});
  const std::string fileName = ReadOtherServers(others, m_svrs);
  // With a single candidate there is nothing to compare, and without a file name no probe address
  // can be built, so the load balancer's choice stands.
  if (m_svrs.size() == 1 || fileName.empty()) {
    Report(0, connect, top, ipOwner, idc, conf, host);
    return;
  }
  // Taken once, so the probe addresses share the same number; 1500 ms becomes 1.
  const unsigned seconds = static_cast<unsigned>(TimeOfDayMilliseconds() / 1000);
  std::list<CIDCPingInfo> probes;
  // The probe name is the key by which OnIDCResult finds the candidate again.
  for (const CPingSvrInfo& svr : m_svrs)
    probes.emplace_back(RoutingUrl(svr.strSvr, m_strConfID, seconds, fileName), svr.ProbeName(),
                        static_cast<uint16_t>(svr.nIPOwner & 0xFFFF));
  RetireProbe();
  CSmartPointer<CArmPing> hold(this);  // the probe may decide inside its constructor
  // The local list may go out of scope because the checker copies the entries it keeps. With an
  // empty main data centre the 15000 threshold has no effect, and a race without a winner comes
  // back as an empty name.
  CCheckIDC* check = new CCheckIDC(&probes, std::string(), this, 15000, 1);
  // An empty list shows that OnIDCResult already ran inside the constructor and ended in Stop(1).
  // m_pCheckIDC was not set then, so RetireProbe could not pick this checker up.
  if (m_svrs.empty()) {
    // Decided at once: the result is out already.
    m_retiredChecks.push_back(check);
    m_timer.Schedule(this, CTimeValueWrapper::s_zero, 1);
  } else {
    m_pCheckIDC = check;
  }
}

// Joins the candidate's own server, data centre and host with the top server and configuration
// that HandleResponse saved from the answer.
void CArmPing::ReportCandidate(const CPingSvrInfo& svr) {
  const CPingSvrInfo chosen = svr;  // Report empties the list
  Report(0, chosen.strSvr, m_strTopSvr, static_cast<IPOwner>(chosen.nIPOwner), chosen.strIDCID, m_strConfig,
         chosen.strHostID);
}

// The owner and time passed in are only logged; the owner reported is the one stored with the
// candidate.
void CArmPing::OnIDCResult(const std::string& idc, IPOwner owner, DWORD spendTime) {
  LOG_THIS_INFO("CArmPing::OnIDCResult, idc=" << idc << ", owner=" << static_cast<uint32>(owner)
                                              << ", time=" << spendTime);
  if (m_svrs.empty()) {
    UC_ASSERT_AS(false, "!m_svrs.empty()");
    return;
  }
  if (!idc.empty()) {
    for (const CPingSvrInfo& svr : m_svrs) {
      if (svr.ProbeName() == idc) {
        ReportCandidate(svr);
        return;
      }
    }
  }
  // Reached when the name is empty, after a timeout or failed probes, or matches no candidate.
  ReportCandidate(m_svrs.front());
}

int CArmPing::HandlePingInfo(const std::string& xml) {
  std::string element;
  unsigned pos = 0;
  std::list<CIDCPingInfo> list;
  // The list is read only if the element was found; either failure ends the ping the same way.
  if (CUtilAPI::XMLGetElement(xml, pos, "pinginfo", element, 1) != RV_OK ||
      ReadPingInfoList(element, list) != RV_OK) {
    // Not silence: the ping ends with a failure the owner can act on.
    LOG_THIS_WARN("CArmPing::HandlePingInfo, malformed data-centre list");
    Report(RV_ERROR_FAILURE, kEmpty, kEmpty, static_cast<IPOwner>(0), kEmpty, kEmpty, kEmpty);
    return RV_ERROR_FAILURE;
  }
  CSmartPointer<CArmPing> hold(this);
  // Success bypasses Report, so the hold and the final Stop(1) are repeated here. The list is a
  // local: the sink must copy what it wants to keep.
  if (m_pSink) m_pSink->OnPingInfo(list);
  Stop(1);
  return RV_OK;
}
