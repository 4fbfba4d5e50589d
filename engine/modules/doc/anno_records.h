// The annotation records: one record class per annotation kind, and the cleaner record that
// carries an eraser. After the module record header every record but the cleaner has the same
// common part (annotation ID i64, document u32, page u32, the owner's low 32 bits u32) and then
// the kind's own fields. The three pen records carry the colour in the low 24 bits of their
// colour word and the highlighter flag in its top byte (1 normal, 0 highlighter).
//
// encode and decode return 1 when the byte stream reported no error. The pen decoders empty
// their point list and read points until the count is reached or the data ends.
// Threads: any; the records are plain values.
#pragma once

#include <string>
#include <vector>

#include "engine/modules/doc/pd_records.h"

enum : uint16 {
  PDU_TYPE_ANNO_CLEANER = 2049,
  PDU_TYPE_ANNO_POINTER = 2050,
  PDU_TYPE_ANNO_FREEPEN = 2051,
  PDU_TYPE_ANNO_TEXT = 2052,
  PDU_TYPE_ANNO_CIRCLE = 2053,
  PDU_TYPE_ANNO_RECT = 2054,
  PDU_TYPE_ANNO_LINE = 2055,
  PDU_TYPE_ANNO_LINE_EX = 2056,
  PDU_TYPE_ANNO_POINTER_EX = 2057,
  PDU_TYPE_ANNO_FREEPEN_EX = 2058,
  PDU_TYPE_ANNO_POINTER_F = 2064,
  PDU_TYPE_ANNO_FREEPEN_F = 2065,
  PDU_TYPE_ANNO_TEXT_F = 2066,
  PDU_TYPE_ANNO_RECT_F = 2067,
  PDU_TYPE_ANNO_LINE_F = 2068,
};

// Every record class below has these two operations.
#define PDU_ANNO_CODEC                               \
  BOOL encode(CDataPackage& pkg) {                   \
    return CPduCodec::PutRecord(*this, pkg) ? 1 : 0; \
  }                                                  \
  BOOL decode(CDataPackage& pkg) {                   \
    return CPduCodec::GetRecord(*this, pkg) ? 1 : 0; \
  }

// The part every record but the cleaner begins with.
struct pdu_anno_common : pdu_base {
  explicit pdu_anno_common(uint16 recordType) : pdu_base(recordType) {}
  int64 id = 0;
  uint32 docId = 0;
  uint32 pageId = 0;
  uint32 owner = 0;

  static constexpr auto Fields() {
    using S = pdu_anno_common;
    return CPduFields<PduHeaderFields, CPduInt<&S::id>, CPduInt<&S::docId>, CPduInt<&S::pageId>,
                      CPduInt<&S::owner>>{};
  }
  void From(const RtAnnoBase& a);
  void To(RtAnnoBase& a) const;
};
using PduAnnoCommonFields = decltype(pdu_anno_common::Fields());

struct pdu_anno_pointer : pdu_anno_common {
  explicit pdu_anno_pointer(uint16 recordType = PDU_TYPE_ANNO_POINTER) : pdu_anno_common(recordType) {}
  int32_t x = 0;
  int32_t y = 0;
  static constexpr auto Fields() {
    using S = pdu_anno_pointer;
    return CPduFields<PduAnnoCommonFields, CPduInt<&S::x>, CPduInt<&S::y>>{};
  }
  PDU_ANNO_CODEC
};

struct pdu_anno_pointer_ex : pdu_anno_pointer {
  pdu_anno_pointer_ex() : pdu_anno_pointer(PDU_TYPE_ANNO_POINTER_EX) {}
  uint8 shape = 0;
  static constexpr auto Fields() {
    using S = pdu_anno_pointer_ex;
    return CPduFields<decltype(pdu_anno_pointer::Fields()), CPduInt<&S::shape>>{};
  }
  PDU_ANNO_CODEC
};

