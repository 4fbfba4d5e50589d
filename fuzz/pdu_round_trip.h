// The check the message fuzz targets share: decode arbitrary bytes with one family's factory;
// whatever message comes out is encoded again; one that decoded cleanly must encode cleanly,
// decode cleanly from its encoding (now in a block of its own) and encode to the same bytes a
// second time. Run libFuzzer with -close_fd_mask=2 (refused reads log every time) and
// -rss_limit_mb=512, ASAN_OPTIONS=quarantine_size_mb=64.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/data_package.h"
#include "engine/base/smart_pointer.h"
#include "engine/pdu/pdu_class.h"

// Live heap bytes, where a sanitizer runtime tells them (null elsewhere).
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace pdu_fuzz {

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

inline size_t LiveBytes() {
  return __sanitizer_get_current_allocated_bytes ? __sanitizer_get_current_allocated_bytes() : 0;
}

// Find: the family's class lookup; DecodePdu: its factory. Factories that report 0 for a short
// body hand over messages with defaults behind the cut; those must come back the same as well.
template <class Base, const CPduClassT<Base>* (*Find)(uint16), int (*DecodePdu)(CDataPackage&, Base*&)>
struct RoundTrip {
  static std::string Encode(Base& pdu, int& rv) {
    const CPduClassT<Base>* cls = Find(pdu.GetType());
    Check(cls != nullptr);
    const int length = cls->pfnGetLength(pdu);
    Check(length >= 1);
    CDataPackage pkg(static_cast<unsigned>(length));
    rv = cls->pfnEncode(pdu, pkg);
    return pkg.FlattenPackage();
  }

  static CSmartPointer<Base> Decode(CDataPackage& pkg, int& rv) {
    Base* raw = nullptr;
    rv = DecodePdu(pkg, raw);
    return CSmartPointer<Base>(raw);
  }

  // pkg: the input as the transport hands it over.
  static void Run(CDataPackage& pkg) {
    int rv = 0;
    const size_t before = LiveBytes();
    CSmartPointer<Base> pdu = Decode(pkg, rv);
    if (!pdu) return;
    // Counts of up to 65535 make arrays of default records; encoding thousands of them runs the
    // same code as encoding a few, so big messages stop here and the fuzzer stays fast.
    if (LiveBytes() - before > (1u << 20)) return;
    const bool good = rv == 0;
    const std::string first = Encode(*pdu.Get(), rv);  // a partly decoded message must encode too
    if (!good) return;
    Check(rv == 0);

    CDataPackage again(static_cast<unsigned>(first.size()));
    again.Write(first.data(), static_cast<unsigned>(first.size()));
    CSmartPointer<Base> back = Decode(again, rv);
    Check(rv == 0 && back && back->GetType() == pdu->GetType());
    const std::string second = Encode(*back.Get(), rv);
    Check(rv == 0);
    Check(second == first);
  }
};

// A window onto the fuzzer's bytes, like a transport's receive buffer.
inline CDataPackage Window(const uint8_t* data, size_t size) {
  const unsigned n = static_cast<unsigned>(size);
  return CDataPackage(n, n ? reinterpret_cast<const char*>(data) : nullptr, 0, n);
}

}  // namespace pdu_fuzz
