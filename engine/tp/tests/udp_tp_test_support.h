// Test doubles for TP over reliable UDP: a lower transport that keeps every datagram it is
// given (and, as the real UDP transport, leaves the package as it was), wire builders for the
// UDP message types, and client and server rigs that put a connection on fakes. The rigs run on
// the engine main thread: timers fire through PumpMain.
#pragma once

#include <string>
#include <vector>

#include "engine/base/mutex_wrapper.h"
#include "engine/base/reference_control.h"
#include "engine/net/net_address.h"
#include "engine/net/transport.h"
#include "engine/net/transport_options.h"
#include "engine/tp/tests/tp_test_support.h"
#include "engine/tp/tests/tp_test_thread.h"
#include "engine/tp/udp_tp_client.h"
#include "engine/tp/udp_tp_server.h"

namespace corvane_test {

// Both bases have the reference calls, so the overrides send ITransport's to the counting base.
// SendData stores a flat copy of the bytes and returns 0 each time, so the lower side never pushes
// back. The rigs hold a reference of their own, which keeps the recorded lists readable after the
// link has let go.
class FakeUdpTransport : public ITransport, public CReferenceControlT<CMutexWrapper> {
 public:
  DWORD AddReference() override { return CReferenceControlT<CMutexWrapper>::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT<CMutexWrapper>::ReleaseReference(); }
  int OpenWithSink(ITransportSink* sink) override {
    m_sink = sink;
    return 0;
  }
  ITransportSink* GetSink() const override { return m_sink; }
  int SendData(CDataPackage& data) override {
    m_datagrams.push_back(Flatten(data));
    return 0;
  }
  int SetOption(unsigned int, void*) override { return 0; }
  int GetOption(unsigned int option, void* value) override {
    if (option != TP_OPT_TRANSPORT_PEER_ADDR) return RV_ERROR_INVALID_ARG;
    *static_cast<CNetAddress*>(value) = CNetAddress("127.0.0.1", 4321);
    return 0;
  }
  // Clearing the sink is what makes the rigs' Receive do nothing after a close. Reasons are
  // appended, so a second close would show as a second entry.
  int Disconnect(int reason) override {
    m_disconnects.push_back(reason);
    m_sink = nullptr;
    return 0;
  }

  // The datagrams of one type, in order.
  std::vector<Bytes> Of(uint8_t type) const {
    std::vector<Bytes> out;
    for (const Bytes& d : m_datagrams)
      if (!d.empty() && d[0] == type) out.push_back(d);
    return out;
  }
  size_t Count(uint8_t type) const { return Of(type).size(); }

