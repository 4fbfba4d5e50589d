// CTransportBase: the common part of the socket transports (TCP and UDP). It joins ITransport
// to the reactor's handler interface and to a reference count whose last release deletes the
// object later: at the next timer pass of the releasing thread when that thread owns the
// transport, otherwise on the owning network thread (see OnReferenceDestory). Everything but
// the reference count runs on the owning network thread.
#pragma once

#include <sys/uio.h>

#include <string>

#include "engine/base/mutex_wrapper.h"
#include "engine/net/transport.h"
#include "engine/thread/event_handler.h"
#include "engine/thread/network_thread_manager.h"
#include "engine/thread/reference_control_timer_delete.h"

class CBindThreadOptParam;
class CDataPackage;
class CSocketWrapper;
class CThreadWrapper;

// The mask a transport's own close timer reports to OnClose.
constexpr int kCloseMask = 0x80;

class CTransportBase : public ITransport,
                       public IEventHandler,
                       public CReferenceControlTimerDeleteT<CMutexWrapper> {
 public:
  CTransportBase() = default;
  ~CTransportBase() override = default;

  DWORD AddReference() override { return CReferenceControlTimerDeleteT<CMutexWrapper>::AddReference(); }
  DWORD ReleaseReference() override {
    return CReferenceControlTimerDeleteT<CMutexWrapper>::ReleaseReference();
  }

  // The first sink opens the transport (Open_t); a later one only re-points the events.
  // 0, RV_ERROR_INVALID_ARG for null, or Open_t's error (the transport is then closed and has no sink).
  int OpenWithSink(ITransportSink* sink) override;
  ITransportSink* GetSink() const override { return m_sink; }
  // Closes without telling the sink.
  int Disconnect(int reason) override;
  // The reactor dropped the socket, or the transport's own close timer fired: closes and
  // tells the sink OnDisconnect(20001). Always 0.
  int OnClose(OS_HANDLE handle, MASK mask) override;

  virtual int RegisterHandler() = 0;
  virtual int Open_t() = 0;
  virtual int Close_t(int reason) = 0;
  // On the new thread after a move: join its reactor and timers.
  virtual int OnThreadBound() { return RegisterHandler(); }
  // The network thread that must delete the transport; null when any thread may.
  virtual CThreadWrapper* GetOwnerThread() const = 0;

  static int SetTos2Socket(CSocketWrapper& socket, void* value);
  // QoS marking is not supported here: always 10004.
  static int SetQos2Socket(int handle, int qos);

 protected:
  void OnReferenceDestory() override;

  // Byte counts and rates. The products are formed in 64 bits: bytes x 1000 overflows 32.
  struct CRate {
    uint64 m_bytes = 0;
    DWORD m_tick = 0;
    DWORD m_rate = 0;
    void Start(DWORD now) { m_tick = now; }
    // Recomputes when more than minElapsedMs have passed (at least, when orEqual).
    void Update(DWORD now, DWORD minElapsedMs, bool orEqual);
  };

  // TP_OPT_BIND_THREAD's bookkeeping: counts the transport on the parameter's thread (and
  // uncounts it where it was). 0, or the load balancer's refusal with nothing changed.
  int CountLoadOn(const CBindThreadOptParam& param);
  // Uncounts a counted transport (when it closes).
  void ReleaseLoad();
  // Finishes the move on the target thread: the parameter's event and messages go with it.
  int PostBindMsg(CBindThreadOptParam& param);
  // The unread bytes of data as up to kMaxIov pieces for one sendmsg; a longer chain is copied
  // into flat first, so that it still goes out in few calls. Returns the piece count.
  static constexpr unsigned kMaxIov = 64;
  static unsigned DescribeForSend(const CDataPackage& data, iovec* iov, std::string& flat, unsigned& total);
  // TP_OPT_TRANSPORT_RECV_RATE and TP_OPT_TRANSPORT_SEND_RATE.
  int GetRateOption(unsigned int id, void* arg);

  ITransportSink* m_sink = nullptr;
  bool m_threadLoadCounted = false;
  LBStrategy m_lbStrategy = LB_CURRENT_THREAD;
  std::string m_groupId;
  OS_THREAD_ID m_loadThreadId{};  // the thread whose load counts this transport
  CRate m_send;
  CRate m_recv;
};
