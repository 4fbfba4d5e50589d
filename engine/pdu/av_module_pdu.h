// The AV-module family: messages the video module exchanges as module data (data flag 1), with
// an 8-bit type of their own, their own base and factory. No message carries a string.
//
// Data (7, 16) is a duplicate that shares the blocks of the package it came from, linked
// behind the package on encoding: the package must be sent before the message goes.
#pragma once

#include <span>

#include "engine/base/reference_control.h"
#include "engine/pdu/pdu_class.h"
#include "engine/pdu/pdu_codec.h"
#include "engine/pdu/pdu_field_kinds.h"
#include "engine/pdu/pdu_record_kinds.h"
#include "engine/pdu/pdu_types.h"

#define UC_AV_MODULE_DECODE_FAILURE RV_ERROR_NOT_FOUND

class CUcAvModulePduBase : public CReferenceControlT<CSingleThreadMutexWrapper> {
 public:
  CUcAvModulePduBase() = default;
  explicit CUcAvModulePduBase(uint8 aType) : m_byType(aType) {}
  ~CUcAvModulePduBase() override = default;

  int Encode(CDataPackage& aPkg) const;
  int Decode(CDataPackage& aPkg);
  int GetLength() const { return 1; }
  uint8 GetType() const { return m_byType; }

  // Decodes one message: 0, or 10011 for a short body (the message stays in aPdu, the caller's
  // to release), an unknown type (no message) or an exception (no message). Type 6 gives 0 and
  // no message.
  static int DecodePdu(CDataPackage& aPkg, CUcAvModulePduBase*& aPdu);
  static int PeekType(CDataPackage& aPkg, unsigned char& aType);

 protected:
  uint8 m_byType = 5;  // 5 belongs to no message
};

typedef CPduClassT<CUcAvModulePduBase> CUcAvModulePduClass;
std::span<const CUcAvModulePduClass> GetAvModulePduClasses();
const CUcAvModulePduClass* FindAvModulePduClass(uint16 type);

// 7: two values and the MP3 data to the end of the package.
class CUcAvModulePduMp3DataNotify : public CUcAvModulePduBase {
 public:
  CUcAvModulePduMp3DataNotify() : CUcAvModulePduBase(7) {}
  CUcAvModulePduMp3DataNotify(CDataPackage& aData, unsigned int aFirst, unsigned int aSecond)
      : CUcAvModulePduBase(7), m_dwFirst(aFirst), m_dwSecond(aSecond) {
    m_data.Take(aData);
  }
  UC_PDU_CODEC_CONST(RV_ERROR_NOT_FOUND, RV_ERROR_NOT_FOUND)

  uint32 GetFirst() const { return m_dwFirst; }
  uint32 GetSecond() const { return m_dwSecond; }
  CDataPackage* GetData() const { return m_data.Get(); }
  unsigned GetDataLength() const { return m_data.GetLength(); }

  static constexpr auto Fields() {
    using S = CUcAvModulePduMp3DataNotify;
    return CPduFields<CPduInt<&S::m_dwFirst>, CPduInt<&S::m_dwSecond>, CPduTail<&S::m_data>>{};
  }

 private:
  uint32 m_dwFirst = 0;
  uint32 m_dwSecond = 0;
  CPduPayload m_data;
};

// 8, 9: a broadcast or record flag.
template <uint8 kType>
class CUcAvModuleFlagPdu : public CUcAvModulePduBase {
 public:
  CUcAvModuleFlagPdu() : CUcAvModulePduBase(kType) {}
  explicit CUcAvModuleFlagPdu(unsigned char aFlag) : CUcAvModulePduBase(kType), m_byFlag(aFlag) {}
  UC_PDU_CODEC_CONST(RV_ERROR_NOT_FOUND, RV_ERROR_NOT_FOUND)

  uint8 GetFlag() const { return m_byFlag; }

  static constexpr auto Fields() {
    using S = CUcAvModuleFlagPdu;
    return CPduFields<CPduInt<&S::m_byFlag>>{};
  }

 private:
  uint8 m_byFlag = 0;
};
class CUcAvModulePduAvBroadNotify : public CUcAvModuleFlagPdu<8> {
 public:
  using CUcAvModuleFlagPdu::CUcAvModuleFlagPdu;
};
class CUcAvModulePduAvRecordNotify : public CUcAvModuleFlagPdu<9> {
 public:
  using CUcAvModuleFlagPdu::CUcAvModuleFlagPdu;
};

// A video channel and one or two flags: 10, 14, 15 (active, third), 11 (lost or added; its
// constructor takes the flag first), 12 (flag).
template <uint8 kType, bool kThird>
class CUcAvModuleChannelPdu : public CUcAvModulePduBase {
 public:
  CUcAvModuleChannelPdu() : CUcAvModulePduBase(kType) {}
  CUcAvModuleChannelPdu(CUcID aChannel, unsigned char aFlag, unsigned char aThird) requires(kThird)
      : CUcAvModulePduBase(kType), m_dwChannel(aChannel), m_byFlag(aFlag), m_byThird(aThird) {}
  CUcAvModuleChannelPdu(CUcID aChannel, unsigned char aFlag) requires(!kThird)
      : CUcAvModulePduBase(kType), m_dwChannel(aChannel), m_byFlag(aFlag) {}
  UC_PDU_CODEC_CONST(RV_ERROR_NOT_FOUND, RV_ERROR_NOT_FOUND)

