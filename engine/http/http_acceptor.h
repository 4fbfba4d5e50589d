// CHttpAcceptor: the listening side of the engine's HTTP server. It listens on TCP through
// CTPMgr (behind a thread-proxy acceptor), wraps each accepted connection in a CHttpServer and
// hands it to its sink. In WebSocket mode (flag 2) it reads each connection's first request
// itself: an opening handshake (RFC 6455 versions 7, 8 and 13, or the older two-key form with
// its 8 challenge bytes) is answered and the connection reaches the sink as a
// CWebSocketTransport; any other first request reaches the sink with its server.
//
// Safe defaults: an address without a host listens on 127.0.0.1 only; a handshake whose Origin
// is not on the allow-list is refused (requests without Origin, from programs rather than
// browsers, are accepted).
//
// Threads: with thread strategy 0 everything runs on the thread that called StartListen (the
// accepted connections reach it through thread proxies); otherwise the connections run on the
// network threads and the pending map is locked. Reference counted without a lock: the last
// release deletes the acceptor.
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "engine/base/data_package.h"
#include "engine/base/mutex_wrapper.h"
#include "engine/base/reference_control.h"
#include "engine/base/smart_pointer.h"
#include "engine/http/http_manager.h"
#include "engine/http/http_server.h"
#include "engine/net/connector.h"
#include "engine/thread/network_thread_manager.h"
#include "engine/thread/timer_wrapper.h"

class CNetAddress;

class IHttpAcceptorSink {
 public:
  // A new HTTP connection: at once outside WebSocket mode (request null); in WebSocket mode
  // after a first request that was no handshake (request its body; the head is read through
  // the server, which has no sink yet). A sink that keeps the server takes a reference.
  virtual void OnHttpConnect(IHttpServer* server, CDataPackage* request) = 0;
  // An upgraded connection with a reference count of 0; the sink takes one to keep it.
  virtual void OnWebSocketConnect(ITransport* transport) = 0;

 protected:
  ~IHttpAcceptorSink() = default;
};

class IHttpAcceptor : public IReferenceControl {
 public:
  virtual ~IHttpAcceptor() = default;
  virtual int StartListen(IHttpAcceptorSink* inSink, const CNetAddress& address, LBStrategy strategy) = 0;
  virtual int StopListen(int reason) = 0;
  virtual int SetOption(unsigned int id, void* value) = 0;
};

class CHttpAcceptor : public IHttpAcceptor,
                      public CReferenceControlT<CSingleThreadMutexWrapper>,
                      public IAcceptorConnectorSink,
                      public ITransportSink,
                      public CTimerWrapperSink {
 public:
  static constexpr unsigned int FLAG_WEBSOCKET = 2;
  static constexpr unsigned kExpirySeconds = 60;

  CHttpAcceptor(unsigned int flagAcceptor, ThreadStrategy strategy);
  ~CHttpAcceptor() override;

  DWORD AddReference() override { return CReferenceControlT::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT::ReleaseReference(); }

  int StartListen(IHttpAcceptorSink* inSink, const CNetAddress& address, LBStrategy strategy) override;
  int StopListen(int reason) override;
  int SetOption(unsigned int id, void* value) override;

  // Origins ("scheme://host[:port]", compared without case) whose pages may open a WebSocket
  // here; none by default.
  void SetAllowedOrigins(const std::vector<std::string>& origins);

  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId* id) override;
  void OnReceive(CDataPackage& content, ITransport* transport) override;
  void OnSend(ITransport* transport) override;
  void OnDisconnect(int reason, ITransport* transport) override;
  void OnTimer(CTimerWrapper* timer) override;

  // The older handshake's 16-byte answer: MD5 of both keys' numbers divided by their space
  // counts (32-bit big-endian) and the 8 challenge bytes. False for a key without spaces or
  // with more than 15 digits, or fewer than 8 challenge bytes.
  static bool GetResponseKey(const std::string& key1, const std::string& key2, const std::string& challenge,
                             unsigned char answer[16]);

 private:
  // 0 when the 101 went out; the refusal was answered otherwise.
  int WebSocketHandShake(CDataPackage& content, CHttpServer* server);
  bool OriginAllowed(const std::string& origin) const;
  void RemovePending(CHttpServer* server);
  bool Locked() const { return m_threadStrategy != TS_USER_THREAD; }

  IHttpAcceptorSink* m_sink = nullptr;
  CSmartPointer<IAcceptor> m_acceptorTcp;
  unsigned int m_flagAcceptor = 0;
  ThreadStrategy m_threadStrategy;
  CRecursiveMutexWrapper m_mutex;
  std::map<CHttpServer*, int64_t> m_pending;
  CTimerWrapper m_expiryTimer;
  std::vector<std::string> m_allowedOrigins;
};
