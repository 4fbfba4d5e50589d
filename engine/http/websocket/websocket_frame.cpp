/*
 * Turns WebSocket frames into wire bytes and incoming bytes back into frames. Decode adds a
 * duplicate of what it is given to m_frame_buffer, and RunDecoder walks through head, length, key
 * and payload; each step names the next one and the bytes it needs, so a frame may arrive in
 * pieces of any size. m_buffered has to follow every change to that chain, because the steps read
 * without checking for themselves. The payload rests in m_frame_rawdata, which a finished decode
 * fills, Continue drops and Encode gives away.
 */
#include "engine/http/websocket/websocket_frame.h"

#include <cerrno>
#include <cstring>

#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"
#include "engine/http/websocket/websocket_random.h"

namespace {

// A heap header (freed by DestroyPackage) over a new block of exactly size
// bytes; null when no block can be had.
CDataPackage *NewHeapPackage(unsigned size) {
  auto *p = new CDataPackage(size, nullptr, CDataPackage::DUPLICATED);
  // The header object exists even when its block could not be had, so it is the space that tells
  // success from failure, and the header has to be deleted here.
  if (p->GetTopLevelSpace() != size) {
    delete p;
    return nullptr;
  }
  return p;
}

// dst[i] = src[i] ^ key[(phase + i) % 4], eight bytes at a time: copying and
// masking in one pass costs about what the copy alone does.
void XorCopy(unsigned char *dst, const unsigned char *src, unsigned len,
             const unsigned char key[4], unsigned phase) {
  // The key turned to the phase and written twice: phase 1 gives key bytes 1, 2, 3, 0, 1, 2, 3, 0.
  // Eight is a multiple of four, so the same pattern fits every word.
  unsigned char k[8];
  for (unsigned i = 0; i < 8; ++i)
    k[i] = key[(phase + i) & 3];
  uint64_t key64;
  memcpy(&key64, k, 8);
  unsigned i = 0;
  for (; i + 8 <= len; i += 8) {
    uint64_t w;
    // Copying through memcpy allows any alignment, and since key and data are loaded alike, the
    // byte order of the machine does not matter. Each word is read before it is written, so dst
    // may equal src.
    memcpy(&w, src + i, 8);
    w ^= key64;
    memcpy(dst + i, &w, 8);
  }
  // At most seven bytes remain, and i is a multiple of 8 here, so k starts again at its first
  // byte. A length of 13 is one word and five single bytes.
  for (unsigned j = 0; i < len; ++i, ++j)
    dst[i] = src[i] ^ k[j];
}

// Masks the first len unread bytes of a chain into dst.
void XorCopyChain(unsigned char *dst, const CDataPackage *src, unsigned len,
                  const unsigned char key[4]) {
  unsigned done = 0;
  for (const CDataPackage *p = src; p && done < len; p = p->GetNext()) {
    unsigned n = p->GetTopLevelLength();
    // The chain may hold more than len bytes; the surplus is left alone.
    if (n > len - done)
      n = len - done;
    // The phase follows the bytes done so far, not the package: after a first package of 5 bytes
    // the next one starts with key[1].
    XorCopy(dst + done,
            reinterpret_cast<const unsigned char *>(p->GetTopLevelReadPtr()), n,
            key, done & 3);
    done += n;
  }
}

} // namespace

CWebSocketFrame::CWebSocketFrame() = default;

CWebSocketFrame::CWebSocketFrame(unsigned char opcode, unsigned char mask,
                                 CDataPackage *payload, unsigned char fin)
    : m_fin(fin ? 1 : 0), m_opcode(opcode & 0x0F) {
  // The caller keeps its own package; the frame works on this duplicate and destroys it.
  if (payload)
    m_frame_rawdata = payload->DuplicatePackage();
  if (mask) {
    m_mask = 1;
    // Without a key from the random source a peer could predict the masking
    // (RFC 6455 10.3); there is no weaker fallback.
    if (!WebSocketRandomBytes(m_mask_key, sizeof(m_mask_key))) {
      LOG_THIS_ERROR("no random masking key, errno=" << errno);
    }
  }
}

CWebSocketFrame::~CWebSocketFrame() {
  if (m_frame_buffer)
    m_frame_buffer->DestroyPackage();
  DropPayload();
}

