// CBlobData: a reference-counted memory block whose bytes follow the object in the same
// allocation, so a block never changes its size. Any thread may count references; the
// last release frees the allocation. The bytes themselves are not guarded: whoever shares
// a block agrees who writes it.
#pragma once

#include "engine/base/mutex_wrapper.h"
#include "engine/base/reference_control.h"

class CBlobData : public CReferenceControlT<CMutexWrapper> {
 public:
  // Makes a block of aSize bytes (copied from aSrc when given, else uninitialised) holding
  // one reference that the caller owns. aDb must be null on entry.
  static int CreateBlobData(CBlobData*& aDb, unsigned aSize, const char* aSrc);

  unsigned GetSize() const { return m_dwSize; }
  char* GetBuf() const { return m_pBuf; }

 protected:
  ~CBlobData() override = default;
  void OnReferenceDestory() override;

 private:
  friend class CDataPackage;

  // Only Allocate builds blocks: the release frees the allocation it made.
  CBlobData(unsigned aSize, char* aBuf) : m_dwSize(aSize), m_pBuf(aBuf) {}
  // A block with a count of 0, for a holder that takes the first reference itself; null when
  // the memory cannot be had.
  static CBlobData* Allocate(unsigned aSize, const char* aSrc);

  unsigned m_dwSize = 0;
  char* m_pBuf = nullptr;
};
