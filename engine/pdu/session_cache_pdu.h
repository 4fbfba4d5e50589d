// Session cache-data messages: a file's numbered blocks uploaded in pieces to the server's
// cache and requested back (1022 to 1036). 1022 to 1026, 1033 and 1035 carry no destination id.
//
// Pieces (1022, 1028) are duplicates that share the caller's blocks (a piece in memory the
// package does not own is copied once, by the duplication), linked behind the package on
// encoding: the package must be sent before the message goes.
#pragma once

#include <string>

#include "engine/pdu/uc_pdu_base.h"

// The urgency of a block request (the modules use 0, 1 and 2; 100 marks a response that keeps
// no data) and the kind of an extended request (the client sends 1); one byte on the wire.
enum CRPriority : uint32 {};
enum BlockType : uint32 {};

// 1022: one piece of a block at its offset. The constructor takes the block length before the
// offset; the wire has the offset first.
class CUcSvrSessSendCacheData : public CUcPduBase {
 public:
  CUcSvrSessSendCacheData() : CUcPduBase(1022) {}
  CUcSvrSessSendCacheData(CUcID aUserId, uint32 aFileHandle, uint32 aBlockId, uint32 aBlockLength,
                          uint32 aOffset, CDataPackage& aPiece)
      : CUcPduBase(1022),
        m_dwUserId(aUserId),
        m_dwFileHandle(aFileHandle),
        m_dwBlockId(aBlockId),
        m_dwOffset(aOffset),
        m_dwBlockLength(aBlockLength) {
    m_piece.Take(aPiece);
  }
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetUserId() const { return m_dwUserId; }
  uint32 GetFileHandle() const { return m_dwFileHandle; }
  uint32 GetBlockId() const { return m_dwBlockId; }
  uint32 GetOffset() const { return m_dwOffset; }
  uint32 GetBlockLength() const { return m_dwBlockLength; }
  // The piece, or null when it is empty; it belongs to the message.
  CDataPackage* GetData() const { return m_piece.Get(); }
  unsigned GetDataLength() const { return m_piece.GetLength(); }

  static constexpr auto Fields() {
    using S = CUcSvrSessSendCacheData;
    return CPduFields<CPduInt<&S::m_dwUserId>, CPduInt<&S::m_dwFileHandle>, CPduInt<&S::m_dwBlockId>,
                      CPduInt<&S::m_dwOffset>, CPduInt<&S::m_dwBlockLength>, CPduTail<&S::m_piece>>{};
  }

 private:
  CUcID m_dwUserId = 0;
  uint32 m_dwFileHandle = 0;
  uint32 m_dwBlockId = 0;
  uint32 m_dwOffset = 0;
  uint32 m_dwBlockLength = 0;
  CPduPayload m_piece;
};

// A user id and up to two u32 values, no destination id: 1023 (file handle), 1025 (file
// handle, block id: the client sends 0xFFFFFFFF, all blocks) and 1026 (two values).
template <uint16 kType, int kValues>
class CUcCacheIdsPdu : public CUcPduBase {
 public:
  CUcCacheIdsPdu() : CUcPduBase(kType) {}
  CUcCacheIdsPdu(CUcID aUserId, uint32 aFirst, uint32 aSecond = 0)
      : CUcPduBase(kType), m_dwUserId(aUserId), m_dwFirst(aFirst), m_dwSecond(aSecond) {}
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetUserId() const { return m_dwUserId; }
  uint32 GetFirst() const { return m_dwFirst; }
  uint32 GetSecond() const { return m_dwSecond; }

  static constexpr auto Fields() {
    using S = CUcCacheIdsPdu;
    return CPduFields<CPduInt<&S::m_dwUserId>, CPduInt<&S::m_dwFirst>,
                      CPduPresent<kValues == 2, CPduInt<&S::m_dwSecond>>>{};
  }

