// The media-on-demand family (2001 to 2022): what the media-file kernel exchanges while a file
// is shared, with a u16 type of its own, its own base and factory.
//
// 2021's block is a duplicate that shares the blocks of the package it came from, linked behind
// the package on encoding: the package must be sent before the message goes.
#pragma once

#include <span>
#include <string>

#include "engine/base/reference_control.h"
#include "engine/pdu/pdu_class.h"
#include "engine/pdu/pdu_codec.h"
#include "engine/pdu/pdu_field_kinds.h"
#include "engine/pdu/pdu_record_kinds.h"
#include "engine/pdu/pdu_types.h"

#define UC_LIVE_ON_DEMAND_DECODE_EXCEPTION RV_ERROR_NO_MEMORY

// The operation of a request or confirmation: 32 bits in memory, 16 on the wire.
enum uc_live_on_demand_opt_type : uint32 {
  uc_live_on_demand_opt_play = 0,
  uc_live_on_demand_opt_skip = 1,
  uc_live_on_demand_opt_stop = 2,
  uc_live_on_demand_opt_pause = 3,
  uc_live_on_demand_opt_file_init = 4,
};

class CUcLiveOnDemandBase : public CReferenceControlT<CSingleThreadMutexWrapper> {
 public:
  CUcLiveOnDemandBase() = default;
  explicit CUcLiveOnDemandBase(uint16 aType) : m_wType(aType) {}
  ~CUcLiveOnDemandBase() override = default;

  int Encode(CDataPackage& aPkg) const;
  int Decode(CDataPackage& aPkg);
  int GetLength() const { return 2; }
  uint16 GetType() const { return m_wType; }

  // Decodes one message: 0 whatever the body held (a short one is logged; unread fields keep
  // their defaults) and for codes without a message (none given); 10007 when decoding threw.
  // The caller owns and releases what aPdu holds.
  static int DecodePdu(CDataPackage& aPkg, CUcLiveOnDemandBase*& aPdu);
  static int PeekType(CDataPackage& aPkg, unsigned short& aType);

 protected:
  uint16 m_wType = 2000;  // 2000 belongs to no message
};

typedef CPduClassT<CUcLiveOnDemandBase> CUcLiveOnDemandClass;
std::span<const CUcLiveOnDemandClass> GetLiveOnDemandPduClasses();
const CUcLiveOnDemandClass* FindLiveOnDemandPduClass(uint16 type);

// 2001: no body.
class CUcLiveOnDemandStartRqst : public CUcLiveOnDemandBase {
 public:
  CUcLiveOnDemandStartRqst() : CUcLiveOnDemandBase(2001) {}
  UC_PDU_CODEC_CONST(RV_ERROR_CHECK_FAILED, RV_ERROR_CHECK_FAILED)

  static constexpr auto Fields() { return CPduFields<>{}; }
};

// 2002 (a result, i32), 2003 and 2004 (a value, u32).
template <uint16 kType, class V>
class CUcLiveOnDemandValuePdu : public CUcLiveOnDemandBase {
 public:
  CUcLiveOnDemandValuePdu() : CUcLiveOnDemandBase(kType) {}
  explicit CUcLiveOnDemandValuePdu(V aValue) : CUcLiveOnDemandBase(kType), m_value(aValue) {}
  UC_PDU_CODEC_CONST(RV_ERROR_CHECK_FAILED, RV_ERROR_CHECK_FAILED)

  V GetValue() const { return m_value; }

  static constexpr auto Fields() {
    using S = CUcLiveOnDemandValuePdu;
    return CPduFields<CPduInt<&S::m_value>>{};
  }

