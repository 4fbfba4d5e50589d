#include "engine/media/audio/rtp_packet.h"

#include <algorithm>
#include <cstring>

namespace {
const int kFixedHeader = 12;
}

CRTPPacket::CRTPPacket(int size) {
  if (size > 0) {
    Own(size);
    m_pBuffer[0] = 0x80;
  }
}

CRTPPacket::CRTPPacket(unsigned char* buffer, int length, unsigned int flags) : m_nFlags(1) {
  if (!buffer || length <= 0 || !(flags & 1)) return;
  m_pBuffer = buffer;
  m_nFlags = flags;
  m_nBufferSize = m_nPacketSize = length;
  m_nPayloadSize = std::max(0, length - get_header_size());
}

CRTPPacket::CRTPPacket(unsigned char* source, int length, _packet_type_t type) : m_type(type) {
  if (!source || length <= 0) return;
  Own(length);
  memcpy(m_pBuffer, source, static_cast<size_t>(length));
  m_nPacketSize = length;
}

CRTPPacket::CRTPPacket(unsigned char* source, int length) {
  Own(std::max(length, kMinOwnedSize));
  from_buffer(source, length);
}

CRTPPacket::CRTPPacket(CRTPPacket& other) : m_type(other.m_type) {
  if (other.m_nPacketSize > 0) Own(other.m_nPacketSize);
  from_buffer(other.m_pBuffer, other.m_nPacketSize);
}

CRTPPacket& CRTPPacket::operator=(const CRTPPacket& other) {
  if (&other == this) return *this;
  if (m_nBufferSize < other.m_nBufferSize) {
    if (m_nFlags & 1) return *this;  // a borrowed buffer is never replaced
    delete[] m_pBuffer;
    m_pBuffer = new unsigned char[other.m_nBufferSize]();
  }
  if (other.m_nBufferSize > 0) memcpy(m_pBuffer, other.m_pBuffer, static_cast<size_t>(other.m_nBufferSize));
  m_nPayloadSize = other.m_nPayloadSize;
  m_nPacketSize = other.m_nPacketSize;
  // The buffer may be larger than the other's: its own size stays what it holds.
  m_nBufferSize = std::max(m_nBufferSize, other.m_nBufferSize);
  m_type = other.m_type;
  return *this;
}

CRTPPacket::~CRTPPacket() {
  if (!(m_nFlags & 1)) delete[] m_pBuffer;
}

void CRTPPacket::Own(int size) {
  m_pBuffer = new unsigned char[size]();
  m_nBufferSize = size;
  m_nFlags = 0;
}

void CRTPPacket::from_buffer(unsigned char* source, int length) {
  if (!source || length < 0) return;
  if (m_nBufferSize < length) {
    if (m_nFlags & 1) return;
    delete[] m_pBuffer;
    Own(length);
  }
  if (length > 0) memmove(m_pBuffer, source, static_cast<size_t>(length));
  m_nPacketSize = length;
  m_nPayloadSize = std::max(0, length - get_header_size());
}

