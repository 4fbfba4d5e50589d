#include "engine/base/data_package.h"

#include <algorithm>

#include "engine/base/log_wrapper.h"

// A failed-assertion record quoting the check as the callers know it, where the check itself
// is written so that no pointer is moved outside its window.
#define DP_ASSERT_TEXT(ok, text) \
  ((ok) ? true : (CLogWrapper::WriteAssertion(__PRETTY_FUNCTION__, __LINE__, __FILE__, text), false))

CDataPackage::CDataPackage(unsigned aSize, const char* aData, unsigned aFlag, unsigned aWritten) {
  unsigned flag = aFlag & ~kConstructionMask;
  if (aData && OS_BIT_DISABLED(aFlag, kOwnBlock)) {
    SetWindow(const_cast<char*>(aData), aSize);
    flag |= DONT_DELETE;
  } else {
    if (aSize != 0) {
      // Allocate rather than CreateBlobData: the smart pointer takes the first reference.
      if (CBlobData* block = CBlobData::Allocate(aSize, nullptr)) {
        m_pDataBlock = block;
        SetWindow(block->GetBuf(), aSize);
      }
    }
    flag &= ~static_cast<unsigned>(DONT_DELETE);
  }
  if (aWritten != 0) AdvanceTopLevelWritePtr(aWritten);
  m_Flag = flag;
}

CDataPackage::CDataPackage(CBlobData* aDb, unsigned aFlag) : m_pDataBlock(aDb) {
  UC_ASSERT(OS_BIT_DISABLED(aFlag, CDataPackage::DONT_DELETE));
  if (aDb) SetWindow(aDb->GetBuf(), aDb->GetSize());
  m_Flag = aFlag & ~(static_cast<unsigned>(DONT_DELETE) | kConstructionMask);
}

void CDataPackage::SetWindow(char* aBegin, unsigned aSize) {
  m_pBeginPtr = m_pReadPtr = m_pWritePtr = aBegin;
  m_pEndPtr = aBegin + aSize;
}

int CDataPackage::AdvanceTopLevelReadPtr(unsigned aStep) {
  if (!DP_ASSERT_TEXT(aStep <= GetTopLevelLength(), "m_pWritePtr >= m_pReadPtr + aStep")) {
    return RV_ERROR_CHECK_FAILED;
  }
  m_pReadPtr += aStep;
  return RV_OK;
}

int CDataPackage::AdvanceTopLevelWritePtr(unsigned aStep) {
  if (!DP_ASSERT_TEXT(aStep <= GetTopLevelSpace(), "m_pWritePtr + aStep <= m_pEndPtr")) {
    return RV_ERROR_CHECK_FAILED;
  }
  m_pWritePtr += aStep;
  return RV_OK;
}

int CDataPackage::WritePartly(const void* aSrc, unsigned* aWritten) {
  unsigned room = GetTopLevelSpace();
  if (aSrc && room) memcpy(m_pWritePtr, aSrc, room);
  m_pWritePtr = m_pEndPtr;
  if (aWritten) *aWritten = room;
  return RV_ERROR_WOULD_BLOCK;
}

CDataPackage* CDataPackage::DuplicateTopLevel() const {
  CDataPackage* dup = nullptr;
  const unsigned readOffset = static_cast<unsigned>(m_pReadPtr - m_pBeginPtr);
  const unsigned writeOffset = static_cast<unsigned>(m_pWritePtr - m_pBeginPtr);
  if (OS_BIT_ENABLED(m_Flag, DONT_DELETE)) {
    UC_ASSERT(!m_pDataBlock);
    const unsigned size = static_cast<unsigned>(m_pEndPtr - m_pBeginPtr);
    dup = new CDataPackage(size, nullptr, m_Flag);
    // Only the unread bytes can ever be seen through the copy, so only they are copied.
    if (dup->GetTopLevelSpace() == size && size != 0) {
      memcpy(dup->m_pBeginPtr + readOffset, m_pReadPtr, writeOffset - readOffset);
    } else {
      dup->m_Flag |= DUPLICATED;
      return dup;  // no block could be had: an empty header
    }
  } else {
    dup = new CDataPackage(m_pDataBlock.Get(), m_Flag);
  }
  dup->m_pReadPtr = dup->m_pBeginPtr + readOffset;
  dup->m_pWritePtr = dup->m_pBeginPtr + writeOffset;
  dup->m_Flag |= DUPLICATED;
  return dup;
}