 private:
  V m_value = 0;
};
class CUcLiveOnDemandStartRspn : public CUcLiveOnDemandValuePdu<2002, int> {
 public:
  using CUcLiveOnDemandValuePdu::CUcLiveOnDemandValuePdu;
  int GetResult() const { return GetValue(); }
};
class CUcLiveOnDemandStopRqst : public CUcLiveOnDemandValuePdu<2003, uint32> {
 public:
  using CUcLiveOnDemandValuePdu::CUcLiveOnDemandValuePdu;
};
class CUcLiveOnDemandStopRspn : public CUcLiveOnDemandValuePdu<2004, uint32> {
 public:
  using CUcLiveOnDemandValuePdu::CUcLiveOnDemandValuePdu;
};

// 2005 (pause or resume: 0 pauses, 1 resumes) and 2022 (play, skip or stop, with a loop count):
// operation, time stamp, file URL, then the i32 (1 by default).
template <uint16 kType>
class CUcLiveOnDemandFilePdu : public CUcLiveOnDemandBase {
 public:
  CUcLiveOnDemandFilePdu() : CUcLiveOnDemandBase(kType) {}
  CUcLiveOnDemandFilePdu(uc_live_on_demand_opt_type aOperation, const std::string& aFileUrl,
                         unsigned int aTimeStamp, int aValue)
      : CUcLiveOnDemandBase(kType),
        m_operation(aOperation),
        m_dwTimeStamp(aTimeStamp),
        m_strFileUrl(aFileUrl),
        m_nValue(aValue) {}
  UC_PDU_CODEC_CONST(RV_ERROR_CHECK_FAILED, RV_ERROR_CHECK_FAILED)

  uc_live_on_demand_opt_type GetOperation() const { return m_operation; }
  uint32 GetTimeStamp() const { return m_dwTimeStamp; }
  const std::string& GetFileUrl() const { return m_strFileUrl; }
  int GetExtenValue() const { return m_nValue; }

  static constexpr auto Fields() {
    using S = CUcLiveOnDemandFilePdu;
    return CPduFields<CPduAs<uint16, &S::m_operation>, CPduInt<&S::m_dwTimeStamp>, CPduStr<&S::m_strFileUrl>,
                      CPduInt<&S::m_nValue>>{};
  }

 private:
  uc_live_on_demand_opt_type m_operation = uc_live_on_demand_opt_play;
  uint32 m_dwTimeStamp = 0;
  std::string m_strFileUrl;
  int m_nValue = 1;
};
class CUcLiveOnDemandLiveFile : public CUcLiveOnDemandFilePdu<2005> {
 public:
  using CUcLiveOnDemandFilePdu::CUcLiveOnDemandFilePdu;
};
class CUcLiveOnDemandLiveFile_extension : public CUcLiveOnDemandFilePdu<2022> {
 public:
  using CUcLiveOnDemandFilePdu::CUcLiveOnDemandFilePdu;
  int GetLoopCount() const { return GetExtenValue(); }
};

// Confirmations: result, operation (255 by default), a time stamp (2006) or total time stamp,
// then for 2009 and 2010 the extension value and for 2010 the start time stamp, then the URL.
template <uint16 kType, int kExtra>
class CUcLiveOnDemandRspnPdu : public CUcLiveOnDemandBase {
 public:
  CUcLiveOnDemandRspnPdu() : CUcLiveOnDemandBase(kType) {}
  CUcLiveOnDemandRspnPdu(int aResult, uc_live_on_demand_opt_type aOperation, const std::string& aFileUrl,
                         unsigned int aTimeStamp) requires(kExtra == 0)
      : CUcLiveOnDemandRspnPdu(aResult, aOperation, aFileUrl, aTimeStamp, 0, 0, 0) {}
  CUcLiveOnDemandRspnPdu(int aResult, uc_live_on_demand_opt_type aOperation, const std::string& aFileUrl,
                         unsigned int aTotalTimeStamp, unsigned int aExtenValue) requires(kExtra == 1)
      : CUcLiveOnDemandRspnPdu(aResult, aOperation, aFileUrl, aTotalTimeStamp, aExtenValue, 0, 0) {}
  CUcLiveOnDemandRspnPdu(int aResult, uc_live_on_demand_opt_type aOperation, const std::string& aFileUrl,
                         unsigned int aTotalTimeStamp, unsigned int aExtenValue,
                         unsigned int aStartTimeStamp) requires(kExtra == 2)
      : CUcLiveOnDemandRspnPdu(aResult, aOperation, aFileUrl, aTotalTimeStamp, aExtenValue, aStartTimeStamp,
                               0) {}
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  int GetResult() const { return m_nResult; }
  uc_live_on_demand_opt_type GetOperation() const { return m_operation; }
  uint32 GetTimeStamp() const { return m_dwTimeStamp; }
  uint32 GetExtenValue() const { return m_dwExtenValue; }
  uint32 GetstartTimeStamp() const { return m_dwStartTimeStamp; }
  const std::string& GetFileUrl() const { return m_strFileUrl; }

