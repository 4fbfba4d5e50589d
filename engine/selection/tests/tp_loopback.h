// A TP-over-TCP listener on 127.0.0.1 for the tests' and benchmarks' own peers.
#pragma once

#include <arpa/inet.h>

#include <cstdint>

#include "engine/base/smart_pointer.h"
#include "engine/net/connector.h"
#include "engine/net/net_address.h"
#include "engine/tp/tp_mgr.h"

namespace corvane_test {

// Listens on 127.0.0.1:port for sink, reporting on the calling thread; false when that fails.
inline bool ListenTpOnLoopback(CSmartPointer<IAcceptor>& acceptor, IAcceptorConnectorSink* sink, uint16_t port) {
  IAcceptor* made = nullptr;
  if (CTPMgr::Instance()->Listen(0x10001, made, TS_USER_THREAD, LB_CURRENT_THREAD) != 0 || !made) return false;
  acceptor = made;
  made->ReleaseReference();  // the smart pointer keeps the factory's reference
  CNetAddress address(nullptr, port);
  address.SetIpAddr(htonl(INADDR_LOOPBACK));
  return acceptor->StartListen(sink, address) == 0;
}

}  // namespace corvane_test
