#include "engine/net/udp_acceptor.h"

#include "engine/base/result_codes.h"
#include "engine/net/udp_port.h"

CUdpAcceptor::~CUdpAcceptor() {
  StopListen(0);
}

int CUdpAcceptor::StartListen(IAcceptorConnectorSink* sink, const CNetAddress& address) {
  if (m_portManager) return RV_ERROR_ALREADY_OPEN;
  m_portManager = CUdpPortManager::Instance();
  int rv = m_portManager->StartListen(this, sink, address);
  if (rv != RV_OK) {
    m_portManager = nullptr;
    return rv;
  }
  m_listenAddr = address;
  return RV_OK;
}

int CUdpAcceptor::StopListen(int) {
  if (m_portManager) {
    m_portManager->StopListen(m_listenAddr);
    m_portManager = nullptr;
  }
  return RV_OK;
}
