// CUCBufferFile: an IUCFile that reads and writes a plain file through a buffer of its own,
// so a large file moves in few system calls. One thread.
//
// Waiting bytes reach the disk when the buffer is full, with the first write more than five
// seconds after the last write-out, and on fflush, fseek and fclose. A write-out the disk
// refuses keeps the bytes that did not go out waiting and is reported: fwrite then takes
// fewer bytes than offered, fflush, fseek and fclose return 10001.
#pragma once

#include <ctime>
#include <string>

#include "engine/base/smart_pointer.h"
#include "engine/base/uc_file_simple.h"

class CUCBufferFile : public IUCFile, public CReferenceControlT<CSingleThreadMutexWrapper> {
 public:
  static constexpr int kBufferBytes = 65536;
  static constexpr int kMinBufferBytes = 1024;
  static constexpr time_t kFlushAfterSeconds = 5;

  CUCBufferFile() = default;
  ~CUCBufferFile() override;

  DWORD AddReference() override { return CReferenceControlT::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT::ReleaseReference(); }

  int fopen(const std::string& name, const std::string& mode) override;
  int fclose() override;
  int fseek(long offset, int whence) override;
  int fflush() override;
  size_t fwrite(const BYTE* data, size_t len) override;
  size_t fwrite(const std::string& data) override {
    return fwrite(reinterpret_cast<const BYTE*>(data.data()), data.size());
  }
  size_t fread(BYTE* buf, size_t len) override;
  INT ftell() override;
  BOOL fEof() override;
  int Lock(BOOL lock, BOOL wait) override;
  const std::string& GetFileName() override { return m_strFileName; }
  // Clamped to 1024 ... 65,536 bytes.
  void SetBufferSize(int size) override;

 private:
  static time_t Now();
  // Writes the waiting bytes out; on a refusal what did not go out stays waiting.
  bool WriteOut(time_t now);

  CSmartPointer<CUCFileSimple> m_file;
  BYTE m_buffer[kBufferBytes];
  DWORD m_nReadPos = 0;
  DWORD m_nDataLen = 0;
  BOOL m_bRead = TRUE;
  std::string m_strFileName;
  int m_nBufferSize = kBufferBytes;
  time_t m_tLastFlush = 0;
};
