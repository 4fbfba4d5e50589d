/*
 * Turns a media-file command into bytes and back. Both directions begin with the base header, give
 * up if it fails, and then take the fields in the same order, so they must change together.
 */
#include "engine/modules/lod/lod_pdu.h"

#include "engine/base/byte_stream.h"

BOOL pdu_lod_cmd::encode(CDataPackage& pkg) {
  if (!pdu_base::encode(pkg)) return FALSE;
  CByteStreamT<CDataPackage, CLittleEndianConvertor> os(pkg);
  os << m_cmd;
  os.WriteString(m_strId.data(), static_cast<DWORD>(m_strId.size()));
  os << m_dwTime << m_iPlayTimes;
  return os.IsGood() ? TRUE : FALSE;
}

BOOL pdu_lod_cmd::decode(CDataPackage& pkg) {
  if (!pdu_base::decode(pkg)) return FALSE;
  CByteStreamT<CDataPackage, CLittleEndianConvertor> is(pkg);
  is >> m_cmd >> m_strId >> m_dwTime >> m_iPlayTimes;
  return is.IsGood() ? TRUE : FALSE;
}
