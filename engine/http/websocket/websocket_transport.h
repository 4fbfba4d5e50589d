// CWebSocketTransport: an ITransport that carries messages as RFC 6455 frames over a connected
// lower transport. As a client it first makes the opening handshake through the engine's HTTP
// client (CHttpUpgrade: a fresh random key per connection, the server's Sec-WebSocket-Accept
// checked) and then takes the client's connection over; on the server side the HTTP acceptor
// builds one over a connection it has already upgraded. It splits long messages into frames,
// joins received fragments, answers pings with their payload and close frames with a close,
// pings a quiet connection when asked to, and closes with a status code.
//
// Threads: everything runs on the thread that owns the lower transport's events (the user's
// thread behind a thread proxy); the reference count is not locked. The last release deletes
// the transport from a zero-delay timer, so a sink may release it inside its own callback.
#pragma once

#include <string>

#include "engine/base/data_package.h"
#include "engine/base/smart_pointer.h"
#include "engine/http/http_interfaces.h"
#include "engine/http/http_url.h"
#include "engine/net/transport.h"
#include "engine/http/websocket/websocket_frame.h"
#include "engine/thread/reference_control_timer_delete.h"
#include "engine/thread/timer_wrapper.h"

// WebSocket options of SetOption and GetOption; other ids go to the lower transport.
enum : unsigned int {
  WS_OPT_MAX_FRAME_PAYLOAD = 401,  // int: the longest frame payload sent
  WS_OPT_MASK = 402,               // byte: frames sent are masked
  WS_OPT_BINARY = 403,             // byte: SendData sends binary messages
  WS_OPT_PING_INTERVAL = 404,      // set int seconds: keep-alive pings and the silence watch
};

class IHttpUpgradeSink {
 public:
  // 0 with the connected lower transport (one reference for the callee to take over), or a
  // failure with none.
  virtual void OnUpgrade(int result, ITransport* lower) = 0;

 protected:
  ~IHttpUpgradeSink() = default;
};

// The client's opening handshake over the engine's HTTP client.
class CHttpUpgrade : public IHttpClientSink {
 public:
  CHttpUpgrade() = default;
  ~CHttpUpgrade() override;

  // url: "ws://" or no scheme. 0 when the connect started; RV_ERROR_FAILURE for another scheme or a URL
  // that does not parse; the client's failure otherwise.
  int Upgrade(const std::string& url, IHttpUpgradeSink* sink);

  void OnConnect(int result, IHttpClient* client) override;
  void OnReceive(CDataPackage& data, ITransport* transport) override;
  void OnSend(ITransport* transport) override;
  void OnDisconnect(int reason, ITransport* transport) override;

  const std::string& GetKey() const { return m_key; }

 private:
  void Fail();

  CSmartPointer<IHttpClient> m_client;
  CSmartPointer<CHttpUrl> m_url;
  IHttpUpgradeSink* m_sink = nullptr;
  std::string m_key;
  ITransport* m_upgraded = nullptr;  // the connection handed over; bytes behind the 101 follow it
};

class CWebSocketTransport : public ITransport,
                            public ITransportSink,
                            public CReferenceControlTimerDeleteT<CSingleThreadMutexWrapper>,
                            public CTimerWrapperSink,
                            public IHttpUpgradeSink {
 public:
  enum State { STATE_HANDSHAKE = 0, STATE_OPEN = 1, STATE_CLOSED_HERE = 2, STATE_CLOSED_THERE = 3 };
  static constexpr int kDefaultMaxFramePayload = 16364;
  // The longest message joined from fragments; a longer one fails the connection with 1009.
  static constexpr size_t kMaxMessageBytes = 64u << 20;
  static constexpr DWORD kPingAfterSendMs = 15000;
  static constexpr DWORD kPingAfterReceiveMs = 60000;
  static constexpr DWORD kSilenceMs = 120000;

  // A client transport; ConnectWS follows. Frames it sends are masked.
  CWebSocketTransport();
  // The server side over an upgraded connection: open at once, frames sent unmasked.
  CWebSocketTransport(ITransport* lower, const std::string& extensions, const std::string& cookie);
  ~CWebSocketTransport() override;

  int ConnectWS(const std::string& url);

  DWORD AddReference() override { return CReferenceControlTimerDeleteT::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlTimerDeleteT::ReleaseReference(); }
  int OpenWithSink(ITransportSink* sink) override;
  ITransportSink* GetSink() const override { return m_sink; }
  int SendData(CDataPackage& data) override;
  int SetOption(unsigned int id, void* value) override;
  int GetOption(unsigned int id, void* value) override;
  // Sends a close frame (the reason when it is a close status one may send, else 1000) and
  // forgets the sink; the connection stays until the peer closes or the transport goes.
  int Disconnect(int reason) override;

  int SendBinaryData(CDataPackage& data);
  int SendUTF8(const std::string& text);
  int SendDisconnect(int code, const std::string& reason);

  // The lower transport's events.
  void OnReceive(CDataPackage& data, ITransport* transport) override;
  void OnSend(ITransport* transport) override;
  void OnDisconnect(int reason, ITransport* transport) override;
  void OnTimer(CTimerWrapper* timer) override;
  void OnUpgrade(int result, ITransport* lower) override;

  int GetState() const { return m_state; }
  const std::string& GetExtensions() const { return m_extensions; }
  const std::string& GetCookie() const { return m_cookie; }
  // A status a peer may be sent in a close frame (RFC 6455 section 7.4).
  static bool IsSendableCloseCode(int code);

 private:
  int SendMessage(unsigned char opcode, CDataPackage& data);
  int SendFrame(CDataPackage* encoded);
  void SendControl(unsigned char opcode, CDataPackage* payload);
  // Handles one decoded frame; false when the connection ended on it.
  bool HandleFrame();
  void DropTransport(int code);
  void LowerGone(int reason, bool tell);
  void ScheduleCleanup();

  CSmartPointer<ITransport> m_lower;
  ITransportSink* m_sink = nullptr;
  std::string m_extensions;
  std::string m_cookie;
  CWebSocketFrame m_recv_frame;
  CDataPackage* m_waiting_data = nullptr;
  size_t m_waitingBytes = 0;
  int m_state = STATE_HANDSHAKE;
  unsigned char m_mask = 0;
  int m_maxFramePayload = kDefaultMaxFramePayload;
  DWORD m_lastRecv = 0;
  DWORD m_lastSend = 0;
  CDataPackage* m_pending = nullptr;
  CTimerWrapper m_pingTimer;
  CTimerWrapper m_cleanupTimer;
  unsigned char m_binary = 0;
  CHttpUpgrade* m_upgrade = nullptr;
  bool m_recvBroken = false;  // a protocol error: nothing more is read
};
