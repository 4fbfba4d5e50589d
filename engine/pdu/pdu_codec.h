// The field-list codec behind every conference message and record. A class names its wire
// fields once, in wire order, in `static constexpr auto Fields()`; its Encode, Decode and
// GetLength all walk that one list, so the length can never drift from what Encode writes.
//
// A field kind is a type with three static operations over the object S that holds it:
// Put(CPduWriter&, S&), Get(CPduReader&, S&) and Size(const S&). Put and Get return 0 to go on,
// or a code that ends the encode or decode with it.
//
// Records inside a message are written and read with a stream of their own, as the message
// formats require (a record's failure does not touch the message's stream status); a record
// whose stream fails marks the enclosing writer or reader damaged, which is what lists stop on.
//
// Single-threaded: an encode or decode runs on the caller's thread over the caller's package.
#pragma once

#include <bit>
#include <climits>
#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/byte_stream.h"
#include "engine/base/data_package.h"
#include "engine/base/result_codes.h"
#include "engine/pdu/pdu_holders.h"

typedef CByteStreamT<CDataPackage, CLittleEndianConvertor> CPduByteStream;

// One encode of one message or record into a package.
struct CPduWriter {
  explicit CPduWriter(CDataPackage& aPkg) : os(aPkg), pkg(aPkg) {}
  CPduByteStream os;
  CDataPackage& pkg;
  bool bDamaged = false;  // a record inside failed
};

// One decode of one message body or record from a package.
struct CPduReader {
  explicit CPduReader(CDataPackage& aPkg) : is(aPkg), pkg(aPkg) {}
  CPduByteStream is;
  CDataPackage& pkg;
  bool bDamaged = false;
  // Whether another record may be read: nothing has failed and data remains.
  bool CanRead() const { return is.IsGood() && !bDamaged && pkg.GetPackageLength() != 0; }
};

template <class T>
struct CPduMemberOf;
template <class C, class M>
struct CPduMemberOf<M C::*> {
  using Type = M;
};
template <auto M>
using CPduTypeOf = typename CPduMemberOf<decltype(M)>::Type;

template <class... F>
struct CPduFields {
  template <class S>
  static int Put(CPduWriter& w, S& s) {
    int rv = 0;
    (void)(((rv = F::Put(w, s)) == 0) && ...);
    return rv;
  }
  template <class S>
  static int Get(CPduReader& r, S& s) {
    int rv = 0;
    (void)(((rv = F::Get(r, s)) == 0) && ...);
    return rv;
  }
  template <class S>
  static size_t Size(const S& s) {
    return (size_t{0} + ... + F::Size(s));
  }
};

// How a list of records reacts to a record that fails (or is missing because the data ended).
// kEncode / kDecode: 0 stops the list and goes on with the message; otherwise the message ends
// with that code. bShrink: a failure after the first record shortens the count instead.
// kRefuse: the code for a 32-bit count larger than the data left could carry.
template <int kEncodeFail, int kDecodeFail, bool kShrink = false, int kRefuseCode = RV_ERROR_FAILURE>
struct CPduListRule {
  static constexpr int kEncode = kEncodeFail;
  static constexpr int kDecode = kDecodeFail;
  static constexpr bool bShrink = kShrink;
  static constexpr int kRefuse = kRefuseCode;
};
using CPduGoOn = CPduListRule<0, 0>;
using CPduStopFail = CPduListRule<RV_ERROR_FAILURE, RV_ERROR_FAILURE>;

class CPduCodec {
 public:
  template <class S>
  using FieldsOf = decltype(std::remove_const_t<S>::Fields());

  // A message: the type code, then the fields. kFail is the class's failure code for a stream
  // that failed, 0 for a class that reports success whatever the stream did.
  template <int kFail, class S>
  static int EncodeMessage(S& s, CDataPackage& pkg) {
    CPduWriter w(pkg);
    w.os << s.GetType();
    return Finish<kFail>(FieldsOf<S>::Put(w, s), w.os);
  }
  // The body only: the factory has consumed the type code.
  template <int kFail, class S>
  static int DecodeMessage(S& s, CDataPackage& pkg) {
    CPduReader r(pkg);
    return Finish<kFail>(FieldsOf<S>::Get(r, s), r.is);
  }
  template <class S>
  static int MessageLength(const S& s) {
    return Clamp(sizeof(s.GetType()) + FieldsOf<S>::Size(s));
  }

  template <int kFail, class R>
  static int EncodeRecord(R& rec, CDataPackage& pkg) {
    CPduWriter w(pkg);
    return Finish<kFail>(FieldsOf<R>::Put(w, rec), w.os);
  }
  template <int kFail, class R>
  static int DecodeRecord(R& rec, CDataPackage& pkg) {
    CPduReader r(pkg);
    return Finish<kFail>(FieldsOf<R>::Get(r, rec), r.is);
  }
  template <class R>
  static int RecordLength(const R& rec) {
    return Clamp(FieldsOf<R>::Size(rec));
  }

