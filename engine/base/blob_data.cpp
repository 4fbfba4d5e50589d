#include "engine/base/blob_data.h"

#include <cstring>
#include <new>

#include "engine/base/result_codes.h"

CBlobData* CBlobData::Allocate(unsigned aSize, const char* aSrc) {
  // One allocation for the object and its bytes; sizeof keeps the bytes aligned like the object.
  void* memory = ::operator new(sizeof(CBlobData) + aSize, std::nothrow);
  if (!memory) return nullptr;
  char* bytes = static_cast<char*>(memory) + sizeof(CBlobData);
  if (aSrc) memcpy(bytes, aSrc, aSize);
  return new (memory) CBlobData(aSize, bytes);
}

int CBlobData::CreateBlobData(CBlobData*& aDb, unsigned aSize, const char* aSrc) {
  UC_ASSERT(!aDb);
  UC_ASSERT_RETURN(aSize > 0, RV_ERROR_INVALID_ARG);
  CBlobData* block = Allocate(aSize, aSrc);
  if (!block) return RV_ERROR_NO_MEMORY;
  block->AddReference();
  aDb = block;
  return RV_OK;
}

void CBlobData::OnReferenceDestory() {
  this->~CBlobData();
  ::operator delete(static_cast<void*>(this));
}