struct pdu_anno_pointer_F : pdu_anno_common {
  pdu_anno_pointer_F() : pdu_anno_common(PDU_TYPE_ANNO_POINTER_F) {}
  float x = 0;
  float y = 0;
  uint8 shape = 0;
  static constexpr auto Fields() {
    using S = pdu_anno_pointer_F;
    return CPduFields<PduAnnoCommonFields, CPduFloat<&S::x>, CPduFloat<&S::y>, CPduInt<&S::shape>>{};
  }
  PDU_ANNO_CODEC
};

struct pdu_anno_freepen : pdu_anno_common {
  explicit pdu_anno_freepen(uint16 recordType = PDU_TYPE_ANNO_FREEPEN) : pdu_anno_common(recordType) {}
  uint32 colorWord = 0;
  uint8 lineSize = 0;
  std::vector<tagPOINT> points;
  static constexpr auto Fields() {
    using S = pdu_anno_freepen;
    return CPduFields<PduAnnoCommonFields, CPduInt<&S::colorWord>, CPduInt<&S::lineSize>,
                      CPduPoints<&S::points>>{};
  }
  PDU_ANNO_CODEC
};

struct pdu_anno_freepen_ex : pdu_anno_freepen {
  pdu_anno_freepen_ex() : pdu_anno_freepen(PDU_TYPE_ANNO_FREEPEN_EX) {}
  uint8 step = 0;
  static constexpr auto Fields() {
    using S = pdu_anno_freepen_ex;
    return CPduFields<decltype(pdu_anno_freepen::Fields()), CPduInt<&S::step>>{};
  }
  PDU_ANNO_CODEC
};

struct pdu_anno_freepen_F : pdu_anno_common {
  pdu_anno_freepen_F() : pdu_anno_common(PDU_TYPE_ANNO_FREEPEN_F) {}
  uint32 colorWord = 0;
  uint8 lineSize = 0;
  std::vector<POINT_F> points;
  uint8 step = 0;
  uint32 delay = 0;
  static constexpr auto Fields() {
    using S = pdu_anno_freepen_F;
    return CPduFields<PduAnnoCommonFields, CPduInt<&S::colorWord>, CPduInt<&S::lineSize>,
                      CPduPoints<&S::points>, CPduInt<&S::step>, CPduInt<&S::delay>>{};
  }
  PDU_ANNO_CODEC
};

struct pdu_anno_text : pdu_anno_common {
  pdu_anno_text() : pdu_anno_common(PDU_TYPE_ANNO_TEXT) {}
  uint32 color = 0;
  uint8 fontSize = 0;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::string text;
  static constexpr auto Fields() {
    using S = pdu_anno_text;
    return CPduFields<PduAnnoCommonFields, CPduInt<&S::color>, CPduInt<&S::fontSize>, CPduInt<&S::left>,
                      CPduInt<&S::top>, CPduInt<&S::right>, CPduInt<&S::bottom>, CPduStr<&S::text>>{};
  }
  PDU_ANNO_CODEC
};

struct pdu_anno_text_F : pdu_anno_common {
  pdu_anno_text_F() : pdu_anno_common(PDU_TYPE_ANNO_TEXT_F) {}
  uint32 color = 0;
  uint8 fontSize = 0;
  float left = 0, top = 0, right = 0, bottom = 0;
  std::string text;
  static constexpr auto Fields() {
    using S = pdu_anno_text_F;
    return CPduFields<PduAnnoCommonFields, CPduInt<&S::color>, CPduInt<&S::fontSize>, CPduFloat<&S::left>,
                      CPduFloat<&S::top>, CPduFloat<&S::right>, CPduFloat<&S::bottom>, CPduStr<&S::text>>{};
  }
  PDU_ANNO_CODEC
};

