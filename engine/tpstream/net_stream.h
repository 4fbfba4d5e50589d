// INetStream: one message link between two programs over TP on TCP, offered to outside callers
// through the exported INetStream::Instance(). As a server it listens (127.0.0.1 unless an
// address is named; from the given port upward to the first free one, 5555 for port 0) and
// serves one peer at a time; as a client it connects and, until stopped, connects again one
// second after every failure or loss. Every message carries a 16-bit big-endian type in front
// of its bytes; TP delivers each whole. Results and messages go to one INetStreamSink.
//
// Threads: one engine thread, the one that calls Start; the connector, acceptor, connection and
// timer report there. No lock. The sink is not owned; Stop forgets it.
#pragma once

#include <string>

#include "engine/base/export.h"
#include "engine/base/smart_pointer.h"
#include "engine/net/connector.h"
#include "engine/net/transport.h"
#include "engine/thread/timer_wrapper.h"

class CDataPackage;

class INetStreamSink {
 public:
  // data: the message's bytes after its type.
  virtual void OnReceiveData(CDataPackage& data, unsigned short type) = 0;
  // 0 listening ("address:port" bound), 1 connected (the peer's address), 2 disconnected ("").
  virtual void OnStreamStatus(int status, const std::string& address) = 0;

 protected:
  ~INetStreamSink() = default;
};

class INetStream {
 public:
  enum Status { STATUS_LISTENING = 0, STATUS_CONNECTED = 1, STATUS_DISCONNECTED = 2 };

  // bServer 1 server, 0 client. 0 when listening or connecting; 10008 without a sink or for a
  // client without a port; otherwise the listen or factory failure.
  virtual int Start(INetStreamSink* pSink, unsigned char bServer, std::string strIP, unsigned short nPort) = 0;
  // Ends the listener, the connection or the connect attempt and the retries. 0.
  virtual int Stop() = 0;
  // The transport's result (0 sent, 10013 busy: the caller sends again); 10015 unconnected.
  virtual int SendData(CDataPackage& data, unsigned short type) = 0;
  virtual ~INetStream() = default;

  // The process-wide stream, made on the first call and never deleted.
  CORVANE_EXPORT static INetStream* Instance();
};

class CNetStream : public INetStream,
                   public IAcceptorConnectorSink,
                   public ITransportSink,
                   public CTimerWrapperSink {
 public:
  static constexpr unsigned kConnType = 0x10001;  // TP over a direct TCP connection
  static constexpr unsigned short kDefaultPort = 5555;
  static constexpr const char* kDefaultAddress = "127.0.0.1";

  CNetStream() = default;
  ~CNetStream() override;

  int Start(INetStreamSink* pSink, unsigned char bServer, std::string strIP, unsigned short nPort) override;
  int Stop() override;
  int SendData(CDataPackage& data, unsigned short type) override;

  void OnConnectIndication(int result, ITransport* transport, IAcceptorConnectorId* id) override;
  void OnReceive(CDataPackage& data, ITransport* transport) override;
  void OnSend(ITransport* transport) override;
  void OnDisconnect(int reason, ITransport* transport) override;
  void OnTimer(CTimerWrapper* timer) override;

  unsigned short GetPort() const { return m_port; }
  const std::string& GetAddress() const { return m_strIP; }
  bool IsConnected() const { return m_transport.Get() != nullptr; }
  bool IsWaitingToReconnect() const { return m_timer.IsScheduled(); }

 private:
  int Listen();
  int Connect();

  CSmartPointer<IConnector> m_connector;
  CSmartPointer<ITransport> m_transport;
  CSmartPointer<IAcceptor> m_acceptor;
  bool m_bServer = false;
  std::string m_strIP;
  unsigned short m_port = 0;
  CTimerWrapper m_timer;
  INetStreamSink* m_pSink = nullptr;
};