  // A record with its own stream; true when it and every record inside it went through.
  template <class R>
  static bool PutRecord(R& rec, CDataPackage& pkg) {
    CPduWriter w(pkg);
    return FieldsOf<R>::Put(w, rec) == 0 && w.os.IsGood() && !w.bDamaged;
  }
  template <class R>
  static bool GetRecord(R& rec, CDataPackage& pkg) {
    CPduReader r(pkg);
    return FieldsOf<R>::Get(r, rec) == 0 && r.is.IsGood() && !r.bDamaged;
  }

  template <class Rule, class R, class N>
  static int PutRecords(CPduWriter& w, R* recs, N count) {
    for (N i = 0; i < count; ++i) {
      if (!PutRecord(recs[i], w.pkg)) {
        w.bDamaged = true;
        return Rule::kEncode;
      }
    }
    return 0;
  }

  // Decodes up to count records in order. Reading stops at the first record that fails or
  // once the data is exhausted, so a count larger than the data costs no further reads; the
  // records behind keep their defaults. With bShrink the count is cut to the records read.
  template <class Rule, class R, class N>
  static int GetRecords(CPduReader& r, R* recs, N& count) {
    for (N i = 0; i < count; ++i) {
      if (r.CanRead() && GetRecord(recs[i], r.pkg)) continue;
      r.bDamaged = true;
      if constexpr (Rule::bShrink) {
        if (i == 0) return Rule::kDecode;
        count = i;
        return 0;
      }
      return Rule::kDecode;
    }
    return 0;
  }

  template <class R>
  static size_t RecordsLength(const R* recs, size_t count) {
    size_t n = 0;
    for (size_t i = 0; recs && i < count; ++i) n += FieldsOf<R>::Size(recs[i]);
    return n;
  }

