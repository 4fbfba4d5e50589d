// The file-transfer messages, little-endian behind the module record header (version 1, the
// type): the announcement of an uploaded file (ID, name, extension, owner, 32-bit size) and a
// command about a file (ID, command, an empty text; 1 removes the file).
//
// encode returns 1 when the byte stream reported no error, decode when every field was read.
// Threads: any; plain values.
#pragma once

#include <string>

#include "engine/base/data_package.h"
#include "engine/room/pdu_base.h"

enum : uint16 { PDU_TYPE_FT_FILE = 0x0C01, PDU_TYPE_FT_CMD = 0x0C02 };
enum : uint8 { FT_CMD_CANCEL = 1 };

struct pdu_ft_file : pdu_base {
  pdu_ft_file() : pdu_base(PDU_TYPE_FT_FILE) {}
  pdu_ft_file(uint32 id, const std::string& name, const std::string& ext, uint32 size, int64 owner)
      : pdu_base(PDU_TYPE_FT_FILE), m_dwFileId(id), m_strName(name), m_strExt(ext), m_llOwner(owner), m_dwSize(size) {}
  BOOL encode(CDataPackage& pkg);
  BOOL decode(CDataPackage& pkg);
  unsigned PackageSize() const { return static_cast<unsigned>(23 + m_strName.size() + m_strExt.size()); }

  uint32 m_dwFileId = 0;
  std::string m_strName;
  std::string m_strExt;
  int64 m_llOwner = 0;
  uint32 m_dwSize = 0;
};

struct pdu_ft_cmd : pdu_base {
  explicit pdu_ft_cmd(uint32 id = 0, uint8 command = 0) : pdu_base(PDU_TYPE_FT_CMD), m_dwFileId(id), m_cmd(command) {}
  BOOL encode(CDataPackage& pkg);
  BOOL decode(CDataPackage& pkg);

  uint32 m_dwFileId;
  uint8 m_cmd;
  std::string m_strText;
};