  static constexpr auto Fields() {
    using S = CUcLiveOnDemandRspnPdu;
    return CPduFields<CPduInt<&S::m_nResult>, CPduAs<uint16, &S::m_operation>, CPduInt<&S::m_dwTimeStamp>,
                      CPduPresent<kExtra >= 1, CPduInt<&S::m_dwExtenValue>>,
                      CPduPresent<kExtra >= 2, CPduInt<&S::m_dwStartTimeStamp>>, CPduStr<&S::m_strFileUrl>>{};
  }

 private:
  CUcLiveOnDemandRspnPdu(int aResult, uc_live_on_demand_opt_type aOperation, const std::string& aFileUrl,
                         unsigned int aTimeStamp, unsigned int aExtenValue, unsigned int aStartTimeStamp, int)
      : CUcLiveOnDemandBase(kType),
        m_nResult(aResult),
        m_operation(aOperation),
        m_dwTimeStamp(aTimeStamp),
        m_dwExtenValue(aExtenValue),
        m_dwStartTimeStamp(aStartTimeStamp),
        m_strFileUrl(aFileUrl) {}

  int m_nResult = 0;
  uc_live_on_demand_opt_type m_operation = static_cast<uc_live_on_demand_opt_type>(255);
  uint32 m_dwTimeStamp = 0;
  uint32 m_dwExtenValue = 0;
  uint32 m_dwStartTimeStamp = 0;
  std::string m_strFileUrl;
};
class CUcLiveOnDemandLiveFileRspn : public CUcLiveOnDemandRspnPdu<2006, 0> {
 public:
  using CUcLiveOnDemandRspnPdu::CUcLiveOnDemandRspnPdu;
};
class CUcLiveOnDemandLiveFileRspnEx : public CUcLiveOnDemandRspnPdu<2009, 1> {
 public:
  using CUcLiveOnDemandRspnPdu::CUcLiveOnDemandRspnPdu;
};
class CUcLiveOnDemandLiveFileRspnEx1 : public CUcLiveOnDemandRspnPdu<2010, 2> {
 public:
  using CUcLiveOnDemandRspnPdu::CUcLiveOnDemandRspnPdu;
};

// 2007: the play position and the current file.
class CUcLiveOnDemandtypeLiveStatus : public CUcLiveOnDemandBase {
 public:
  CUcLiveOnDemandtypeLiveStatus() : CUcLiveOnDemandBase(2007) {}
  CUcLiveOnDemandtypeLiveStatus(const std::string& aFileUrl, unsigned int aPosition)
      : CUcLiveOnDemandBase(2007), m_dwPosition(aPosition), m_strFileUrl(aFileUrl) {}
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  uint32 GetPosition() const { return m_dwPosition; }
  const std::string& GetFileUrl() const { return m_strFileUrl; }

  static constexpr auto Fields() {
    using S = CUcLiveOnDemandtypeLiveStatus;
    return CPduFields<CPduInt<&S::m_dwPosition>, CPduStr<&S::m_strFileUrl>>{};
  }

 private:
  uint32 m_dwPosition = 0;
  std::string m_strFileUrl;
};