  static int Clamp(size_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

  // The type code alone, for the family bases: 0, or 10009 when the stream failed.
  template <class T>
  static int PutType(CDataPackage& pkg, T type) {
    CPduByteStream os(pkg);
    os << type;
    return os.IsGood() ? RV_OK : RV_ERROR_CHECK_FAILED;
  }
  template <class T>
  static int GetType(CDataPackage& pkg, T& type) {
    CPduByteStream is(pkg);
    is >> type;
    return is.IsGood() ? RV_OK : RV_ERROR_CHECK_FAILED;
  }
  // The type code of an encoded message, nothing consumed: 0, or the package's 10013 when it
  // is shorter than the code (type untouched).
  template <class T>
  static int PeekType(CDataPackage& pkg, T& type) {
    unsigned char bytes[sizeof(T)];
    unsigned done = 0;
    const int rv = pkg.Read(bytes, sizeof(T), &done, 0);
    if (rv != RV_OK) return rv;
    T value = 0;
    for (size_t i = 0; i < sizeof(T); ++i) value = static_cast<T>(value | bytes[i] << (8 * i));
    type = value;
    return RV_OK;
  }

  static void PutString(CPduByteStream& os, const std::string& text) {
    // A length beyond 32 bits must not wrap into a short valid one.
    os.WriteString(text.data(), text.size() > UINT32_MAX ? UINT32_MAX : static_cast<DWORD>(text.size()));
  }

 private:
  template <int kFail>
  static int Finish(int rv, const CPduByteStream& stream) {
    if (rv != 0) return rv;
    return (kFail != 0 && !stream.IsGood()) ? kFail : 0;
  }
};

// ---- field kinds ----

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

// A record member written in place with a stream of its own; its result is not passed on.
template <auto M>
struct CPduRecord {
  template <class S>
  static int Put(CPduWriter& w, S& s) {
    if (!CPduCodec::PutRecord(s.*M, w.pkg)) w.bDamaged = true;
    return 0;
  }
  template <class S>
  static int Get(CPduReader& r, S& s) {
    if (!CPduCodec::GetRecord(s.*M, r.pkg)) r.bDamaged = true;
    return 0;
  }
  template <class S>
  static size_t Size(const S& s) {
    return CPduCodec::FieldsOf<CPduTypeOf<M>>::Size(s.*M);
  }
};

// A u8 flag (member F) and, while it is not 0, one record (a CPduRecordPtr member P) in place.
template <auto F, auto P>
struct CPduOptRecord {
  template <class S>
  static int Put(CPduWriter& w, S& s) {
    w.os << s.*F;
    auto& rec = s.*P;
    if (s.*F && rec.Get() && !CPduCodec::PutRecord(*rec.Get(), w.pkg)) w.bDamaged = true;
    if constexpr (!std::is_const_v<S>) rec.Forget();
    return 0;
  }
  template <class S>
  static int Get(CPduReader& r, S& s) {
    r.is >> s.*F;
    if (s.*F && !CPduCodec::GetRecord(*(s.*P).Make(), r.pkg)) r.bDamaged = true;
    return 0;
  }
  template <class S>
  static size_t Size(const S& s) {
    const auto* rec = (s.*P).Get();
    return 1 + (s.*F && rec ? CPduCodec::RecordLength(*rec) : 0);
  }
};

// A count (the CPduArray's count type: u16, or u32 where a format says so) and that many
// records in place, from a CPduArray member.
template <auto M, class Rule>
struct CPduRecords {
  template <class S>
  static int Put(CPduWriter& w, S& s) {
    auto& list = s.*M;
    w.os << list.Count();
    int rv = list.Get() ? CPduCodec::PutRecords<Rule>(w, list.Get(), list.Count()) : 0;
    if constexpr (!std::is_const_v<S>) list.Forget();
    return rv;
  }
  template <class S>
  static int Get(CPduReader& r, S& s) {
    auto& list = s.*M;
    decltype(list.Count()) count = 0;
    r.is >> count;
    // A 32-bit count could ask for more records than memory holds: no more than the data can carry.
    if constexpr (sizeof(count) > 2) {
      using R = std::remove_pointer_t<decltype(list.Get())>;
      if (count > r.pkg.GetPackageLength() / R::kMinWireLength) return Rule::kRefuse;
    }
    int rv = CPduCodec::GetRecords<Rule>(r, list.Make(count), count);
    list.SetCount(count);
    return rv;
  }
  template <class S>
  static size_t Size(const S& s) {
    const auto& list = s.*M;
    return sizeof(list.Count()) + CPduCodec::RecordsLength(list.Get(), list.Count());
  }
};

// The u16 count of a CPduAttached member; where its records go is CPduAttachRecords.
template <auto M>
struct CPduAttachCount {
  template <class S>
  static int Put(CPduWriter& w, const S& s) {
    w.os << (s.*M).Count();
    return 0;
  }
  template <class S>
  static int Get(CPduReader& r, S& s) {
    uint16 count = 0;
    r.is >> count;
    (s.*M).Received().Make(count);
    return 0;
  }
  template <class S>
  static size_t Size(const S&) {
    return 2;
  }
};

// The records of a CPduAttached member. Encoding links each record's cached encoding behind the
// package (GetLength does not count them; their blocks bring their own storage); a record that
// cannot be encoded fails the message with 10001. Decoding reads them in place.
template <auto M, class Rule>
struct CPduAttachRecords {
  template <class S>
  static int Put(CPduWriter& w, S& s) {
    return (s.*M).Link(w.pkg);
  }
  template <class S>
  static int Get(CPduReader& r, S& s) {
    auto& list = (s.*M).Received();
    uint16 count = list.Count();
    int rv = CPduCodec::GetRecords<Rule>(r, list.Get(), count);
    list.SetCount(count);
    return rv;
  }
  template <class S>
  static size_t Size(const S&) {
    return 0;
  }
};

// A u16 count and that many strings.
template <auto M>
struct CPduStrings {
  template <class S>
  static int Put(CPduWriter& w, const S& s) {
    const std::vector<std::string>& list = s.*M;
    const uint16 count = static_cast<uint16>(list.size());
    w.os << count;
    for (uint16 i = 0; i < count && w.os.IsGood(); ++i) CPduCodec::PutString(w.os, list[i]);
    return 0;
  }
  template <class S>
  static int Get(CPduReader& r, S& s) {
    uint16 count = 0;
    r.is >> count;
    std::vector<std::string>& list = s.*M;
    list.assign(count, std::string());
    // One failed read ends the list: the stream status already says the message failed.
    for (uint16 i = 0; i < count && r.is.IsGood(); ++i) r.is >> list[i];
    return 0;
  }
  template <class S>
  static size_t Size(const S& s) {
    size_t n = 2;
    const std::vector<std::string>& list = s.*M;
    for (size_t i = 0; i < (list.size() & 0xFFFF); ++i) n += 2 + list[i].size();
    return n;
  }
};

// A u16 count and that many records from a CPduOwnedList member. Encoding ignores the records'
// results. Decoding never trusts the count: it keeps only the records the bytes hold, in order,
// and stops at the first that fails or is cut short.
template <auto M>
struct CPduRecordList {
  template <class S>
  static int Put(CPduWriter& w, S& s) {
    auto& list = (s.*M).Items();
    w.os << static_cast<uint16>(list.size());
    for (auto* rec : list) {
      if (!CPduCodec::PutRecord(*rec, w.pkg)) w.bDamaged = true;
    }
    return 0;
  }
  template <class S>
  static int Get(CPduReader& r, S& s) {
    uint16 count = 0;
    r.is >> count;
    auto& list = s.*M;
    list.Clear();
    using R = std::remove_pointer_t<decltype(list.Add())>;
    for (uint16 i = 0; i < count; ++i) {
      R rec;
      if (!(r.CanRead() && CPduCodec::GetRecord(rec, r.pkg))) {
        r.bDamaged = true;
        break;
      }
      *list.Add() = std::move(rec);
    }
    return 0;
  }
  template <class S>
  static size_t Size(const S& s) {
    size_t n = 2;
    for (const auto* rec : (s.*M).Items())
      n += CPduCodec::FieldsOf<std::remove_pointer_t<decltype(rec)>>::Size(*rec);
    return n;
  }
};

// Everything to the end of the message, from a CPduPayload member: linked behind the package
// on encoding (not counted, not copied), a duplicate of the rest on decoding.
template <auto M>
struct CPduTail {
  template <class S>
  static int Put(CPduWriter& w, const S& s) {
    (s.*M).LinkBehind(w.pkg);
    return 0;
  }
  template <class S>
  static int Get(CPduReader& r, S& s) {
    (s.*M).Take(r.pkg);
    return 0;
  }
  template <class S>
  static size_t Size(const S&) {
    return 0;
  }
};

// Records written and read with the message's own stream, so that a record that fails is the
// message's failure: a u16 count and that many records, from a CPduArray member (kind
// CPduInlineArray) or a CPduOwnedList member (CPduInlineList). Reading makes count records and
// stops at the first failed read; the records behind keep their defaults.
template <auto M>
struct CPduInlineArray {
  template <class S>
  static int Put(CPduWriter& w, S& s) {
    auto& list = s.*M;
    w.os << list.Count();
    for (uint16 i = 0; list.Get() && i < list.Count(); ++i)
      CPduCodec::FieldsOf<Record<S>>::Put(w, list.Get()[i]);
    return 0;
  }
  template <class S>
  static int Get(CPduReader& r, S& s) {
    uint16 count = 0;
    r.is >> count;
    auto* recs = (s.*M).Make(count);
    for (uint16 i = 0; i < count && r.is.IsGood(); ++i) CPduCodec::FieldsOf<Record<S>>::Get(r, recs[i]);
    return 0;
  }
  template <class S>
  static size_t Size(const S& s) {
    return 2 + CPduCodec::RecordsLength((s.*M).Get(), (s.*M).Count());
  }

