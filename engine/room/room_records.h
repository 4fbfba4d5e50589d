// The room's own records, carried with data flag 0x0001 between clients: the user-control
// commands to everyone (4097, the target a 32-bit session user ID) and to one user (4099, the
// target a 64-bit user ID), the roll-call result (4098) and the request for the clients' logs
// (4100). Each begins with the module record header (pdu_base); all integers little-endian,
// strings a 16-bit length and the bytes unless noted. encode and decode walk the same fields
// and are 1 when the byte stream reported no error.
#pragma once

#include <string>

#include "engine/room/pdu_base.h"

enum : uint16 {
  PDU_TYPE_ROOM_AV_CTRL = 4097,
  PDU_TYPE_ROOM_ROLLCALL_RESULT = 4098,
  PDU_TYPE_ROOM_AV_CTRL_2 = 4099,
  PDU_TYPE_ROOM_QUERY_USER_LOG = 4100,
};

struct pdu_room_user_ctrl : pdu_base {
  explicit pdu_room_user_ctrl(uint8 cmd = 0, uint32 tgt = 0, uint32 param = 0, std::string txt = {})
      : pdu_base(PDU_TYPE_ROOM_AV_CTRL), command(cmd), target(tgt), parameter(param), text(std::move(txt)) {}
  BOOL encode(CDataPackage& pkg);
  BOOL decode(CDataPackage& pkg);
  DWORD length() const { return 3 + 1 + 4 + 4 + 2 + static_cast<DWORD>(text.size()); }

  uint8 command;
  uint32 target;  // 0 addresses everyone
  uint32 parameter;
  std::string text;
};

struct pdu_room_user_ctrl2 : pdu_base {
  explicit pdu_room_user_ctrl2(uint8 cmd = 0, int64 tgt = 0, uint32 param = 0, std::string txt = {})
      : pdu_base(PDU_TYPE_ROOM_AV_CTRL_2), command(cmd), target(tgt), parameter(param), text(std::move(txt)) {}
  BOOL encode(CDataPackage& pkg);
  BOOL decode(CDataPackage& pkg);
  DWORD length() const { return 3 + 1 + 8 + 4 + 2 + static_cast<DWORD>(text.size()); }

  uint8 command;
  int64 target;  // 0 addresses everyone
  uint32 parameter;
  std::string text;
};

// Received only: which clients shall send their logs.
struct pdu_room_query_user_log : pdu_base {
  pdu_room_query_user_log() : pdu_base(PDU_TYPE_ROOM_QUERY_USER_LOG) {}
  BOOL encode(CDataPackage& pkg);
  BOOL decode(CDataPackage& pkg);
  DWORD length() const { return 3 + 1 + 4 + static_cast<DWORD>(value.size()); }

  uint8 kind = 0;
  std::string value;  // 32-bit length on the wire
};

// The printed roll-call result document, 32-bit length on the wire.
struct pdu_room_rollcall_result : pdu_base {
  explicit pdu_room_rollcall_result(std::string doc = {})
      : pdu_base(PDU_TYPE_ROOM_ROLLCALL_RESULT), document(std::move(doc)) {}
  BOOL encode(CDataPackage& pkg);
  BOOL decode(CDataPackage& pkg);
  DWORD length() const { return 3 + 4 + static_cast<DWORD>(document.size()); }

  std::string document;
};

// The record's bytes; empty when it could not be written.
template <class R>
std::string RecordBytes(R& record) {
  CDataPackage pkg(record.length());
  if (!record.encode(pkg)) return std::string();
  return pkg.FlattenPackage();
}