unsigned int CRTPPacket::Read32(int offset) const {
  if (offset < 0 || offset + 4 > m_nBufferSize) return 0;
  const unsigned char* p = m_pBuffer + offset;
  return (static_cast<unsigned int>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

unsigned short CRTPPacket::Read16(int offset) const {
  if (offset < 0 || offset + 2 > m_nBufferSize) return 0;
  return static_cast<unsigned short>((m_pBuffer[offset] << 8) | m_pBuffer[offset + 1]);
}

void CRTPPacket::Write32(int offset, unsigned int v) {
  if (offset < 0 || offset + 4 > m_nBufferSize) return;
  unsigned char* p = m_pBuffer + offset;
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

void CRTPPacket::Write16(int offset, unsigned short v) {
  if (offset < 0 || offset + 2 > m_nBufferSize) return;
  m_pBuffer[offset] = static_cast<unsigned char>(v >> 8);
  m_pBuffer[offset + 1] = static_cast<unsigned char>(v);
}

int CRTPPacket::CsrcEnd() const { return kFixedHeader + 4 * static_cast<int>(get_contrib_src_count()); }

int CRTPPacket::RawHeaderSize() const {
  int h0 = CsrcEnd();
  if (h0 > m_nBufferSize && m_nBufferSize > 0) return -1;
  if (!get_extension_flag()) return h0;
  if (h0 + 4 > m_nBufferSize) return -1;
  if (Read16(h0) != 0) return h0 + 4;
  int size = h0 + 4 + 4 * static_cast<int>(Read16(h0 + 2));
  return size > m_nBufferSize ? -1 : size;
}

int CRTPPacket::get_header_size() const {
  int size = RawHeaderSize();
  if (m_nBufferSize == 0) return kFixedHeader;
  // A packet being built (size 0) has no bytes to check the header against yet.
  if (size < 0 || (m_nPacketSize > 0 && size > m_nPacketSize)) return m_nPacketSize;
  return size;
}

void CRTPPacket::set_payload_size(int size) {
  int header = RawHeaderSize();
  if (size < 0 || header < 0 || header + static_cast<int64_t>(size) > m_nBufferSize) return;
  m_nPayloadSize = size;
  m_nPacketSize = size + header;
}

unsigned char* CRTPPacket::get_payload_ptr() const {
  if (!m_pBuffer) return nullptr;
  return m_pBuffer + get_header_size();
}

unsigned int CRTPPacket::get_version() const { return m_nBufferSize > 0 ? m_pBuffer[0] >> 6 : 0; }

void CRTPPacket::set_version(unsigned int version) {
  if (m_nBufferSize > 0) m_pBuffer[0] = static_cast<unsigned char>((m_pBuffer[0] & 0x3F) | ((version & 3) << 6));
}

bool CRTPPacket::get_pad_flag() const { return m_nBufferSize > 0 && (m_pBuffer[0] & 0x20); }
bool CRTPPacket::get_extension_flag() const { return m_nBufferSize > 0 && (m_pBuffer[0] & 0x10); }

void CRTPPacket::set_extension_flag(bool on) {
  if (m_nBufferSize > 0) m_pBuffer[0] = static_cast<unsigned char>(on ? m_pBuffer[0] | 0x10 : m_pBuffer[0] & ~0x10);
}

unsigned int CRTPPacket::get_contrib_src_count() const { return m_nBufferSize > 0 ? m_pBuffer[0] & 0x0F : 0; }
bool CRTPPacket::get_marker_flag() const { return m_nBufferSize > 1 && (m_pBuffer[1] & 0x80); }

void CRTPPacket::set_marker_flag(bool on) {
  if (m_nBufferSize > 1) m_pBuffer[1] = static_cast<unsigned char>(on ? m_pBuffer[1] | 0x80 : m_pBuffer[1] & 0x7F);
}

unsigned int CRTPPacket::get_payload_type() const { return m_nBufferSize > 1 ? m_pBuffer[1] & 0x7F : 0; }

void CRTPPacket::set_payload_type(unsigned int type) {
  if (m_nBufferSize > 1) m_pBuffer[1] = static_cast<unsigned char>((m_pBuffer[1] & 0x80) | type);
}

unsigned short CRTPPacket::get_sequence_number() const { return Read16(2); }
void CRTPPacket::set_sequence_number(unsigned short sequence) { Write16(2, sequence); }
unsigned int CRTPPacket::get_timestamp() const { return Read32(4); }
void CRTPPacket::set_timestamp(unsigned int timestamp) { Write32(4, timestamp); }
unsigned int CRTPPacket::get_sync_source() const { return Read32(8); }
void CRTPPacket::set_sync_source(unsigned int ssrc) { Write32(8, ssrc); }

unsigned int CRTPPacket::get_contrib_source(int index) const {
  if (index < 0 || index > 14) return 0;
  return Read32(kFixedHeader + 4 * index);
}

void CRTPPacket::set_contrib_source(int index, unsigned int source) {
  if (index < 0 || index > 14 || !m_pBuffer) return;
  int count = static_cast<int>(get_contrib_src_count());
  if (index >= count) {
    int end = RawHeaderSize();
    int grow = 4 * (index + 1 - count);
    if (end < 0 || end + grow + static_cast<int64_t>(m_nPayloadSize) > m_nBufferSize) return;
    memmove(m_pBuffer + end + grow, m_pBuffer + end, static_cast<size_t>(m_nPayloadSize));
    m_pBuffer[0] = static_cast<unsigned char>((m_pBuffer[0] & 0xF0) | (index + 1));
  }
  Write32(kFixedHeader + 4 * index, source);
}

int CRTPPacket::get_rtp_head_length() const { return (m_nBufferSize > 0 && m_pBuffer[0] >= 0xC0) ? 20 : 12; }

void CRTPPacket::set_extension(unsigned short id, char* data, int length) {
  if (!data || length <= 0 || get_extension_flag() || !m_pBuffer) return;
  int words = ((length & 0xFFFF) + 3) / 4;
  int h0 = CsrcEnd();
  int grow = 4 + 4 * words;
  if (h0 + grow + static_cast<int64_t>(m_nPayloadSize) > m_nBufferSize) return;
  memmove(m_pBuffer + h0 + grow, m_pBuffer + h0, static_cast<size_t>(m_nPayloadSize));
  Write16(h0, id);
  Write16(h0 + 2, static_cast<unsigned short>(words));
  int copied = std::min(length, 4 * words);
  memcpy(m_pBuffer + h0 + 4, data, static_cast<size_t>(copied));
  memset(m_pBuffer + h0 + 4 + copied, 0, static_cast<size_t>(4 * words - copied));
  set_extension_flag(true);
}

bool CRTPPacket::get_extension(unsigned short id, char* out, int* length) const {
  if (!out || !length || !get_extension_flag()) return false;
  int h0 = CsrcEnd();
  if (h0 + 4 > m_nBufferSize || Read16(h0) != id) return false;
  int available = std::min(4 * static_cast<int>(Read16(h0 + 2)), m_nBufferSize - (h0 + 4));
  int count = std::max(0, std::min(*length, available));
  memcpy(out, m_pBuffer + h0 + 4, static_cast<size_t>(count));
  *length = count;
  return true;
}

void CRTPPacket::set_first_audio_packet_len(unsigned int value) {
  if (get_extension_flag() || !m_pBuffer) return;
  int h0 = CsrcEnd();
  int payload = std::max(0, m_nPayloadSize);
  if (h0 + 4 + static_cast<int64_t>(payload) > m_nBufferSize) return;
  if (payload > 0) memmove(m_pBuffer + h0 + 4, m_pBuffer + h0, static_cast<size_t>(payload));
  Write32(h0, value);
  set_extension_flag(true);
  m_nPacketSize += 4;
}

unsigned int CRTPPacket::get_first_audio_packet_len() const {
  if (!get_extension_flag()) return 0;
  return Read32(CsrcEnd());
}

bool CRTPPacket::validate() const {
  if (get_version() != 2) return false;
  unsigned int type = get_payload_type();
  if (type >= 72 && type <= 76) return false;
  int h0 = CsrcEnd();
  if (m_nPacketSize < h0) return false;
  int header = RawHeaderSize();
  if (header < 0 || header > m_nPacketSize) return false;
  if (get_pad_flag()) {
    int last = header + m_nPayloadSize - 1;
    if (last < 0 || last >= m_nBufferSize) return false;
    int pad = m_pBuffer[last];
    int limit = m_nPacketSize - h0 - (get_extension_flag() ? 8 : 0);
    if (pad == 0 || pad > limit) return false;
  }
  return true;
}

bool CRTCPPacket::validate(unsigned char* buffer, unsigned int length) {
  if (!buffer || length < 4) return false;
  if ((buffer[0] >> 6) != 2 || (buffer[0] & 0x20) || (buffer[1] != 200 && buffer[1] != 201)) return false;
  uint64_t offset = 0;
  while (offset < length) {
    if (offset + 4 > length) return false;
    const unsigned char* p = buffer + offset;
    if ((p[0] >> 6) != 2) return false;
    uint64_t span = 4 + 4 * static_cast<uint64_t>((p[2] << 8) | p[3]);
    // Padding may only close the compound.
    if ((p[0] & 0x20) && offset + span < length) return false;
    offset += span;
  }
  return offset == length;
}

unsigned int net_to_host_long(unsigned int v) { return __builtin_bswap32(v); }
unsigned int host_to_net_long(unsigned int v) { return __builtin_bswap32(v); }
unsigned short net_to_host_short(unsigned short v) { return __builtin_bswap16(v); }
unsigned short host_to_net_short(unsigned short v) { return __builtin_bswap16(v); }

void swap(void* data, int count) {
  if (!data || count < 2) return;
  unsigned char* p = static_cast<unsigned char*>(data);
  std::reverse(p, p + count);
}
