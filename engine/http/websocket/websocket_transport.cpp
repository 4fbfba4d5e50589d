// CWebSocketTransport: a WebSocket connection as a transport; its opening over CHttpUpgrade
// (http_upgrade.cpp), the frames it sends and receives, the closing handshake and its options.
#include "engine/http/websocket/websocket_transport.h"

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/base/tick_count.h"
#include "engine/http/http_client.h"
#include "engine/net/transport_options.h"
#include "engine/http/websocket/websocket_random.h"

// ---- the transport ----

CWebSocketTransport::CWebSocketTransport() : m_mask(1) {}

CWebSocketTransport::CWebSocketTransport(ITransport* lower, const std::string& extensions,
                                         const std::string& cookie)
    : m_extensions(extensions), m_cookie(cookie), m_state(STATE_OPEN) {
  LOG_THIS_INFO("pTransport=" << static_cast<const void*>(lower));
  m_lastRecv = m_lastSend = get_tick_count();
  if (!lower) {
    UC_ASSERT(lower);
    m_state = STATE_CLOSED_THERE;
    return;
  }
  int one = 1;
  // The low-water mark is set before OpenWithSink, so it is in place when events start; a whole
  // frame can be as short as two bytes.
  lower->SetOption(TP_OPT_TRANSPORT_RCV_LOWAT, &one);
  m_lower = lower;
  lower->OpenWithSink(this);
}

// The lower transport is disconnected first, while the members its events use still exist. The
// sink is not told. Both package chains are owned here and freed last.
CWebSocketTransport::~CWebSocketTransport() {
  LOG_THIS_INFO("state=" << m_state);
  if (m_lower) m_lower->Disconnect(0);
  m_lower = nullptr;
  delete m_upgrade;
  m_upgrade = nullptr;
  m_cleanupTimer.Cancel();
  m_pingTimer.Cancel();
  if (m_waiting_data) m_waiting_data->DestroyPackage();
  if (m_pending) m_pending->DestroyPackage();
}

// 1005 and 1006 are refused because the RFC reserves them for local reporting and they may not
// appear in a close frame; 3000 to 4999 belong to libraries and applications.
bool CWebSocketTransport::IsSendableCloseCode(int code) {
  if (code >= 3000 && code <= 4999) return true;
  return code == 1000 || code == 1001 || code == 1002 || code == 1003 || (code >= 1007 && code <= 1011);
}

// Good for one attempt at a time: a second call fails while m_upgrade exists. A return of 0 only
// means the connect has started; the outcome arrives in OnUpgrade.
int CWebSocketTransport::ConnectWS(const std::string& url) {
  if (m_upgrade) {
    UC_ASSERT(!m_upgrade);
    return RV_ERROR_FAILURE;
  }
  m_state = STATE_HANDSHAKE;
  m_upgrade = new CHttpUpgrade();
  return m_upgrade->Upgrade(url, this);
}

// The upgrade object is deleted by a timer a second later, because OnUpgrade runs inside a call
// from that object and bytes that followed the 101 reply may still come through it.
void CWebSocketTransport::ScheduleCleanup() {
  if (m_upgrade && !m_cleanupTimer.IsScheduled()) m_cleanupTimer.Schedule(this, CTimeValueWrapper(1, 0), 1);
}

void CWebSocketTransport::OnUpgrade(int result, ITransport* lower) {
  ScheduleCleanup();
  if (result) {
    if (m_sink) m_sink->OnDisconnect(result, this);
    return;
  }
  if (!lower) {
    UC_ASSERT(lower);
    return;
  }
  m_lower = lower;
  int one = 1;
  lower->SetOption(TP_OPT_TRANSPORT_RCV_LOWAT, &one);
  lower->OpenWithSink(this);
  m_state = STATE_OPEN;
  m_lastRecv = m_lastSend = get_tick_count();
  // The sink has no separate connect event: this OnSend tells it that the handshake is over and
  // that it may send.
  if (m_sink) m_sink->OnSend(this);
}

// The sink is kept as a plain pointer without a reference, so it must stay valid until Disconnect
// clears it or another replaces it.
int CWebSocketTransport::OpenWithSink(ITransportSink* sink) {
  m_sink = sink;
  return 0;
}