// 2020: a local file's description. The two flags come first on the wire, unlike in the
// constructor.
class CUcLiveOnDemandLocalFileInfo : public CUcLiveOnDemandBase {
 public:
  CUcLiveOnDemandLocalFileInfo() : CUcLiveOnDemandBase(2020) {}
  CUcLiveOnDemandLocalFileInfo(unsigned char aHasAudio, int aAudioParam, unsigned char aHasVideo, int aWidth,
                               int aHeight, int aFrameRate, long long aTotalTime, const std::string& aFileUrl,
                               unsigned int aMediaSetting, int aLoopCount, unsigned int aTimeStamp)
      : CUcLiveOnDemandBase(2020),
        m_byHasAudio(aHasAudio),
        m_byHasVideo(aHasVideo),
        m_nAudioParam(aAudioParam),
        m_nWidth(aWidth),
        m_nHeight(aHeight),
        m_nFrameRate(aFrameRate),
        m_llTotalTime(aTotalTime),
        m_dwMediaSetting(aMediaSetting),
        m_nLoopCount(aLoopCount),
        m_dwTimeStamp(aTimeStamp),
        m_strFileUrl(aFileUrl) {}
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  uint8 HasAudio() const { return m_byHasAudio; }
  uint8 HasVideo() const { return m_byHasVideo; }
  int GetAudioParam() const { return m_nAudioParam; }
  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  int GetFrameRate() const { return m_nFrameRate; }
  int64 GetTotalTime() const { return m_llTotalTime; }
  uint32 GetMediaSetting() const { return m_dwMediaSetting; }
  int GetLoopCount() const { return m_nLoopCount; }
  uint32 GetTimeStamp() const { return m_dwTimeStamp; }
  const std::string& GetFileUrl() const { return m_strFileUrl; }

  static constexpr auto Fields() {
    using S = CUcLiveOnDemandLocalFileInfo;
    return CPduFields<CPduInt<&S::m_byHasAudio>, CPduInt<&S::m_byHasVideo>, CPduInt<&S::m_nAudioParam>,
                      CPduInt<&S::m_nWidth>, CPduInt<&S::m_nHeight>, CPduInt<&S::m_nFrameRate>,
                      CPduInt<&S::m_llTotalTime>, CPduInt<&S::m_dwMediaSetting>, CPduInt<&S::m_nLoopCount>,
                      CPduInt<&S::m_dwTimeStamp>, CPduStr<&S::m_strFileUrl>>{};
  }

 private:
  uint8 m_byHasAudio = 0;
  uint8 m_byHasVideo = 0;
  int m_nAudioParam = 0;
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nFrameRate = 0;
  int64 m_llTotalTime = 0;
  uint32 m_dwMediaSetting = 0;
  int m_nLoopCount = 0;
  uint32 m_dwTimeStamp = 0;
  std::string m_strFileUrl;
};

// 2021: one block of a local file: its kind, a value, then its data to the end.
class CUcLiveOnDemandLocalFileData : public CUcLiveOnDemandBase {
 public:
  CUcLiveOnDemandLocalFileData() : CUcLiveOnDemandBase(2021) {}
  CUcLiveOnDemandLocalFileData(CDataPackage& aData, unsigned short aKind, unsigned int aValue)
      : CUcLiveOnDemandBase(2021), m_wKind(aKind), m_dwValue(aValue) {
    m_data.Take(aData);
  }
  UC_PDU_CODEC_CONST(RV_ERROR_FAILURE, RV_ERROR_FAILURE)

  uint16 GetKind() const { return m_wKind; }
  uint32 GetValue() const { return m_dwValue; }
  CDataPackage* GetData() const { return m_data.Get(); }
  unsigned GetDataLength() const { return m_data.GetLength(); }

  static constexpr auto Fields() {
    using S = CUcLiveOnDemandLocalFileData;
    return CPduFields<CPduInt<&S::m_wKind>, CPduInt<&S::m_dwValue>, CPduTail<&S::m_data>>{};
  }

 private:
  uint16 m_wKind = 0;
  uint32 m_dwValue = 0;
  CPduPayload m_data;
};