void CWebSocketFrame::DropPayload() {
  if (m_frame_rawdata)
    m_frame_rawdata->DestroyPackage();
  m_frame_rawdata = nullptr;
}

int CWebSocketFrame::Decode(CDataPackage &data) {
  const unsigned length = data.GetPackageLength();
  // An empty package adds nothing but still lets the decoder run on what is buffered, or step past
  // a finished frame.
  if (length != 0) {
    CDataPackage *dup = data.DuplicatePackage();
    if (!dup)
      return RV_ERROR_FAILURE;
    if (m_frame_buffer) {
      m_frame_buffer->Append(dup);
    } else {
      m_frame_buffer = dup;
    }
    m_buffered += length;
  }
  // A caller that feeds bytes before taking the frame out gets the next frame,
  // never the same frame twice.
  if (m_decoded)
    return Continue();
  return RunDecoder();
}

// Meant to follow a finished frame. In the middle of one the head has already been taken from the
// buffer, and the reset would read the remaining bytes as a new head. Buffered bytes and their
// count are kept.
int CWebSocketFrame::Continue() {
  DropPayload();
  m_decoded = false;
  m_decode_step = STEP_HEAD;
  m_need_len = 2;
  if (!m_frame_buffer)
    return RV_ERROR_WOULD_BLOCK;
  return RunDecoder();
}

// Needs at least count bytes in the buffer; RunDecoder ensures this by comparing m_buffered with
// m_need_len before each step.
void CWebSocketFrame::TakeBytes(unsigned char *out, unsigned count) {
  m_frame_buffer->Read(out, count);
  m_buffered -= count;
  m_frame_buffer = m_frame_buffer->ReclaimGarbage();
}

void CWebSocketFrame::AfterLength() {
  // The key step is entered for unmasked frames too, with nothing to wait for, because the payload
  // limit is checked there.
  m_decode_step = STEP_MASK_KEY;
  m_need_len = m_mask ? 4 : 0;
}

int CWebSocketFrame::RunDecoder() {
  for (;;) {
    // Without this check an unknown step would match no case, leave rv at kNextStep and keep the
    // loop turning once enough bytes are there.
    if (m_decode_step < STEP_HEAD || m_decode_step > STEP_PAYLOAD) {
      UC_ASSERT(m_decode_step >= 1 && m_decode_step <= 5);
      return RV_ERROR_FAILURE;
    }
    // A need of 0 passes even with nothing buffered, so an unmasked frame without payload is
    // complete as soon as its two head bytes are in.
    if (m_buffered < static_cast<uint64_t>(m_need_len))
      return RV_ERROR_WOULD_BLOCK;
    int rv = kNextStep;
    switch (m_decode_step) {
    case STEP_HEAD:
      rv = DecodeHead();
      break;
    case STEP_LENGTH16:
      rv = DecodeLength16();
      break;
    case STEP_LENGTH64:
      rv = DecodeLength64();
      break;
    case STEP_MASK_KEY:
      rv = DecodeMaskKey();
      break;
    case STEP_PAYLOAD:
      return DecodePayload();
    }
    if (rv != kNextStep)
      return rv;
  }
}

int CWebSocketFrame::DecodeHead() {
  unsigned char head[2];
  TakeBytes(head, 2);
  m_fin = head[0] & 0x80;
  m_rsv1 = head[0] & 0x40;
  m_rsv2 = head[0] & 0x20;
  m_rsv3 = head[0] & 0x10;
  // The two bytes are already consumed when a frame is refused here or below, so the decoder has
  // no way back to a frame boundary after a close status.
  if (m_rsv1 || m_rsv2 || m_rsv3)
    return WS_CLOSE_PROTOCOL_ERROR;
  m_opcode = head[0] & 0x0F;
  m_mask = head[1] & 0x80;
  const unsigned len7 = head[1] & 0x7F;
  m_payload_len = len7;
  if (m_opcode >= OP_CLOSE) {
    // 126 and 127 announce the longer length forms, so a control frame is refused before its real
    // length has even arrived.
    if (len7 >= 126) {
      LOG_THIS_WARN("illegal control frame longer than 125 bytes");
      return WS_CLOSE_PROTOCOL_ERROR;
    }
    if (!m_fin) {
      LOG_THIS_WARN("Control frames must not be fragmented.");
      return WS_CLOSE_PROTOCOL_ERROR;
    }
  }
  if (len7 == 126) {
    m_decode_step = STEP_LENGTH16;
    m_need_len = 2;
  } else if (len7 == 127) {
    m_decode_step = STEP_LENGTH64;
    m_need_len = 8;
  } else {
    AfterLength();
  }
  return kNextStep;
}

