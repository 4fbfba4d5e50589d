// CUCFileSimple: an IUCFile over the C library's stream. One thread.
#pragma once

#include <cstdio>
#include <string>

#include "engine/base/uc_file.h"

class CUCFileSimple : public IUCFile, public CReferenceControlT<CSingleThreadMutexWrapper> {
 public:
  CUCFileSimple() = default;
  ~CUCFileSimple() override;

  DWORD AddReference() override { return CReferenceControlT::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT::ReleaseReference(); }

  int fopen(const std::string& name, const std::string& mode) override;
  // RV_ERROR_FAILURE when the stream's last write-out failed; closed either way.
  int fclose() override;
  // RV_ERROR_FAILURE when the C library refuses the seek or the flush.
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
  void SetBufferSize(int) override {}

  // Leaves out the C library's own buffer, for callers that buffer themselves; after fopen.
  void DisableStreamBuffer() {
    if (m_fp) setvbuf(m_fp, nullptr, _IONBF, 0);
  }

 private:
  FILE* m_fp = nullptr;
  std::string m_strFileName;
};