  std::vector<Bytes> m_datagrams;
  std::vector<int> m_disconnects;
  ITransportSink* m_sink = nullptr;
};

// Low byte first: 1360 is 0x0550 and becomes 0x50, 0x05.
inline Bytes U16(uint16_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}
inline Bytes Head(const Bytes& b, size_t n) {
  return Bytes(b.begin(), b.begin() + static_cast<long>(n));
}
// Checks no bounds: at + 4 must not exceed the size of b. The last byte is made unsigned before
// the shift, because a byte promoted to int and shifted by 24 could reach the sign bit.
inline uint32_t ReadU32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
inline Bytes StreamDatagram(uint32_t sn, const Bytes& payload) {
  return Bytes{8} + U32(sn) + U16(static_cast<uint16_t>(payload.size())) + payload;
}
// payload is just the first piece while total is the length of the whole message: total 3 with 2
// bytes here leaves 1 byte for the next number.
inline Bytes FirstDatagram(uint32_t sn, uint32_t total, const Bytes& payload) {
  return Bytes{9} + U32(sn) + U16(static_cast<uint16_t>(payload.size())) + U32(total) + payload;
}
inline Bytes ChannelDatagram(uint32_t sn, uint8_t channel, const Bytes& payload) {
  return Bytes{14} + U32(sn) + U16(static_cast<uint16_t>(payload.size())) + Bytes{channel} + payload;
}
// next is the lowest number not yet received, so 3 releases 0 to 2. Flag 0 also asks for what is
// still kept to be sent again; flag 1 does not.
inline Bytes AckDatagram(uint32_t next, uint8_t flag, uint8_t channel = 0) {
  return Bytes{11, channel} + U32(next) + Bytes{flag};
}
// The count is a single byte, so sns may hold at most 255 numbers.
inline Bytes NackDatagram(const std::vector<uint32_t>& sns, uint8_t channel = 0) {
  Bytes b{10, channel, static_cast<uint8_t>(sns.size())};
  for (uint32_t sn : sns) b = b + U32(sn);
  return b;
}

// A client on a fake connector and a fake UDP transport, on the main thread.
class UdpClientRig {
 public:
  UdpClientRig() {
    m_base = new FakeConnector;
    m_base->AddReference();
    m_connector = new CUdpTPClient::Connector(m_base, 0x40002);
    m_connector->AddReference();
    m_lower = new FakeUdpTransport;
    m_lower->AddReference();
    m_result.m_open = &m_sink;
  }
  // The order matters: links and connector go first, then the pump runs what their release left on
  // the main thread, while the fake connector and transport are still held.
  ~UdpClientRig() {
    m_result.ReleaseAll();
    m_connector->ReleaseReference();
    PumpMain();
    m_base->ReleaseReference();
    m_lower->ReleaseReference();
  }
  // AsyncConnect has to come first because it sets the sink of m_base, through which the second
  // line reports the lower connection as made and hands over m_lower. The first request leaves
  // during that call.
  void Connect(const std::string& text = "abc") {
    m_connector->AsyncConnect(&m_result, CNetAddress(), nullptr, text, nullptr);
    m_base->m_sink->OnConnectIndication(0, m_lower, m_base);
  }
  void Receive(const Bytes& bytes) {
    if (m_lower->m_sink) Deliver(*m_lower->m_sink, m_lower, bytes, Delivery::kBorrowed);
  }
  void Open() {
    Connect();
    Receive({1, 0, 0, 0, 0});
  }
  CTPUdpBase* Link() const {
    return m_result.m_transports.empty() ? nullptr : static_cast<CTPUdpBase*>(m_result.m_transports[0]);
  }
  // The client of the attempt, also before it is reported (it is the lower connector's sink).
  CUdpTPClient* Client() const { return static_cast<CUdpTPClient*>(m_base->m_sink); }
  // Goes through Client rather than Link, so a test can also try to send before the link is
  // reported open. DONT_DELETE leaves the bytes with payload, which has to outlive the call.
  int Send(const Bytes& payload, DataFlag flag = DF_RELIABLE, int ttl = -1, unsigned char channel = 0) {
    CDataPackage p(static_cast<unsigned>(payload.size()), reinterpret_cast<const char*>(payload.data()),
                   CDataPackage::DONT_DELETE, static_cast<unsigned>(payload.size()));
    return Client()->SendDataByUDP(p, flag, ttl, channel);
  }

  FakeConnector* m_base = nullptr;
  CUdpTPClient::Connector* m_connector = nullptr;
  FakeUdpTransport* m_lower = nullptr;
  RecordingConnectSink m_result;
  RecordingSink m_sink;
};

// A server on a fake acceptor and a fake UDP transport, on the main thread.
class UdpServerRig {
 public:
  UdpServerRig() {
    m_base = new FakeAcceptor;
    m_base->AddReference();
    CUdpTPServer::Acceptor::Sink* sink = new CUdpTPServer::Acceptor::Sink;
    sink->AddReference();
    m_acceptor = new CUdpTPServer::Acceptor(m_base, sink, 0x40002, LB_CURRENT_THREAD);
    m_acceptor->AddReference();
    // The acceptor has the sink by now, so the rig gives up the reference that kept it alive
    // through the constructor call.
    sink->ReleaseReference();
    m_acceptor->StartListen(&m_result, CNetAddress());
    m_result.m_open = &m_sink;
    m_lower = new FakeUdpTransport;
    m_lower->AddReference();
  }
  ~UdpServerRig() {
    m_result.ReleaseAll();
    m_acceptor->StopListen(0);
    m_acceptor->ReleaseReference();
    PumpMain();
    m_base->ReleaseReference();
    m_lower->ReleaseReference();
  }
  // Relies on StartListen in the constructor having set the sink. The server exists after this
  // call, but Link stays null until a request with a text opens it.
  void Accept() { m_base->m_sink->OnConnectIndication(0, m_lower, m_base); }
  void Receive(const Bytes& bytes) {
    if (m_lower->m_sink) Deliver(*m_lower->m_sink, m_lower, bytes, Delivery::kBorrowed);
  }
  CTPUdpBase* Link() const {
    return m_result.m_transports.empty() ? nullptr : static_cast<CTPUdpBase*>(m_result.m_transports[0]);
  }

  FakeAcceptor* m_base = nullptr;
  CUdpTPServer::Acceptor* m_acceptor = nullptr;
  FakeUdpTransport* m_lower = nullptr;
  RecordingConnectSink m_result;
  RecordingSink m_sink;
};

}  // namespace corvane_test
