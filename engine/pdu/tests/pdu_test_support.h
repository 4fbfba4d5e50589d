// Helpers for the conference message tests: expected wire bytes written field by field from
// the message formats, encoding and decoding through the factory, and a dump of every wire
// field of a message (walked over its field list) to compare a message with its round trip.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/data_package.h"
#include "engine/base/smart_pointer.h"
#include "engine/pdu/av_module_pdu.h"
#include "engine/pdu/conference_pdu.h"
#include "engine/pdu/live_on_demand_pdu.h"
#include "engine/pdu/mcu_pdu.h"
#include "engine/pdu/pdu_records.h"
#include "engine/pdu/room_app_pdu.h"
#include "engine/pdu/room_module_pdu.h"
#include "engine/pdu/session_pdu.h"
#include "engine/pdu/uc_pdu_base.h"
#include "engine/pdu/uc_pdu_class.h"

namespace corvane_test {

// Little-endian wire bytes, built in the order a message format lists its fields.
class Wire {
 public:
  Wire& u8(uint64_t v) { return Int(v, 1); }
  Wire& u16(uint64_t v) { return Int(v, 2); }
  Wire& u32(uint64_t v) { return Int(v, 4); }
  Wire& u64(uint64_t v) { return Int(v, 8); }
  Wire& i32(int64_t v) { return Int(static_cast<uint64_t>(v), 4); }
  Wire& i64(int64_t v) { return Int(static_cast<uint64_t>(v), 8); }
  Wire& f32(float v) { return Int(std::bit_cast<uint32_t>(v), 4); }
  Wire& str(const std::string& s) {
    u16(s.size());
    m_bytes += s;
    return *this;
  }
  Wire& raw(const std::string& s) {
    m_bytes += s;
    return *this;
  }
  Wire& wire(const Wire& other) { return raw(other.m_bytes); }
  // A resource record: type, owner id, description, number, and the text for a text value.
  Wire& resource(const CUCResource& r) {
    u16(r.m_wType).u32(r.m_dwId).str(r.m_strDesc).u32(r.m_value.m_dwNumber);
    if (r.m_value.m_dwNumber == 0xFFFFFFFF) str(r.m_value.m_strText);
    return *this;
  }
  Wire& roster(const CUCRosterInfo& r) {
    return u32(r.m_dwFirst)
        .u64(r.m_llUserId)
        .u8(r.m_dwRole & 0xFF)
        .u64(r.m_llPrivilege)
        .u32(r.m_dwStatus)
        .u32(r.m_dwSixth)
        .u32(r.m_dwUserType)
        .u64(r.m_llPinOrder)
        .u64(r.m_llNinth)
        .str(r.m_strUserName)
        .str(r.m_strUserData);
  }
  const std::string& bytes() const { return m_bytes; }
  size_t size() const { return m_bytes.size(); }

 private:
  Wire& Int(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) m_bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  std::string m_bytes;
};

inline std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// A package holding a copy of the bytes in a block of its own.
class BytesPackage {
 public:
  explicit BytesPackage(const std::string& bytes) : m_pkg(static_cast<unsigned>(bytes.size())) {
    m_pkg.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
  }
  CDataPackage& pkg() { return m_pkg; }

 private:
  CDataPackage m_pkg;
};

// Encodes into a package of exactly GetLength() bytes; the bytes of the whole chain.
template <class T>
std::string Encoded(T& pdu, int* rv = nullptr) {
  CDataPackage pkg(static_cast<unsigned>(pdu.GetLength()));
  int result = pdu.Encode(pkg);
  if (rv) *rv = result;
  return pkg.FlattenPackage();
}

// Decodes through the factory; the message (held) and the result.
inline CSmartPointer<CUcPduBase> Decoded(const std::string& bytes, int* rv = nullptr) {
  BytesPackage in(bytes);
  CUcPduBase* pdu = nullptr;
  int result = CUcPduBase::DecodePdu(in.pkg(), pdu);
  if (rv) *rv = result;
  return CSmartPointer<CUcPduBase>(pdu);
}

// Decodes a body (no type code) into a message of class T directly.
template <class T>
int DecodeBody(T& pdu, const std::string& body) {
  BytesPackage in(body);
  return pdu.Decode(in.pkg());
}

// ---- field dumps ----

template <class F>
struct FieldDump;

template <class S>
void DumpAll(std::ostream& o, const S& s);

template <class... F>
struct FieldListDump;
template <class... F>
struct FieldListDump<CPduFields<F...>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    (FieldDump<F>::Do(o, s), ...);
  }
};

