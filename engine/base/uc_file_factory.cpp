#include "engine/base/uc_buffer_file.h"
#include "engine/base/uc_file.h"
#include "engine/base/uc_file_memory.h"
#include "engine/base/uc_file_simple.h"

IUCFile* CUCFileFactory::CreateUCFile(UC_FILE_TYPE type) {
  switch (type) {
    case UC_FILE_SIMPLE:
      return new CUCFileSimple();
    case UC_FILE_BUFFER:
      return new CUCBufferFile();
    case UC_FILE_MEMORY:
      return new CUCFileMemory();
  }
  return nullptr;
}
