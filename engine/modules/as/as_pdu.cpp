/*
 * Writes and reads the three sharing messages through a CDataPackage, and moves bytes in and out
 * of raw arrays. Each encode and decode lets pdu_base handle the header first and stops if that
 * fails, then streams its own fields in an order both sides must share. The raw-array 16-bit
 * helpers are big-endian, unlike the message stream.
 */
#include "engine/modules/as/as_pdu.h"

#include "engine/base/byte_stream.h"

using AsStream = CByteStreamT<CDataPackage, CLittleEndianConvertor>;

BOOL pdu_as_cmd::encode(CDataPackage& pkg) {
  if (!pdu_base::encode(pkg)) return FALSE;
  AsStream os(pkg);
  os << m_cmd;
  os.WriteString(m_strText.data(), static_cast<DWORD>(m_strText.size()));
  return os.IsGood() ? TRUE : FALSE;
}

BOOL pdu_as_cmd::decode(CDataPackage& pkg) {
  if (!pdu_base::decode(pkg)) return FALSE;
  AsStream is(pkg);
  is >> m_cmd >> m_strText;
  return is.IsGood() ? TRUE : FALSE;
}

BOOL pdu_as_info::encode(CDataPackage& pkg) {
  if (!pdu_base::encode(pkg)) return FALSE;
  AsStream os(pkg);
  os.WriteString(m_strAvc.data(), static_cast<DWORD>(m_strAvc.size()));
  os << m_width << m_height << m_fps << m_bpp;
  return os.IsGood() ? TRUE : FALSE;
}

BOOL pdu_as_info::decode(CDataPackage& pkg) {
  if (!pdu_base::decode(pkg)) return FALSE;
  AsStream is(pkg);
  is >> m_strAvc >> m_width >> m_height >> m_fps >> m_bpp;
  return is.IsGood() ? TRUE : FALSE;
}

BOOL pdu_as_data::encode(CDataPackage& pkg) {
  if (!pdu_base::encode(pkg)) return FALSE;
  AsStream os(pkg);
  os << m_key << m_timeStamp;
  // The payload goes out without a length, so it must stay the last field.
  if (!m_strData.empty()) os.Write(m_strData.data(), static_cast<DWORD>(m_strData.size()));
  return os.IsGood() ? TRUE : FALSE;
}

BOOL pdu_as_data::decode(CDataPackage& pkg) {
  if (!pdu_base::decode(pkg)) return FALSE;
  AsStream is(pkg);
  is >> m_key >> m_timeStamp;
  // Checked before flattening, so a message cut short in its fixed fields leaves m_strData
  // untouched.
  if (!is.IsGood()) return FALSE;
  m_strData = pkg.FlattenPackage();
  return TRUE;
}

uint16 PeekAsType(const BYTE* data, DWORD len) {
  if (!data || len < 3) return 0;
  // Low byte first: 01 02 09 gives 0x0902, PDU_TYPE_AS_DATA.
  return static_cast<uint16>(data[1] | (data[2] << 8));
}

void GetCharA_AS(const unsigned char* buf, int& pos, unsigned short& value) {
  value = buf[pos++];
}

void PutCharA_AS(unsigned char* buf, int& pos, unsigned int value) {
  buf[pos++] = static_cast<unsigned char>(value);
}

// Only the low 16 bits are kept: 0x12345 is stored as 23 45.
void PutUI16A_AS(unsigned char* buf, int& pos, unsigned int value) {
  buf[pos++] = static_cast<unsigned char>(value >> 8);
  buf[pos++] = static_cast<unsigned char>(value);
}

void GetUI16A_AS(const unsigned char* buf, int& pos, unsigned short& value) {
  value = static_cast<unsigned short>((buf[pos] << 8) | buf[pos + 1]);
  pos += 2;
}

// With len 0 nothing is copied, so src may then be null.
void PutDataA_AS(unsigned char* buf, int& pos, const unsigned char* src, int len) {
  if (len > 0) memcpy(buf + pos, src, static_cast<size_t>(len));
  pos += len;
}
