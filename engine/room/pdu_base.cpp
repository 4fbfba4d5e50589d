/*
 * Writes and reads the three header bytes in the same order, version first; both functions must
 * change together to stay compatible.
 */
#include "engine/room/pdu_base.h"

#include "engine/base/byte_stream.h"

BOOL pdu_base::encode(CDataPackage& pkg) {
  CByteStreamT<CDataPackage, CLittleEndianConvertor> os(pkg);
  os << version << type;
  return os.IsGood() ? TRUE : FALSE;
}

BOOL pdu_base::decode(CDataPackage& pkg) {
  CByteStreamT<CDataPackage, CLittleEndianConvertor> is(pkg);
  is >> version >> type;
  return is.IsGood() ? TRUE : FALSE;
}
