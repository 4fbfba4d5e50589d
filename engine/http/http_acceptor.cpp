#include "engine/http/http_acceptor.h"

#include <cctype>
#include <cstdlib>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/base/util_api.h"
#include "engine/http/http_text.h"
#include "engine/net/net_address.h"
#include "engine/http/websocket_accept.h"
#include "engine/http/websocket_hook.h"
#include "engine/tp/tp_mgr.h"

int CHttpManager::Server(IHttpAcceptor*& outAcceptor, HTTP_FLAG flag, int threadStrategy) {
  UC_ASSERT(!outAcceptor);
  CHttpAcceptor* acceptor = new CHttpAcceptor(flag, threadStrategy);
  acceptor->AddReference();
  outAcceptor = acceptor;
  return 0;
}

namespace {

// Takes the acceptor's mutex only when connections run on several threads.
class CPendingLock {
 public:
  CPendingLock(CRecursiveMutexWrapper& mutex, bool locked) : m_mutex(locked ? &mutex : nullptr) {
    if (m_mutex) m_mutex->Lock();
  }
  ~CPendingLock() {
    if (m_mutex) m_mutex->Unlock();
  }
  CPendingLock(const CPendingLock&) = delete;
  CPendingLock& operator=(const CPendingLock&) = delete;

 private:
  CRecursiveMutexWrapper* m_mutex;
};

int64_t NowSeconds() {
  return CTimeValueWrapper::TimeOfDay().GetSec();
}

std::string Header(CHttpServer* server, const char* name) {
  std::string value;
  server->GetRequestHeader(name, value);
  return value;
}

}  // namespace

CHttpAcceptor::CHttpAcceptor(unsigned int flagAcceptor, ThreadStrategy strategy)
    : m_flagAcceptor(flagAcceptor), m_threadStrategy(strategy) {}

CHttpAcceptor::~CHttpAcceptor() {
  m_expiryTimer.Cancel();
  if (m_acceptorTcp) m_acceptorTcp->StopListen(0);
  m_acceptorTcp = nullptr;
  CPendingLock guard(m_mutex, Locked());
  for (auto& entry : m_pending) entry.first->ReleaseReference();
  m_pending.clear();
}

void CHttpAcceptor::SetAllowedOrigins(const std::vector<std::string>& origins) {
  CPendingLock guard(m_mutex, Locked());
  m_allowedOrigins = origins;
}

bool CHttpAcceptor::OriginAllowed(const std::string& origin) const {
  for (const std::string& allowed : m_allowedOrigins) {
    if (CHttpText::EqualsNoCase(allowed, origin)) return true;
  }
  return false;
}

int CHttpAcceptor::StartListen(IHttpAcceptorSink* inSink, const CNetAddress& address, LBStrategy strategy) {
  if (m_acceptorTcp) UC_ASSERT(!m_acceptorTcp);
  if (!inSink) {
    UC_ASSERT(inSink);
    return RV_ERROR_INVALID_ARG;
  }
  if (m_sink) UC_ASSERT(!m_sink);
  m_sink = inSink;
  m_acceptorTcp = nullptr;
  IAcceptor* acceptor = nullptr;
  int rv = CTPMgr::Instance()->Listen(CT_TCP, acceptor, m_threadStrategy, strategy);
  if (rv) {
    StopListen(rv);
    return rv;
  }
  m_acceptorTcp = acceptor;
  acceptor->ReleaseReference();
  // An address without a host serves this machine only; other machines need one named
  // ("0.0.0.0" for all of them).
  CNetAddress where = address;
  const std::string named = where.GetHostName();
  if (where.IsResolved() && where.GetIpAddr() == 0) {
    where.SetIpAddrByString("127.0.0.1");
  } else if (!where.IsResolved() && where.SetIpAddrByString(named.c_str()) != 0) {
    LOG_THIS_WARN("no address for host=" << CHttpText::LogExcerpt(named));
    StopListen(RV_ERROR_INVALID_ARG);
    return RV_ERROR_INVALID_ARG;
  }
  rv = m_acceptorTcp->StartListen(this, where);
  if (rv) {
    StopListen(rv);
    return rv;
  }
  if (!m_expiryTimer.IsScheduled()) m_expiryTimer.Schedule(this, CTimeValueWrapper(kExpirySeconds, 0), 0);
  const std::string host = where.GetHostName().empty() ? CNetAddress::IpAddr4BytesToString(where.GetIpAddr())
                                                       : where.GetHostName();
  LOG_THIS_INFO("CHttpAcceptor::StartListen,strHost=" << host << ",m_flagAcceptor=" << m_flagAcceptor
                                                      << ",m_acceptorTcp="
                                                      << static_cast<const void*>(m_acceptorTcp.Get()));
  return 0;
}

