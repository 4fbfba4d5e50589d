/*
 * Writes and reads the lottery record in one field order, base header, command, then winner list,
 * so a field added to one method has to be added to the other.
 */
#include "engine/modules/broadcast/bc_pdu.h"

#include "engine/base/byte_stream.h"

BOOL pdu_bc_lottery::encode(CDataPackage& pkg) {
  if (!pdu_base::encode(pkg)) return FALSE;
  CByteStreamT<CDataPackage, CLittleEndianConvertor> os(pkg);
  os << m_command;
  os.WriteString(m_strUserList.data(), static_cast<DWORD>(m_strUserList.size()));
  return os.IsGood() ? TRUE : FALSE;
}

BOOL pdu_bc_lottery::decode(CDataPackage& pkg) {
  if (!pdu_base::decode(pkg)) return FALSE;
  CByteStreamT<CDataPackage, CLittleEndianConvertor> is(pkg);
  is >> m_command >> m_strUserList;
  return is.IsGood() ? TRUE : FALSE;
}