int CWebSocketFrame::DecodeLength16() {
  unsigned char b[2];
  TakeBytes(b, 2);
  // High byte first: 0x01 0x2C gives 300.
  m_payload_len = (static_cast<uint64_t>(b[0]) << 8) | b[1];
  AfterLength();
  return kNextStep;
}

int CWebSocketFrame::DecodeLength64() {
  unsigned char b[8];
  TakeBytes(b, 8);
  uint64_t len = 0;
  for (unsigned char c : b)
    len = (len << 8) | c;
  m_payload_len = len;
  // RFC 6455 keeps the top bit clear; packages count in 32 bits, so a longer
  // payload can never be taken whole and waiting for it would never end.
  if (len >> 63) {
    LOG_THIS_WARN("64-bit length with the top bit set");
    return WS_CLOSE_PROTOCOL_ERROR;
  }
  // The top-bit check has to come first: such a length would also be caught here and be reported
  // as 1009 instead of 1002.
  if (len >> 32) {
    LOG_THIS_WARN("payload length " << static_cast<unsigned long long>(len)
                                    << " too big");
    return WS_CLOSE_MESSAGE_TOO_BIG;
  }
  AfterLength();
  return kNextStep;
}

int CWebSocketFrame::DecodeMaskKey() {
  // All three length forms pass through this point, so an excessive length is refused before any
  // payload is waited for.
  if (m_payload_len > m_max_payload) {
    LOG_THIS_WARN("payload length "
                  << static_cast<unsigned long long>(m_payload_len) << " above "
                  << static_cast<unsigned long long>(m_max_payload));
    return WS_CLOSE_MESSAGE_TOO_BIG;
  }
  if (m_mask)
    TakeBytes(m_mask_key, 4);
  m_decode_step = STEP_PAYLOAD;
  m_need_len = static_cast<int64_t>(m_payload_len);
  return kNextStep;
}

int CWebSocketFrame::DecodePayload() {
  // Set ahead of every return, so that the next Decode moves on to a new frame even after a
  // failure below. An empty payload leaves m_frame_rawdata as it is and the following bytes
  // buffered.
  m_decoded = true;
  if (m_payload_len == 0)
    return RV_OK;
  const unsigned len = static_cast<unsigned>(m_payload_len);
  // Splits the chain: m_frame_buffer keeps the first len bytes as the payload, and the rest, if
  // there is one, becomes the new buffer.
  CDataPackage *rest = m_frame_buffer->Disjoint(len);
  CDataPackage *payload = m_frame_buffer;
  m_frame_buffer = rest ? rest->ReclaimGarbage() : nullptr;
  m_buffered -= len;
  if (!m_mask) {
    // Handed on without a copy, so the payload may still be a chain of several packages.
    m_frame_rawdata = payload;
    return RV_OK;
  }
  // Unmasking needs bytes of our own: the received blocks may be shared with
  // others.
  CDataPackage *flat = NewHeapPackage(len);
  if (!flat) {
    payload->DestroyPackage();
    return RV_ERROR_FAILURE;
  }
  XorCopyChain(reinterpret_cast<unsigned char *>(flat->GetTopLevelWritePtr()),
               payload, len, m_mask_key);
  payload->DestroyPackage();
  // The bytes were written through the raw pointer, so the package counts them only after this
  // step.
  flat->AdvanceTopLevelWritePtr(len);
  m_frame_rawdata = flat;
  return RV_OK;
}

