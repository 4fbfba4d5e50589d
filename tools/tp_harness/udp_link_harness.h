// UdpLinkHarness: two ends of TP over reliable UDP made through the connection factory, the
// client reaching the server through a LossyRelay, both used from the engine main thread (the
// caller), which the harness pumps. For the reliable-UDP tests and benchmarks.
//
// Threads: every call on the engine main thread; the links report there (thread proxies).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/data_package.h"
#include "engine/net/connector.h"
#include "engine/net/net_address.h"
#include "engine/net/transport.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/msg_queue.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"
#include "engine/tp/tp_mgr.h"
#include "engine/tp/tp_udp_base.h"
#include "tools/lossy_relay/lossy_relay.h"

namespace corvane_test {

// A UDP port on 127.0.0.1 that was free a moment ago.
inline uint16_t FreeUdpPort() {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = LossyRelay::Loopback(0);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  socklen_t len = sizeof(a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// 127.0.0.1:port, resolved already (no name lookup on the way).
inline CNetAddress LoopbackAddress(uint16_t port) {
  CNetAddress address(nullptr, port);
  address.SetIpAddr(htonl(INADDR_LOOPBACK));
  return address;
}

// One end of a link: keeps what arrives and what it is told.
class LinkEnd : public ITransportSink {
 public:
  ~LinkEnd() override { Release(); }
  void OnReceive(CDataPackage& data, ITransport*) override {
    std::string bytes = data.FlattenPackage();
    if (onMessage) onMessage(bytes);
    if (keep) messages.push_back(std::move(bytes));
    ++received;
  }
  void OnSend(ITransport*) override { ++sends; }
  void OnDisconnect(int reason, ITransport*) override { disconnects.push_back(reason); }

  // 0, or what the link (through its thread proxy) answered.
  int Send(const std::string& bytes, DataFlag flag = DF_RELIABLE, int ttl = -1, unsigned char channel = 0) {
    CDataPackage p(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                   static_cast<unsigned>(bytes.size()));
    return link ? link->SendDataByUDP(p, flag, ttl, channel) : RV_ERROR_NULL_OBJECT;
  }
  void Release() {
    if (link) {
      link->Disconnect(0);
      link->ReleaseReference();
    }
    link = nullptr;
  }

  ITransport* link = nullptr;
  bool keep = true;
  std::vector<std::string> messages;
  size_t received = 0;
  int sends = 0;
  std::vector<int> disconnects;
  std::function<void(const std::string&)> onMessage;
};

class UdpLinkHarness : public IAcceptorConnectorSink {
 public:
  class CNothingMsg : public IMsg {
   public:
    int OnMsgHandled() override { return 0; }
  };

  UdpLinkHarness() { CThreadManager::Instance(); }
  ~UdpLinkHarness() override { Close(); }

  // Listens on a free port and starts the relay towards it. 0 or a failure code.
  int Start(RelayConfig config) {
    m_port = FreeUdpPort();
    int rv = CTPMgr::Instance()->Listen(0x40002, m_acceptor, TS_USER_THREAD, LB_CURRENT_THREAD);
    if (rv != 0) return rv;
    rv = m_acceptor->StartListen(this, LoopbackAddress(m_port));
    if (rv != 0) return rv;
    config.upstream = LossyRelay::Loopback(m_port);
    return relay.Start(config);
  }

  // Starts one connect through the relay; its outcome arrives in connectResults.
  int Connect(const std::string& text = "grp") {
    IConnector* connector = nullptr;
    int rv = CTPMgr::Instance()->Connect(0x40002, connector, TS_USER_THREAD);
    if (rv != 0) return rv;
    m_connectors.push_back(connector);
    CTimeValueWrapper timeout(30, 0);
    connector->AsyncConnect(this, LoopbackAddress(relay.Port()), &timeout, text, nullptr);
    return 0;
  }

  // Pumps the main thread until pred holds or ms passed (real time).
  template <class P>
  bool PumpUntil(P pred, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > end) return false;
      HeartBeat();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
  }

  // One message on the stream of an end, waiting for OnSend while the link pushes back.
  // false when the link refused it or stayed blocked for ms.
  bool SendStream(LinkEnd& from, const std::string& message, int ms = 60000) {
    for (;;) {
      const int sends = from.sends;
      const int rv = from.Send(message);
      if (rv == 0) return true;
      if (rv != RV_ERROR_WOULD_BLOCK || !PumpUntil([&] { return from.sends != sends; }, ms)) return false;
    }
  }

  // A client connect and the server's accept, both opened with their ends.
  bool Open(int ms = 20000) {
    if (Connect() != 0) return false;
    return PumpUntil([&] { return client.link && server.link; }, ms);
  }

  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId* id) override {
    const bool fromAcceptor = id == static_cast<IAcceptorConnectorId*>(m_acceptor);
    if (!fromAcceptor) connectResults.push_back(result);
    if (result != 0 || !transport) return;
    LinkEnd& end = fromAcceptor ? server : client;
    if (end.link) {  // a second link of the same kind: kept aside
      transport->AddReference();
      m_extra.push_back(transport);
      if (fromAcceptor) ++extraAccepts;
      return;
    }
    transport->AddReference();
    transport->OpenWithSink(&end);
    end.link = transport;
    if (onOpen) onOpen(fromAcceptor, end);
  }

  void CloseLinks() {
    client.Release();
    server.Release();
    for (ITransport* t : m_extra) {
      t->Disconnect(0);
      t->ReleaseReference();
    }
    m_extra.clear();
  }

  void Close() {
    CloseLinks();
    for (IConnector* c : m_connectors) {
      c->CancelConnect();
      c->ReleaseReference();
    }
    m_connectors.clear();
    if (m_acceptor) {
      m_acceptor->StopListen(0);
      m_acceptor->ReleaseReference();
      m_acceptor = nullptr;
    }
    relay.Stop();
    // Deletions wait for a timer pass of their thread: give every thread its passes.
    CThreadWrapper* network = CThreadManager::Instance()->GetDefaultNetworkThread();
    for (int i = 0; i < 5; ++i) {
      HeartBeat();
      if (network && network->GetMsgQueue()) network->GetMsgQueue()->Send(new CNothingMsg);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  LossyRelay relay;
  LinkEnd client;
  LinkEnd server;
  std::vector<int> connectResults;
  int extraAccepts = 0;
  std::function<void(bool fromAcceptor, LinkEnd& end)> onOpen;

 private:
  uint16_t m_port = 0;
  IAcceptor* m_acceptor = nullptr;
  std::vector<IConnector*> m_connectors;
  std::vector<ITransport*> m_extra;
};

}  // namespace corvane_test
