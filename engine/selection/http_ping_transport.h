// CHttpPingTransport: carries one load-balancer ping as an HTTP GET of the owner's request to
// the primary and, when configured, the backup load balancer at the same time, and hands the
// first final answer to the owner. It retries on its own: 1 s after a failed connect or a
// dropped connection, at once after 30 s without a connection or 60 s without an answer, and
// after a busy answer (81) with a delay of 0.5 s doubling up to 8 s. An https load balancer is
// reached over TLS with the certificate checked, and a redirect to plain http is refused.
//
// Threads: the engine main thread; the HTTP clients and the timer report there. Reference
// counted; made and released by its owner, which outlives it and is not owned.
#pragma once

#include <string>

#include "engine/base/reference_control.h"
#include "engine/base/smart_pointer.h"
#include "engine/http/http_interfaces.h"
#include "engine/http/http_url.h"
#include "engine/thread/reference_control_timer_delete.h"
#include "engine/thread/timer_wrapper.h"

class CArmPing;

class CHttpPingTransport : public CReferenceControlTimerDeleteT<CSingleThreadMutexWrapper>,
                           public IHttpClientSink,
                           public CTimerWrapperSink {
 public:
  static constexpr double kFirstRetryDelay = 0.5;
  static constexpr double kDoubleBelow = 5;  // so the delays are 0.5, 1, 2, 4, 8, 8, ... s

  explicit CHttpPingTransport(CArmPing* owner);
  ~CHttpPingTransport() override;

  // Prepares both URLs with the owner's request as path and starts the exchange; 0, 10008 for
  // a primary address that does not parse, or the code of the primary client's creation or
  // opening.
  int Connect(const std::string& address, const std::string& backup);
  // Cancels the timer, closes and releases both clients. 0.
  int Stop();

  void OnConnect(int result, IHttpClient* client) override;
  void OnReceive(CDataPackage& data, ITransport* transport) override;
  void OnSend(ITransport* transport) override;
  void OnDisconnect(int reason, ITransport* transport) override;
  void OnTimer(CTimerWrapper* timer) override;

  double GetRetryDelay() const { return m_dRetryDelay; }
  // For tests: busy answers so far, and whether only the retry timer is running.
  unsigned GetBusyCount() const { return m_busyCount; }
  bool IsWaitingToRetry() const { return m_timer.IsScheduled() && !(m_client || m_clientBackup); }

 private:
  int Connect_i();
  int OpenClient(CSmartPointer<IHttpClient>& client, CHttpUrl* url);
  // A client whose https URL was redirected to another scheme.
  bool LeftTls(IHttpClient* client) const;

  CSmartPointer<IHttpClient> m_client;
  CSmartPointer<IHttpClient> m_clientBackup;
  CSmartPointer<CHttpUrl> m_url;
  CSmartPointer<CHttpUrl> m_urlBackup;
  CTimerWrapper m_timer;
  CArmPing* m_pPing = nullptr;
  double m_dRetryDelay = kFirstRetryDelay;
  unsigned m_busyCount = 0;
};
