// Helpers of the proxy tests: a connection of some ConnType made from the engine main thread
// through CTPMgr, with its data exchanged over the transport it brings.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/smart_pointer.h"
#include "engine/base/time_value_wrapper.h"
#include "engine/net/proxy/http_proxy_info.h"
#include "engine/net/net_address.h"
#include "engine/net/proxy/proxy_manager.h"
#include "engine/net/proxy/tests/proxy_sources.h"
#include "engine/net/tests/net_test_util.h"
#include "engine/tp/tp_mgr.h"

namespace corvane_test {

// One connection of a ConnType from the main thread, as a user of the engine makes it.
class UserConnect {
 public:
  explicit UserConnect(unsigned type) : m_type(type) {}
  ~UserConnect() { Release(); }

  // Starts the attempt; true once its one result came (bounded).
  bool Connect(const CNetAddress& target, int timeoutSeconds = 20) {
    if (!Start(target, timeoutSeconds)) return false;
    PumpUntil([&] { return m_sink.Count() > 0; }, std::chrono::seconds(timeoutSeconds) + kSpinDeadline);
    return Collect();
  }
  bool Start(const CNetAddress& target, int timeoutSeconds = 20) {
    IConnector* connector = nullptr;
    if (CTPMgr::Instance()->Connect(m_type, connector, TS_USER_THREAD) != 0) return false;
    m_connector = connector;
    connector->ReleaseReference();
    CTimeValueWrapper timeout(timeoutSeconds, 0);
    m_connector->AsyncConnect(&m_sink, target, &timeout, std::string(), nullptr);
    return true;
  }
  // Takes the result once it came; false before.
  bool Collect() {
    if (m_sink.Count() == 0) return false;
    m_result = m_sink.At(0).result;
    m_transport = m_sink.At(0).transport;
    m_sink.Clear();
    return true;
  }
  int Result() const { return m_result; }
  ITransport* Transport() const { return m_transport.Get(); }

  // Opens the transport, sends text and waits until `expect` arrived in full; what came.
  std::string Exchange(const std::string& text, const std::string& expect) {
    ITransport* transport = Transport();
    if (!transport) return std::string();
    if (!m_opened) {
      if (transport->OpenWithSink(&m_data) != 0) return std::string();
      m_opened = true;
    }
    if (!text.empty()) {
      CDataPackage* package = NewPackage(text);
      transport->SendData(*package);
      package->DestroyPackage();
    }
    PumpUntil([&] { return m_data.Received().size() >= expect.size(); });
    return m_data.Received();
  }
  RecordingTransportSink& Data() { return m_data; }

  void Release() {
    if (m_transport) m_transport->Disconnect(0);
    m_transport = nullptr;
    m_sink.Clear();
    if (m_connector) m_connector->CancelConnect();
    m_connector = nullptr;
    // Deletions wait for a timer pass of the main thread, then of the network thread.
    for (int i = 0; i < 3; ++i) {
      HeartBeat();
      Drain(NetworkThread());
    }
  }

 private:
  unsigned m_type;
  CSmartPointer<IConnector> m_connector;
  RecordingConnectorSink m_sink;
  int m_result = -1;
  CSmartPointer<ITransport> m_transport;
  RecordingTransportSink m_data;
  bool m_opened = false;
};

}  // namespace corvane_test
