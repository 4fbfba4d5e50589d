// The media-file command 0x0E01, little-endian behind the module record header (version 1, the
// type): the command (1 start, 2 stop, 3 skip, 4 failed), the item ID text, a time (the start or
// skip position, or the played time of a stop) and the play times.
//
// encode returns 1 when the byte stream reported no error, decode when every field was read.
// Threads: any; a plain value.
#pragma once

#include <string>

#include "engine/base/data_package.h"
#include "engine/room/pdu_base.h"

enum : uint16 { PDU_TYPE_LOD_CMD = 0x0E01 };
enum : uint8 { LOD_CMD_START = 1, LOD_CMD_STOP = 2, LOD_CMD_SKIP = 3, LOD_CMD_FAILED = 4 };

struct pdu_lod_cmd : pdu_base {
  pdu_lod_cmd(uint8 command = 0, const std::string& id = std::string(), uint32 time = 0, int32_t playTimes = 0)
      : pdu_base(PDU_TYPE_LOD_CMD), m_cmd(command), m_strId(id), m_dwTime(time), m_iPlayTimes(playTimes) {}
  BOOL encode(CDataPackage& pkg);
  BOOL decode(CDataPackage& pkg);
  unsigned PackageSize() const { return static_cast<unsigned>(m_strId.size()) + 16; }

  uint8 m_cmd;
  std::string m_strId;
  uint32 m_dwTime;
  int32_t m_iPlayTimes;
};
