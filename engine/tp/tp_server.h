// CTPServerT: what the TP servers over TCP (CTcpTPServer) and over reliable UDP (CUdpTPServer)
// share: the acceptor they were made for, the 60 s wait for the connection request that starts
// when the acceptor's sink hands over the accepted transport, the acceptor's load-balancing
// strategy, and the release of a server that nobody took. Each server answers the request and
// ends the link in its own way. Everything runs on the server's network thread.
#pragma once

#include <string>

#include "engine/base/log_wrapper.h"
#include "engine/base/smart_pointer.h"
#include "engine/tp/tp_acceptor.h"

template <class Base, class Server>
class CTPServerT : public Base {
 public:
  typedef CTPAcceptorT<Server> Acceptor;

  static constexpr long kHandshakeSeconds = 60;

  CTPServerT(Acceptor* acceptor, CThreadWrapper* thread)
      : Base(thread, std::string(), 1), m_acceptor(acceptor) {}

  // From the acceptor's sink, right after construction.
  void OnConnectIndication(int, ITransport* lower, IAcceptorConnectorId*) override {
    this->m_timer.Schedule(this, CTimeValueWrapper(kHandshakeSeconds, 0), 1);
    this->m_lowerTransport = lower;
    if (!lower) return;
    int rv = lower->OpenWithSink(this);
    if (rv != 0) {
      LOG_THIS_WARN("open the accepted transport failed, rv=" << rv);  // the 60 s timer ends it
      return;
    }
    this->m_status = Base::CS_CONNECTED;
  }

 protected:
  void Reset() override {
    m_acceptor = nullptr;
    Base::Reset();
  }
  DWORD GetLBStrategy() const override {
    return m_acceptor ? static_cast<DWORD>(m_acceptor->GetLBStrategy()) : 0;
  }
  // Takes and drops a reference, so a server that nobody holds deletes itself. Once is enough:
  // the deletion it may start runs at the thread's next timer pass.
  void ReleaseIfUnheld() {
    if (m_bReleasedOnce) return;
    m_bReleasedOnce = true;
    this->AddReference();
    this->ReleaseReference();
  }

  CSmartPointer<Acceptor> m_acceptor;
  bool m_bGetConnReq = false;
  bool m_bReleasedOnce = false;
};
