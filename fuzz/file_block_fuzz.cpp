// The file-block cache's assembly of block pieces from the server: arbitrary pieces (any block,
// length, position and bytes) for four requested blocks, checked against a model of what an
// in-order assembly keeps: the bytes held are exactly the accepted pieces since the block's last
// start, never more than its length, and a complete block is its length. Input: records of a
// block byte (low 2 bits), a u32 block length and a u32 position (little-endian, low 17 bits),
// a length byte (times 64) and that many bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/data_package.h"
#include "engine/base/result_codes.h"
#include "engine/conference/arm_cache_mgr.h"
#include "engine/thread/heart_beat.h"
#include "engine/thread/thread_manager.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

class NullOwner : public IArmCacheOwner {
 public:
  int SendData(CDataPackage&, uint16) override { return 0; }
  uint32 GetSendFailTick() const override { return 0; }
  int HandleRoomData(CUcPduBase&, uint8) override { return 0; }
};

uint32_t U32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  CThreadManager::Instance();
  {
    NullOwner owner;
    CSmartPointer<CArmCacheMgr> mgr(new CArmCacheMgr(&owner));
    mgr->SetMaxBlockLen(1u << 16);
    std::string model[4];
    for (uint32 b = 0; b < 4; ++b) mgr->RequestCacheData(9, 1, b, static_cast<CRPriority>(0), 3, 1);
    size_t at = 0;
    while (at + 10 <= size) {
      const uint32 block = data[at] & 3;
      const uint32 blockLen = U32(data + at + 1) & 0x1FFFF;
      const uint32 pos = U32(data + at + 5) & 0x1FFFF;
      size_t len = static_cast<size_t>(data[at + 9]) * 64;
      at += 10;
      if (len > size - at) len = size - at;
      const std::string bytes(reinterpret_cast<const char*>(data + at), len);
      at += len;
      CDataPackage pkg(static_cast<unsigned>(len), bytes.data(), CDataPackage::DONT_DELETE, static_cast<unsigned>(len));
      CArmCache* cache = mgr->GetCache(1, block);
      Check(cache != nullptr);
      const bool whole = cache->IsWholeData();
      const int rv = mgr->HandleCacheDataReveive(1, block, blockLen, pos, pkg);
      if (whole || len == 0) {
        Check(rv == RV_ERROR_FOUND || rv == RV_ERROR_WOULD_BLOCK);
      } else if (rv == 0 || rv == RV_ERROR_WOULD_BLOCK) {
        model[block] = pos == 0 ? bytes : model[block] + bytes;
      } else {
        Check(rv == RV_ERROR_CHECK_FAILED);
        model[block].clear();
      }
      const std::string held = cache->GetData() ? cache->GetData()->FlattenPackage() : std::string();
      Check(held == model[block]);
      Check(held.size() <= cache->GetBlockLen() || held.empty());
      if (cache->IsWholeData()) Check(held.size() == cache->GetBlockLen());
    }
    mgr->Clear();
  }
  HeartBeat();  // deferred deletes of the blocks and the cache
  return 0;
}
