// IUCFile: the engine's file interface, the operations of a C standard stream plus a
// whole-file lock, over a plain file, a buffered file or a file held in memory.
// A file object belongs to the one thread that uses it: nothing is locked, the reference
// count included. A new object has the count 0; its creator takes the first reference.
#pragma once

#include <cstddef>
#include <string>

#include "engine/base/engine_types.h"
#include "engine/base/reference_control.h"

class IUCFile : public IReferenceControl {
 public:
  virtual ~IUCFile() = default;

  virtual int fopen(const std::string& name, const std::string& mode) = 0;
  virtual int fclose() = 0;
  // whence: 0 from the start, 1 from the current position, 2 from the end.
  virtual int fseek(long offset, int whence) = 0;
  virtual int fflush() = 0;
  virtual size_t fwrite(const BYTE* data, size_t len) = 0;
  virtual size_t fwrite(const std::string& data) = 0;
  virtual size_t fread(BYTE* buf, size_t len) = 0;
  virtual INT ftell() = 0;
  virtual BOOL fEof() = 0;
  // An advisory write lock over the whole file, between processes (not threads).
  virtual int Lock(BOOL lock, BOOL wait) = 0;
  virtual const std::string& GetFileName() = 0;
  virtual void SetBufferSize(int size) = 0;
};

class CUCFileFactory {
 public:
  enum UC_FILE_TYPE : int { UC_FILE_SIMPLE = 0, UC_FILE_BUFFER = 1, UC_FILE_MEMORY = 2 };

  // A new file object of that kind with the reference count 0; null for an unknown kind.
  static IUCFile* CreateUCFile(UC_FILE_TYPE type);
};