 private:
  template <class S>
  using Record = std::remove_pointer_t<decltype((std::declval<S&>().*M).Get())>;
};
template <auto M>
struct CPduInlineList {
  template <class S>
  static int Put(CPduWriter& w, S& s) {
    const auto& items = (s.*M).Items();
    w.os << static_cast<uint16>(items.size());
    for (auto* rec : items) CPduCodec::FieldsOf<std::remove_pointer_t<decltype(rec)>>::Put(w, *rec);
    return 0;
  }
  template <class S>
  static int Get(CPduReader& r, S& s) {
    uint16 count = 0;
    r.is >> count;
    auto& list = s.*M;
    list.Clear();
    for (uint16 i = 0; i < count; ++i) {
      auto* rec = list.Add();
      if (r.is.IsGood()) CPduCodec::FieldsOf<std::remove_pointer_t<decltype(rec)>>::Get(r, *rec);
    }
    return 0;
  }
  template <class S>
  static size_t Size(const S& s) {
    size_t n = 2;
    for (const auto* rec : (s.*M).Items())
      n += CPduCodec::FieldsOf<std::remove_pointer_t<decltype(rec)>>::Size(*rec);
    return n;
  }
};

// The three codec operations of a message class; its Fields() says what they move.
#define UC_PDU_CODEC_CONST(encodeFail, decodeFail)            \
  int Encode(CDataPackage& aPkg) const {                      \
    return CPduCodec::EncodeMessage<encodeFail>(*this, aPkg); \
  }                                                           \
  int Decode(CDataPackage& aPkg) {                            \
    return CPduCodec::DecodeMessage<decodeFail>(*this, aPkg); \
  }                                                           \
  int GetLength() const {                                     \
    return CPduCodec::MessageLength(*this);                   \
  }

// The same for a class whose Encode changes it (forgets borrowed records, keeps linked blocks).
#define UC_PDU_CODEC(encodeFail, decodeFail)                  \
  int Encode(CDataPackage& aPkg) {                            \
    return CPduCodec::EncodeMessage<encodeFail>(*this, aPkg); \
  }                                                           \
  int Decode(CDataPackage& aPkg) {                            \
    return CPduCodec::DecodeMessage<decodeFail>(*this, aPkg); \
  }                                                           \
  int GetLength() const {                                     \
    return CPduCodec::MessageLength(*this);                   \
  }