template <class S>
void DumpAll(std::ostream& o, const S& s) {
  FieldListDump<decltype(S::Fields())>::Do(o, s);
}
template <class... F>
struct FieldDump<CPduFields<F...>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    FieldListDump<CPduFields<F...>>::Do(o, s);
  }
};

template <class R>
void DumpRecords(std::ostream& o, const R* recs, size_t n) {
  o << "[" << n << ":";
  for (size_t i = 0; recs && i < n; ++i) {
    o << "{";
    DumpAll(o, recs[i]);
    o << "}";
  }
  o << "]";
}

template <auto M>
struct FieldDump<CPduInt<M>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    o << static_cast<long long>(s.*M) << ",";
  }
};
template <class W, auto M>
struct FieldDump<CPduAs<W, M>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    o << static_cast<unsigned long long>(s.*M) << ",";
  }
};
template <auto M, CPduTruth R, class W>
struct FieldDump<CPduBool<M, R, W>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    o << "b" << (s.*M ? 1 : 0) << ",";
  }
};
template <auto M>
struct FieldDump<CPduFlagByte<M>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    o << "f" << static_cast<int>(s.*M) << ",";
  }
};
template <auto M>
struct FieldDump<CPduFloat<M>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    o << s.*M << "f,";
  }
};
template <auto F, auto T>
struct FieldDump<CPduCopy<F, T>> {
  template <class S>
  static void Do(std::ostream&, const S&) {}
};
template <auto M>
struct FieldDump<CPduStr<M>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    o << "'" << s.*M << "',";
  }
};
template <auto M, auto V, class F>
struct FieldDump<CPduIf<M, V, F>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    if (s.*M == V) FieldDump<F>::Do(o, s);
  }
};
template <bool P, class F>
struct FieldDump<CPduPresent<P, F>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    if constexpr (P) FieldDump<F>::Do(o, s);
  }
};
template <auto M>
struct FieldDump<CPduInline<M>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    DumpAll(o, s.*M);
  }
};
template <auto M>
struct FieldDump<CPduRecord<M>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    o << "{";
    DumpAll(o, s.*M);
    o << "}";
  }
};
template <auto F, auto P>
struct FieldDump<CPduOptRecord<F, P>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    o << "opt" << static_cast<int>(s.*F);
    if ((s.*P).Get()) DumpRecords(o, (s.*P).Get(), 1);
    o << ",";
  }
};
template <auto M, class R>
struct FieldDump<CPduRecords<M, R>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    DumpRecords(o, (s.*M).Get(), (s.*M).Count());
  }
};
template <auto M>
struct FieldDump<CPduAttachCount<M>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    o << "n" << (s.*M).Count() << ",";
  }
};
template <auto M, class R>
struct FieldDump<CPduAttachRecords<M, R>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    const auto& list = s.*M;
    o << "[";
    for (uint16_t i = 0; i < list.Count(); ++i) {
      o << "{";
      DumpAll(o, *list.At(i));
      o << "}";
    }
    o << "]";
  }
};
template <auto M>
struct FieldDump<CPduStrings<M>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    o << "[";
    for (const auto& text : s.*M) o << "'" << text << "'";
    o << "]";
  }
};
template <auto M>
struct FieldDump<CPduRecordList<M>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    o << "[";
    for (const auto* rec : (s.*M).Items()) {
      o << "{";
      DumpAll(o, *rec);
      o << "}";
    }
    o << "]";
  }
};
template <auto M>
struct FieldDump<CPduTail<M>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    CDataPackage* data = (s.*M).Get();
    o << "tail'" << (data ? data->FlattenPackage() : std::string()) << "'";
  }
};
template <auto R, auto M>
struct FieldDump<CPduResourcesIfDone<R, M>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    if (s.*R == 0) FieldDump<CPduAttachRecords<M, CPduGoOn>>::Do(o, s);
  }
};
template <auto M>
struct FieldDump<CPduInlineArray<M>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    DumpRecords(o, (s.*M).Get(), (s.*M).Count());
  }
};
template <auto M>
struct FieldDump<CPduInlineList<M>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    FieldDump<CPduRecordList<M>>::Do(o, s);
  }
};
template <auto P, bool K>
struct FieldDump<CPduHeldEntry<P, K>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    DumpRecords(o, (s.*P).Get(), (s.*P).Get() ? 1 : 0);
  }
};
template <auto W, auto P>
struct FieldDump<CPduWordEntry<W, P>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    o << "w" << s.*W;
    FieldDump<CPduHeldEntry<P, false>>::Do(o, s);
  }
};
template <auto M, auto R>
struct FieldDump<CPduSettings<M, R>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    o << "n" << (s.*M).Count();
    DumpRecords(o, (s.*M).Get(), (s.*M).Get() && (s.*M).Count() > 0 ? (s.*M).Count() : 0);
  }
};
template <auto M, auto R>
struct FieldDump<CPduSequenceList<M, R>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    FieldDump<CPduRecordList<M>>::Do(o, s);
  }
};
template <auto M, auto L>
struct FieldDump<CPduRooms<M, L>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    FieldDump<CPduRecords<M, CPduGoOn>>::Do(o, s);
  }
};
template <auto C, auto E, auto A>
struct FieldDump<CPduSessionRecords<C, E, A>> {
  template <class S>
  static void Do(std::ostream& o, const S& s) {
    o << "n" << s.*C << ",";
    if ((s.*E).Get()) {
      o << "sessions'" << Hex((s.*E).Get()->FlattenPackage()) << "'";
    } else {
      std::string bytes;
      for (uint16_t i = 0; (s.*A).Get() && i < (s.*A).Count(); ++i) {
        CDataPackage one(14);
        (s.*A).Get()[i].Encode(one);
        bytes += one.FlattenPackage();
      }
      o << "sessions'" << Hex(bytes) << "'";
    }
  }
};

