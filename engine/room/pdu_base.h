// pdu_base: the header that begins every module record: the version byte (always 1), then
// the 16-bit record type, little-endian. The high byte of the type names the record family,
// the low byte the record in it; the record's own fields follow at offset 3.
#pragma once

#include "engine/base/data_package.h"
#include "engine/base/engine_types.h"

struct pdu_base {
  explicit pdu_base(uint16 recordType = 0) : type(recordType) {}
  virtual ~pdu_base() = default;

  // 1 when the stream reported no error.
  BOOL encode(CDataPackage& pkg);
  // Reads version and type; the version is not checked. 0 on a short package.
  BOOL decode(CDataPackage& pkg);

  uint16 type = 0;
  uint8 version = 1;
};
