// COnConnectIndicationMsgT: carries one connection result from a network thread to the thread
// of a thread-proxy connector's or acceptor's user. It holds a reference on the proxy and on
// the transport (when there is one) until it is destroyed, so neither goes while it waits.
#pragma once

#include "engine/base/smart_pointer.h"
#include "engine/net/transport.h"
#include "engine/thread/msg_queue.h"

template <class ThreadProxy>
class COnConnectIndicationMsgT : public IMsg {
 public:
  COnConnectIndicationMsgT(ThreadProxy* proxy, int result, ITransport* transport)
      : m_threadProxy(proxy), m_result(result), m_transport(transport) {}

  // On the user's thread: the proxy decides whether its user still wants the result.
  int OnMsgHandled() override {
    m_threadProxy->DeliverIndication(m_result, m_transport.Get());
    return 0;
  }

 private:
  CSmartPointer<ThreadProxy> m_threadProxy;
  int m_result = 0;
  CSmartPointer<ITransport> m_transport;
};