template <class S>
std::string Dump(const S& s) {
  std::ostringstream o;
  DumpAll(o, s);
  return o.str();
}

// One class checked against its format: built with its real constructor, the bytes that
// format gives for those values, and the GetLength the format gives (the bytes' size unless
// records or a payload travel behind the counted part).
// What the generic checks need of a family: its base, its factory, its class lookup and the
// width of its type code.
template <class Base>
struct Family;
template <>
struct Family<CUcPduBase> {
  static const CPduClassT<CUcPduBase>* Find(uint16_t type) { return FindUcPduClass(type); }
  static int DecodePdu(CDataPackage& pkg, CUcPduBase*& pdu) { return CUcPduBase::DecodePdu(pkg, pdu); }
  static Wire Type(uint16_t type) { return Wire().u16(type); }
};
template <>
struct Family<CUcRoomModulePduBase> {
  static const CPduClassT<CUcRoomModulePduBase>* Find(uint16_t type) { return FindRoomModulePduClass(type); }
  static int DecodePdu(CDataPackage& pkg, CUcRoomModulePduBase*& pdu) {
    return CUcRoomModulePduBase::DecodePdu(pkg, pdu);
  }
  static Wire Type(uint16_t type) { return Wire().u16(type); }
};

template <>
struct Family<CUcAvModulePduBase> {
  static const CPduClassT<CUcAvModulePduBase>* Find(uint16_t type) { return FindAvModulePduClass(type); }
  static int DecodePdu(CDataPackage& pkg, CUcAvModulePduBase*& pdu) {
    return CUcAvModulePduBase::DecodePdu(pkg, pdu);
  }
  static Wire Type(uint16_t type) { return Wire().u8(type); }
};
template <>
struct Family<CUcLiveOnDemandBase> {
  static const CPduClassT<CUcLiveOnDemandBase>* Find(uint16_t type) { return FindLiveOnDemandPduClass(type); }
  static int DecodePdu(CDataPackage& pkg, CUcLiveOnDemandBase*& pdu) {
    return CUcLiveOnDemandBase::DecodePdu(pkg, pdu);
  }
  static Wire Type(uint16_t type) { return Wire().u16(type); }
};

template <class T>
using BaseOf =
    std::conditional_t<std::is_base_of_v<CUcPduBase, T>, CUcPduBase,
                       std::conditional_t<std::is_base_of_v<CUcRoomModulePduBase, T>, CUcRoomModulePduBase,
                                          std::conditional_t<std::is_base_of_v<CUcAvModulePduBase, T>,
                                                             CUcAvModulePduBase, CUcLiveOnDemandBase>>>;

// Decodes through the family's factory; the message (held) and the result.
template <class Base>
CSmartPointer<Base> DecodedBy(const std::string& bytes, int* rv = nullptr) {
  BytesPackage in(bytes);
  Base* pdu = nullptr;
  int result = Family<Base>::DecodePdu(in.pkg(), pdu);
  if (rv) *rv = result;
  return CSmartPointer<Base>(pdu);
}

