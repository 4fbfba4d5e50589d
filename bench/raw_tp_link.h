// RawTpLink: the raw TP link on TCP on loopback, both ends in this process and pumped on the
// engine main thread, carrying 16 KiB messages one way: the bulk rate the benchmarks of what
// travels over TP stand beside.
//
// Threads: the engine main thread only. Header only.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/base/data_package.h"
#include "engine/net/connector.h"
#include "engine/net/net_address.h"
#include "engine/net/transport.h"
#include "engine/thread/heart_beat.h"
#include "engine/tp/tp_mgr.h"
#include "tests/support/loopback_peer.h"

namespace bench_support {

// Pumps the main thread until pred holds or 60 s pass; false on the time-out.
template <class P>
bool PumpUntil(P pred) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    HeartBeat();
  }
  return true;
}

// One end of the raw link: counts what arrives, or sends 16 KiB messages up to a limit.
class RawEnd : public IAcceptorConnectorSink, public ITransportSink {
 public:
  static constexpr unsigned kPiece = 16384;

  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId*) override {
    if (result == 0) {
      m_transport = transport;
      transport->OpenWithSink(this);
    }
    m_connected = true;
  }
  void OnReceive(CDataPackage& data, ITransport*) override { m_received += data.GetPackageLength(); }
  void OnSend(ITransport*) override { SendMore(); }
  void OnDisconnect(int, ITransport*) override {}
  void Start(uint64_t limit) {
    if (!m_message) {
      m_message = new CDataPackage(kPiece, nullptr, CDataPackage::DUPLICATED);
      const std::string bytes(kPiece, 'm');
      m_message->Write(bytes.data(), kPiece);
    }
    m_limit += limit;
    SendMore();
  }
  void SendMore() {
    while (m_sent < m_limit && m_transport) {
      if (!m_pending) m_pending = m_message->DuplicatePackage();
      if (m_transport->SendData(*m_pending) != 0) return;  // again after OnSend
      m_pending->DestroyPackage();
      m_pending = nullptr;
      m_sent += kPiece;
    }
  }
  void Drop() {
    if (m_pending) m_pending->DestroyPackage();
    if (m_message) m_message->DestroyPackage();
    m_pending = m_message = nullptr;
    if (m_transport) m_transport->Disconnect(0);
    m_transport = nullptr;
  }
  CSmartPointer<ITransport> m_transport;
  bool m_connected = false;
  uint64_t m_received = 0;

 private:
  CDataPackage* m_message = nullptr;
  CDataPackage* m_pending = nullptr;
  uint64_t m_limit = 0;
  uint64_t m_sent = 0;
};

class RawTpLink {
 public:
  RawTpLink() {
    CNetAddress address(nullptr, corvane_test::FreeLoopbackPort(SOCK_STREAM));
    address.SetIpAddr(htonl(INADDR_LOOPBACK));
    CTPMgr::Instance()->Listen(0x10001, m_acceptor, TS_USER_THREAD, LB_CURRENT_THREAD);
    m_acceptor->StartListen(&m_server, address);
    CTPMgr::Instance()->Connect(0x10001, m_connector, TS_USER_THREAD);
    m_connector->AsyncConnect(&m_client, address, nullptr, "bench", nullptr);
    m_up = PumpUntil([&] { return m_server.m_connected && m_client.m_connected && m_client.m_transport; });
  }
  ~RawTpLink() {
    m_client.Drop();
    m_server.Drop();
    m_connector->ReleaseReference();
    m_acceptor->StopListen(0);
    m_acceptor->ReleaseReference();
    for (int i = 0; i < 20; ++i) HeartBeat();
  }
  RawTpLink(const RawTpLink&) = delete;
  RawTpLink& operator=(const RawTpLink&) = delete;

  bool Up() const { return m_up; }
  // Sends bytes (a multiple of 16 KiB) from one end and pumps until the other has them all.
  bool Carry(uint64_t bytes) {
    const uint64_t target = m_server.m_received + bytes;
    m_client.Start(bytes);
    return PumpUntil([&] { return m_server.m_received >= target; });
  }

 private:
  RawEnd m_server, m_client;
  IAcceptor* m_acceptor = nullptr;
  IConnector* m_connector = nullptr;
  bool m_up = false;
};

}  // namespace bench_support
