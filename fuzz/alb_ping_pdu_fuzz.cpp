// The load balancer's TCP answer: the ping message factory on arbitrary bytes. What decodes
// must encode to exactly its stated length and decode again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/smart_pointer.h"
#include "engine/selection/alb_ping_pdu.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

std::string Reencode(CAlbPingBase& pdu) {
  const int length = pdu.GetEncodeLength();
  CDataPackage pkg(static_cast<unsigned>(length));
  Check(pdu.Encode(pkg) == 0);
  Check(pkg.GetPackageLength() == static_cast<unsigned>(length));
  return pkg.FlattenPackage();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 200000) return 0;
  CDataPackage pkg(static_cast<unsigned>(size), reinterpret_cast<const char*>(data), CDataPackage::DONT_DELETE,
                   static_cast<unsigned>(size));
  CSmartPointer<CAlbPingBase> pdu(CAlbPingBase::DecodePdu(pkg));
  if (!pdu.Get()) return 0;
  const std::string once = Reencode(*pdu);
  CDataPackage again(static_cast<unsigned>(once.size()), once.data(), CDataPackage::DONT_DELETE,
                     static_cast<unsigned>(once.size()));
  CSmartPointer<CAlbPingBase> back(CAlbPingBase::DecodePdu(again));
  Check(back.Get() != nullptr && back->GetType() == pdu->GetType());
  Check(Reencode(*back) == once);
  return 0;
}
