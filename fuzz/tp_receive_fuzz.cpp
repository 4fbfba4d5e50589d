// The TCP receive loop of a TP connection (client or server end) over a fake lower transport:
// arbitrary bytes, delivered in arbitrary cuts, as blocks of their own or as borrowed windows.
// Input: a flag byte (bit 0 the server end, bit 1 borrowed windows, bit 2 a user that
// disconnects on its third block), a cut count (low 4 bits), that many cut lengths (1 to 256),
// then the stream; the cuts repeat over it, and the TCP link drops at its end. The heap a connection holds is
// checked against the bytes it was given, so buffering that outgrows its input is caught even for short
// inputs. Run libFuzzer with -close_fd_mask=2: refused messages log.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/base/data_package.h"
#include "engine/net/connector.h"
#include "engine/net/net_address.h"
#include "engine/net/transport.h"
#include "engine/thread/tests/thread_test_util.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"
#include "engine/tp/tcp_tp_client.h"
#include "engine/tp/tcp_tp_server.h"
#include "engine/tp/tests/tp_test_support.h"

// ---- heap accounting: every operator new of the process ----

namespace {

std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};

void* Allocate(size_t size) {
  void* block = std::malloc(size + 16);
  if (!block) throw std::bad_alloc();
  *static_cast<size_t*>(block) = size;
  long long now = g_live.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
  long long peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
  return static_cast<char*>(block) + 16;
}

void Release(void* p) {
  if (!p) return;
  char* block = static_cast<char*>(p) - 16;
  g_live.fetch_sub(static_cast<long long>(*reinterpret_cast<size_t*>(block)));
  std::free(block);
}

}  // namespace

void* operator new(size_t size) {
  return Allocate(size);
}
void* operator new[](size_t size) {
  return Allocate(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return operator new(size, std::nothrow);
}
void operator delete(void* p) noexcept {
  Release(p);
}
void operator delete[](void* p) noexcept {
  Release(p);
}
void operator delete(void* p, size_t) noexcept {
  Release(p);
}
void operator delete[](void* p, size_t) noexcept {
  Release(p);
}

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

typedef corvane_test::NullTransport Lower;

// The user: takes the connection, checks that every block it gets is whole and not empty.
class User : public IAcceptorConnectorSink, public ITransportSink {
 public:
  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId*) override {
    Check((result == 0) == (transport != nullptr));
    if (!transport) return;
    m_transport = transport;
    transport->OpenWithSink(this);
  }
  void OnReceive(CDataPackage& data, ITransport*) override {
    Check(data.GetPackageLength() != 0);
    m_bytes += data.GetPackageLength();
    if (++m_blocks == 3 && m_disconnectOnThird) m_transport->Disconnect(0);
  }
  void OnSend(ITransport*) override {}
  void OnDisconnect(int, ITransport*) override { ++m_disconnects; }

  CSmartPointer<ITransport> m_transport;
  bool m_disconnectOnThird = false;
  size_t m_bytes = 0;
  int m_blocks = 0;
  int m_disconnects = 0;
};

void Deliver(ITransportSink* sink, ITransport* lower, const uint8_t* bytes, unsigned n, bool borrowed) {
  if (borrowed) {
    CDataPackage window(n, reinterpret_cast<const char*>(bytes), CDataPackage::DONT_DELETE, n);
    sink->OnReceive(window, lower);
    return;
  }
  CDataPackage block(n);
  block.Write(bytes, n);
  sink->OnReceive(block, lower);
}

void RunOne(const uint8_t* data, size_t size) {
  size_t at = 0;
  auto next = [&] { return at < size ? data[at++] : 0; };
  const uint8_t flags = next();
  const bool server = flags & 1;
  const bool borrowed = flags & 2;
  std::vector<unsigned> cuts;
  for (unsigned n = next() & 15; n > 0; --n) cuts.push_back(next() + 1u);
  if (cuts.empty()) cuts.push_back(static_cast<unsigned>(size));

  Lower* lower = new Lower;
  lower->AddReference();
  User user;
  user.m_disconnectOnThird = flags & 4;
  IReferenceControl* keep = nullptr;
  if (server) {
    corvane_test::FakeAcceptor* base = new corvane_test::FakeAcceptor;
    auto* sink = new CTcpTPServer::Acceptor::Sink;
    sink->AddReference();
    auto* acceptor = new CTcpTPServer::Acceptor(base, sink, 0x10001, LB_CURRENT_THREAD);
    acceptor->AddReference();
    sink->ReleaseReference();
    acceptor->StartListen(&user, CNetAddress());
    base->m_sink->OnConnectIndication(0, lower, base);
    keep = acceptor;
  } else {
    corvane_test::FakeConnector* base = new corvane_test::FakeConnector;
    auto* connector = new CTcpTPClient::Connector(base, 0x10001);
    connector->AddReference();
    connector->AsyncConnect(&user, CNetAddress(), nullptr, "fuzz", nullptr);
    base->m_sink->OnConnectIndication(0, lower, base);
    keep = connector;
  }

  const long long before = g_live.load();
  g_peak.store(before);
  for (size_t i = 0; at < size && lower->m_sink; ++i) {
    const unsigned n = static_cast<unsigned>(std::min<size_t>(cuts[i % cuts.size()], size - at));
    Deliver(lower->m_sink, lower, data + at, n, borrowed);
    at += n;
  }
  // What a connection holds grows with what it was given, never faster: received bytes are
  // gathered in blocks, not kept one header per delivery.
  Check(g_peak.load() - before <= 64 * 1024 + 16 * static_cast<long long>(size));
  // The input ends as the TCP link drops; a server still waiting for its request goes with it.
  if (lower->m_sink) lower->m_sink->OnDisconnect(20001, lower);
  Check(user.m_disconnects <= 1);

  if (server) {
    static_cast<CTcpTPServer::Acceptor*>(keep)->StopListen(0);
    static_cast<CTcpTPServer::Acceptor*>(keep)->ReleaseReference();
  } else {
    static_cast<CTcpTPClient::Connector*>(keep)->ReleaseReference();
  }
  user.m_transport = nullptr;
  lower->ReleaseReference();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CThreadWrapper* network = [] {
    CThreadManager* manager = CThreadManager::Instance();
    return manager ? manager->GetDefaultNetworkThread() : nullptr;
  }();
  if (!network) return 0;
  // The connection belongs to a network thread; its deferred deletions run at that thread's
  // next turns.
  corvane_test::RunOn(network, [&] { RunOne(data, size); });
  corvane_test::RunOn(network, [] {});
  corvane_test::RunOn(network, [] {});
  return 0;
}
