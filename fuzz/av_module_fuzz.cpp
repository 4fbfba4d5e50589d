// The AV-module factory over arbitrary module data; see pdu_round_trip.h for the check.
#include "engine/pdu/av_module_pdu.h"
#include "fuzz/pdu_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  CDataPackage wire = pdu_fuzz::Window(data, size);
  pdu_fuzz::RoundTrip<CUcAvModulePduBase, &FindAvModulePduClass, &CUcAvModulePduBase::DecodePdu>::Run(wire);
  return 0;
}