int CWebSocketTransport::SendData(CDataPackage& data) {
  if (!m_lower) return RV_ERROR_WOULD_BLOCK;
  if (m_binary) return SendBinaryData(data);
  return SendUTF8(data.FlattenPackage());
}

int CWebSocketTransport::SendBinaryData(CDataPackage& data) {
  // While earlier bytes wait in m_pending a new message is refused whole; the caller offers it
  // again after the next OnSend.
  if (m_pending) return RV_ERROR_WOULD_BLOCK;
  if (!data.GetPackageLength()) {
    UC_ASSERT(data.GetPackageLength());
    return RV_ERROR_INVALID_ARG;
  }
  return SendMessage(CWebSocketFrame::OP_BINARY, data);
}

int CWebSocketTransport::SendUTF8(const std::string& text) {
  if (m_pending) return RV_ERROR_WOULD_BLOCK;
  if (text.empty()) {
    UC_ASSERT(!text.empty());
    return RV_ERROR_INVALID_ARG;
  }
  CDataPackage data(static_cast<unsigned>(text.size()), text.data(), CDataPackage::DONT_DELETE,
                    static_cast<unsigned>(text.size()));
  return SendMessage(CWebSocketFrame::OP_TEXT, data);
}

// Returns 0 once the message is accepted, even if the lower transport took only part of it:
// SendFrame keeps the remainder in m_pending, so the caller must not send the message again.
int CWebSocketTransport::SendMessage(unsigned char opcode, CDataPackage& data) {
  if (!m_lower || m_state != STATE_OPEN) return RV_ERROR_WRONG_STATE;
  const unsigned length = data.GetPackageLength();
  // A limit of zero or less becomes 1, which keeps the division below defined.
  const unsigned max = m_maxFramePayload > 0 ? static_cast<unsigned>(m_maxFramePayload) : 1u;
  if (length <= max) {
    CWebSocketFrame frame(opcode, m_mask, &data, 1);
    CDataPackage* encoded = nullptr;
    frame.Encode(encoded);
    SendFrame(encoded);
    return 0;
  }
  // L / M + 1 frames: every one but the last carries M bytes; the last the rest, so when L is a
  // multiple of M it is an empty final continuation.
  CDataPackage* rest = data.DuplicatePackage();
  if (!rest) return RV_ERROR_NO_MEMORY;
  // With M = 16364, a message of 40000 bytes gives 40000 / 16364 + 1 = 3 frames of 16364, 16364
  // and 7272 bytes; one of 32728 bytes gives two full frames and an empty last one.
  const unsigned frames = length / max + 1;
  for (unsigned i = 0; i < frames; ++i) {
    const bool last = i + 1 == frames;
    CDataPackage* piece = rest;
    // Disjoint leaves the first max bytes in piece and returns what follows, which becomes the
    // next round's piece.
    rest = last || !piece ? nullptr : piece->Disjoint(max);
    CWebSocketFrame frame(i == 0 ? opcode : static_cast<unsigned char>(CWebSocketFrame::OP_CONTINUATION),
                          m_mask, piece && piece->GetPackageLength() ? piece : nullptr, last ? 1 : 0);
    // The frame made its own duplicate of the payload, so the piece can go before Encode.
    if (piece) piece->DestroyPackage();
    CDataPackage* encoded = nullptr;
    frame.Encode(encoded);
    SendFrame(encoded);
  }
  if (rest) rest->DestroyPackage();
  return 0;
}

// Takes ownership of encoded on every path: it is sent and destroyed, appended to m_pending, or
// becomes m_pending. Frames queue behind existing pending bytes, because overtaking them would put
// one frame inside another on the wire.
int CWebSocketTransport::SendFrame(CDataPackage* encoded) {
  if (!encoded) return RV_ERROR_FAILURE;
  if (m_pending) {
    m_pending->Append(encoded);
    return 0;
  }
  if (!m_lower) {
    encoded->DestroyPackage();
    return RV_ERROR_NOT_OPEN;
  }
  int rv = m_lower->SendData(*encoded);
  // The lower transport consumes what it sends from the package, so an empty package counts as
  // sent whatever rv says.
  if (rv == 0 || encoded->GetPackageLength() == 0) {
    encoded->DestroyPackage();
    m_lastSend = get_tick_count();
    return 0;
  }
  if (rv == RV_ERROR_WOULD_BLOCK) m_lastSend = get_tick_count();
  // ReclaimGarbage releases the consumed blocks and returns the chain to keep; the old pointer
  // must not be used afterwards.
  m_pending = encoded->ReclaimGarbage();
  return rv;
}