  CUcID GetChannel() const { return m_dwChannel; }
  uint8 GetFlag() const { return m_byFlag; }
  uint8 GetThird() const { return m_byThird; }

  static constexpr auto Fields() {
    using S = CUcAvModuleChannelPdu;
    return CPduFields<CPduInt<&S::m_dwChannel>, CPduInt<&S::m_byFlag>,
                      CPduPresent<kThird, CPduInt<&S::m_byThird>>>{};
  }

 private:
  CUcID m_dwChannel = 0;
  uint8 m_byFlag = 0;
  uint8 m_byThird = 0;
};
class CUcAvModuleAvActiveNotify : public CUcAvModuleChannelPdu<10, true> {
 public:
  using CUcAvModuleChannelPdu::CUcAvModuleChannelPdu;
  uint8 GetActive() const { return GetFlag(); }
};
class CUcAvModuleAvActiveNotify_appsvr : public CUcAvModuleChannelPdu<14, true> {
 public:
  using CUcAvModuleChannelPdu::CUcAvModuleChannelPdu;
  uint8 GetActive() const { return GetFlag(); }
};
class CUcAvModuleAvActiveNotify_rqst : public CUcAvModuleChannelPdu<15, true> {
 public:
  using CUcAvModuleChannelPdu::CUcAvModuleChannelPdu;
  uint8 GetActive() const { return GetFlag(); }
};
class CUcAvModuleChannLostorAdd : public CUcAvModuleChannelPdu<11, false> {
 public:
  CUcAvModuleChannLostorAdd() = default;
  CUcAvModuleChannLostorAdd(unsigned char aFlag, unsigned int aChannel)
      : CUcAvModuleChannelPdu(aChannel, aFlag) {}
};
class CUcAvModuleForceKeyFrame : public CUcAvModuleChannelPdu<12, false> {
 public:
  using CUcAvModuleChannelPdu::CUcAvModuleChannelPdu;
};

// 13: forced encoder parameters for a channel; the last field holds the frame rate in bits 0
// to 7 and the quantiser type (signed) above them.
class CUcAvModuleVideoParamForce : public CUcAvModulePduBase {
 public:
  CUcAvModuleVideoParamForce() : CUcAvModulePduBase(13) {}
  CUcAvModuleVideoParamForce(const CUcID& aChannel, unsigned short aWidth, unsigned short aHeight,
                             int aRateQuality)
      : CUcAvModulePduBase(13),
        m_dwChannel(aChannel),
        m_wWidth(aWidth),
        m_wHeight(aHeight),
        m_nRateQuality(aRateQuality) {}
  UC_PDU_CODEC_CONST(RV_ERROR_NOT_FOUND, RV_ERROR_NOT_FOUND)

  CUcID GetChannel() const { return m_dwChannel; }
  uint16 GetWidth() const { return m_wWidth; }
  uint16 GetHeight() const { return m_wHeight; }
  int GetRateQuality() const { return m_nRateQuality; }

  static constexpr auto Fields() {
    using S = CUcAvModuleVideoParamForce;
    return CPduFields<CPduInt<&S::m_dwChannel>, CPduInt<&S::m_wWidth>, CPduInt<&S::m_wHeight>,
                      CPduInt<&S::m_nRateQuality>>{};
  }

 private:
  CUcID m_dwChannel = 0;
  uint16 m_wWidth = 0;
  uint16 m_wHeight = 0;
  int m_nRateQuality = 0;
};

// 16: AVC data to the end of the package. Encodes (always succeeding) but the factory does not
// decode it.
class CUcAvModulePduAVCDataNotify : public CUcAvModulePduBase {
 public:
  CUcAvModulePduAVCDataNotify() : CUcAvModulePduBase(16) {}
  explicit CUcAvModulePduAVCDataNotify(CDataPackage& aData) : CUcAvModulePduBase(16) { m_data.Take(aData); }
  UC_PDU_CODEC_CONST(0, RV_ERROR_NOT_FOUND)

  CDataPackage* GetData() const { return m_data.Get(); }
  unsigned GetDataLength() const { return m_data.GetLength(); }

  static constexpr auto Fields() {
    using S = CUcAvModulePduAVCDataNotify;
    return CPduFields<CPduTail<&S::m_data>>{};
  }

 private:
  CPduPayload m_data;
};

// 17: no body; the constructor's argument is ignored.
class CUcAvModulePduNoAudio : public CUcAvModulePduBase {
 public:
  CUcAvModulePduNoAudio() : CUcAvModulePduBase(17) {}
  explicit CUcAvModulePduNoAudio(unsigned char) : CUcAvModulePduBase(17) {}
  UC_PDU_CODEC_CONST(0, 0)

  static constexpr auto Fields() { return CPduFields<>{}; }
};
