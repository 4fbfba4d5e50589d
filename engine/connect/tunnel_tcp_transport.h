// CTunnelTcpTransport: the TCP transport a proxy connector hands out once a tunnel through a
// proxy stands. It is an ordinary CTcpTransport over the tunnelled socket, except that bytes
// the proxy connector already read behind the proxy's answer reach the sink first, at the
// transport's first read (a readiness or its 40 ms input poll) after it is opened.
// Same threads and reference counting as CTcpTransport.
#pragma once

#include <string>

#include "engine/net/tcp_transport.h"

class CTunnelTcpTransport : public CTcpTransport {
 public:
  explicit CTunnelTcpTransport(CThreadWrapper* thread) : CTcpTransport(thread) {}
  ~CTunnelTcpTransport() override = default;

  // Before the transport is handed out.
  void SetEarlyBytes(const std::string& bytes) { m_early = bytes; }
  size_t GetEarlyLength() const { return m_early.size(); }

  int OnInput(OS_HANDLE handle) override;

 private:
  std::string m_early;
};
