// The TP messages: sixteen types, each a one-byte type code and a fixed header whose length
// the type decides, little-endian, no padding. Over TCP they follow one another in the byte
// stream; over UDP each travels in a datagram of its own.
//
// Sending: build the message with its values and Encode it into a package whose capacity is the
// fixed header (for a connection request the text length plus 2). A data-carrying message links
// a duplicate of its payload behind the header; that duplicate belongs to the output chain (the
// message keeps its own), so the chain stays valid after the message is gone and is freed with
// the chain. Receiving: the framing code takes the type byte, builds the message by type and
// calls DecodeFixLength once the whole fixed header is buffered; payloads are split off the
// buffer by the receiver, never copied by the decoder.
//
// Messages are plain values of one thread; nothing here locks.
#pragma once

#include <list>
#include <string>

#include "engine/base/byte_stream.h"
#include "engine/base/data_package.h"
#include "engine/base/engine_types.h"

typedef CByteStreamT<CDataPackage, CLittleEndianConvertor> CTPByteStream;

// Type codes (u8 so that an overload taking a type is chosen over one taking a u32 value).
constexpr uint8 TP_PDU_CONN_REQ = 0;
constexpr uint8 TP_PDU_CONN_RESP = 1;
constexpr uint8 TP_PDU_DISCONN_REQ = 2;
constexpr uint8 TP_PDU_KEEPALIVE = 3;
constexpr uint8 TP_PDU_DATA = 4;
constexpr uint8 TP_PDU_LARGE_DATA = 5;
constexpr uint8 TP_PDU_RTT_REQ = 6;
constexpr uint8 TP_PDU_RTT_RESP = 7;
constexpr uint8 TP_PDU_RUDP_DATA = 8;
constexpr uint8 TP_PDU_RUDP_DATA_SPLIT_FIRST = 9;
constexpr uint8 TP_PDU_NACK = 10;
constexpr uint8 TP_PDU_ACK = 11;
constexpr uint8 TP_PDU_RTT2_REQ = 12;
constexpr uint8 TP_PDU_RTT2_RESP = 13;
constexpr uint8 TP_PDU_RUDP_CHANNEL_DATA = 14;
constexpr uint8 TP_PDU_RUDP_CHANNEL_DATA_SPLIT_FIRST = 15;
constexpr uint8 TP_PDU_TYPE_MAX = 15;

class CTPPduBase {
 public:
  explicit CTPPduBase(uint8 type) : m_type(type) {}
  virtual ~CTPPduBase() = default;
  CTPPduBase(const CTPPduBase&) = delete;
  CTPPduBase& operator=(const CTPPduBase&) = delete;

  // The fixed header length of a type, type byte included; 0 for a type above 15 (invalid).
  static DWORD GetFixLength(uint8 type);

  uint8 GetType() const { return m_type; }

 protected:
  uint8 m_type = 0;
};

// Type 0: the client's connection request with its group text behind a u8 length.
class CTPPduConnReq : public CTPPduBase {
 public:
  CTPPduConnReq() : CTPPduBase(TP_PDU_CONN_REQ) {}
  // A text of more than 255 bytes, or one whose first byte lies outside 0x20 to 0x7F, logs a
  // failed assertion; only the first (length as u8) bytes of a too long text would be encoded.
  explicit CTPPduConnReq(const std::string& multicastId);

  int Encode(CDataPackage& out) const;
  int DecodeFixLength(CDataPackage& in);

  uint8 GetIdLength() const { return m_idLen; }
  const std::string& GetMulticastId() const { return m_multicastId; }

  // The rule both ends apply to a group text: empty, or its first byte in 0x20 to 0x7F.
  static bool IsValidFirstByte(const std::string& text) {
    return text.empty() || (static_cast<uint8>(text[0]) >= 0x20 && static_cast<uint8>(text[0]) <= 0x7F);
  }

 private:
  std::string m_multicastId;
  uint8 m_idLen = 0;
};

// Type 1: the server's answer; the result is always 0 and the client does not look at it.
class CTPPduConnResp : public CTPPduBase {
 public:
  CTPPduConnResp() : CTPPduBase(TP_PDU_CONN_RESP) {}
  explicit CTPPduConnResp(int result) : CTPPduBase(TP_PDU_CONN_RESP), m_result(result) {}

