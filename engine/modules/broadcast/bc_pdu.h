// The broadcast session's lottery message 0x0A06: little-endian, behind the module record
// header (version 1, the type): the command (1 start, 2 result, 3 cancel) and the winners as
// the host's application wrote them (a 16-bit byte count and the bytes; empty for 1 and 3).
//
// encode and decode return 1 when the byte stream reported no error; a failed decode leaves
// the fields behind the failure at their empty values. Threads: any; a plain value.
#pragma once

#include <string>

#include "engine/base/data_package.h"
#include "engine/room/pdu_base.h"

enum : uint16 { PDU_TYPE_BC_LOTTERY = 0x0A06 };

struct pdu_bc_lottery : pdu_base {
  explicit pdu_bc_lottery(uint8 command = 0, const std::string& userList = std::string())
      : pdu_base(PDU_TYPE_BC_LOTTERY), m_command(command), m_strUserList(userList) {}
  BOOL encode(CDataPackage& pkg);
  BOOL decode(CDataPackage& pkg);

  uint8 m_command;
  std::string m_strUserList;
};
