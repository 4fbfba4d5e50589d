// The per-datagram receive of a TP connection over reliable UDP, in the handshake and in the
// open state, on the client and on the server side. The first byte picks the side and state;
// then each record is a u16 length and that many datagram bytes, or (length 0xFFFF) a step of
// the clock by the next byte times 100 ms with the due timers run.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"
#include "engine/tp/tests/tp_test_support.h"
#include "engine/tp/udp_tp_client.h"
#include "engine/tp/udp_tp_server.h"

#include "fuzz/rudp_fuzz_support.h"

namespace {

using rudp_fuzz::Check;
using rudp_fuzz::g_nowUs;

// Checks that no datagram outgrows a packet; otherwise takes everything.
class Lower : public corvane_test::NullTransport {
 public:
  int SendData(CDataPackage& data) override {
    if (data.GetPackageLength() > 1500) __builtin_trap();  // one datagram never exceeds a packet
    return 0;
  }
};

// The user of the link: takes what arrives and sends a little back on the stream and a channel.
class Upper : public ITransportSink, public IAcceptorConnectorSink {
 public:
  void OnReceive(CDataPackage& data, ITransport* transport) override {
    if (data.GetPackageLength() > (16u << 20)) __builtin_trap();
    if (++m_received % 3 == 0 && transport) {
      char reply[64] = {};
      CDataPackage a(sizeof(reply), reply, CDataPackage::DONT_DELETE, sizeof(reply));
      transport->SendDataByUDP(a, DF_RELIABLE, -1, 0);
      CDataPackage b(sizeof(reply), reply, CDataPackage::DONT_DELETE, sizeof(reply));
      transport->SendDataByUDP(b, 2, 750, 1);
    }
  }
  void OnSend(ITransport*) override {}
  void OnDisconnect(int, ITransport*) override { ++m_disconnects; }
  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId*) override {
    if (result != 0 || !transport) return;
    transport->AddReference();
    transport->OpenWithSink(this);
    uint8_t ordered = 1;
    transport->SetOption(TP_OPT_UDP_ORDERED, &ordered);
    m_links.push_back(transport);
  }
  void Release() {
    for (ITransport* t : m_links) t->ReleaseReference();
    m_links.clear();
  }
  unsigned m_received = 0;
  int m_disconnects = 0;
  std::vector<ITransport*> m_links;
};

class BaseConnector : public IConnector, public CReferenceControlT<CMutexWrapper> {
 public:
  DWORD AddReference() override { return CReferenceControlT<CMutexWrapper>::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT<CMutexWrapper>::ReleaseReference(); }
  int IsConnector() const override { return 1; }
  void AsyncConnect(IAcceptorConnectorSink* sink, const CNetAddress&, CTimeValueWrapper*, const std::string&,
                    CNetAddress*) override {
    m_sink = sink;
  }
  void CancelConnect() override {}
  IAcceptorConnectorSink* m_sink = nullptr;
};

class BaseAcceptor : public IAcceptor, public CReferenceControlT<CMutexWrapper> {
 public:
  DWORD AddReference() override { return CReferenceControlT<CMutexWrapper>::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT<CMutexWrapper>::ReleaseReference(); }
  int IsConnector() const override { return 0; }
  int StartListen(IAcceptorConnectorSink* sink, const CNetAddress&) override {
    m_sink = sink;
    return 0;
  }
  int StopListen(int) override { return 0; }
  IAcceptorConnectorSink* m_sink = nullptr;
};

void Deliver(Lower& lower, const uint8_t* data, size_t size) {
  if (!lower.m_sink) return;
  CDataPackage datagram(static_cast<unsigned>(size), reinterpret_cast<const char*>(data),
                        CDataPackage::DONT_DELETE, static_cast<unsigned>(size));
  lower.m_sink->OnReceive(datagram, &lower);
}

void Pump() {
  for (int i = 0; i < 3; ++i) HeartBeat();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  static bool started = [] {
    rudp_fuzz::UseFakeClock();
    CThreadManager::Instance();  // this thread becomes the engine main thread
    return true;
  }();
  (void)started;

  const uint8_t mode = data[0] & 3;
  const bool server = mode >= 2;
  const bool open = mode & 1;
  Lower* lower = new Lower;
  lower->AddReference();
  Upper upper;
  BaseConnector* baseConnector = nullptr;
  CUdpTPClient::Connector* connector = nullptr;
  BaseAcceptor* baseAcceptor = nullptr;
  CUdpTPServer::Acceptor* acceptor = nullptr;
  if (server) {
    baseAcceptor = new BaseAcceptor;
    baseAcceptor->AddReference();
    auto* sink = new CUdpTPServer::Acceptor::Sink;
    sink->AddReference();
    acceptor = new CUdpTPServer::Acceptor(baseAcceptor, sink, 0x40002, LB_CURRENT_THREAD);
    acceptor->AddReference();
    sink->ReleaseReference();
    acceptor->StartListen(&upper, CNetAddress());
    baseAcceptor->m_sink->OnConnectIndication(0, lower, baseAcceptor);
    if (open) {
      const uint8_t request[] = {0, 1, 'g'};
      Deliver(*lower, request, sizeof(request));
    }
  } else {
    baseConnector = new BaseConnector;
    baseConnector->AddReference();
    connector = new CUdpTPClient::Connector(baseConnector, 0x40002);
    connector->AddReference();
    connector->AsyncConnect(&upper, CNetAddress(), nullptr, "g", nullptr);
    baseConnector->m_sink->OnConnectIndication(0, lower, baseConnector);
    if (open) {
      const uint8_t response[] = {1, 0, 0, 0, 0};
      Deliver(*lower, response, sizeof(response));
    }
  }

  size_t at = 1;
  while (at + 2 <= size) {
    uint16_t len;
    memcpy(&len, data + at, 2);
    at += 2;
    if (len == 0xFFFF) {
      if (at >= size) break;
      g_nowUs += static_cast<int64_t>(data[at++]) * 100000;
      Pump();
      continue;
    }
    if (len > size - at) len = static_cast<uint16_t>(size - at);
    Deliver(*lower, data + at, len);
    at += len;
  }

  upper.Release();
  if (connector) connector->ReleaseReference();
  if (acceptor) {
    acceptor->StopListen(0);
    acceptor->ReleaseReference();
  }
  g_nowUs += 61 * 1000000LL;  // a server that never opened ends its wait
  Pump();
  if (baseConnector) baseConnector->ReleaseReference();
  if (baseAcceptor) baseAcceptor->ReleaseReference();
  lower->ReleaseReference();
  return 0;
}
