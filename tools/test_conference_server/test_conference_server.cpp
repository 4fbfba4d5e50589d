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

// Binds a socket of the kind to host:port (port 0: any); the port bound, or 0.
uint16 BindPort(const std::string& host, int kind, uint16 port) {
  int fd = socket(AF_INET, kind | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, host.c_str(), &a.sin_addr);
  uint16 bound = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0) {
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    bound = ntohs(a.sin_port);
  }
  close(fd);
  return bound;
}

// A port on host that was free a moment ago for both TCP and UDP; 0 when none could be had.
uint16 FreeTcpAndUdpPort(const std::string& host) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    const uint16 port = BindPort(host, SOCK_STREAM, 0);
    if (port && BindPort(host, SOCK_DGRAM, port) == port) return port;
  }
  return 0;
}

}  // namespace

CUCResource ServerResource(uint16 type, const std::string& desc, uint32 value) {
  CUCResource r;
  r.m_wType = type;
  r.m_dwId = 0xFFFFFFFF;
  r.m_strDesc = desc;
  r.m_value.m_dwNumber = value;
  return r;
}

CTestConferenceServer::Link::Link(CTestConferenceServer* server, ITransport* transport, int index, bool udp)
    : m_server(server), m_transport(transport), m_index(index), m_open(true), m_udp(udp) {
  if (m_transport) m_transport->OpenWithSink(this);
}

CTestConferenceServer::Link::~Link() {
  if (m_transport) m_transport->Disconnect(0);
  m_transport = nullptr;
  m_open = false;
}

void CTestConferenceServer::Link::Drop() {
  if (!m_open) return;
  if (m_transport) m_transport->Disconnect(0);
  m_transport = nullptr;
  Closed();
}

void CTestConferenceServer::Link::Closed() {
  m_open = false;
  m_server->LogEvent(*this, "closed");
  if (m_server->m_onClosed) m_server->m_onClosed(*this);
}

void CTestConferenceServer::Link::OnReceive(CDataPackage& data, ITransport*) {
  m_server->Receive(*this, data.FlattenPackage());
}

void CTestConferenceServer::Link::OnDisconnect(int, ITransport*) {
  ++m_server->m_disconnects;
  m_transport = nullptr;
  if (m_open) Closed();
}

int CTestConferenceServer::Link::SendBytes(const std::string& bytes) {
  if (!m_open) return RV_ERROR_WRONG_STATE;
  m_server->Log(true, *this, bytes);
  if (!m_transport) {
    m_sent.push_back(bytes);
    return 0;
  }
  // A full link keeps the message until it can take it, so that nothing relayed is lost.
  if (!m_waiting.empty() || Put(bytes) != 0) m_waiting.push_back(bytes);
  return 0;
}

int CTestConferenceServer::Link::Put(const std::string& bytes) {
  CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                   static_cast<unsigned>(bytes.size()));
  // On reliable UDP, plain data is one unreliable datagram; messages take the reliable stream,
  // which splits them, as the engine sends its own.
  return IsUdp() ? m_transport->SendDataByUDP(pkg, DF_RELIABLE, -1, 0) : m_transport->SendData(pkg);
}

void CTestConferenceServer::Link::OnSend(ITransport*) {
  while (m_transport && !m_waiting.empty() && Put(m_waiting.front()) == 0) m_waiting.pop_front();
}

std::string CTestConferenceServer::Text(const LogRecord& r) {
  if (r.type == 0) return "event link=" + std::to_string(r.link) + " " + r.note;
  return std::string(r.out ? "out" : "in") + " link=" + std::to_string(r.link) + " type=" + std::to_string(r.type) +
         " room=" + std::to_string(r.room) + " channel=" + std::to_string(r.channel) +
         " sender=" + std::to_string(r.sender) + " size=" + std::to_string(r.size);
}