int CHttpAcceptor::StopListen(int reason) {
  int rv = 0;
  if (m_acceptorTcp) {
    rv = m_acceptorTcp->StopListen(reason);
    m_acceptorTcp = nullptr;
  }
  m_sink = nullptr;
  return rv;
}

int CHttpAcceptor::SetOption(unsigned int, void*) {
  return RV_ERROR_NOT_IMPLEMENTED;
}

void CHttpAcceptor::OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId* id) {
  UC_ASSERT(RV_SUCCEEDED(result));
  if (!transport) {
    UC_ASSERT(transport);
    return;
  }
  UC_ASSERT(id == m_acceptorTcp.Get());
  CSmartPointer<CHttpServer> server(new CHttpServer(transport));
  if (!m_sink) {
    UC_ASSERT(m_sink);
    return;
  }
  if (!(m_flagAcceptor & FLAG_WEBSOCKET)) {
    m_sink->OnHttpConnect(server.Get(), nullptr);
    return;
  }
  server->OpenWithSink(this);
  CPendingLock guard(m_mutex, Locked());
  server->AddReference();
  m_pending[server.Get()] = NowSeconds() + kExpirySeconds;
}

void CHttpAcceptor::RemovePending(CHttpServer* server) {
  auto found = m_pending.find(server);
  if (found == m_pending.end()) return;
  m_pending.erase(found);
  server->ReleaseReference();
}

void CHttpAcceptor::OnReceive(CDataPackage& content, ITransport* transport) {
  if (!transport) {
    UC_ASSERT(transport);
    return;
  }
  CHttpServer* server = static_cast<CHttpServer*>(transport);
  CPendingLock guard(m_mutex, Locked());
  if (m_pending.find(server) == m_pending.end()) {
    LOG_THIS_INFO("conn have remove,pHttpSvr=" << static_cast<const void*>(server));
    return;
  }
  std::string method;
  server->GetRequestMethod(method);
  const bool handshake =
      CHttpText::EqualsNoCase(method, "get") &&
      CHttpText::EqualsNoCase(CHttpText::TrimmedView(Header(server, "Upgrade")), "websocket");
  // The map's reference keeps the server while the sink is told.
  if (!handshake) {
    server->OpenWithSink(nullptr);
    if (m_sink) m_sink->OnHttpConnect(server, &content);
  } else if (IWebSocketMaker* maker = IWebSocketMaker::Instance(); !maker) {
    LOG_THIS_ERROR("no WebSocket layer in this program");
  } else if (WebSocketHandShake(content, server) == 0) {
    ITransport* lower = server->GetTcpTransport();
    ITransport* ws = maker->Server(lower, Header(server, "sec-websocket-extensions"), Header(server, "cookie"));
    if (m_sink) m_sink->OnWebSocketConnect(ws);
    server->ForgetTcpTransport();
  }
  RemovePending(server);
}

bool CHttpAcceptor::GetResponseKey(const std::string& key1, const std::string& key2,
                                   const std::string& challenge, unsigned char answer[16]) {
  memset(answer, 0, 16);
  if (challenge.size() < 8) {
    UC_ASSERT(challenge.length() >= 8);
    return false;
  }
  unsigned char bytes[16];
  const std::string* keys[2] = {&key1, &key2};
  for (int k = 0; k < 2; ++k) {
    unsigned long long number = 0;
    unsigned digits = 0;
    unsigned long long spaces = 0;
    for (unsigned char c : *keys[k]) {
      if (c >= '0' && c <= '9') {
        // A number this long is no key of the protocol; it would overflow the digit buffer.
        if (++digits > 15) return false;
        number = number * 10 + (c - '0');
      } else if (isspace(c)) {
        ++spaces;
      }
    }
    if (spaces == 0) {
      UC_ASSERT(!"dwSpace1 && dwSpace2");
      return false;
    }
    const uint32_t part = static_cast<uint32_t>(number / spaces);
    bytes[k * 4] = static_cast<unsigned char>(part >> 24);
    bytes[k * 4 + 1] = static_cast<unsigned char>(part >> 16);
    bytes[k * 4 + 2] = static_cast<unsigned char>(part >> 8);
    bytes[k * 4 + 3] = static_cast<unsigned char>(part);
  }
  memcpy(bytes + 8, challenge.data(), 8);
  CUtilAPI::MD5(bytes, sizeof(bytes), answer);
  return true;
}

