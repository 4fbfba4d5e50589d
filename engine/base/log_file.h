// Buffered log files: CLogFile gathers records in memory and writes them in batches over its
// own end marker, so the file always ends with a marker line; CLogFileMgr keeps every open
// file by path. Open and Close lock the registry; one file is written by one thread at a time.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/base/export.h"
#include "engine/base/mutex_wrapper.h"

class CLogFile {
 public:
  static constexpr const char* kEndMarker =
      "**************  This is the end of current log message  **************";  // 70 characters
  static constexpr const char* kSizeLimitLine =
      "-----------------------------  FILE END  -----------------------------\n";
  static constexpr unsigned kMarkerLineLength = 71;
  static constexpr unsigned kRecordCapacity = 4096;

  CLogFile(const char* path, unsigned long maxSize);
  ~CLogFile();
  CLogFile(const CLogFile&) = delete;
  CLogFile& operator=(const CLogFile&) = delete;

  int RefreshSettings(unsigned long maxSize, int recordsPerWrite, unsigned char flag = 0);
  // Writes text1 when which is 1, else text2.
  void Write(const char* levelName, const char* text1, const char* text2, unsigned char which);
  int FlushBuffer();
  bool IsSameFile(const char* path) const;
  void ZipLog(const char*, unsigned char) {}
  void BackToFileHead() {}

  bool IsOpen() const { return m_pFile != nullptr; }
  bool IsFull() const { return m_bFull; }
  bool SettingsApplied() const { return m_bSettingsApplied; }

  CLogFile* m_pNext = nullptr;  // the registry's list

 private:
  void AppendEndMarker();
  void ResetBuffer(unsigned capacity);

  bool m_bFull = false;
  bool m_bSettingsApplied = false;
  FILE* m_pFile = nullptr;
  char* m_pPath = nullptr;
  int64_t m_nOffset = 0;
  uint64_t m_nMaxSize = 0;
  int m_nRecordsPerWrite = 1;
  unsigned m_nCapacity = kRecordCapacity + 70;
  char* m_pBuffer = nullptr;
  uint64_t m_nBufferBytes = 0;
  uint64_t m_nBufferRecords = 0;
};

class CLogFileMgr {
 public:
  // The process's registry, created on first use and destroyed at process exit.
  static CLogFileMgr& Instance();

  CLogFile* Open(const char* path, unsigned long maxSize, unsigned char flag);
  void Close(void* file);
  void Write(void* file, const char* levelName, const char* text1, const char* text2, unsigned char which);
  long RefreshSettings(unsigned long maxSize, int recordsPerWrite);
  int GetCount() const { return m_nCount; }

  ~CLogFileMgr();

 private:
  CLogFileMgr() = default;

  CLogFile* m_pHead = nullptr;
  int m_nCount = 0;
  CRecursiveMutexWrapper m_mutex;
};

extern "C" {
CORVANE_EXPORT void* OpenLogDev(const char* path, unsigned long maxSize, unsigned char flag);
CORVANE_EXPORT void CloseLogDev(void* file);
CORVANE_EXPORT void WriteLogDev(void* file, const char* levelName, const char* text1, const char* text2,
                                unsigned char which);
CORVANE_EXPORT long RefreshLogSettings(unsigned long maxSize, int recordsPerWrite);
}
