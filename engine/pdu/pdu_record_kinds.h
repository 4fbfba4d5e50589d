// The field kinds of records and lists for the field-list codec (pdu_codec.h): a record in
// place, an optional record, counted arrays, attached records, string lists, record lists that
// trust only the bytes they hold, the message's tail, and the inline arrays and lists whose
// records share the message's stream. Pure types; single-threaded like the codec.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/pdu/pdu_codec.h"
#include "engine/pdu/pdu_field_kinds.h"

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
