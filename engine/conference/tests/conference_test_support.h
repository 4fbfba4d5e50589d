// Test doubles for the conference links: a connector factory whose connectors complete when the
// test says so, a TP connection that records what it is given and takes only what the test
// allows, and a sink that records what CArmNet reports.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/data_package.h"
#include "engine/base/mutex_wrapper.h"
#include "engine/base/reference_control.h"
#include "engine/base/result_codes.h"
#include "engine/conference/arm_transport_interface.h"
#include "engine/net/connector.h"
#include "engine/net/net_address.h"
#include "engine/net/transport.h"
#include "engine/tp/tp_options.h"

namespace corvane_test {

// Replaces the network under a conference link, so a test decides when each step happens. The
// factory hands out connectors that only store the sink, peer and text of a connect attempt until
// the test calls Complete with a result and a transport, usually a FakeConnection. What the link
// then sends lands in m_sent as long as m_room allows it, and Drain reopens a blocked connection.
// Reports going up to the user of the link end in RecordingNetSink, as short texts and flattened
// packages.
class FakeConnection : public ITransport, public CReferenceControlT<CSingleThreadMutexWrapper> {
 public:
  struct Sent {
    std::string bytes;
    int dataFlag;  // -1 for a plain SendData
    int ttl;
    int channel;
  };
  explicit FakeConnection(unsigned int type = 0x10001) : m_type(type) {}
  // The qualified call matters: an unqualified AddReference() would call this override again and
  // recurse without end.
  DWORD AddReference() override { return CReferenceControlT::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT::ReleaseReference(); }
  int OpenWithSink(ITransportSink* sink) override {
    m_sink = sink;
    return 0;
  }
  ITransportSink* GetSink() const override { return m_sink; }
  int SendData(CDataPackage& data) override { return Take(data, -1, 0, 0); }
  int SendDataByUDP(CDataPackage& data, DataFlag flag, int ttl, unsigned char channel) override {
    return Take(data, flag, ttl, channel);
  }
  int SetOption(unsigned int id, void*) override {
    m_setOptions.push_back(id);
    return 0;
  }
  // Writes through value with the width of the option, DWORD for the transport type and uint32 for
  // the RTT; for other ids value stays untouched.
  int GetOption(unsigned int id, void* value) override {
    if (id == TP_OPT_TRANSPORT_TYPE) {
      *static_cast<DWORD*>(value) = m_type;
      return 0;
    }
    if (id == TP_OPT_RTT) {
      *static_cast<uint32*>(value) = m_rtt;
      return 0;
    }
    return RV_ERROR_NOT_IMPLEMENTED;
  }
  int Disconnect(int reason) override {
    m_disconnects.push_back(reason);
    // Forgetting the sink makes a later Drain silent; the sink gets no callback for the disconnect
    // itself.
    m_sink = nullptr;
    return 0;
  }
  // Lets n more messages through (negative: all) and reports that sending may resume.
  void Drain(long n = -1) {
    // Set before OnSend, because the sink may send from inside that callback. After Drain(2) two
    // messages pass and the third gets RV_ERROR_WOULD_BLOCK.
    m_room = n;
    if (m_sink) m_sink->OnSend(this);
  }
  std::vector<std::string> Bytes() const {
    std::vector<std::string> out;
    for (const Sent& s : m_sent) out.push_back(s.bytes);
    return out;
  }

  unsigned int m_type;
  uint32 m_rtt = 50;
  // Messages still accepted: negative means no limit, 0 blocks, and a positive count falls by one
  // per message taken.
  long m_room = -1;
  std::vector<Sent> m_sent;
  std::vector<unsigned> m_setOptions;
  std::vector<int> m_disconnects;
  ITransportSink* m_sink = nullptr;

