/*
 * Writes and reads the two messages field by field in one fixed order, so encode and decode of a
 * type must change together. The base part goes first, and the stream's state is tested once,
 * after the last field.
 */
#include "engine/modules/ft/ft_pdu.h"

#include "engine/base/byte_stream.h"

using FtStream = CByteStreamT<CDataPackage, CLittleEndianConvertor>;

BOOL pdu_ft_file::encode(CDataPackage& pkg) {
  if (!pdu_base::encode(pkg)) return FALSE;
  FtStream os(pkg);
  os << m_dwFileId;
  os.WriteString(m_strName.data(), static_cast<DWORD>(m_strName.size()));
  os.WriteString(m_strExt.data(), static_cast<DWORD>(m_strExt.size()));
  os << m_llOwner << m_dwSize;
  return os.IsGood() ? TRUE : FALSE;
}

BOOL pdu_ft_file::decode(CDataPackage& pkg) {
  if (!pdu_base::decode(pkg)) return FALSE;
  FtStream is(pkg);
  is >> m_dwFileId >> m_strName >> m_strExt >> m_llOwner >> m_dwSize;
  return is.IsGood() ? TRUE : FALSE;
}

BOOL pdu_ft_cmd::encode(CDataPackage& pkg) {
  if (!pdu_base::encode(pkg)) return FALSE;
  FtStream os(pkg);
  os << m_dwFileId << m_cmd;
  // Written even when empty, because decode expects this field after the command.
  os.WriteString(m_strText.data(), static_cast<DWORD>(m_strText.size()));
  return os.IsGood() ? TRUE : FALSE;
}

BOOL pdu_ft_cmd::decode(CDataPackage& pkg) {
  if (!pdu_base::decode(pkg)) return FALSE;
  FtStream is(pkg);
  is >> m_dwFileId >> m_cmd >> m_strText;
  return is.IsGood() ? TRUE : FALSE;
}