int CDataPackage::ReadChain(void* aDst, unsigned aCount, unsigned* aRead, unsigned char aAdvance) {
  char* out = static_cast<char*>(aDst);
  unsigned taken = 0;
  for (CDataPackage* p = this; p && taken < aCount; p = p->m_pNext) {
    unsigned n = std::min(p->GetTopLevelLength(), aCount - taken);
    if (n == 0) continue;
    if (out) memcpy(out + taken, p->m_pReadPtr, n);
    if (aAdvance) p->m_pReadPtr += n;
    taken += n;
  }
  if (aRead) *aRead = taken;
  return taken == aCount ? RV_OK : RV_ERROR_WOULD_BLOCK;
}

int CDataPackage::Peek(void* aDst, unsigned aCount, unsigned aOffset, unsigned* aRead) const {
  const CDataPackage* p = this;
  while (p && aOffset >= p->GetTopLevelLength()) {
    aOffset -= p->GetTopLevelLength();
    p = p->m_pNext;
  }
  if (!p && aOffset != 0) return RV_ERROR_WOULD_BLOCK;  // the offset lies beyond the data
  char* out = static_cast<char*>(aDst);
  unsigned taken = 0;
  for (; p && taken < aCount; p = p->m_pNext, aOffset = 0) {
    unsigned n = std::min(p->GetTopLevelLength() - aOffset, aCount - taken);
    if (out && n) memcpy(out + taken, p->m_pReadPtr + aOffset, n);
    taken += n;
  }
  if (aRead) *aRead = taken;
  return taken == aCount ? RV_OK : RV_ERROR_WOULD_BLOCK;
}

int CDataPackage::AdvancePackageWritePtr(unsigned aCount, unsigned* aWritten) {
  unsigned marked = 0;
  for (CDataPackage* pCurrent = this; pCurrent && marked < aCount; pCurrent = pCurrent->m_pNext) {
    // Memory filled behind the caller's back is only whole when nothing of the header was read.
    if (!DP_ASSERT_TEXT(pCurrent->m_pBeginPtr == pCurrent->m_pReadPtr,
                        "pCurrent->m_pBeginPtr == pCurrent->m_pReadPtr")) {
      LOG_ERROR("CDataPackage::AdvancePackageWritePtr, can't advance. m_pBeginPtr="
                << static_cast<const void*>(pCurrent->m_pBeginPtr)
                << " m_pReadPtr=" << static_cast<const void*>(pCurrent->m_pReadPtr));
      break;
    }
    unsigned n = std::min(pCurrent->GetTopLevelSpace(), aCount - marked);
    pCurrent->m_pWritePtr += n;
    marked += n;
  }
  if (aWritten) *aWritten = marked;
  return marked == aCount ? RV_OK : RV_ERROR_WOULD_BLOCK;
}

int CDataPackage::Update(const void* aSrc, unsigned aCount, unsigned aOffset) {
  UC_ASSERT_RETURN(aCount > 0 && aSrc, RV_ERROR_INVALID_ARG);
  const unsigned long long wanted = static_cast<unsigned long long>(aCount) + aOffset;
  if (!DP_ASSERT_TEXT(GetPackageLength() >= wanted, "GetPackageLength() >=(aCount + dwOffset)")) {
    return RV_ERROR_INVALID_ARG;
  }
  CDataPackage* p = this;
  while (aOffset >= p->GetTopLevelLength()) {
    aOffset -= p->GetTopLevelLength();
    p = p->m_pNext;
  }
  const char* in = static_cast<const char*>(aSrc);
  for (unsigned done = 0; done < aCount; p = p->m_pNext, aOffset = 0) {
    unsigned n = std::min(p->GetTopLevelLength() - aOffset, aCount - done);
    if (n) memcpy(p->m_pReadPtr + aOffset, in + done, n);
    done += n;
  }
  return RV_OK;
}

unsigned CDataPackage::GetPackageLength() const {
  unsigned total = 0;
  for (const CDataPackage* p = this; p; p = p->m_pNext) total += p->GetTopLevelLength();
  return total;
}

unsigned CDataPackage::GetPackageSpace() const {
  unsigned total = 0;
  for (const CDataPackage* p = this; p; p = p->m_pNext) total += p->GetTopLevelSpace();
  return total;
}

void CDataPackage::Append(CDataPackage* aMb) {
  CDataPackage* pMbMove = this;
  for (;;) {
    // Linking a header of this chain again would close a loop that every walk runs around.
    if (!DP_ASSERT_TEXT(aMb != pMbMove, "aMb != pMbMove")) return;
    if (!pMbMove->m_pNext) break;
    pMbMove = pMbMove->m_pNext;
  }
  pMbMove->m_pNext = aMb;
}

CDataPackage* CDataPackage::DuplicatePackage() const {
  CDataPackage* head = nullptr;
  CDataPackage** link = &head;
  for (const CDataPackage* p = this; p; p = p->m_pNext) {
    *link = p->DuplicateTopLevel();
    link = &(*link)->m_pNext;
  }
  return head;
}

