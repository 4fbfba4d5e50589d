#include "tools/test_conference_server/test_conference_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/base/result_codes.h"
#include "engine/pdu/conference_pdu.h"
#include "engine/pdu/mcu_pdu.h"
#include "engine/tp/tp_mgr.h"

namespace corvane_test {
namespace {

// A TCP port on host that was free a moment ago; 0 when none could be had.
uint16 FreeTcpPort(const std::string& host) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  inet_pton(AF_INET, host.c_str(), &a.sin_addr);
  uint16 port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0) {
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  close(fd);
  return port;
}

CUCResource Res(uint16 type, const std::string& desc, uint32 value) {
  CUCResource r;
  r.m_wType = type;
  r.m_dwId = 0xFFFFFFFF;
  r.m_strDesc = desc;
  r.m_value.m_dwNumber = value;
  return r;
}

}  // namespace

CTestConferenceServer::Link::Link(CTestConferenceServer* server, ITransport* transport, int index)
    : m_server(server), m_transport(transport), m_index(index) {
  m_transport->OpenWithSink(this);
}

CTestConferenceServer::Link::~Link() {
  Drop();
}

void CTestConferenceServer::Link::Drop() {
  if (m_transport) m_transport->Disconnect(0);
  m_transport = nullptr;
}

void CTestConferenceServer::Link::OnReceive(CDataPackage& data, ITransport*) {
  CUcPduBase* raw = nullptr;
  int rv = CUcPduBase::DecodePdu(data, raw);
  CSmartPointer<CUcPduBase> pdu(raw);
  if (rv != 0 || !raw) {
    ++m_server->m_undecodable;
    return;
  }
  m_server->Dispatch(*this, *raw);
}

void CTestConferenceServer::Link::OnDisconnect(int, ITransport*) {
  ++m_server->m_disconnects;
  m_transport = nullptr;
}

int CTestConferenceServer::Link::SendBytes(const std::string& bytes) {
  if (!m_transport) return RV_ERROR_WRONG_STATE;
  CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                   static_cast<unsigned>(bytes.size()));
  return m_transport->SendData(pkg);
}

CTestConferenceServer::CTestConferenceServer() {
  InstallDefaultScript();
}

CTestConferenceServer::~CTestConferenceServer() {
  Stop();
  m_links.clear();
}

int CTestConferenceServer::Start(const std::string& host, uint16 port) {
  m_host = host;
  int rv = RV_ERROR_FAILURE;
  for (int attempt = 0; attempt < 5 && rv != 0; ++attempt) {
    m_port = port ? port : FreeTcpPort(host);
    if (!m_acceptor) {
      rv = CTPMgr::Instance()->Listen(0x10001, m_acceptor, TS_USER_THREAD, LB_CURRENT_THREAD);
      if (rv != 0) return rv;
    }
    CNetAddress address;
    address.SetIpAddrByString(host.c_str());
    address.SetPort(m_port);
    rv = m_acceptor->StartListen(this, address);
    if (port) break;
  }
  return rv;
}

void CTestConferenceServer::Stop() {
  if (!m_acceptor) return;
  m_acceptor->StopListen(0);
  m_acceptor->ReleaseReference();
  m_acceptor = nullptr;
}

void CTestConferenceServer::DropAll() {
  for (auto& link : m_links) link->Drop();
}

void CTestConferenceServer::DropOn(uint16 type) {
  m_handlers[type] = [](Link& link, CUcPduBase&) { link.Drop(); };
}

size_t CTestConferenceServer::Count(uint16 type) const {
  size_t n = 0;
  for (const Received& r : m_received) n += r.type == type;
  return n;
}

void CTestConferenceServer::OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId*) {
  if (result != 0 || !transport) return;
  m_links.push_back(std::make_unique<Link>(this, transport, m_accepted++));
  if (m_acceptLimit >= 0 && m_accepted >= m_acceptLimit) Stop();
}

void CTestConferenceServer::Dispatch(Link& link, CUcPduBase& pdu) {
  m_received.push_back(Received{pdu.GetType(), link.Index()});
  auto it = m_handlers.find(pdu.GetType());
  if (it == m_handlers.end() || !it->second) return;  // unknown or silenced
  it->second(link, pdu);
}

void CTestConferenceServer::InstallDefaultScript() {
  On(110, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrJoinConfRqst&>(pdu);
    m_lastJoinPassword = rq.GetConfPass();
    m_lastJoinFlag = rq.GetConfFlag();
    CUCResource channel = Res(0, "GEN_CONF_DEF_CHANN", m_confChannel);
    CUCResource root = Res(9, "", m_rootTime);
    CUCResource token = Res(4, "ConfToken_ID_FOR_failOVER", m_token);
    CUcSvrJoinConfRspn answer(m_joinResult, m_nodeId, m_svrNodeId, m_rootSvrId, {&channel, &root}, m_defRoomId,
                              m_defRoomId, {&token}, {});
    link.Send(answer);
  });
  On(119, [this](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrBindDataChannRqst&>(pdu);
    CUcSvrBindDataChannRspn answer(rq.GetConfId(), rq.GetNodeId(), rq.GetNodeId(), m_bindResult);
    link.Send(answer);
  });
  On(20210, [](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrMcuJoinChannRqst&>(pdu);
    CUcSvrMcuJoinChannRspn answer(rq.GetChannelId(), rq.GetNodeId(), 0);
    link.Send(answer);
  });
  On(112, [](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrLeaveConfRqst&>(pdu);
    CUcSvrLeaveConfRspn answer(rq.GetSrcId(), rq.GetSrcId(), 0, 0, rq.GetSrcId(), 0);
    link.Send(answer);
  });
  On(125, [](Link& link, CUcPduBase& pdu) {
    auto& rq = static_cast<CUcSvrRealtimeStampSyncCheck&>(pdu);
    CUcSvrRealtimeStampSyncSet answer(rq.GetTimeStamp(), rq.GetTick());
    link.Send(answer);
  });
}

}  // namespace corvane_test