// The circle, rectangle and line records: the rectangle, colour and line size.
struct pdu_anno_box : pdu_anno_common {
  explicit pdu_anno_box(uint16 recordType) : pdu_anno_common(recordType) {}
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  uint32 color = 0;
  uint8 lineSize = 0;
  static constexpr auto Fields() {
    using S = pdu_anno_box;
    return CPduFields<PduAnnoCommonFields, CPduInt<&S::left>, CPduInt<&S::top>, CPduInt<&S::right>,
                      CPduInt<&S::bottom>, CPduInt<&S::color>, CPduInt<&S::lineSize>>{};
  }
  PDU_ANNO_CODEC
};
struct pdu_anno_circle : pdu_anno_box {
  pdu_anno_circle() : pdu_anno_box(PDU_TYPE_ANNO_CIRCLE) {}
};
struct pdu_anno_rect : pdu_anno_box {
  pdu_anno_rect() : pdu_anno_box(PDU_TYPE_ANNO_RECT) {}
};
struct pdu_anno_line : pdu_anno_box {
  explicit pdu_anno_line(uint16 recordType = PDU_TYPE_ANNO_LINE) : pdu_anno_box(recordType) {}
};

struct pdu_anno_line_ex : pdu_anno_line {
  pdu_anno_line_ex() : pdu_anno_line(PDU_TYPE_ANNO_LINE_EX) {}
  uint8 lineType = 0;
  static constexpr auto Fields() {
    using S = pdu_anno_line_ex;
    return CPduFields<decltype(pdu_anno_box::Fields()), CPduInt<&S::lineType>>{};
  }
  PDU_ANNO_CODEC
};

struct pdu_anno_rect_F : pdu_anno_common {
  explicit pdu_anno_rect_F(uint16 recordType = PDU_TYPE_ANNO_RECT_F) : pdu_anno_common(recordType) {}
  float left = 0, top = 0, right = 0, bottom = 0;
  uint32 color = 0;
  uint8 lineSize = 0;
  static constexpr auto Fields() {
    using S = pdu_anno_rect_F;
    return CPduFields<PduAnnoCommonFields, CPduFloat<&S::left>, CPduFloat<&S::top>, CPduFloat<&S::right>,
                      CPduFloat<&S::bottom>, CPduInt<&S::color>, CPduInt<&S::lineSize>>{};
  }
  PDU_ANNO_CODEC
};

struct pdu_anno_line_F : pdu_anno_rect_F {
  pdu_anno_line_F() : pdu_anno_rect_F(PDU_TYPE_ANNO_LINE_F) {}
  uint8 lineType = 0;
  static constexpr auto Fields() {
    using S = pdu_anno_line_F;
    return CPduFields<decltype(pdu_anno_rect_F::Fields()), CPduInt<&S::lineType>>{};
  }
  PDU_ANNO_CODEC
};

// 2049: an eraser, 27 bytes: its own ID, the annotation to remove (0: all of the page), the
// document and the page. It has no owner.
struct pdu_anno_cleaner : pdu_base {
  pdu_anno_cleaner() : pdu_base(PDU_TYPE_ANNO_CLEANER) {}
  int64 id = 0;
  int64 removedId = 0;
  uint32 docId = 0;
  uint32 pageId = 0;
  static constexpr auto Fields() {
    using S = pdu_anno_cleaner;
    return CPduFields<PduHeaderFields, CPduInt<&S::id>, CPduInt<&S::removedId>, CPduInt<&S::docId>,
                      CPduInt<&S::pageId>>{};
  }
  PDU_ANNO_CODEC
};

#undef PDU_ANNO_CODEC

// One message from an annotation of a kind that has a record, in a new package the caller
// owns and frees (DestroyPackage); other kinds leave out untouched and give false. The pen
// kinds clear the top byte of the annotation's own colour first.
bool encode(RtAnnoBase* anno, CDataPackage*& out);

// Fills anno, which must be of the kind the message's record type carries, from the record its
// kind names; what the stream failed to deliver stays zero or empty. True when the whole record
// was there; a kind without a record reads nothing and gives false.
bool decode(RtAnnoBase* anno, CDataPackage& message);

// The record type that carries an annotation kind (0 for none), and a new empty annotation of
// the kind a record type carries (null for the cleaner, the plain pointer and unknown types).
uint16 AnnoRecordType(RtAnnoType kind);
RtAnnoBase* NewAnnoForRecord(uint16 recordType);