 private:
  int Take(CDataPackage& data, int flag, int ttl, int channel) {
    // Refuses before touching data, so the caller keeps the whole package and can offer it again.
    if (m_room == 0) return RV_ERROR_WOULD_BLOCK;
    if (m_room > 0) --m_room;
    // The bytes are copied out first, since the advance below empties the package.
    m_sent.push_back(Sent{data.FlattenPackage(), flag, ttl, channel});
    data.AdvancePackageReadPtr(data.GetPackageLength());  // a TP connection consumes what it takes
    return 0;
  }
};

class FakeConnector : public IConnector, public CReferenceControlT<CSingleThreadMutexWrapper> {
 public:
  DWORD AddReference() override { return CReferenceControlT::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT::ReleaseReference(); }
  int IsConnector() const override { return 1; }
  void AsyncConnect(IAcceptorConnectorSink* sink, const CNetAddress& peer, CTimeValueWrapper*,
                    const std::string& text, CNetAddress*) override {
    m_sink = sink;
    m_peer = peer;
    m_text = text;
  }
  void CancelConnect() override {
    // With the sink gone, a Complete after the cancel reports nothing.
    m_sink = nullptr;
    ++m_cancels;
  }
  // Reports the outcome as the real connector does (no reference for the sink).
  void Complete(int result, ITransport* transport) {
    IAcceptorConnectorSink* sink = m_sink;
    // Cleared before the callback: a sink that reconnects from inside it stores a new m_sink,
    // which clearing afterwards would wipe. A second Complete does nothing.
    m_sink = nullptr;
    if (sink) sink->OnConnectIndication(result, transport, this);
  }
  IAcceptorConnectorSink* m_sink = nullptr;
  CNetAddress m_peer;
  std::string m_text;
  int m_cancels = 0;
};

class FakeConnectorFactory : public IConnectorFactory {
 public:
  ~FakeConnectorFactory() {
    // Gives back only the factory's reference; a connector the caller still holds outlives the
    // factory.
    for (FakeConnector* c : m_connectors) c->ReleaseReference();
  }
  int Connect(unsigned int type, IConnector*& out, ThreadStrategy) override {
    // A nonzero m_refuse is returned as the error, with out unchanged and nothing recorded.
    if (m_refuse) return m_refuse;
    auto* c = new FakeConnector;
    c->AddReference();  // the factory's own
    c->AddReference();  // the caller's
    m_connectors.push_back(c);
    // Pushed in step with m_connectors, so the same index gives a connector and its type.
    m_types.push_back(type);
    out = c;
    return 0;
  }
  FakeConnector* Last() const { return m_connectors.empty() ? nullptr : m_connectors.back(); }
  int m_refuse = 0;
  std::vector<FakeConnector*> m_connectors;
  std::vector<unsigned int> m_types;
};

class RecordingNetSink : public IArmNetSink {
 public:
  void OnTransportReady(int nResult, uint8 bCmd) override {
    events.push_back("ready " + std::to_string(nResult) + " " + std::to_string(bCmd));
    if (onReady) onReady(nResult, bCmd);
  }
  void OnTransportOver(int nReason, uint8 bCmd) override {
    events.push_back("over " + std::to_string(nReason) + " " + std::to_string(bCmd));
  }
  void OnReceive(CDataPackage& pkg, uint8 bCmd) override {
    // Flattened before onReceive runs, as the hook gets the package by reference and may consume
    // it.
    received.push_back(pkg.FlattenPackage());
    receivedOn.push_back(bCmd);
    if (onReceive) onReceive(pkg);
  }
  void OnSend(uint8 bCmd) override { events.push_back("send " + std::to_string(bCmd)); }

  std::vector<std::string> events;
  std::vector<std::string> received;
  std::vector<int> receivedOn;
  std::function<void(int, uint8)> onReady;
  std::function<void(CDataPackage&)> onReceive;
};

// A package over its own copy of the bytes.
inline CDataPackage* Package(const std::string& bytes) {
  // The package starts with no source data and is filled by Write; the caller owns the returned
  // pointer.
  auto* p = new CDataPackage(static_cast<unsigned>(bytes.size()), nullptr, CDataPackage::DUPLICATED);
  p->Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  return p;
}

}  // namespace corvane_test
