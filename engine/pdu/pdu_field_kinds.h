// The field kinds of single values for the field-list codec (pdu_codec.h): integers, values held
// wider than they travel, truth values, flag bytes, floats, copies, strings, and the conditional,
// template-dependent and inline fields. Each has the static Put, Get and Size of a field kind.
// Pure types; single-threaded like the codec.
#pragma once

#include <bit>
#include <climits>
#include <cstddef>
#include <string>
#include <type_traits>

#include "engine/pdu/pdu_codec.h"

// An integer member, its own width on the wire.
template <auto M>
struct CPduInt {
  template <class S>
  static int Put(CPduWriter& w, const S& s) {
    w.os << s.*M;
    return 0;
  }
  template <class S>
  static int Get(CPduReader& r, S& s) {
    r.is >> s.*M;
    return 0;
  }
  template <class S>
  static size_t Size(const S&) {
    return sizeof(CPduTypeOf<M>);
  }
};

// A member held wider than it travels (an enumeration or a u32 sent as W).
template <class W, auto M>
struct CPduAs {
  template <class S>
  static int Put(CPduWriter& w, const S& s) {
    w.os << static_cast<W>(s.*M);
    return 0;
  }
  template <class S>
  static int Get(CPduReader& r, S& s) {
    W value = static_cast<W>(s.*M);
    r.is >> value;
    s.*M = static_cast<CPduTypeOf<M>>(value);
    return 0;
  }
  template <class S>
  static size_t Size(const S&) {
    return sizeof(W);
  }
};

// How a truth value sent as 1 or 0 reads back.
enum CPduTruth { PDU_NONZERO_IS_TRUE, PDU_ONLY_ONE_IS_TRUE, PDU_POSITIVE_IS_TRUE };

// A truth value sent as a W (u32 unless given) holding 1 or 0, read back by the rule R.
template <auto M, CPduTruth R, class W = uint32>
struct CPduBool {
  template <class S>
  static int Put(CPduWriter& w, const S& s) {
    w.os << static_cast<W>(s.*M ? 1 : 0);
    return 0;
  }
  template <class S>
  static int Get(CPduReader& r, S& s) {
    W value = 0;
    r.is >> value;
    if (!r.is.IsGood()) return 0;
    if constexpr (R == PDU_ONLY_ONE_IS_TRUE) {
      s.*M = value == 1;
    } else if constexpr (R == PDU_POSITIVE_IS_TRUE) {
      s.*M = static_cast<std::make_signed_t<W>>(value) > 0;
    } else {
      s.*M = value != 0;
    }
    return 0;
  }
  template <class S>
  static size_t Size(const S&) {
    return sizeof(W);
  }
};
template <auto M, bool kOnlyOne>
using CPduBool32 = CPduBool<M, kOnlyOne ? PDU_ONLY_ONE_IS_TRUE : PDU_NONZERO_IS_TRUE>;

// A byte written as held and read back as 1 for any value but 0.
template <auto M>
struct CPduFlagByte {
  template <class S>
  static int Put(CPduWriter& w, const S& s) {
    w.os << static_cast<uint8>(s.*M);
    return 0;
  }
  template <class S>
  static int Get(CPduReader& r, S& s) {
    uint8 value = 0;
    r.is >> value;
    if (r.is.IsGood()) s.*M = value != 0 ? 1 : 0;
    return 0;
  }
  template <class S>
  static size_t Size(const S&) {
    return 1;
  }
};

// An IEEE 754 single-precision member, as its 32 bits.
template <auto M>
struct CPduFloat {
  template <class S>
  static int Put(CPduWriter& w, const S& s) {
    w.os << std::bit_cast<uint32>(s.*M);
    return 0;
  }
  template <class S>
  static int Get(CPduReader& r, S& s) {
    uint32 bits = std::bit_cast<uint32>(s.*M);
    r.is >> bits;
    s.*M = std::bit_cast<float>(bits);
    return 0;
  }
  template <class S>
  static size_t Size(const S&) {
    return 4;
  }
};

// Nothing on the wire; on decoding, member To takes the value read into member From.
template <auto From, auto To>
struct CPduCopy {
  template <class S>
  static int Put(CPduWriter&, const S&) {
    return 0;
  }
  template <class S>
  static int Get(CPduReader&, S& s) {
    s.*To = s.*From;
    return 0;
  }
  template <class S>
  static size_t Size(const S&) {
    return 0;
  }
};

// A string: u16 length below 32767, then the bytes.
template <auto M>
struct CPduStr {
  template <class S>
  static int Put(CPduWriter& w, const S& s) {
    CPduCodec::PutString(w.os, s.*M);
    return 0;
  }
  template <class S>
  static int Get(CPduReader& r, S& s) {
    r.is >> s.*M;
    return 0;
  }
  template <class S>
  static size_t Size(const S& s) {
    return 2 + (s.*M).size();
  }
};

// Field F, present only while member M holds V (read before it).
template <auto M, auto V, class F>
struct CPduIf {
  template <class S>
  static int Put(CPduWriter& w, S& s) {
    return s.*M == V ? F::Put(w, s) : 0;
  }
  template <class S>
  static int Get(CPduReader& r, S& s) {
    return s.*M == V ? F::Get(r, s) : 0;
  }
  template <class S>
  static size_t Size(const S& s) {
    return s.*M == V ? F::Size(s) : 0;
  }
};

// Field F in the classes of a template that have it (kPresent), nothing in the others.
template <bool kPresent, class F>
struct CPduPresent {
  template <class S>
  static int Put(CPduWriter& w, S& s) {
    if constexpr (kPresent) return F::Put(w, s);
    return 0;
  }
  template <class S>
  static int Get(CPduReader& r, S& s) {
    if constexpr (kPresent) return F::Get(r, s);
    return 0;
  }
  template <class S>
  static size_t Size(const S& s) {
    if constexpr (kPresent) return F::Size(s);
    return 0;
  }
};

// A member whose own field list continues in the same stream.
template <auto M>
struct CPduInline {
  using L = decltype(CPduTypeOf<M>::Fields());
  template <class S>
  static int Put(CPduWriter& w, S& s) {
    return L::Put(w, s.*M);
  }
  template <class S>
  static int Get(CPduReader& r, S& s) {
    return L::Get(r, s.*M);
  }
  template <class S>
  static size_t Size(const S& s) {
    return L::Size(s.*M);
  }
};
