// CArmCache: one numbered block of a file in the conference's file-block cache, either stored
// whole by its owner or put together from the pieces the server sends. Pieces must arrive in
// order, each at the length held so far; a piece that does not (out of order, overlapping, past
// the block's end, or of a block longer than the cache's cap) is refused and the bytes held are
// dropped, so a block is never assembled from mismatched pieces.
//
// A piece at position 0 starts the block afresh.
//
// Threads: engine main thread only (single-thread count; the last release deletes the block
// from a zero-delay timer). Ownership: the block owns its data chain; the cache manager holds the
// block by reference.
#pragma once

#include "engine/base/data_package.h"
#include "engine/base/engine_types.h"
#include "engine/base/mutex_wrapper.h"
#include "engine/thread/reference_control_timer_delete.h"

class CArmCache : public CReferenceControlTimerDeleteT<CSingleThreadMutexWrapper> {
 public:
  CArmCache(uint32 fileHandle, uint32 blockId) : m_dwFileHandle(fileHandle), m_dwBlockID(blockId) {}
  ~CArmCache() override;

  // Takes a piece of blockLen bytes at pos. 0 when the block is now whole, 10013 when more is
  // due, 10009 when the piece was refused (the bytes held are then dropped), 10012 for a piece of
  // a block that is already whole (nothing changes). maxBlockLen bounds the block's length.
  int ReceiveData(CDataPackage& data, DWORD blockLen, DWORD pos, DWORD maxBlockLen = 0xFFFFFFFF);
  int Push2File() { return 0; }

  uint8 IsWholeData() const { return m_bWhole; }
  // The bytes held so far (null when none); they stay the block's.
  CDataPackage* GetData() const { return m_data; }
  uint32 GetHeldLength() const { return m_data ? m_data->GetPackageLength() : 0; }
  uint32 GetBlockLen() const { return m_dwBlockLen; }
  uint32 GetFileHandle() const { return m_dwFileHandle; }
  uint32 GetBlockID() const { return m_dwBlockID; }
  // Forgets the bytes held; the block is empty and not whole.
  void Reset();

  // The manager's bookkeeping of the block: the tick of the last request sent for it or of the
  // last piece received (0: not asked), the priority it was asked with, whether it was asked
  // again since its last accepted first piece, its last use and whether it counts as a block
  // that can be fetched again (both for eviction).
  uint32 m_dwAskTick = 0;
  uint32 m_dwAskPriority = 0;
  uint8 m_bAskedAgain = 0;
  uint64_t m_useSeq = 0;
  uint8 m_bRefetchable = 0;

 private:
  uint32 m_dwFileHandle = 0;
  uint32 m_dwBlockID = 0;
  uint32 m_dwBlockLen = 0;
  uint8 m_bWhole = 0;
  CDataPackage* m_data = nullptr;
};
