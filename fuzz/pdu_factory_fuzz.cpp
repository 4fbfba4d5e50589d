// The conference message factory over arbitrary bytes, as a transport hands them over (a window
// onto its receive buffer). Whatever decodes into a message is encoded again; a message that
// decoded cleanly must encode cleanly, decode cleanly from its encoding (now in a block of its
// own) and encode to the same bytes a second time. Run libFuzzer with -close_fd_mask=2
// (refused reads log every time) and -rss_limit_mb=512, ASAN_OPTIONS=quarantine_size_mb=64.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/data_package.h"
#include "engine/base/smart_pointer.h"
#include "engine/pdu/uc_pdu_base.h"
#include "engine/pdu/uc_pdu_class.h"

// Live heap bytes, where a sanitizer runtime tells them (null elsewhere).
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {

size_t LiveBytes() {
  return __sanitizer_get_current_allocated_bytes ? __sanitizer_get_current_allocated_bytes() : 0;
}

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Encodes into a package of GetLength() bytes; the bytes of the whole chain.
std::string Encode(CUcPduBase& pdu, int& rv) {
  const CUcPduClass* cls = FindUcPduClass(pdu.GetType());
  Check(cls != nullptr);
  const int length = cls->pfnGetLength(pdu);
  Check(length >= 2);
  CDataPackage pkg(static_cast<unsigned>(length));
  rv = cls->pfnEncode(pdu, pkg);
  return pkg.FlattenPackage();
}

CSmartPointer<CUcPduBase> Decode(CDataPackage& pkg, int& rv) {
  CUcPduBase* raw = nullptr;
  rv = CUcPduBase::DecodePdu(pkg, raw);
  Check(rv == 0 ? raw != nullptr : true);
  return CSmartPointer<CUcPduBase>(raw);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  const unsigned n = static_cast<unsigned>(size);
  CDataPackage wire(n, n ? reinterpret_cast<const char*>(data) : nullptr, 0, n);
  int rv = 0;
  const size_t before = LiveBytes();
  CSmartPointer<CUcPduBase> pdu = Decode(wire, rv);
  if (!pdu) return 0;
  // Counts of up to 65535 make arrays of default records; encoding thousands of them runs the
  // same code as encoding a few, so big messages stop here and the fuzzer stays fast.
  if (LiveBytes() - before > (1u << 20)) return 0;
  const bool clean = rv == 0;
  const std::string first = Encode(*pdu.Get(), rv);  // a partly decoded message must encode too
  if (!clean) return 0;
  Check(rv == 0);

  CDataPackage again(static_cast<unsigned>(first.size()));
  again.Write(first.data(), static_cast<unsigned>(first.size()));
  CSmartPointer<CUcPduBase> back = Decode(again, rv);
  Check(rv == 0);
  Check(back->GetType() == pdu->GetType());
  const std::string second = Encode(*back.Get(), rv);
  Check(rv == 0);
  Check(second == first);
  return 0;
}
