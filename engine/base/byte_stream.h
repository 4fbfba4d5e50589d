// CByteStreamT: reads and writes raw bytes, integers and length-prefixed strings over a data
// package, with one sticky status per direction: after the first failure every later
// operation of that direction does nothing (and logs), so a codec runs all its steps and
// tests IsGood() once at the end. Writes go into the free space of the package's first header
// only; reads consume across the chain.
//
// A stream is a short-lived local of one thread; it does not own the package, which must
// outlive it. CLittleEndianConvertor and CBigEndianConvertor choose the integers' byte order.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <type_traits>

#include "engine/base/engine_types.h"
#include "engine/base/log_wrapper.h"
#include "engine/base/result_codes.h"

// Byte reversal of an integer of 1, 2, 4 or 8 bytes.
class CByteSwap {
 public:
  template <class T>
  static constexpr T Reverse(T aValue) {
    using U = std::make_unsigned_t<T>;
    U u = static_cast<U>(aValue);
    if constexpr (sizeof(T) == 2)
      u = __builtin_bswap16(u);
    else if constexpr (sizeof(T) == 4)
      u = __builtin_bswap32(u);
    else if constexpr (sizeof(T) == 8)
      u = __builtin_bswap64(u);
    return static_cast<T>(u);
  }
};

// Swap turns a value into the convertor's byte order and back.
class CLittleEndianConvertor {
 public:
  template <class T>
  static constexpr T Swap(T aValue) {
    if constexpr (std::endian::native == std::endian::little)
      return aValue;
    else
      return CByteSwap::Reverse(aValue);
  }
};

class CBigEndianConvertor {
 public:
  template <class T>
  static constexpr T Swap(T aValue) {
    if constexpr (std::endian::native == std::endian::big)
      return aValue;
    else
      return CByteSwap::Reverse(aValue);
  }
};

// Records of refused stream operations, out of line so that codecs stay small.
class CByteStreamRecord {
 public:
  [[gnu::cold, gnu::noinline]] static void Error(const void* aStream, const char* aFunction, int aLine,
                                                 const char* aText, long long aValue) {
    CLogWrapper* log = CLogWrapper::Instance();
    if (!log->IsEnabled(CLogWrapper::LEVEL_ERROR)) return;
    char buffer[4096];
    CLogWrapper::CRecorder recorder(buffer, sizeof(buffer));
    CLogWrapper::BeginRecord(recorder, aStream, aFunction, aLine);
    recorder << aText << aValue;
    recorder.Advance("]");
    log->WriteLog(CLogWrapper::LEVEL_ERROR, 0, recorder);
  }
};

template <class DataBlock, class ConvertorType>
class CByteStreamT {
 public:
  static constexpr DWORD STRING_LEN_MAX = 0x7FFF;

  explicit CByteStreamT(DataBlock& aBlock) : m_pBlock(&aBlock) {}
  CByteStreamT(const CByteStreamT&) = delete;
  CByteStreamT& operator=(const CByteStreamT&) = delete;

  bool IsGood() const { return m_ResultRead == 0 && m_ResultWrite == 0; }
  int GetResultRead() const { return m_ResultRead; }
  int GetResultWrite() const { return m_ResultWrite; }

  CByteStreamT& Write(const void* aSrc, DWORD aCount) {
    if (m_ResultWrite == 0) [[likely]] {
      const int rv = m_pBlock->Write(aSrc, aCount);
      if (rv == 0) [[likely]]
        return *this;
      m_ResultWrite = rv;
    }
    return RefuseWrite(__PRETTY_FUNCTION__, __LINE__);
  }

  // A failed read leaves the bytes that were there in aDst; a read after a failure leaves it alone.
  CByteStreamT& Read(void* aDst, DWORD aCount) {
    if (m_ResultRead == 0) [[likely]] {
      const int rv = m_pBlock->Read(aDst, aCount);
      if (rv == 0) [[likely]]
        return *this;
      m_ResultRead = rv;
    }
    return RefuseRead(__PRETTY_FUNCTION__, __LINE__);
  }

