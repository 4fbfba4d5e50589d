#include "engine/modules/vote/vote_pdu.h"

bool PeekVotePduType(const CDataPackage& pkg, uint16& type) {
  unsigned char bytes[2];
  unsigned got = 0;
  if (pkg.Peek(bytes, 2, 1, &got) != 0 || got != 2) return false;
  type = static_cast<uint16>(bytes[0] | bytes[1] << 8);
  return true;
}
