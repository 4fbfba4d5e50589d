// CNoMallocDataBlock: reads and writes over a buffer that the caller owns and keeps alive;
// it never allocates. The read and write positions are independent, both bounded by the end
// of the buffer. One thread at a time.
#pragma once

#include "engine/base/engine_types.h"

typedef const char* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;

class CNoMallocDataBlock {
 public:
  CNoMallocDataBlock(LPCSTR buffer, DWORD length);

  // RV_ERROR_WOULD_BLOCK when fewer bytes were there than asked for; *done gets the bytes moved.
  int Read(LPVOID aDst, DWORD length, DWORD* done = nullptr);
  int Write(LPCVOID aSrc, DWORD length, DWORD* done = nullptr);

 private:
  char* m_begin = nullptr;
  char* m_end = nullptr;
  char* m_currentRead = nullptr;
  char* m_currentWrite = nullptr;
};
