// Field kinds of the document and annotation records beyond those of the field-list codec: the
// string with a 32-bit length and the pen records' point lists.
#pragma once

#include <algorithm>
#include <bit>
#include <climits>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/pdu/pdu_codec.h"
#include "engine/pdu/pdu_field_kinds.h"
#include "engine/pdu/pdu_record_kinds.h"

// A string: u32 length, then the bytes (the page texts that can be long).
template <auto M>
struct CPduStr32 {
  template <class S>
  static int Put(CPduWriter& w, const S& s) {
    const std::string& text = s.*M;
    // A length beyond 32 bits must not wrap into a short valid one: it cannot fit the package.
    w.os.WriteStringWith4BytesLength(text.data(),
                                     text.size() > UINT32_MAX ? UINT32_MAX : static_cast<DWORD>(text.size()));
    return 0;
  }
  template <class S>
  static int Get(CPduReader& r, S& s) {
    r.is.ReadStringWith4BytesLength(s.*M);
    return 0;
  }
  template <class S>
  static size_t Size(const S& s) {
    return 4 + (s.*M).size();
  }
};

// A u32 point count, then x and y of each point (32 bits each: integers, or the bits of IEEE
// floats). Decoding empties the list and reads points until the count is reached or the data
// ends; the count alone never sizes anything.
template <auto M>
struct CPduPoints {
  template <class S>
  static int Put(CPduWriter& w, const S& s) {
    const auto& list = s.*M;
    w.os << static_cast<uint32>(list.size());
    for (const auto& p : list) w.os << Bits(p.x) << Bits(p.y);
    return 0;
  }
  template <class S>
  static int Get(CPduReader& r, S& s) {
    auto& list = s.*M;
    using P = typename std::remove_reference_t<decltype(list)>::value_type;
    list.clear();
    uint32 count = 0;
    r.is >> count;
    if (!r.is.IsGood()) return 0;
    list.reserve(std::min<size_t>(count, r.pkg.GetPackageLength() / 8));
    for (uint32 i = 0; i < count; ++i) {
      uint32 x = 0, y = 0;
      r.is >> x >> y;
      if (!r.is.IsGood()) break;
      P p;
      p.x = std::bit_cast<decltype(p.x)>(x);
      p.y = std::bit_cast<decltype(p.y)>(y);
      list.push_back(p);
    }
    return 0;
  }
  template <class S>
  static size_t Size(const S& s) {
    return 4 + 8 * (s.*M).size();
  }

 private:
  template <class T>
  static uint32 Bits(T v) {
    return std::bit_cast<uint32>(v);
  }
};