  int Encode(CDataPackage& out) const;
  int DecodeFixLength(CDataPackage& in);
  int GetResult() const { return m_result; }

 private:
  int32_t m_result = 0;
};

// Type 2: either side's disconnect request with its reason.
class CTPPduDisconnReq : public CTPPduBase {
 public:
  CTPPduDisconnReq() : CTPPduBase(TP_PDU_DISCONN_REQ) {}
  explicit CTPPduDisconnReq(int reason) : CTPPduBase(TP_PDU_DISCONN_REQ), m_reason(reason) {}

  int Encode(CDataPackage& out) const;
  int DecodeFixLength(CDataPackage& in);
  int GetReason() const { return m_reason; }

 private:
  int32_t m_reason = 0;
};

// Type 3: one byte, a sign of life.
class CTPPduKeepalive : public CTPPduBase {
 public:
  CTPPduKeepalive() : CTPPduBase(TP_PDU_KEEPALIVE) {}

  int Encode(CDataPackage& out) const;
  int DecodeFixLength(CDataPackage&) { return 0; }
};

// Types 4 and 5: a block of user data with a u8 (1 to 255) or a u32 (256 and more) length.
class CTPPduData : public CTPPduBase {
 public:
  // Decoding form: type 4 or 5, no payload, length 0.
  explicit CTPPduData(uint8 type);
  // Sending form: the type follows the length; a given payload is held as a duplicate.
  CTPPduData(CDataPackage* payload, DWORD length);
  ~CTPPduData() override;

  // 2 or 5 by the message's own type; 0 (with a failed assertion) for a length of 0.
  DWORD GetFixLength() const;
  int Encode(CDataPackage& out) const;
  int DecodeFixLength(CDataPackage& in);
  DWORD GetDataLength() const { return m_dwLen; }

 private:
  DWORD m_dwLen = 0;
  CDataPackage* m_pData = nullptr;  // owned duplicate
};

// Types 6 and 7: round-trip probe carrying the sender's tick, echoed by the reply.
class CTPPduRTT : public CTPPduBase {
 public:
  explicit CTPPduRTT(uint8 type) : CTPPduBase(type) {}
  explicit CTPPduRTT(DWORD tick) : CTPPduBase(TP_PDU_RTT_REQ), m_dwTick(tick) {}

  int Encode(CDataPackage& out) const;
  int DecodeFixLength(CDataPackage& in);
  DWORD GetTick() const { return m_dwTick; }
  // Turns a received request into its reply.
  void SetType(uint8 type) { m_type = type; }

 private:
  DWORD m_dwTick = 0;
};

// Types 12 and 13: round-trip probe with a byte total (sent by the requester, received by the
// replier).
class CTPPduRTT2 : public CTPPduBase {
 public:
  explicit CTPPduRTT2(uint8 type) : CTPPduBase(type) {}
  CTPPduRTT2(DWORD tick, DWORD bytes, uint8 type) : CTPPduBase(type), m_dwTick(tick), m_dwBytes(bytes) {}

  int Encode(CDataPackage& out) const;
  int DecodeFixLength(CDataPackage& in);
  DWORD GetTick() const { return m_dwTick; }
  DWORD GetBytes() const { return m_dwBytes; }

 private:
  DWORD m_dwTick = 0;
  DWORD m_dwBytes = 0;
};

// Type 8: a piece of the reliable UDP stream; also the base of the other stream and channel
// messages. Encoding one that holds no payload writes nothing at all.
class CTPPduRUDPData : public CTPPduBase {
 public:
  explicit CTPPduRUDPData(uint8 type) : CTPPduBase(type) {}
  CTPPduRUDPData(DWORD seq, CDataPackage* payload, uint8 type);
  ~CTPPduRUDPData() override;

  int Encode(CDataPackage& out) const;
  int DecodeFixLength(CDataPackage& in);
  DWORD GetSeq() const { return m_dwSeq; }
  uint16 GetDataLength() const { return m_wLen; }
  CDataPackage* GetData() const { return m_pData; }

 protected:
  void EncodeStreamFields(CTPByteStream& os) const;
  void DecodeStreamFields(CTPByteStream& is);
  int AppendPayload(CDataPackage& out, CTPByteStream& os) const;

  DWORD m_dwSeq = 0;
  uint16 m_wLen = 0;
  CDataPackage* m_pData = nullptr;  // owned duplicate
};

