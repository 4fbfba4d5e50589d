// Test doubles for the TP connection tests: a lower transport that records what it is given and
// takes only as much as the test allows, a sink that records what the connection reports, a
// connector sink, and helpers that build wire bytes.
#pragma once

#include <string>
#include <vector>

#include "engine/base/data_package.h"
#include "engine/base/mutex_wrapper.h"
#include "engine/base/reference_control.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/net/connector.h"
#include "engine/net/net_address.h"
#include "engine/net/transport.h"
#include "engine/net/transport_options.h"

namespace corvane_test {

typedef std::vector<uint8_t> Bytes;

inline Bytes ToBytes(const std::string& s) {
  return Bytes(s.begin(), s.end());
}
inline std::string ToString(const Bytes& b) {
  return std::string(b.begin(), b.end());
}
inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// n bytes counting up from first.
Bytes Pattern(size_t n, uint8_t first = 0);
// A TP data message around the payload, as the sender frames it.
Bytes DataPdu(const Bytes& payload);
Bytes U32(uint32_t v);

// The bytes of a package chain without consuming them.
Bytes Flatten(const CDataPackage& package);
// Number of headers of a chain that hold bytes.
unsigned CountBlocks(const CDataPackage& package);

// Delivers bytes to a sink the way a lower transport does: as one package over a block of its
// own (shared) or as a window onto borrowed memory (DONT_DELETE).
enum class Delivery { kShared, kBorrowed };
void Deliver(ITransportSink& sink, ITransport* lower, const Bytes& bytes, Delivery how);

// A lower transport that takes everything at once and keeps only its sink. All inline, so fuzz
// targets and benchmarks use it without the rest of this file.
class NullTransport : public ITransport, public CReferenceControlT<CMutexWrapper> {
 public:
  DWORD AddReference() override { return CReferenceControlT<CMutexWrapper>::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT<CMutexWrapper>::ReleaseReference(); }
  int OpenWithSink(ITransportSink* sink) override {
    m_sink = sink;
    return 0;
  }
  ITransportSink* GetSink() const override { return m_sink; }
  int SendData(CDataPackage&) override { return 0; }
  int SetOption(unsigned int, void*) override { return 0; }
  int GetOption(unsigned int, void*) override { return RV_ERROR_INVALID_ARG; }
  int Disconnect(int) override {
    m_sink = nullptr;
    return 0;
  }
  ITransportSink* m_sink = nullptr;
};

class FakeLowerTransport : public ITransport, public CReferenceControlT<CMutexWrapper> {
 public:
  DWORD AddReference() override { return CReferenceControlT<CMutexWrapper>::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT<CMutexWrapper>::ReleaseReference(); }

  int OpenWithSink(ITransportSink* sink) override {
    m_sink = sink;
    return m_openResult;
  }
  ITransportSink* GetSink() const override { return m_sink; }
  // Takes at most m_room bytes (unlimited when negative): 0 with the package untouched when it
  // took all, else 10013 with the package holding the rest (the TCP transport's contract).
  int SendData(CDataPackage& data) override;
  int SetOption(unsigned int option, void* value) override;
  int GetOption(unsigned int option, void* value) override;
  int Disconnect(int reason) override {
    m_disconnects.push_back(reason);
    m_sink = nullptr;
    return 0;
  }

  // Opens room for n more bytes (or unlimited) and tells the sink it may send.
  void Drain(long room = -1);

  Bytes m_wire;      // everything taken, in order
  long m_room = -1;  // bytes that may still be taken; negative: unlimited
  int m_openResult = 0;
  int m_sendCalls = 0;
  std::vector<int> m_disconnects;
  std::vector<unsigned> m_setOptions;
  ITransportSink* m_sink = nullptr;
};

class RecordingSink : public ITransportSink {
 public:
  void OnReceive(CDataPackage& data, ITransport* transport) override;
  void OnSend(ITransport*) override { ++m_sends; }
  void OnDisconnect(int reason, ITransport*) override { m_disconnects.push_back(reason); }

  std::vector<Bytes> m_blocks;
  std::vector<unsigned> m_blockHeaders;  // headers holding bytes in each delivered block
  int m_sends = 0;
  std::vector<int> m_disconnects;
  ITransport* m_lastTransport = nullptr;
};

// Records connect results; a connected transport is held and opened with m_open when set.
class RecordingConnectSink : public IAcceptorConnectorSink {
 public:
  ~RecordingConnectSink() override { ReleaseAll(); }
  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId* id) override {
    m_results.push_back(result);
    m_transports.push_back(transport);
    m_ids.push_back(id);
    if (transport) {
      transport->AddReference();
      if (m_open) transport->OpenWithSink(m_open);
    }
  }
  void ReleaseAll() {
    for (ITransport* t : m_transports) {
      if (t) t->ReleaseReference();
    }
    m_transports.clear();
  }
  ITransportSink* m_open = nullptr;
  std::vector<int> m_results;
  std::vector<ITransport*> m_transports;
  std::vector<IAcceptorConnectorId*> m_ids;
};

// A lower acceptor that only records its sink.
class FakeAcceptor : public IAcceptor, public CReferenceControlT<CMutexWrapper> {
 public:
  DWORD AddReference() override { return CReferenceControlT<CMutexWrapper>::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT<CMutexWrapper>::ReleaseReference(); }
  int IsConnector() const override { return 0; }
  int StartListen(IAcceptorConnectorSink* sink, const CNetAddress&) override {
    m_sink = sink;
    return 0;
  }
  int StopListen(int) override {
    m_sink = nullptr;
    return 0;
  }
  IAcceptorConnectorSink* m_sink = nullptr;
};

// A lower connector that only records what it is asked.
class FakeConnector : public IConnector, public CReferenceControlT<CMutexWrapper> {
 public:
  DWORD AddReference() override { return CReferenceControlT<CMutexWrapper>::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT<CMutexWrapper>::ReleaseReference(); }
  int IsConnector() const override { return 1; }
  void AsyncConnect(IAcceptorConnectorSink* sink, const CNetAddress&, CTimeValueWrapper*,
                    const std::string& text, CNetAddress*) override {
    m_sink = sink;
    m_text = text;
  }
  void CancelConnect() override { ++m_cancels; }

  IAcceptorConnectorSink* m_sink = nullptr;
  std::string m_text;
  int m_cancels = 0;
};

}  // namespace corvane_test
