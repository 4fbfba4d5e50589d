// CUCFileMemory: an IUCFile over a byte string. Opened for reading, the "name" given to
// fopen is the content itself; opened for writing it starts empty and every write appends.
// One thread.
#pragma once

#include <string>

#include "engine/base/uc_file.h"

class CUCFileMemory : public IUCFile, public CReferenceControlT<CSingleThreadMutexWrapper> {
 public:
  CUCFileMemory() = default;
  ~CUCFileMemory() override = default;

  DWORD AddReference() override { return CReferenceControlT::AddReference(); }
  DWORD ReleaseReference() override { return CReferenceControlT::ReleaseReference(); }

  int fopen(const std::string& name, const std::string& mode) override;
  int fclose() override { return 0; }
  int fseek(long offset, int whence) override;
  int fflush() override { return 0; }
  size_t fwrite(const BYTE* data, size_t len) override;
  size_t fwrite(const std::string& data) override {
    return fwrite(reinterpret_cast<const BYTE*>(data.data()), data.size());
  }
  size_t fread(BYTE* buf, size_t len) override;
  INT ftell() override { return m_nPos; }
  BOOL fEof() override;
  int Lock(BOOL, BOOL) override { return 0; }
  const std::string& GetFileName() override;
  void SetBufferSize(int) override {}

  const std::string& GetData() const { return m_strData; }

 private:
  std::string m_strData;
  INT m_nPos = 0;
  BOOL m_bWrite = FALSE;
};
