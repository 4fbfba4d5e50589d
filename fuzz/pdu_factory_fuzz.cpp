// The conference message factory (every family of conference codes, the MCU messages and the
// 3010 carrier included) over arbitrary bytes; see pdu_round_trip.h for the check.
#include "engine/pdu/uc_pdu_base.h"
#include "engine/pdu/uc_pdu_class.h"
#include "fuzz/pdu_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  CDataPackage wire = pdu_fuzz::Window(data, size);
  pdu_fuzz::RoundTrip<CUcPduBase, &FindUcPduClass, &CUcPduBase::DecodePdu>::Run(wire);
  return 0;
}
