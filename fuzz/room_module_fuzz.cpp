// The room-module factory behind the 3010 carrier: arbitrary bytes arrive as the carried
// message of a conference message, come out of the carrier and go through the room-module
// factory; see pdu_round_trip.h for the check.
#include <string>

#include "engine/pdu/room_module_pdu.h"
#include "fuzz/pdu_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  std::string bytes("\xC2\x0B\x01\x00\x00\x00\x02\x00\x00\x00", 10);  // 3010, first id 1, destination 2
  bytes.append(reinterpret_cast<const char*>(data), size);
  CDataPackage wire = pdu_fuzz::Window(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  CUcPduBase* raw = nullptr;
  pdu_fuzz::Check(CUcPduBase::DecodePdu(wire, raw) == 0 && raw && raw->GetType() == 3010);
  CSmartPointer<CUcPduBase> carrier(raw);
  CDataPackage* carried = static_cast<CUcRoomAppDataBase*>(raw)->GetData();
  pdu_fuzz::Check((carried != nullptr) == (size != 0));
  if (!carried) return 0;
  pdu_fuzz::RoundTrip<CUcRoomModulePduBase, &FindRoomModulePduClass, &CUcRoomModulePduBase::DecodePdu>::Run(
      *carried);
  return 0;
}
