// CRTPPacket: one RTP packet (RFC 3550) over one byte buffer, wrapped or owned, with the
// system's first-audio-packet-length block: one 4-octet value where a header extension would
// stand, flagged by X, told from an RFC 3550 extension by its non-zero upper half.
// Lengths from the wire are bounded: a header never runs past the packet (such a packet is
// invalid, with no payload), and the operations that grow the header refuse without room.
// CRTCPPacket::validate: the validity test of a compound RTCP packet.
// One thread at a time; a wrapped buffer stays the caller's and must outlive the packet.
#pragma once

#include <cstdint>

enum _packet_type_t { RTP_PACKET_TYPE_AUDIO = 1, RTP_PACKET_TYPE_VIDEO = 2 };

class CRTPPacket {
 public:
  static constexpr int kMinOwnedSize = 1152;

  // Owns size zeroed octets, version 2; packet and payload size 0.
  explicit CRTPPacket(int size);
  // Wraps length octets of buffer (flags bit 0: borrowed, never freed). A null buffer, a
  // length below 1 or flags without bit 0 give an empty packet over no buffer.
  CRTPPacket(unsigned char* buffer, int length, unsigned int flags);
  // Owns a copy of length octets of a packet of the given type; payload size 0.
  CRTPPacket(unsigned char* source, int length, _packet_type_t type);
  // Owns a copy of length octets, in a buffer of at least 1152.
  CRTPPacket(unsigned char* source, int length);
  CRTPPacket(CRTPPacket& other);
  CRTPPacket& operator=(const CRTPPacket& other);
  virtual ~CRTPPacket();

  // Copies length octets in (overlap allowed); a borrowed buffer too small is left alone.
  void from_buffer(unsigned char* source, int length);

  unsigned char* get_buffer() const { return m_pBuffer; }
  operator char*() { return reinterpret_cast<char*>(m_pBuffer); }
  operator const char*() const { return reinterpret_cast<const char*>(m_pBuffer); }
  int get_buffer_size() const { return m_nBufferSize; }
  int get_packet_size() const { return m_nPacketSize; }
  int get_payload_size() const { return m_nPayloadSize; }
  // Payload size = size; packet size = size + header size. Refused past the buffer.
  void set_payload_size(int size);
  unsigned char* get_payload_ptr() const;
  int get_header_size() const;
  _packet_type_t get_packet_type() const { return m_type; }
  void set_packet_type(_packet_type_t type) { m_type = type; }

  unsigned int get_version() const;
  void set_version(unsigned int version);
  bool get_pad_flag() const;
  bool get_extension_flag() const;
  void set_extension_flag(bool on);
  unsigned int get_contrib_src_count() const;
  bool get_marker_flag() const;
  void set_marker_flag(bool on);
  unsigned int get_payload_type() const;
  void set_payload_type(unsigned int type);
  unsigned short get_sequence_number() const;
  void set_sequence_number(unsigned short sequence);
  unsigned int get_timestamp() const;
  void set_timestamp(unsigned int timestamp);
  unsigned int get_sync_source() const;
  void set_sync_source(unsigned int ssrc);
  // CSRC number index (0 past the buffer); index below the count is the caller's limit.
  unsigned int get_contrib_source(int index) const;
  void set_contrib_source(int index, unsigned int source);
  int get_rtp_head_length() const;

  void set_extension(unsigned short id, char* data, int length);
  bool get_extension(unsigned short id, char* out, int* length) const;
  void set_first_audio_packet_len(unsigned int value);
  unsigned int get_first_audio_packet_len() const;

  bool validate() const;

 private:
  // The header size by the rule, reading only octets inside the buffer; -1 when the header
  // would run past the buffer.
  int RawHeaderSize() const;
  int CsrcEnd() const;
  void Own(int size);
  unsigned int Read32(int offset) const;
  unsigned short Read16(int offset) const;
  void Write32(int offset, unsigned int v);
  void Write16(int offset, unsigned short v);

  unsigned char* m_pBuffer = nullptr;
  int m_nPayloadSize = 0;
  int m_nPacketSize = 0;
  int m_nBufferSize = 0;
  _packet_type_t m_type = RTP_PACKET_TYPE_AUDIO;
  unsigned int m_nFlags = 0;
};

class CRTCPPacket {
 public:
  // True when the buffer holds a compound RTCP packet (RFC 3550 A.2) filling it exactly.
  static bool validate(unsigned char* buffer, unsigned int length);
};

unsigned int net_to_host_long(unsigned int v);
unsigned int host_to_net_long(unsigned int v);
unsigned short net_to_host_short(unsigned short v);
unsigned short host_to_net_short(unsigned short v);
// Reverses the first count octets at data in place.
void swap(void* data, int count);