int CHttpAcceptor::WebSocketHandShake(CDataPackage& content, CHttpServer* server) {
  CDataPackage empty(0);
  std::string host, path, key;
  const bool hasHost = server->GetRequestHeader("host", host) == 0 && !host.empty();
  server->GetRequestPath(path);
  const bool rfc = server->GetRequestHeader("sec-websocket-key", key) == 0;
  std::string key1 = Header(server, "sec-websocket-key1");
  std::string key2 = Header(server, "sec-websocket-key2");
  if (!hasHost || (rfc && key.empty()) || (!rfc && (key1.empty() || key2.empty()))) {
    LOG_THIS_WARN("handshake header missing");
    server->SendData(empty);
    return RV_ERROR_FAILURE;
  }
  const std::string location = "ws://" + host + path;
  std::string origin;
  if (rfc) {
    std::string version = Header(server, "sec-websocket-version");
    const long number = version.empty() ? 0 : atol(version.c_str());
    if (number <= 0) {
      server->SendData(empty);
      return RV_ERROR_FAILURE;
    }
    if (number == 7 || number == 13) {
      origin = Header(server, "origin");
    } else if (number == 8) {
      origin = Header(server, "sec-websocket-origin");
    } else {
      server->SetResponseStatus(426, "Upgrade Required");
      server->SetOrAddResponseHeader("sec-websocket-version", "13, 8");
      server->SendData(empty);
      return RV_ERROR_FAILURE;
    }
  } else {
    origin = Header(server, "origin");
  }
  // A page of another site must not open a connection here in its visitor's name.
  bool allowed;
  {
    CPendingLock guard(m_mutex, Locked());
    allowed = origin.empty() || OriginAllowed(origin);
  }
  if (!allowed) {
    LOG_THIS_WARN("origin refused, origin=" << CHttpText::LogExcerpt(origin));
    server->SetResponseStatus(403, "Forbidden");
    server->SendData(empty);
    return RV_ERROR_FAILURE;
  }
  const std::string protocol = Header(server, "sec-websocket-protocol");
  if (rfc) {
    server->SetResponseStatus(101, "Switching Protocols");
    server->SetOrAddResponseHeader("Upgrade", "websocket");
    server->SetOrAddResponseHeader("Connection", "Upgrade");
    server->SetOrAddResponseHeader("Sec-WebSocket-Accept", WebSocketAcceptFor(key));
    return server->SendData(empty) == 0 ? 0 : RV_ERROR_FAILURE;
  }
  unsigned char answer[16];
  if (!GetResponseKey(key1, key2, content.FlattenPackage(), answer)) {
    server->SetResponseStatus(400, "Bad Request");
    server->SendData(empty);
    return RV_ERROR_FAILURE;
  }
  server->SetResponseStatus(101, "Switching Protocols");
  server->SetOrAddResponseHeader("Upgrade", "websocket");
  server->SetOrAddResponseHeader("Connection", "Upgrade");
  server->SetOrAddResponseHeader("sec-websocket-origin", origin);
  server->SetOrAddResponseHeader("Sec-WebSocket-Location", location);
  if (!protocol.empty()) server->SetOrAddResponseHeader("sec-websocket-protocol", protocol);
  CDataPackage body(16, reinterpret_cast<const char*>(answer), CDataPackage::DONT_DELETE, 16);
  return server->SendData(body) == 0 ? 0 : RV_ERROR_FAILURE;
}

void CHttpAcceptor::OnSend(ITransport*) {
  UC_ASSERT(FALSE);
}

void CHttpAcceptor::OnDisconnect(int, ITransport* transport) {
  if (!transport) {
    UC_ASSERT(transport);
    return;
  }
  CHttpServer* server = static_cast<CHttpServer*>(transport);
  CPendingLock guard(m_mutex, Locked());
  if (m_pending.find(server) == m_pending.end()) {
    LOG_THIS_INFO("HAVE NO tranpsort=" << static_cast<const void*>(server));
    return;
  }
  RemovePending(server);
}

void CHttpAcceptor::OnTimer(CTimerWrapper*) {
  const int64_t now = NowSeconds();
  CPendingLock guard(m_mutex, Locked());
  for (auto it = m_pending.begin(); it != m_pending.end();) {
    if (it->second <= now) {
      CHttpServer* server = it->first;
      it = m_pending.erase(it);
      server->ReleaseReference();
    } else {
      ++it;
    }
  }
}