void CDataPackage::DestroyPackage() {
  CDataPackage* kept = nullptr;  // the last header left to its owner
  for (CDataPackage* pMbMove = this; pMbMove;) {
    CDataPackage* next = pMbMove->m_pNext;
    if (OS_BIT_ENABLED(pMbMove->m_Flag, DUPLICATED)) {
      // A header left alone must not keep pointing at one freed here.
      if (kept) kept->m_pNext = next;
      delete pMbMove;
    } else {
      UC_ASSERT(OS_BIT_ENABLED(pMbMove->m_Flag, DUPLICATED));
      kept = pMbMove;
    }
    pMbMove = next;
  }
}

CDataPackage* CDataPackage::Disjoint(unsigned aStart) {
  CDataPackage* rest = nullptr;
  CDataPackage* p = this;
  for (; p; p = p->m_pNext) {
    const unsigned length = p->GetTopLevelLength();
    if (length == 0 && aStart == 0) continue;
    if (aStart == length) {
      rest = p->m_pNext;
      p->m_pNext = nullptr;
      break;
    }
    if (aStart < length) {
      rest = p->DuplicateTopLevel();
      rest->m_pNext = p->m_pNext;
      if (rest->GetTopLevelLength() == length) rest->m_pReadPtr += aStart;  // else no copy could be had
      p->m_pWritePtr = p->m_pReadPtr + aStart;
      p->m_pNext = nullptr;
      break;
    }
    aStart -= length;
  }
  if (!p) {
    // The length check is made here rather than up front, so the chain is walked once.
    DP_ASSERT_TEXT(aStart == 0, "aStart <= GetPackageLength()");
    return nullptr;
  }
  // The caller frees the rest with DestroyPackage, so it must hold heap headers only.
  CDataPackage* prev = nullptr;
  for (CDataPackage* q = rest; q;) {
    CDataPackage* next = q->m_pNext;
    if (OS_BIT_DISABLED(q->m_Flag, DUPLICATED)) {
      LOG_WARN("CDataPackage::Disjoint, there are not DUPLICATED blocks behind the disjointed block.");
      CDataPackage* dup = q->DuplicateTopLevel();
      dup->m_pNext = next;
      q->m_pNext = nullptr;
      (prev ? prev->m_pNext : rest) = dup;
      q = dup;
    }
    prev = q;
    q = next;
  }
  return rest;
}

unsigned CDataPackage::FillIov(iovec* aIov, unsigned aMax, unsigned& aTotal,
                               const CDataPackage*& aRest) const {
  unsigned filled = 0;
  aTotal = 0;
  aRest = nullptr;
  for (const CDataPackage* p = this; p; p = p->m_pNext) {
    const unsigned length = p->GetTopLevelLength();
    if (length == 0) continue;
    if (filled == aMax) {
      aRest = p;
      break;
    }
    aIov[filled].iov_base = p->m_pReadPtr;
    aIov[filled].iov_len = length;
    aTotal += length;
    ++filled;
  }
  return filled;
}

void CDataPackage::SavePackageReadPtr() {
  for (CDataPackage* i = this; i; i = i->m_pNext) i->m_pSaveReadPtr = i->m_pReadPtr;
}

void CDataPackage::RewindPackage(unsigned char aToSaved) {
  for (CDataPackage* i = this; i; i = i->m_pNext) {
    if (!aToSaved) {
      i->m_pReadPtr = i->m_pBeginPtr;
    } else if (!i->m_pSaveReadPtr) {
      UC_ASSERT(i->m_pSaveReadPtr || !i->m_pReadPtr);
    } else {
      // A header shortened since the save (Disjoint) must not read past its data.
      i->m_pReadPtr = std::min(i->m_pSaveReadPtr, i->m_pWritePtr);
    }
  }
}

CDataPackage* CDataPackage::ReclaimGarbage() {
  CDataPackage* kept = nullptr;
  CDataPackage* p = this;
  while (p && p->GetTopLevelLength() == 0) {
    CDataPackage* next = p->m_pNext;
    if (OS_BIT_ENABLED(p->m_Flag, DUPLICATED)) {
      if (kept) kept->m_pNext = next;
      delete p;
    } else {
      kept = p;
    }
    p = next;
  }
  return p;
}

std::string CDataPackage::FlattenPackage() const {
  size_t total = 0;
  for (const CDataPackage* p = this; p; p = p->m_pNext) total += p->GetTopLevelLength();
  std::string text;
  text.reserve(total);
  for (const CDataPackage* p = this; p; p = p->m_pNext) text.append(p->m_pReadPtr, p->GetTopLevelLength());
  return text;
}