// The caller owns the returned chain. The payload leaves the frame on the way, so encoding again
// would give a header with length 0.
int CWebSocketFrame::Encode(CDataPackage *&out) {
  const unsigned len =
      m_frame_rawdata ? m_frame_rawdata->GetPackageLength() : 0;
  // The longest header: 2 bytes, 8 of length and 4 of key.
  unsigned char head[14];
  unsigned n = 0;
  head[n++] = static_cast<unsigned char>(
      (m_fin ? 0x80 : 0) | (m_rsv1 ? 0x40 : 0) | (m_rsv2 ? 0x20 : 0) |
      (m_rsv3 ? 0x10 : 0) | (m_opcode & 0x0F));
  const unsigned char maskBit = m_mask ? 0x80 : 0;
  if (len <= 125) {
    head[n++] = static_cast<unsigned char>(maskBit | len);
  } else if (len <= 0xFFFF) {
    head[n++] = maskBit | 126;
    head[n++] = static_cast<unsigned char>(len >> 8);
    head[n++] = static_cast<unsigned char>(len);
  } else {
    head[n++] = maskBit | 127;
    // len has 32 bits, so the upper four length bytes are zero; 70000 ends in 00 01 11 70.
    head[n++] = 0;
    head[n++] = 0;
    head[n++] = 0;
    head[n++] = 0;
    head[n++] = static_cast<unsigned char>(len >> 24);
    head[n++] = static_cast<unsigned char>(len >> 16);
    head[n++] = static_cast<unsigned char>(len >> 8);
    head[n++] = static_cast<unsigned char>(len);
  }
  if (m_mask) {
    memcpy(head + n, m_mask_key, 4);
    n += 4;
  }

  if (m_mask && len != 0) {
    // The masked bytes are new anyway: header and payload share one block.
    CDataPackage *whole = NewHeapPackage(n + len);
    if (whole) {
      whole->Write(head, n);
      XorCopyChain(
          reinterpret_cast<unsigned char *>(whole->GetTopLevelWritePtr()),
          m_frame_rawdata, len, m_mask_key);
      whole->AdvanceTopLevelWritePtr(len);
      DropPayload();
      out = whole;
      return RV_OK;
    }
  }
  CDataPackage *header = NewHeapPackage(n);
  if (!header)
    header = new CDataPackage(0, nullptr, CDataPackage::DUPLICATED);
  header->Write(head, n);
  if (m_frame_rawdata)
    header->Append(m_frame_rawdata);
  // The payload now belongs to the chain behind header, so the pointer is cleared without
  // destroying anything.
  m_frame_rawdata = nullptr;
  out = header;
  return RV_OK;
}

void CWebSocketFrame::SetClose(unsigned short code, const std::string &reason) {
  if (m_frame_rawdata) {
    UC_ASSERT(!m_frame_rawdata);
    DropPayload();
  }
  m_opcode = OP_CLOSE;
  // The status takes 2 of the 125 bytes a control frame may carry, which leaves 123 for the
  // reason; keeping to that is up to the caller.
  const unsigned size = 2 + static_cast<unsigned>(reason.size());
  CDataPackage *p = NewHeapPackage(size);
  if (!p)
    return;
  // Network order, high byte first: 1000 becomes 0x03 0xE8.
  const unsigned char be[2] = {static_cast<unsigned char>(code >> 8),
                               static_cast<unsigned char>(code)};
  p->Write(be, 2);
  p->Write(reason.data(), static_cast<unsigned>(reason.size()));
  m_frame_rawdata = p;
}

void CWebSocketFrame::SetPalyload(CDataPackage &data) {
  CDataPackage *dup = data.DuplicatePackage();
  if (!dup)
    return;
  // Adds to a payload already present rather than replacing it.
  if (m_frame_rawdata) {
    m_frame_rawdata->Append(dup);
  } else {
    m_frame_rawdata = dup;
  }
}

std::string CWebSocketFrame::GetReason(int code) {
  switch (code) {
  case 1000:
    return "Normal connection closure";
  case 1001:
    return "Remote peer is going away";
  case 1002:
    return "Protocol error";
  case 1003:
    return "Unprocessable input";
  case 1004:
    return "Reserved";
  case 1005:
    return "Reason not provided";
  case 1006:
    return "Abnormal closure, no further detail available";
  case 1007:
    return "Invalid data received";
  case 1008:
    return "Policy violation";
  case 1009:
    return "Message too big";
  case 1010:
    return "Extension requested by client is required";
  case 1011:
    return "Internal Server Error";
  case 1015:
    return "TLS Handshake Failed";
  default:
    // A negated string literal is false, so this assertion fires whenever it is reached.
    UC_ASSERT(!"unknown close code");
    return std::string();
  }
}

int CWebSocketFrame::Xor(unsigned char *data, unsigned int len) {
  // Masks in place and starts at key byte 0 on every call, so a payload may be split over several
  // calls only at multiples of four bytes.
  XorCopy(data, data, len, m_mask_key, 0);
  return 1;
}