// Type 9: the first piece of a stream message too long for one datagram.
class CTPPduRUDPDataSplitFirst : public CTPPduRUDPData {
 public:
  CTPPduRUDPDataSplitFirst() : CTPPduRUDPData(TP_PDU_RUDP_DATA_SPLIT_FIRST) {}
  CTPPduRUDPDataSplitFirst(DWORD totalLength, DWORD seq, CDataPackage* piece)
      : CTPPduRUDPData(seq, piece, TP_PDU_RUDP_DATA_SPLIT_FIRST), m_dwTotalLen(totalLength) {}

  int Encode(CDataPackage& out) const;
  int DecodeFixLength(CDataPackage& in);
  DWORD GetTotalLength() const { return m_dwTotalLen; }

 private:
  DWORD m_dwTotalLen = 0;
};

// Type 14: channel data (reliable UDP, resent from a ring while it is fresh).
class CTPPduRUDPChannelData : public CTPPduRUDPData {
 public:
  explicit CTPPduRUDPChannelData(uint8 type) : CTPPduRUDPData(type) {}
  CTPPduRUDPChannelData(DWORD seq, uint8 channel, CDataPackage* payload, uint8 type)
      : CTPPduRUDPData(seq, payload, type), m_byChannel(channel) {}

  int Encode(CDataPackage& out) const;
  int DecodeFixLength(CDataPackage& in);
  uint8 GetChannel() const { return m_byChannel; }

 protected:
  uint8 m_byChannel = 0;
};

// Type 15: accepted on receipt, never sent by this system. Its last u32 is taken as the total
// length of a split channel message, mirroring type 9.
class CTPPduRUDPChannelDataSplitFirst : public CTPPduRUDPChannelData {
 public:
  CTPPduRUDPChannelDataSplitFirst() : CTPPduRUDPChannelData(TP_PDU_RUDP_CHANNEL_DATA_SPLIT_FIRST) {}
  CTPPduRUDPChannelDataSplitFirst(DWORD totalLength, DWORD seq, uint8 channel, CDataPackage* piece)
      : CTPPduRUDPChannelData(seq, channel, piece, TP_PDU_RUDP_CHANNEL_DATA_SPLIT_FIRST),
        m_dwTotalLen(totalLength) {}

  int Encode(CDataPackage& out) const;
  int DecodeFixLength(CDataPackage& in);
  DWORD GetTotalLength() const { return m_dwTotalLen; }

 private:
  DWORD m_dwTotalLen = 0;
};

// Types 10 (list of missing sequence numbers) and 11 (acknowledgement of one number).
class CTPPduNACK : public CTPPduBase {
 public:
  typedef std::list<DWORD> SeqList;

  explicit CTPPduNACK(uint8 type) : CTPPduBase(type) {}
  // List form, type 10. Without copy the list is the caller's and must outlive the message.
  CTPPduNACK(const SeqList& seqs, uint8 channel, uint8 copy);
  // Acknowledgement form, type 11; the flag is stored as 0 or 1.
  CTPPduNACK(DWORD seq, uint8 flag, uint8 channel)
      : CTPPduBase(TP_PDU_ACK), m_byChannel(channel), m_dwSeq(seq), m_byFlag(flag ? 1 : 0) {}
  ~CTPPduNACK() override;

  // The header after the type; for type 10 the count of entries behind it.
  int Encode(CDataPackage& out) const;
  int DecodeFixLength(CDataPackage& in);
  // Type 10: reads the announced entries into a list of the message's own.
  int DecodeOther(CDataPackage& in);

  uint8 GetChannel() const { return m_byChannel; }
  uint8 GetCount() const { return m_byCount; }
  DWORD GetSeq() const { return m_dwSeq; }
  uint8 GetFlag() const { return m_byFlag; }
  const SeqList* GetSeqs() const { return m_seqs; }
  // Bytes of a list message after its fixed header.
  DWORD GetListLength() const { return m_type == TP_PDU_NACK ? 4u * m_byCount : 0u; }

 private:
  uint8 m_byChannel = 0;
  uint8 m_byCount = 0;
  DWORD m_dwSeq = 0;
  uint8 m_byFlag = 0;
  const SeqList* m_seqs = nullptr;
  bool m_bOwnList = false;
};