void CWebSocketTransport::SendControl(unsigned char opcode, CDataPackage* payload) {
  CWebSocketFrame frame(opcode, m_mask, payload, 1);
  CDataPackage* encoded = nullptr;
  frame.Encode(encoded);
  SendFrame(encoded);
}

int CWebSocketTransport::SendDisconnect(int code, const std::string& reason) {
  // A control frame carries at most 125 payload bytes, and the status code takes two, which leaves
  // 123 for the reason.
  if (reason.length() >= 124) {
    UC_ASSERT(reason.length() < 124);
    return RV_ERROR_INVALID_ARG;
  }
  if (!m_lower) return RV_ERROR_NOT_OPEN;
  CWebSocketFrame frame(CWebSocketFrame::OP_CLOSE, m_mask, nullptr, 1);
  frame.SetClose(static_cast<unsigned short>(code), reason);
  CDataPackage* encoded = nullptr;
  frame.Encode(encoded);
  return SendFrame(encoded);
}

// Disconnect(1001) sends 1001, while Disconnect(0) sends 1000. The state then lets OnReceive go on
// looking for the peer's close, and a second call sends nothing.
int CWebSocketTransport::Disconnect(int reason) {
  if (m_state == STATE_OPEN) {
    SendDisconnect(IsSendableCloseCode(reason) ? reason : static_cast<int>(WS_CLOSE_NORMAL), std::string());
    m_state = STATE_CLOSED_HERE;
  }
  m_sink = nullptr;
  return 0;
}

int CWebSocketTransport::SetOption(unsigned int id, void* value) {
  if (!value) return RV_ERROR_INVALID_ARG;
  switch (id) {
    case WS_OPT_MAX_FRAME_PAYLOAD:
      m_maxFramePayload = *static_cast<int*>(value);
      return 0;
    case WS_OPT_MASK:
      m_mask = *static_cast<unsigned char*>(value) ? 1 : 0;
      return 0;
    case WS_OPT_BINARY:
      m_binary = *static_cast<unsigned char*>(value) ? 1 : 0;
      return 0;
    case WS_OPT_PING_INTERVAL: {
      m_pingTimer.Cancel();
      const int seconds = *static_cast<int*>(value);
      // The interval sets how often OnTimer checks, not how often it pings. With 10 seconds and no
      // sends after time 0, the tick at 10 does nothing and the one at 20 pings, being past the
      // 15-second limit. Zero or less stops both the pings and the silence watch.
      if (seconds > 0) m_pingTimer.Schedule(this, CTimeValueWrapper(seconds, 0), 0);
      return 0;
    }
    default:
      return m_lower ? m_lower->SetOption(id, value) : RV_ERROR_FAILURE;
  }
}

int CWebSocketTransport::GetOption(unsigned int id, void* value) {
  if (!value) return RV_ERROR_INVALID_ARG;
  switch (id) {
    case WS_OPT_MAX_FRAME_PAYLOAD:
      *static_cast<int*>(value) = m_maxFramePayload;
      return 0;
    case WS_OPT_MASK:
      *static_cast<unsigned char*>(value) = m_mask;
      return 0;
    case WS_OPT_BINARY:
      *static_cast<unsigned char*>(value) = m_binary;
      return 0;
    default:
      return m_lower ? m_lower->GetOption(id, value) : RV_ERROR_FAILURE;
  }
}

