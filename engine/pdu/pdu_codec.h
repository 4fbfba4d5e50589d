// The field-list codec behind every conference message and record. A class names its wire
// fields once, in wire order, in `static constexpr auto Fields()`; its Encode, Decode and
// GetLength all walk that one list, so the length can never drift from what Encode writes.
//
// A field kind is a type with three static operations over the object S that holds it:
// Put(CPduWriter&, S&), Get(CPduReader&, S&) and Size(const S&). Put and Get return 0 to go on,
// or a code that ends the encode or decode with it. The kinds of single values are in
// pdu_field_kinds.h, those of records and lists in pdu_record_kinds.h.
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
