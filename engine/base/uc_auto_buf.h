// CUCAutoBuf: collects appended bytes in one contiguous area that grows as needed and hands
// them out as a data package or a byte string (both copies). One thread at a time.
#pragma once

#include <string>

#include "engine/base/data_package.h"

class CUCAutoBuf {
 public:
  static constexpr unsigned kInitialCapacity = 1024;

  CUCAutoBuf();
  ~CUCAutoBuf();
  CUCAutoBuf(const CUCAutoBuf&) = delete;
  CUCAutoBuf& operator=(const CUCAutoBuf&) = delete;

  // Appends aCount bytes; RV_ERROR_NO_MEMORY (reporting 0) when the area cannot grow.
  int Write(const void* aSrc, unsigned aCount, unsigned* aWritten);
  // Not supported: always 10004.
  int Read(void* aDst, unsigned aCount, unsigned* aRead, unsigned char aAdvance);

  // The collected bytes as a new chain of heap headers, freed by the caller with
  // DestroyPackage; null when there are none.
  CDataPackage* Change2Package();
  std::string Change2String();

  unsigned GetCapacity() const { return m_nCapacity; }

 private:
  char* m_pBuf = nullptr;
  unsigned m_nCapacity = 0;
  unsigned m_nReadOffset = 0;
  unsigned m_nWriteOffset = 0;
};