void CWebSocketTransport::OnReceive(CDataPackage& data, ITransport*) {
  // After this side closed only the peer's close frame still matters.
  if (m_recvBroken || (m_state != STATE_OPEN && m_state != STATE_CLOSED_HERE)) return;
  // Any bytes count as a sign of life, even part of a frame.
  m_lastRecv = get_tick_count();
  CSmartPointer<CWebSocketTransport> hold(this);  // a sink may release us mid-read
  // A chunk may hold several frames or only part of one: Decode gives the first, Continue the
  // following ones, until more bytes are needed.
  int rv = m_recv_frame.Decode(data);
  while (rv == 0) {
    if (!HandleFrame()) return;
    rv = m_recv_frame.Continue();
  }
  if (rv != RV_ERROR_WOULD_BLOCK) {
    LOG_THIS_WARN("rv = " << rv);
    m_recvBroken = true;  // the decoder cannot find frames in what follows
    DropTransport(rv == WS_CLOSE_MESSAGE_TOO_BIG ? static_cast<int>(WS_CLOSE_MESSAGE_TOO_BIG)
                                                 : static_cast<int>(WS_CLOSE_PROTOCOL_ERROR));
  }
}

bool CWebSocketTransport::HandleFrame() {
  const unsigned char opcode = m_recv_frame.GetOpcode();
  CDataPackage* payload = m_recv_frame.GetPayload();
  const unsigned length = payload ? payload->GetPackageLength() : 0;
  const bool fin = m_recv_frame.IsFin() != 0;
  // This side has already closed: data and pings are ignored, and the peer's close ends the
  // connection without telling the sink.
  if (m_state != STATE_OPEN) {
    if (opcode == CWebSocketFrame::OP_CLOSE) LowerGone(0, false);  // the answer to our close
    return opcode != CWebSocketFrame::OP_CLOSE;
  }
  // Opcodes 3 to 7 and 11 to 15 mean nothing yet; a frame of one fails the connection.
  if ((opcode >= 3 && opcode <= 7) || opcode >= 11) {
    LOG_THIS_WARN("reserved opcode=" << static_cast<int>(opcode));
    DropTransport(WS_CLOSE_PROTOCOL_ERROR);
    return false;
  }
  if (opcode == CWebSocketFrame::OP_CLOSE) {
    // A close without a code counts as 1000. The bytes 03 E9 give 3 * 256 + 233 = 1001, which is
    // echoed; a code that may not be sent, such as 1005, is answered with 1000. The sink is told 0
    // in each case.
    int code = WS_CLOSE_NORMAL;
    if (length >= 2) {
      unsigned char be[2];
      payload->Peek(be, 2, 0);
      code = (be[0] << 8) | be[1];
    }
    // The close is answered before the connection goes (RFC 6455 section 5.5.1).
    SendDisconnect(IsSendableCloseCode(code) ? code : static_cast<int>(WS_CLOSE_NORMAL), std::string());
    LowerGone(0, true);
    return false;
  }
  if (opcode == CWebSocketFrame::OP_PING) {
    // The pong carries the ping's payload; neither reaches the sink.
    SendControl(CWebSocketFrame::OP_PONG, payload);
    return true;
  }
  // A pong has done its work by refreshing m_lastRecv in OnReceive.
  if (opcode == CWebSocketFrame::OP_PONG) return true;

  // A non-null m_waiting_data marks a fragmented message in progress. Control frames were handled
  // above, so they may arrive between fragments.
  if (opcode != CWebSocketFrame::OP_CONTINUATION && m_waiting_data) {
    LOG_THIS_WARN("invalid frame pcode=" << static_cast<int>(opcode)
                                         << " received in middle of fragmented message");
    DropTransport(WS_CLOSE_PROTOCOL_ERROR);
    return false;
  }
  if (opcode == CWebSocketFrame::OP_CONTINUATION && !m_waiting_data) {
    LOG_THIS_WARN("wrong continue");
    DropTransport(WS_CLOSE_PROTOCOL_ERROR);
    return false;
  }
  if (opcode != CWebSocketFrame::OP_CONTINUATION && fin) {
    // The payload still belongs to m_recv_frame, so a sink that keeps it must duplicate it. Empty
    // messages are not delivered.
    if (length && m_sink) m_sink->OnReceive(*payload, this);
    // The sink may have closed the transport inside its callback; reading then stops.
    return m_state == STATE_OPEN;
  }
  // A fragment: the first opens the message (empty ones too), continuations add to it.
  if (m_waitingBytes + length > kMaxMessageBytes) {
    LOG_THIS_WARN("message longer than " << static_cast<unsigned long>(kMaxMessageBytes));
    DropTransport(WS_CLOSE_MESSAGE_TOO_BIG);
    return false;
  }
  // Created even for an empty first fragment, since its presence is what lets continuations in.
  if (!m_waiting_data) m_waiting_data = new CDataPackage(0, nullptr, CDataPackage::DUPLICATED);
  if (length) m_waiting_data->Append(payload->DuplicatePackage());
  m_waitingBytes += length;
  if (!fin) return true;
  // The message is detached from the members before the sink runs, so this call alone owns it and
  // the next message starts from nothing.
  CDataPackage* message = m_waiting_data;
  m_waiting_data = nullptr;
  m_waitingBytes = 0;
  if (message->GetPackageLength() && m_sink) m_sink->OnReceive(*message, this);
  message->DestroyPackage();
  return m_state == STATE_OPEN;
}

