// CWebSocketFrame: one frame of the RFC 6455 base framing (section 5.2), as an
// encoder and as an incremental decoder. A sender builds a frame, encodes it
// once and destroys it; a receiver keeps one frame per connection, feeds it
// every received chunk with Decode and takes whole frames out one at a time
// (Continue after each). The frame knows nothing of connections or messages.
//
// Ownership: the frame owns m_frame_buffer and m_frame_rawdata. Packages handed
// in are duplicated; the caller keeps its own. Encode hands the payload to its
// output. A decoded payload lives until Continue, Decode or destruction: a
// caller that keeps it duplicates it. Threads: none inside; a frame belongs to
// the thread of the transport that owns it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/data_package.h"

// Close status codes (RFC 6455 section 7.4.1) the framing and the transport
// use.
enum : unsigned short {
  WS_CLOSE_NORMAL = 1000,
  WS_CLOSE_GOING_AWAY = 1001,
  WS_CLOSE_PROTOCOL_ERROR = 1002,
  WS_CLOSE_MESSAGE_TOO_BIG = 1009,
};

class CWebSocketFrame {
public:
  enum Opcode : unsigned char {
    OP_CONTINUATION = 0,
    OP_TEXT = 1,
    OP_BINARY = 2,
    OP_CLOSE = 8,
    OP_PING = 9,
    OP_PONG = 10,
  };
  // The largest payload the decoder waits for by default; a longer frame fails
  // with 1009 instead of being buffered. The system's messages are far smaller.
  static constexpr uint64_t kDefaultMaxDecodePayload = 64u << 20;

  // A frame for decoding.
  CWebSocketFrame();
  // A frame for sending; with mask set, a fresh masking key from the kernel's
  // random source.
  CWebSocketFrame(unsigned char opcode, unsigned char mask,
                  CDataPackage *payload, unsigned char fin);
  ~CWebSocketFrame();
  CWebSocketFrame(const CWebSocketFrame &) = delete;
  CWebSocketFrame &operator=(const CWebSocketFrame &) = delete;

  // Buffers a duplicate of data and decodes. 0: a whole frame is here (fields
  // and payload describe it, unmasked); RV_ERROR_WOULD_BLOCK: more bytes are
  // needed; 1002: protocol error; 1009: the payload is longer than the decoder
  // accepts; RV_ERROR_FAILURE: broken decoder state. After 1002, 1009 or
  // RV_ERROR_FAILURE the frame is of no further use and the caller closes the
  // connection with it.
  int Decode(CDataPackage &data);
  // Drops the decoded frame and decodes the next one from the bytes still
  // buffered (results as Decode; RV_ERROR_WOULD_BLOCK when nothing is
  // buffered). Called until it no longer returns 0.
  int Continue();
  // The wire form in a new chain given to out, which the caller frees with
  // DestroyPackage. The payload moves into it, so a frame is encoded once.
  // Always 0.
  int Encode(CDataPackage *&out);

  // Makes this a close frame: opcode 8, payload the code (big-endian) and the
  // reason bytes.
  void SetClose(unsigned short code, const std::string &reason);
  // Appends a duplicate of data to the payload.
  void SetPalyload(CDataPackage &data);
  // The English text of a close status; empty (and an assertion record) for
  // others.
  std::string GetReason(int code);
  // Masks or unmasks len bytes in place with m_mask_key (RFC 6455 section 5.3);
  // returns 1.
  int Xor(unsigned char *data, unsigned int len);

  void SetMaxDecodePayload(uint64_t max) { m_max_payload = max; }

  unsigned char IsFin() const { return m_fin; }
  unsigned char GetOpcode() const { return m_opcode; }
  unsigned char IsMasked() const { return m_mask; }
  uint64_t GetPayloadLength() const { return m_payload_len; }
  // The decoded payload, still owned by the frame; null for an empty payload.
  CDataPackage *GetPayload() const { return m_frame_rawdata; }
  bool IsControl() const { return m_opcode >= OP_CLOSE; }

  // The steps of decoding one frame, each waiting for m_need_len bytes.
  enum DecodeStep : int32_t {
    STEP_HEAD = 1,     // the two head bytes
    STEP_LENGTH16 = 2, // a 16-bit payload length
    STEP_LENGTH64 = 3, // a 64-bit payload length
    STEP_MASK_KEY = 4, // the masking key, if any
    STEP_PAYLOAD = 5,  // the payload
  };

  CDataPackage *m_frame_buffer = nullptr;
  int32_t m_decode_step = STEP_HEAD; // a DecodeStep
  unsigned char m_fin = 0;
  unsigned char m_rsv1 = 0;
  unsigned char m_rsv2 = 0;
  unsigned char m_rsv3 = 0;
  unsigned char m_mask = 0;
  unsigned char m_opcode = 0;
  unsigned char m_mask_key[4] = {0, 0, 0, 0};
  uint64_t m_payload_len = 0;
  int64_t m_need_len = 2;
  CDataPackage *m_frame_rawdata = nullptr;

private:
  int RunDecoder();
  // One step each: kNextStep when the next step follows, else RunDecoder's
  // result.
  static constexpr int kNextStep = -1;
  int DecodeHead();
  int DecodeLength16();
  int DecodeLength64();
  int DecodeMaskKey();
  int DecodePayload();
  // Takes count bytes off the front of the buffer.
  void TakeBytes(unsigned char *out, unsigned count);
  void AfterLength();
  void DropPayload();

  uint64_t m_buffered = 0; // bytes in m_frame_buffer
  uint64_t m_max_payload = kDefaultMaxDecodePayload;
  bool m_decoded = false; // a frame is out and Continue has not yet been called
};
