// The upload node's answers (and every other upload message): the upload message factory on
// arbitrary bytes. What decodes must encode to exactly its stated length and decode again to
// the same bytes; a data message keeps every byte after its type.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/upload/upload_pdu.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

std::string Reencode(CUpLoadPduBase& pdu) {
  CDataPackage* pkg = new CDataPackage(static_cast<unsigned>(pdu.GetEncodeLength()), nullptr, CDataPackage::DUPLICATED);
  Check(pdu.Encode(*pkg) == 0);
  std::string bytes = pkg->FlattenPackage();
  pkg->DestroyPackage();
  return bytes;
}

std::unique_ptr<CUpLoadPduBase> Decode(const std::string& bytes) {
  CDataPackage pkg(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                   static_cast<unsigned>(bytes.size()));
  return std::unique_ptr<CUpLoadPduBase>(CUpLoadPduBase::DecodePackage(pkg));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 200000) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<CUpLoadPduBase> pdu = Decode(input);
  if (!pdu) return 0;
  const std::string once = Reencode(*pdu);
  if (pdu->GetType() == UPLOAD_SEND_DATA) Check(once == input);
  std::unique_ptr<CUpLoadPduBase> back = Decode(once);
  Check(back && back->GetType() == pdu->GetType());
  Check(Reencode(*back) == once);
  return 0;
}