// The lower transport is kept, so a close frame stuck in m_pending can still leave through OnSend.
// The sink hears of the end only if the state was open, hence once.
void CWebSocketTransport::DropTransport(int code) {
  LOG_THIS_INFO("drop, code=" << code);
  m_recvBroken = true;
  SendDisconnect(code, std::string());
  const bool wasOpen = m_state == STATE_OPEN;
  m_state = STATE_CLOSED_HERE;
  if (wasOpen && m_sink) m_sink->OnDisconnect(code, this);
}

void CWebSocketTransport::LowerGone(int reason, bool tell) {
  if (m_lower) m_lower->Disconnect(0);
  m_lower = nullptr;
  const bool wasOpen = m_state == STATE_OPEN;
  // Set before the sink is called, so a Disconnect from its callback does not try to send a close
  // frame.
  m_state = STATE_CLOSED_THERE;
  if (tell && wasOpen && m_sink) m_sink->OnDisconnect(reason, this);
}

// Pending bytes go out before the sink is invited to send more. After this side has closed they
// are still flushed, but the sink is not called.
void CWebSocketTransport::OnSend(ITransport*) {
  if (m_pending && m_lower) {
    int rv = m_lower->SendData(*m_pending);
    if (rv == 0 || m_pending->GetPackageLength() == 0) {
      m_pending->DestroyPackage();
      m_pending = nullptr;
      m_lastSend = get_tick_count();
    } else {
      if (rv == RV_ERROR_WOULD_BLOCK) m_lastSend = get_tick_count();
      m_pending = m_pending->ReclaimGarbage();
      return;
    }
  }
  if (m_sink && m_state == STATE_OPEN) m_sink->OnSend(this);
}

void CWebSocketTransport::OnDisconnect(int reason, ITransport*) {
  CSmartPointer<CWebSocketTransport> hold(this);
  LowerGone(reason, true);
}

void CWebSocketTransport::OnTimer(CTimerWrapper* timer) {
  if (timer == &m_cleanupTimer) {
    delete m_upgrade;
    m_upgrade = nullptr;
    return;
  }
  if (m_state != STATE_OPEN) return;
  const DWORD now = get_tick_count();
  // Unsigned subtraction gives the right interval even when the tick counter has wrapped between
  // the two readings.
  if (now - m_lastRecv >= kSilenceMs) {
    LOG_THIS_WARN("don't recv data too long, disconnect it");
    SendDisconnect(WS_CLOSE_GOING_AWAY, std::string());
    // In this state OnReceive ignores whatever still arrives.
    m_state = STATE_CLOSED_THERE;
    CSmartPointer<CWebSocketTransport> hold(this);
    if (m_sink) m_sink->OnDisconnect(WS_CLOSE_GOING_AWAY, this);
    return;
  }
  // A ping refreshes m_lastSend, which spaces out the pings of an idle sender. After 60 seconds
  // without input every tick pings, until something arrives or the 120-second limit ends the
  // connection. Nothing is added while output is already waiting.
  if ((now - m_lastSend >= kPingAfterSendMs || now - m_lastRecv >= kPingAfterReceiveMs) && !m_pending) {
    SendControl(CWebSocketFrame::OP_PING, nullptr);
  }
}
