// The desktop-sharing messages, little-endian behind the module record header (version 1, the
// type): the command (begin, end, ask the sharer to end), the stream information (the H.264
// configuration record, the coded size, the frame rate, the source's bits per pixel) and one
// encoded picture (key flag, time stamp, then the NAL units with 4-byte big-endian lengths up to
// the end of the message).
//
// encode returns 1 when the byte stream reported no error; decode returns 1 when every fixed
// field was read (the frame's payload is whatever follows). Threads: any; plain values.
#pragma once

#include <string>

#include "engine/base/data_package.h"
#include "engine/room/pdu_base.h"

enum : uint16 { PDU_TYPE_AS_INFO = 0x0901, PDU_TYPE_AS_DATA = 0x0902, PDU_TYPE_AS_CMD = 0x0903 };

enum : uint8 { AS_CMD_BEGIN = 1, AS_CMD_END = 2, AS_CMD_NOTIFY_END = 3, AS_CMD_BEGIN_FLAG = 4 };

// The channel flags of the three messages.
enum : uint16 { kAsCmdFlag = 262, kAsInfoFlag = 264, kAsKeyFrameFlag = 4, kAsFrameFlag = 5 };

struct pdu_as_cmd : pdu_base {
  explicit pdu_as_cmd(uint8 command = 0) : pdu_base(PDU_TYPE_AS_CMD), m_cmd(command) {}
  BOOL encode(CDataPackage& pkg);
  BOOL decode(CDataPackage& pkg);

  uint8 m_cmd;
  std::string m_strText;
};

struct pdu_as_info : pdu_base {
  pdu_as_info() : pdu_base(PDU_TYPE_AS_INFO) {}
  pdu_as_info(const std::string& record, uint32 width, uint32 height, uint8 fps, uint8 bpp)
      : pdu_base(PDU_TYPE_AS_INFO), m_strAvc(record), m_width(width), m_height(height), m_fps(fps), m_bpp(bpp) {}
  BOOL encode(CDataPackage& pkg);
  BOOL decode(CDataPackage& pkg);
  // The package size the senders build the message in.
  unsigned PackageSize() const { return static_cast<unsigned>(m_strAvc.size()) + 17; }

  std::string m_strAvc;
  uint32 m_width = 0;
  uint32 m_height = 0;
  uint8 m_fps = 0;
  uint8 m_bpp = 24;
};

struct pdu_as_data : pdu_base {
  pdu_as_data() : pdu_base(PDU_TYPE_AS_DATA) {}
  pdu_as_data(const std::string& payload, uint8 key, uint32 timeStamp)
      : pdu_base(PDU_TYPE_AS_DATA), m_strData(payload), m_key(key), m_timeStamp(timeStamp) {}
  BOOL encode(CDataPackage& pkg);
  BOOL decode(CDataPackage& pkg);
  unsigned PackageSize() const { return static_cast<unsigned>(m_strData.size()) + 12; }

  std::string m_strData;
  uint8 m_key = 0;
  uint32 m_timeStamp = 0;
};

// The 16-bit type at offset 1 of a module message; 0 for fewer than 3 bytes.
uint16 PeekAsType(const BYTE* data, DWORD len);

// Position-advancing byte access over a raw array: one byte, one byte out, 16 bits big-endian
// out and in, and a copy.
void GetCharA_AS(const unsigned char* buf, int& pos, unsigned short& value);
void PutCharA_AS(unsigned char* buf, int& pos, unsigned int value);
void PutUI16A_AS(unsigned char* buf, int& pos, unsigned int value);
void GetUI16A_AS(const unsigned char* buf, int& pos, unsigned short& value);
void PutDataA_AS(unsigned char* buf, int& pos, const unsigned char* src, int len);