void CTestConferenceServer::Log(bool out, const Link& link, const std::string& bytes) {
  if (!m_log) return;
  LogRecord r;
  r.out = out;
  r.link = link.Index();
  r.room = link.m_room;
  r.size = bytes.size();
  // Every message begins with its u16 type, most with the u32 sender and u32 destination.
  auto u16 = [&](size_t at) { return static_cast<uint16>(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
  auto u32 = [&](size_t at) { return static_cast<uint32>(u16(at) | uint32(u16(at + 2)) << 16); };
  if (bytes.size() >= 2) r.type = u16(0);
  if (bytes.size() >= 10) {
    r.sender = u32(2);
    r.channel = u32(6);
  }
  if (r.type == 0) r.note = "type 0";
  m_logRecords.push_back(r);
  if (m_logSink) m_logSink(r);
}

void CTestConferenceServer::LogEvent(const Link& link, const std::string& note) {
  if (!m_log) return;
  LogRecord r;
  r.link = link.Index();
  r.room = link.m_room;
  r.note = note;
  m_logRecords.push_back(r);
  if (m_logSink) m_logSink(r);
}

void CTestConferenceServer::Receive(Link& link, std::string bytes) {
  Log(false, link, bytes);
  CDataPackage data(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                    static_cast<unsigned>(bytes.size()));
  CUcPduBase* raw = nullptr;
  const int rv = CUcPduBase::DecodePdu(data, raw);
  CSmartPointer<CUcPduBase> pdu(raw);
  if (rv != 0 || !raw) {
    ++m_undecodable;
    if (m_dropBadInput) {
      LogEvent(link, "bad input " + std::to_string(rv));
      link.Drop();
    }
    return;
  }
  const std::string* outer = m_current;
  m_current = &bytes;
  Dispatch(link, *raw);
  m_current = outer;
}

void CTestConferenceServer::Feed(Link& link, const std::string& bytes) {
  if (link.IsOpen()) Receive(link, bytes);
}

CTestConferenceServer::Link& CTestConferenceServer::AddLocalLink() {
  m_links.push_back(std::make_unique<Link>(this, nullptr, m_accepted++));
  return *m_links.back();
}

CTestConferenceServer::CTestConferenceServer() {
  InstallDefaultScript();
}

CTestConferenceServer::~CTestConferenceServer() {
  Stop();
  m_onClosed = nullptr;
  m_logSink = nullptr;
  m_links.clear();
}

int CTestConferenceServer::Listen(unsigned int type, IAcceptor*& acceptor, uint16 port) {
  int rv = CTPMgr::Instance()->Listen(type, acceptor, TS_USER_THREAD, LB_CURRENT_THREAD);
  if (rv != 0) return rv;
  CNetAddress address;
  address.SetIpAddrByString(m_host.c_str());
  address.SetPort(port);
  return acceptor->StartListen(this, address);
}

int CTestConferenceServer::Start(const std::string& host, uint16 port) {
  Stop();
  m_host = host;
  int rv = RV_ERROR_FAILURE;
  for (int attempt = 0; attempt < 5 && rv != 0; ++attempt) {
    m_port = port ? port : FreeTcpAndUdpPort(host);
    rv = Listen(0x10001, m_acceptor, m_port);
    if (rv == 0) rv = Listen(0x40002, m_udpAcceptor, m_port);
    if (rv != 0) Stop();
    if (port) break;
  }
  return rv;
}

void CTestConferenceServer::Stop() {
  for (IAcceptor** acceptor : {&m_acceptor, &m_udpAcceptor}) {
    if (!*acceptor) continue;
    (*acceptor)->StopListen(0);
    (*acceptor)->ReleaseReference();
    *acceptor = nullptr;
  }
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

void CTestConferenceServer::OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId* id) {
  if (result != 0 || !transport) return;
  const bool udp = id && id == m_udpAcceptor;
  m_acceptedUdp += udp;
  m_links.push_back(std::make_unique<Link>(this, transport, m_accepted++, udp));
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
    CUCResource channel = ServerResource(0, "GEN_CONF_DEF_CHANN", m_confChannel);
    CUCResource root = ServerResource(9, "", m_rootTime);
    CUCResource token = ServerResource(4, "ConfToken_ID_FOR_failOVER", m_token);
    CUcSvrJoinConfRspn answer(m_joinResult, m_nodeId, m_svrNodeId, m_rootSvrId, {&channel, &root}, m_defRoomId,
                              m_defRoomId, {&token}, m_joinUdp);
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