 private:
  CUcID m_dwUserId = 0;
  uint32 m_dwFirst = 0;
  uint32 m_dwSecond = 0;
};
class CUcSvrCancelCacheDataRqst : public CUcCacheIdsPdu<1023, 1> {
 public:
  using CUcCacheIdsPdu::CUcCacheIdsPdu;
  uint32 GetFileHandle() const { return GetFirst(); }
};
class CUcSvrCancelRequestCacheDataRqst : public CUcCacheIdsPdu<1025, 2> {
 public:
  using CUcCacheIdsPdu::CUcCacheIdsPdu;
  uint32 GetFileHandle() const { return GetFirst(); }
  uint32 GetBlockId() const { return GetSecond(); }
};
class CUcSvrSendFirstCacheDataRqst : public CUcCacheIdsPdu<1026, 2> {
 public:
  using CUcCacheIdsPdu::CUcCacheIdsPdu;
};

// Block requests: 1024 (answered with data) and 1035 (answered with an address; adds the block
// type). The two reserved u32 travel unchanged (the client sends 0); the u8 fields are the low
// byte of the constructor's argument.
template <uint16 kType, bool kEx>
class CUcCacheRequestPdu : public CUcPduBase {
 public:
  CUcCacheRequestPdu() : CUcPduBase(kType) {}
  CUcCacheRequestPdu(CUcID aUserId, uint32 aFileHandle, uint32 aBlockId, uint32 aReserved1, uint32 aReserved2,
                     CRPriority aPriority) requires(!kEx)
      : CUcCacheRequestPdu(aUserId, aFileHandle, aBlockId, aReserved1, aReserved2, aPriority, BlockType{},
                           0) {}
  CUcCacheRequestPdu(CUcID aUserId, uint32 aFileHandle, uint32 aBlockId, uint32 aReserved1, uint32 aReserved2,
                     CRPriority aPriority, BlockType aBlockType) requires(kEx)
      : CUcCacheRequestPdu(aUserId, aFileHandle, aBlockId, aReserved1, aReserved2, aPriority, aBlockType, 0) {
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetUserId() const { return m_dwUserId; }
  uint32 GetFileHandle() const { return m_dwFileHandle; }
  uint32 GetBlockId() const { return m_dwBlockId; }
  uint32 GetReserved1() const { return m_dwReserved1; }
  uint32 GetReserved2() const { return m_dwReserved2; }
  CRPriority GetPriority() const { return m_priority; }
  BlockType GetBlockType() const { return m_blockType; }

  static constexpr auto Fields() {
    using S = CUcCacheRequestPdu;
    return CPduFields<CPduInt<&S::m_dwUserId>, CPduInt<&S::m_dwFileHandle>, CPduInt<&S::m_dwBlockId>,
                      CPduInt<&S::m_dwReserved1>, CPduInt<&S::m_dwReserved2>, CPduAs<uint8, &S::m_priority>,
                      CPduPresent<kEx, CPduAs<uint8, &S::m_blockType>>>{};
  }

 private:
  CUcCacheRequestPdu(CUcID aUserId, uint32 aFileHandle, uint32 aBlockId, uint32 aReserved1, uint32 aReserved2,
                     CRPriority aPriority, BlockType aBlockType, int)
      : CUcPduBase(kType),
        m_dwUserId(aUserId),
        m_dwFileHandle(aFileHandle),
        m_dwBlockId(aBlockId),
        m_dwReserved1(aReserved1),
        m_dwReserved2(aReserved2),
        m_priority(aPriority),
        m_blockType(aBlockType) {}

  CUcID m_dwUserId = 0;
  uint32 m_dwFileHandle = 0;
  uint32 m_dwBlockId = 0;
  uint32 m_dwReserved1 = 0;
  uint32 m_dwReserved2 = 0;
  CRPriority m_priority{};
  BlockType m_blockType{};
};
class CUcSvrRequestCacheDataRqst : public CUcCacheRequestPdu<1024, false> {
 public:
  using CUcCacheRequestPdu::CUcCacheRequestPdu;
};
class CUcSvrRequestCacheDataRqstEx : public CUcCacheRequestPdu<1035, true> {
 public:
  using CUcCacheRequestPdu::CUcCacheRequestPdu;
};

// 1027: the server's confirmation of an uploaded block.
class CUcSvrSessSendCacheDataRspn : public CUcPduBase {
 public:
  CUcSvrSessSendCacheDataRspn() : CUcPduBase(1027) {}
  CUcSvrSessSendCacheDataRspn(CUcID aFirstId, CUcID aDstId, uint32 aFileHandle, uint32 aBlockId, int aResult)
      : CUcPduBase(1027),
        m_dwFirstId(aFirstId),
        m_dwFileHandle(aFileHandle),
        m_dwBlockId(aBlockId),
        m_nResult(aResult) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  uint32 GetFileHandle() const { return m_dwFileHandle; }
  uint32 GetBlockId() const { return m_dwBlockId; }
  int GetResult() const { return m_nResult; }

