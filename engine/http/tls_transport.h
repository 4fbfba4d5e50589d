// CTlsTransport: TLS (OpenSSL 3 over memory BIOs) on a connected lower transport, so it runs
// without blocking on the thread that receives the lower transport's events. The handshake
// runs first and reports to its IHandshakeSink; afterwards the transport carries plaintext for
// its sink. Back-pressure follows the transport rules: a send while ciphertext still waits for
// the lower transport gives RV_ERROR_WOULD_BLOCK and one OnSend follows.
//
// One thread: the lower transport's event thread, where every call is made. Reference
// counted; the last release deletes it from a timer of that thread.
#pragma once

#include <string>

#include "engine/base/data_package.h"
#include "engine/base/smart_pointer.h"
#include "engine/net/transport.h"
#include "engine/thread/reference_control_timer_delete.h"

typedef struct ssl_st SSL;
typedef struct bio_st BIO;

class CTlsTransport : public ITransport,
                      public ITransportSink,
                      public CReferenceControlTimerDeleteT<CSingleThreadMutexWrapper> {
 public:
  class IHandshakeSink {
   public:
    // 0 when the peer is verified and the session stands; RV_ERROR_NETWORK_SOCKET_ERROR otherwise (the reason
    // is in the log). Called once.
    virtual void OnHandshakeDone(int result) = 0;

   protected:
    ~IHandshakeSink() = default;
  };

  // Largest plaintext handed to the sink in one OnReceive.
  static constexpr size_t kMaxDelivery = 256 * 1024;

  CTlsTransport(ITransport* lower, const std::string& host);
  ~CTlsTransport() override;

  DWORD AddReference() override { return CReferenceControlTimerDeleteT::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlTimerDeleteT::ReleaseReference(); }

  // Opens the lower transport with this object as its sink and sends the ClientHello.
  int StartHandshake(IHandshakeSink* sink);
  // Forgets the handshake sink and closes (a connector that gives up).
  void AbortHandshake();

  int OpenWithSink(ITransportSink* sink) override;
  ITransportSink* GetSink() const override { return m_sink; }
  int SendData(CDataPackage& data) override;
  int SetOption(unsigned int id, void* value) override;
  int GetOption(unsigned int id, void* value) override;
  int Disconnect(int reason) override;

  void OnReceive(CDataPackage& data, ITransport* transport) override;
  void OnSend(ITransport* transport) override;
  void OnDisconnect(int reason, ITransport* transport) override;

 private:
  // Moves what OpenSSL wrote for the peer to the lower transport. RV_ERROR_WOULD_BLOCK when some waits.
  int FlushOut();
  void ContinueHandshake();
  void FinishHandshake(int result, const std::string& why);
  // Reads plaintext and hands it on; reports a close or a failure.
  void ReadPlain();
  void DeliverPlain(std::string& plain);
  void CloseLower(int reason);

  SSL* m_ssl = nullptr;
  BIO* m_networkIn = nullptr;   // ciphertext from the peer, read by OpenSSL
  BIO* m_networkOut = nullptr;  // ciphertext for the peer, written by OpenSSL
  std::string m_host;
  CSmartPointer<ITransport> m_lower;
  ITransportSink* m_sink = nullptr;
  IHandshakeSink* m_handshakeSink = nullptr;
  bool m_handshakeDone = false;
  bool m_closed = false;
  bool m_needOnSend = false;
  CDataPackage* m_pendingCipher = nullptr;
  std::string m_earlyPlain;  // plaintext that came before a sink was set
};