  template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) CByteStreamT& operator<<(T aValue) {
    const T wire = ConvertorType::Swap(aValue);
    return Write(&wire, sizeof(wire));
  }

  template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) CByteStreamT& operator>>(T& aValue) {
    Read(&aValue, sizeof(aValue));
    if (m_ResultRead == 0) [[likely]]
      aValue = ConvertorType::Swap(aValue);
    return *this;
  }

  // A 16-bit length below STRING_LEN_MAX, then the bytes.
  CByteStreamT& WriteString(const char* aText, DWORD len) {
    if (len >= STRING_LEN_MAX) [[unlikely]] {
      UC_ASSERT(len < STRING_LEN_MAX);
      CByteStreamRecord::Error(this, __PRETTY_FUNCTION__, __LINE__,
                               "CByteStreamT::WriteString, too long, len=", len);
      m_ResultWrite = RV_ERROR_UNEXPECTED;
      return *this;
    }
    *this << static_cast<uint16>(len);
    if (len != 0) Write(aText, len);
    return *this;
  }

  CByteStreamT& operator>>(std::string& aText) {
    uint16 len = 0;
    *this >> len;
    if (m_ResultRead != 0) len = 0;
    if (len >= STRING_LEN_MAX) [[unlikely]] {
      UC_ASSERT(len < STRING_LEN_MAX);
      CByteStreamRecord::Error(this, __PRETTY_FUNCTION__, __LINE__,
                               "CByteStreamT::operator>>CStringWrapper, too long, len=", len);
      m_ResultRead = RV_ERROR_UNEXPECTED;
      return *this;
    }
    return ReadStringBytes(aText, len);
  }

  // A 32-bit little-endian length (in either stream order), then the bytes; no limit of its own.
  CByteStreamT& WriteStringWith4BytesLength(const char* aText, DWORD aLength) {
    const DWORD wire = CLittleEndianConvertor::Swap(aLength);
    Write(&wire, sizeof(wire));
    if (aLength != 0) Write(aText, aLength);
    return *this;
  }

  CByteStreamT& ReadStringWith4BytesLength(std::string& aText) {
    DWORD len = 0;
    Read(&len, sizeof(len));
    len = m_ResultRead == 0 ? CLittleEndianConvertor::Swap(len) : 0;
    return ReadStringBytes(aText, len);
  }

 private:
  // Fills aText with aLength bytes. A length read from the data is checked against the bytes
  // left before anything is sized from it: a short package yields what it holds and 10013.
  CByteStreamT& ReadStringBytes(std::string& aText, DWORD aLength) {
    aText.clear();
    if (aLength == 0) return *this;
    if (aLength <= m_pBlock->GetTopLevelLength()) [[likely]] {
      aText.assign(m_pBlock->GetTopLevelReadPtr(), aLength);
      m_pBlock->Read(nullptr, aLength);
      return *this;
    }
    const DWORD left = m_pBlock->GetPackageLength();
    if (aLength <= left) {
      aText.resize(aLength);
      return Read(aText.data(), aLength);
    }
    aText.resize(left);
    m_pBlock->Read(aText.data(), left);
    m_ResultRead = RV_ERROR_WOULD_BLOCK;
    return RefuseRead(__PRETTY_FUNCTION__, __LINE__);
  }

  [[gnu::cold, gnu::noinline]] CByteStreamT& RefuseWrite(const char* aFunction, int aLine) {
    CByteStreamRecord::Error(this, aFunction, aLine,
                             "CByteStreamT::Write, can't write. m_ResultWrite=", m_ResultWrite);
    return *this;
  }

  [[gnu::cold, gnu::noinline]] CByteStreamT& RefuseRead(const char* aFunction, int aLine) {
    CByteStreamRecord::Error(this, aFunction, aLine,
                             "CByteStreamT::Read, can't read. m_ResultRead=", m_ResultRead);
    CLogWrapper::WriteAssertion(aFunction, aLine, __FILE__, "FALSE");
    return *this;
  }

  DataBlock* m_pBlock = nullptr;
  int m_ResultRead = 0;
  int m_ResultWrite = 0;
};