  static constexpr auto Fields() {
    using S = CUcSvrSessSendCacheDataRspn;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwFileHandle>,
                      CPduInt<&S::m_dwBlockId>, CPduInt<&S::m_nResult>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  uint32 m_dwFileHandle = 0;
  uint32 m_dwBlockId = 0;
  int m_nResult = 0;
};

// 1028: a piece of a requested block; the piece travels (and is read) only with result 0.
class CUcSvrRequestCacheDataRspn : public CUcPduBase {
 public:
  static constexpr uint32 kNoDataPriority = 100;

  CUcSvrRequestCacheDataRspn() : CUcPduBase(1028) {}
  // Keeps a duplicate of the piece only for result 0 and a priority other than 100.
  CUcSvrRequestCacheDataRspn(CUcID aFirstId, CUcID aDstId, uint32 aFileHandle, uint32 aBlockId,
                             uint32 aOffset, uint32 aBlockLength, CDataPackage& aPiece, int aResult,
                             CRPriority aPriority)
      : CUcPduBase(1028),
        m_dwFirstId(aFirstId),
        m_dwFileHandle(aFileHandle),
        m_dwBlockId(aBlockId),
        m_dwOffset(aOffset),
        m_dwBlockLength(aBlockLength),
        m_nResult(aResult),
        m_priority(aPriority) {
    m_dstId = aDstId;
    if (aResult == 0 && aPriority != kNoDataPriority) m_piece.Take(aPiece);
  }
  UC_PDU_CODEC(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  uint32 GetFileHandle() const { return m_dwFileHandle; }
  uint32 GetBlockId() const { return m_dwBlockId; }
  uint32 GetOffset() const { return m_dwOffset; }
  uint32 GetBlockLength() const { return m_dwBlockLength; }
  int GetResult() const { return m_nResult; }
  CRPriority GetPriority() const { return m_priority; }
  // The piece, or null when there is none; it belongs to the message.
  CDataPackage* GetData() const { return m_piece.Get(); }
  unsigned GetDataLength() const { return m_piece.GetLength(); }

  static constexpr auto Fields() {
    using S = CUcSvrRequestCacheDataRspn;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwFileHandle>,
                      CPduInt<&S::m_dwBlockId>, CPduInt<&S::m_dwOffset>, CPduInt<&S::m_dwBlockLength>,
                      CPduInt<&S::m_nResult>, CPduAs<uint8, &S::m_priority>,
                      CPduIf<&S::m_nResult, 0, CPduTail<&S::m_piece>>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  uint32 m_dwFileHandle = 0;
  uint32 m_dwBlockId = 0;
  uint32 m_dwOffset = 0;
  uint32 m_dwBlockLength = 0;
  int m_nResult = 0;
  CRPriority m_priority = static_cast<CRPriority>(2);
  CPduPayload m_piece;
};

// 1032: asks about an uploaded block whose confirmation is late; the destination id is 0.
class CUcSvrCacheDataQueryRqst : public CUcPduBase {
 public:
  CUcSvrCacheDataQueryRqst() : CUcPduBase(1032) {}
  CUcSvrCacheDataQueryRqst(CUcID aUserId, uint32 aFileHandle, uint32 aBlockId)
      : CUcPduBase(1032), m_dwUserId(aUserId), m_dwFileHandle(aFileHandle), m_dwBlockId(aBlockId) {}
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetUserId() const { return m_dwUserId; }
  uint32 GetFileHandle() const { return m_dwFileHandle; }
  uint32 GetBlockId() const { return m_dwBlockId; }

  static constexpr auto Fields() {
    using S = CUcSvrCacheDataQueryRqst;
    return CPduFields<CPduInt<&S::m_dwUserId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwFileHandle>,
                      CPduInt<&S::m_dwBlockId>>{};
  }

 private:
  CUcID m_dwUserId = 0;
  uint32 m_dwFileHandle = 0;
  uint32 m_dwBlockId = 0;
};

// 1033: the destination id given to the constructor is kept but does not travel; the u8 goes
// as a u32.
class CUcSvrCacheDataQueryRspn : public CUcPduBase {
 public:
  CUcSvrCacheDataQueryRspn() : CUcPduBase(1033) {}
  CUcSvrCacheDataQueryRspn(CUcID aFirstId, CUcID aDstId, uint32 aFirst, uint32 aSecond, uint8 aValue)
      : CUcPduBase(1033), m_dwFirstId(aFirstId), m_dwFirst(aFirst), m_dwSecond(aSecond), m_byValue(aValue) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  CUcID GetFirstId() const { return m_dwFirstId; }
  uint32 GetFirst() const { return m_dwFirst; }
  uint32 GetSecond() const { return m_dwSecond; }
  uint8 GetValue() const { return m_byValue; }

  static constexpr auto Fields() {
    using S = CUcSvrCacheDataQueryRspn;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dwFirst>, CPduInt<&S::m_dwSecond>,
                      CPduAs<uint32, &S::m_byValue>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  uint32 m_dwFirst = 0;
  uint32 m_dwSecond = 0;
  uint8 m_byValue = 0;
};

// 1036: the address of a requested block. Encode and Decode report success whatever the stream
// did, so a message cut inside its URL keeps what arrived of it.
class CUcSvrRequestCacheDataRspnEx : public CUcPduBase {
 public:
  CUcSvrRequestCacheDataRspnEx() : CUcPduBase(1036) {}
  CUcSvrRequestCacheDataRspnEx(CUcID aFirstId, CUcID aDstId, uint32 aFileHandle, uint32 aBlockId,
                               const std::string& aUrl)
      : CUcPduBase(1036),
        m_dwFirstId(aFirstId),
        m_dwFileHandle(aFileHandle),
        m_dwBlockId(aBlockId),
        m_strUrl(aUrl) {
    m_dstId = aDstId;
  }
  UC_PDU_CODEC(0, 0)

  CUcID GetFirstId() const { return m_dwFirstId; }
  uint32 GetFileHandle() const { return m_dwFileHandle; }
  uint32 GetBlockId() const { return m_dwBlockId; }
  const std::string& GetUrl() const { return m_strUrl; }

  static constexpr auto Fields() {
    using S = CUcSvrRequestCacheDataRspnEx;
    return CPduFields<CPduInt<&S::m_dwFirstId>, CPduInt<&S::m_dstId>, CPduInt<&S::m_dwFileHandle>,
                      CPduInt<&S::m_dwBlockId>, CPduStr<&S::m_strUrl>>{};
  }

 private:
  CUcID m_dwFirstId = 0;
  uint32 m_dwFileHandle = 0;
  uint32 m_dwBlockId = 0;
  std::string m_strUrl;
};
