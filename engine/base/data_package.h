// CDataPackage: one header of a chain of windows (begin <= read <= write <= end) onto memory
// blocks. A header either holds a shared CBlobData, so duplicating, splitting and appending
// never copy bytes, or (DONT_DELETE) wraps memory its creator keeps alive, which a duplicate
// then copies.
//
// Ownership: a header declared as a local or member is destroyed by its owner and releases
// only its own block, never the headers chained behind it. Headers made by DuplicateTopLevel,
// DuplicatePackage and Disjoint (or built with DUPLICATED) live on the heap; whoever receives
// such a chain frees it with DestroyPackage. Append hands the appended heap headers to the chain.
//
// Threads: a package belongs to one thread at a time and nothing here locks; only the blocks'
// reference counts may be touched from several threads.
#pragma once

#include <sys/uio.h>

#include <cstring>
#include <string>

#include "engine/base/blob_data.h"
#include "engine/base/result_codes.h"
#include "engine/base/smart_pointer.h"

class CDataPackage {
 public:
  enum Flag : unsigned {
    DONT_DELETE = 0x1,
    READ_LOCKED = 0x100,
    WRITE_LOCKED = 0x200,
    DUPLICATED = 0x20000,
  };
  // Construction only: take a block of the package's own although a data pointer is given.
  static constexpr unsigned kOwnBlock = 0x2;

  // A window onto aData (DONT_DELETE, nothing copied), or without aData (or with kOwnBlock)
  // a new block of aSize uninitialised bytes. aWritten bytes are marked written at once.
  explicit CDataPackage(unsigned aSize, const char* aData = nullptr, unsigned aFlag = 0,
                        unsigned aWritten = 0);
  // A window onto the whole of aDb, with one more reference to it.
  CDataPackage(CBlobData* aDb, unsigned aFlag);
  ~CDataPackage() = default;  // releases the block; the chain behind is not touched
  CDataPackage(const CDataPackage&) = delete;
  CDataPackage& operator=(const CDataPackage&) = delete;

  // ---- this header only ----
  char* GetTopLevelReadPtr() const { return m_pReadPtr; }
  char* GetTopLevelWritePtr() const { return m_pWritePtr; }
  unsigned GetTopLevelLength() const { return static_cast<unsigned>(m_pWritePtr - m_pReadPtr); }
  unsigned GetTopLevelSpace() const { return static_cast<unsigned>(m_pEndPtr - m_pWritePtr); }
  int AdvanceTopLevelReadPtr(unsigned aStep);
  int AdvanceTopLevelWritePtr(unsigned aStep);

  // Appends at this header's write position (the chain is not used). When the room is short
  // it copies what fits and returns 10013. A null aSrc moves the position without copying.
  int Write(const void* aSrc, unsigned aCount, unsigned* aWritten = nullptr) {
    if (aCount <= GetTopLevelSpace()) {
      if (aSrc && aCount) memcpy(m_pWritePtr, aSrc, aCount);
      m_pWritePtr += aCount;
      if (aWritten) *aWritten = aCount;
      return RV_OK;
    }
    return WritePartly(aSrc, aWritten);
  }

  // A new heap header (DUPLICATED) at the same offsets: over the same block, or for a wrapped
  // window over a block of its own holding a copy of the unread bytes.
  CDataPackage* DuplicateTopLevel() const;

  CDataPackage* GetNext() const { return m_pNext; }
  unsigned GetFlag() const { return m_Flag; }

  // ---- this header and all behind it ----
  // Takes up to aCount unread bytes in chain order (copied into aDst when given, consumed when
  // aAdvance is set); RV_ERROR_WOULD_BLOCK when the chain ended first, with what was there taken all the
  // same.
  int Read(void* aDst, unsigned aCount, unsigned* aRead = nullptr, unsigned char aAdvance = 1) {
    if (aCount <= GetTopLevelLength()) {
      if (aDst && aCount) memcpy(aDst, m_pReadPtr, aCount);
      if (aAdvance) m_pReadPtr += aCount;
      if (aRead) *aRead = aCount;
      return RV_OK;
    }
    return ReadChain(aDst, aCount, aRead, aAdvance);
  }
  // Like Read from aOffset bytes into the unread data, moving nothing.
  int Peek(void* aDst, unsigned aCount, unsigned aOffset, unsigned* aRead = nullptr) const;
  int AdvancePackageReadPtr(unsigned aCount, unsigned* aRead = nullptr) {
    return Read(nullptr, aCount, aRead, 1);
  }
  // Marks aCount bytes of the chain's free space as written (after a system call filled them).
  int AdvancePackageWritePtr(unsigned aCount, unsigned* aWritten = nullptr);
  // Overwrites aCount unread bytes in place from aOffset on, across headers.
  int Update(const void* aSrc, unsigned aCount, unsigned aOffset);

  unsigned GetPackageLength() const;
  unsigned GetPackageSpace() const;

  // Links aMb and its chain behind the last header; the chain takes over freeing its heap headers.
  void Append(CDataPackage* aMb);
  CDataPackage* DuplicatePackage() const;
  // Frees every DUPLICATED header of the chain, this one included.
  void DestroyPackage();
  // Keeps the first aStart unread bytes here and returns the rest as a chain of heap headers.
  CDataPackage* Disjoint(unsigned aStart);

  // Describes up to aMax headers with unread data; aRest gets the first one not described.
  unsigned FillIov(iovec* aIov, unsigned aMax, unsigned& aTotal, const CDataPackage*& aRest) const;

  void SavePackageReadPtr();
  // With aToSaved, every read position goes back to its saved one; without, to its window's begin.
  void RewindPackage(unsigned char aToSaved);
  // Frees the leading DUPLICATED headers that hold no unread data; returns the first with data.
  CDataPackage* ReclaimGarbage();

  std::string FlattenPackage() const;

 private:
  static constexpr unsigned kConstructionMask = kOwnBlock | 0xFF00;

  int WritePartly(const void* aSrc, unsigned* aWritten);  // fills the rest of the room
  int ReadChain(void* aDst, unsigned aCount, unsigned* aRead, unsigned char aAdvance);
  void SetWindow(char* aBegin, unsigned aSize);

  CDataPackage* m_pNext = nullptr;
  CSmartPointer<CBlobData> m_pDataBlock;
  char* m_pReadPtr = nullptr;
  char* m_pWritePtr = nullptr;
  char* m_pSaveReadPtr = nullptr;
  char* m_pBeginPtr = nullptr;
  char* m_pEndPtr = nullptr;
  unsigned m_Flag = 0;
};