// One class checked against its format: built with its real constructor, the bytes that
// format gives for those values, and the GetLength the format gives (the bytes' size unless
// records or a payload travel behind the counted part).
template <class Base>
struct PduCaseT {
  std::string name;
  std::function<Base*()> build;
  std::function<std::string(const Base&)> dump;
  std::string wire;
  int length;
};
typedef PduCaseT<CUcPduBase> PduCase;

// body: the fields after the type code; length: GetLength when it is not the whole message.
template <class T, class Build>
PduCaseT<BaseOf<T>> Case(uint16_t type, Build build, const Wire& body, int length = -1) {
  using Base = BaseOf<T>;
  const std::string wire = Family<Base>::Type(type).wire(body).bytes();
  return PduCaseT<Base>{std::to_string(type), [build]() -> Base* { return build(); },
                        [](const Base& pdu) { return Dump(static_cast<const T&>(pdu)); }, wire,
                        length < 0 ? static_cast<int>(wire.size()) : length};
}

// Encodes the built message and checks bytes and length against the format, then decodes
// those bytes through the factory and checks the same class, the same fields and the same bytes.
template <class Base>
void CheckCase(const PduCaseT<Base>& c) {
  SCOPED_TRACE(c.name);
  CSmartPointer<Base> built(c.build());
  const CPduClassT<Base>* cls = Family<Base>::Find(built->GetType());
  ASSERT_NE(cls, nullptr);
  const std::string fields = c.dump(*built);
  const int length = cls->pfnGetLength(*built);
  EXPECT_EQ(length, c.length);
  std::string bytes;
  {
    CDataPackage pkg(static_cast<unsigned>(length));
    EXPECT_EQ(cls->pfnEncode(*built, pkg), 0);
    bytes = pkg.FlattenPackage();
  }
  EXPECT_EQ(Hex(bytes), Hex(c.wire));

  int rv = -1;
  CSmartPointer<Base> back = DecodedBy<Base>(bytes, &rv);
  ASSERT_EQ(rv, 0);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetType(), built->GetType());
  EXPECT_STREQ(Family<Base>::Find(back->GetType())->szName, cls->szName);
  EXPECT_EQ(c.dump(*back), fields);
  CDataPackage again(static_cast<unsigned>(cls->pfnGetLength(*back)));
  EXPECT_EQ(cls->pfnEncode(*back, again), 0);
  EXPECT_EQ(Hex(again.FlattenPackage()), Hex(c.wire));
}

// Checks every case and that the cases cover exactly the codes of the family's table (but for
// those the factory does not decode, which their own tests check).
template <class Base>
void CheckFamily(const std::vector<PduCaseT<Base>>& cases, std::span<const CPduClassT<Base>> family,
                 const std::set<uint16_t>& undecoded = {}) {
  std::set<uint16_t> covered, codes;
  for (const auto& c : cases) {
    CheckCase(c);
    covered.insert(static_cast<uint16_t>(std::stoi(c.name)));
  }
  for (const auto& cls : family) {
    if (!undecoded.count(cls.wType)) codes.insert(cls.wType);
  }
  EXPECT_EQ(covered, codes);
}

// The default-built message of each code has the format's length, and its encoding goes
// through the factory and back unchanged.
template <class Base = CUcPduBase>
void CheckDefaultLengths(const std::vector<std::pair<uint16_t, int>>& lengths) {
  for (auto [type, expected] : lengths) {
    SCOPED_TRACE(type);
    const CPduClassT<Base>* cls = Family<Base>::Find(type);
    ASSERT_NE(cls, nullptr);
    CSmartPointer<Base> pdu(cls->pfnCreate());
    EXPECT_EQ(pdu->GetType(), type);
    EXPECT_EQ(cls->pfnGetLength(*pdu), expected);
    CDataPackage pkg(static_cast<unsigned>(expected));
    EXPECT_EQ(cls->pfnEncode(*pdu, pkg), 0);
    const std::string bytes = pkg.FlattenPackage();
    EXPECT_EQ(bytes.size(), static_cast<size_t>(expected));
    int rv = -1;
    CSmartPointer<Base> back = DecodedBy<Base>(bytes, &rv);
    EXPECT_EQ(rv, 0);
    ASSERT_TRUE(back);
    CDataPackage again(static_cast<unsigned>(cls->pfnGetLength(*back)));
    EXPECT_EQ(cls->pfnEncode(*back, again), 0);
    EXPECT_EQ(Hex(again.FlattenPackage()), Hex(bytes));
  }
}

}  // namespace corvane_test
