// Helpers for the network tests: pumping the engine main thread until something happened,
// and sinks that record what a transport or connector reported, with the reporting thread.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/data_package.h"
#include "engine/base/smart_pointer.h"
#include "engine/net/connector.h"
#include "engine/net/transport.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/tests/thread_test_util.h"
#include "engine/thread/thread_id.h"
#include "engine/thread/thread_manager.h"
#include "engine/thread/thread_wrapper.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/spin_until.h"

namespace corvane_test {

inline CThreadWrapper* NetworkThread() {
  return CThreadManager::Instance()->GetDefaultNetworkThread();
}

// Pumps the main thread (HeartBeat) until pred holds: spinUntil (tests/support/spin_until.h).
template <class P>
bool PumpUntil(P pred, std::chrono::milliseconds deadline = kSpinDeadline) {
  return PumpMainUntil(pred, deadline);
}

// Lets every message already queued on thread run (and its due timers fire).
inline void Drain(CThreadWrapper* thread) {
  RunOn(thread, [] {});
  RunOn(thread, [] {});
}

// The barrier that proves nothing more is under way: every network thread runs what it had
// queued (and its due timers), then the main thread runs what that posted; three rounds, for
// work that posts work. Call it from the main thread.
inline void Drain() {
  std::vector<CThreadWrapper*> threads;
  if (CThreadManager* manager = CThreadManager::Existing()) manager->GetNetworkThreadList(threads);
  for (int round = 0; round < 3; ++round) {
    for (CThreadWrapper* thread : threads)
      if (!thread->IsStopped()) Drain(thread);
    HeartBeat();
  }
}

// Wakes thread so that it looks at its timers again (after the fake clock moved).
inline void Wake(CThreadWrapper* thread) {
  Drain(thread);
}

struct Indication {
  int result;
  ITransport* transport;
  IAcceptorConnectorId* id;
  OS_THREAD_ID thread;
};

class RecordingConnectorSink : public IAcceptorConnectorSink {
 public:
  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId* id) override {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (transport) m_kept.push_back(transport);  // keeps it as a real user would
    m_indications.push_back(Indication{result, transport, id, GetCurrentThreadId()});
    if (m_onIndication) m_onIndication(result, transport);
  }
  size_t Count() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_indications.size();
  }
  Indication At(size_t i) {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_indications.at(i);
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_kept.clear();
  }
  std::function<void(int, ITransport*)> m_onIndication;

 private:
  std::mutex m_mutex;
  std::vector<Indication> m_indications;
  std::vector<CSmartPointer<ITransport>> m_kept;
};

class RecordingTransportSink : public ITransportSink {
 public:
  void OnReceive(CDataPackage& data, ITransport*) override {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_received += data.FlattenPackage();
    m_receiveThreads.push_back(GetCurrentThreadId());
    if (m_onReceive) m_onReceive(data);
  }
  void OnSend(ITransport*) override {
    ++m_sends;
    if (m_onSend) m_onSend();
  }
  void OnDisconnect(int reason, ITransport*) override {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_disconnects.push_back(reason);
    m_disconnectThread = GetCurrentThreadId();
  }
  std::string Received() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_received;
  }
  size_t ReceivedSize() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_received.size();
  }
  std::vector<int> Disconnects() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_disconnects;
  }
  std::vector<OS_THREAD_ID> ReceiveThreads() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_receiveThreads;
  }

  std::atomic<int> m_sends{0};
  std::function<void(CDataPackage&)> m_onReceive;
  std::function<void()> m_onSend;
  OS_THREAD_ID m_disconnectThread{};

 private:
  std::mutex m_mutex;
  std::string m_received;
  std::vector<OS_THREAD_ID> m_receiveThreads;
  std::vector<int> m_disconnects;
};

// A package holding a copy of text.
inline CDataPackage* NewPackage(const std::string& text) {
  CDataPackage* package =
      new CDataPackage(static_cast<unsigned>(text.size()), nullptr, CDataPackage::DUPLICATED);
  package->Write(text.data(), static_cast<unsigned>(text.size()));
  return package;
}

}  // namespace corvane_test

#include "engine/net/connector_wrapper.h"
#include "engine/net/net_address.h"

namespace corvane_test {

// A direct TCP (or UDP) connect made on the network thread through a connector wrapper; the
// transport it brings is kept here with one reference.
class NetworkConnect {
 public:
  explicit NetworkConnect(unsigned type = 1) : m_type(type) {}
  ~NetworkConnect() { Release(); }

  // Starts the attempt and waits (bounded) for its one result; 0 and Transport() on success.
  int Connect(const CNetAddress& peer, CNetAddress* local = nullptr) {
    RunOn(NetworkThread(), [&] {
      m_wrapper = new CConnectorWrapper();
      m_wrapper->AddReference();
      m_wrapper->Initialize(m_type);
      m_wrapper->AsyncConnect(&m_sink, peer, nullptr, std::string(), local);
    });
    if (!SpinUntil([&] { return m_sink.Count() > 0; })) return -1;
    Indication indication = m_sink.At(0);
    RunOn(NetworkThread(), [&] { m_transport = indication.transport; });
    return indication.result;
  }
  ITransport* Transport() { return m_transport.Get(); }
  RecordingConnectorSink& Sink() { return m_sink; }
  // Everything goes on the network thread, where it belongs.
  void Release() {
    if (!m_wrapper && !m_transport) return;
    RunOn(NetworkThread(), [&] {
      if (m_transport) m_transport->Disconnect(0);
      m_transport = nullptr;
      m_sink.Clear();
      if (m_wrapper) m_wrapper->ReleaseReference();
      m_wrapper = nullptr;
    });
  }

 private:
  unsigned m_type;
  CConnectorWrapper* m_wrapper = nullptr;
  RecordingConnectorSink m_sink;
  CSmartPointer<ITransport> m_transport;
};

inline CNetAddress Loopback(uint16_t port) {
  return CNetAddress("127.0.0.1", port);
}

// A python peer on loopback and a direct connection to it, made on the network thread.
struct PeerConnection {
  ::testing::AssertionResult Open(const char* script, const std::vector<std::string>& args = {}) {
    if (!peer.StartPython(script, args)) return ::testing::AssertionFailure() << "peer did not start";
    int rv = connect.Connect(Loopback(peer.Port()));
    if (rv != 0) return ::testing::AssertionFailure() << "connect gave " << rv;
    return ::testing::AssertionSuccess();
  }
  ITransport* Transport() { return connect.Transport(); }
  LoopbackPeer peer;
  NetworkConnect connect;
};

}  // namespace corvane_test
