/*
 * Turns annotations into binary records and back. encode and decode switch on the annotation's
 * kind and give Put or Get the matching annotation class, record class and field copier; the
 * fields common to the kinds go through pdu_anno_common, and the cleaner is copied by hand. encode
 * leaves a new package to its caller, while decode fills an annotation that must already exist,
 * which NewAnnoForRecord can create from a record type. The copiers come in pairs, one for each
 * direction, so a field added to one belongs in the other too.
 */
#include "engine/modules/doc/anno_records.h"

namespace {

constexpr uint32 kNormalPen = 0x01000000;  // the top byte of a pen colour word: not a highlighter

// The pen kinds' colour word; the annotation keeps only the colour's 24 bits.
template <class Pen>
uint32 ColorWord(Pen& pen) {
  // Changes the annotation itself, so encoding a pen is not read-only. The mask has to come before
  // the addition, or a stray top byte would mix with the flag: 0xFF102030 becomes 0x00102030 in
  // the pen and 0x01102030 in the record, or 0x00102030 for a highlighter.
  pen.color &= 0x00FFFFFFu;
  return pen.highlight ? pen.color : pen.color + kNormalPen;
}
template <class Pen>
void TakeColorWord(uint32 word, Pen& pen) {
  pen.color = word;
  // A zero top byte means a highlighter: 0x00102030 is one and 0x01102030 is not. The word is
  // stored above with its top byte, which ColorWord masks off when the pen is encoded again.
  pen.highlight = word < kNormalPen;
}

// The message of one record: its own length (text kinds: 6 bytes more), in a new package.
template <class R>
bool Finish(R& rec, CDataPackage*& out, unsigned extra = 0) {
  // The length depends on the points or the text in the record, so the record must be completely
  // filled before it gets here.
  const int length = CPduCodec::RecordLength(rec);
  auto* pkg = new CDataPackage(static_cast<unsigned>(length) + extra, nullptr, CDataPackage::DUPLICATED);
  if (!rec.encode(*pkg)) {
    // A failed encode releases the package here and leaves out as it was. On success the caller
    // owns the package; whatever out pointed to before is not released.
    pkg->DestroyPackage();
    return false;
  }
  out = pkg;
  return true;
}

// One kind's record from its annotation: the common part, then what fill adds.
template <class A, class R, class Fill>
bool Put(RtAnnoBase& anno, CDataPackage*& out, Fill fill, unsigned extra = 0) {
  auto* kind = static_cast<A*>(anno.GetInterface(A::kType));
  // An annotation that does not offer the kind asked for ends here, before a package is made.
  if (!kind) return false;
  A& a = *kind;
  R r;
  r.From(a);
  fill(r, a);
  return Finish(r, out, extra);
}
// One kind's annotation from its record: the common part, then what take reads.
template <class A, class R, class Take>
bool Get(RtAnnoBase& anno, CDataPackage& message, Take take) {
  auto* kind = static_cast<A*>(anno.GetInterface(A::kType));
  if (!kind) return false;
  A& a = *kind;
  R r;
  // The result is kept and not acted on at once: what was read is copied even from a record cut
  // short. After false the annotation has already changed, so a caller cannot go on with it as if
  // nothing had happened.
  const bool whole = r.decode(message) != 0;
  r.To(a);
  take(r, a);
  return whole;
}

// The fields each family adds, both ways (integer and float kinds alike).
const auto kPoint = [](auto& r, auto& a) {
  r.x = a.point.x;
  r.y = a.point.y;
};
const auto kTakePoint = [](const auto& r, auto& a) {
  a.point.x = r.x;
  a.point.y = r.y;
};
const auto kShape = [](auto& r, auto& a) {
  kPoint(r, a);
  r.shape = a.pointType;
};
const auto kTakeShape = [](const auto& r, auto& a) {
  kTakePoint(r, a);
  a.pointType = r.shape;
};
// The annotation is taken by non-const reference because ColorWord masks its colour.
const auto kPen = [](auto& r, auto& a) {
  r.colorWord = ColorWord(a);
  r.lineSize = a.lineSize;
  r.points = a.points;
};
const auto kTakePen = [](const auto& r, auto& a) {
  TakeColorWord(r.colorWord, a);
  a.lineSize = r.lineSize;
  // Points are appended, while colour and line size are overwritten. A pen that holds 3 points and
  // decodes a record with 2 ends up with 5, so a stroke that should start afresh needs an empty
  // pen.
  a.points.insert(a.points.end(), r.points.begin(), r.points.end());
};
const auto kRect = [](auto& r, auto& a) {
  r.left = a.rect.left;
  r.top = a.rect.top;
  r.right = a.rect.right;
  r.bottom = a.rect.bottom;
};
const auto kTakeRect = [](const auto& r, auto& a) {
  a.rect.left = r.left;
  a.rect.top = r.top;
  a.rect.right = r.right;
  a.rect.bottom = r.bottom;
};
const auto kBox = [](auto& r, auto& a) {
  kRect(r, a);
  r.color = a.color;
  r.lineSize = a.lineSize;
};
const auto kTakeBox = [](const auto& r, auto& a) {
  kTakeRect(r, a);
  a.color = r.color;
  a.lineSize = r.lineSize;
};
// Used for LineEx and LineF. The plain Line goes with kBox, so its record carries no line type.
const auto kLine = [](auto& r, auto& a) {
  kBox(r, a);
  r.lineType = a.lineType;
};
const auto kTakeLine = [](const auto& r, auto& a) {
  kTakeBox(r, a);
  a.lineType = r.lineType;
};
const auto kText = [](auto& r, auto& a) {
  r.color = a.color;
  r.fontSize = a.fontSize;
  kRect(r, a);
  r.text = a.text;
};
const auto kTakeText = [](const auto& r, auto& a) {
  a.color = r.color;
  a.fontSize = r.fontSize;
  kTakeRect(r, a);
  a.text = r.text;
};

}  // namespace

void pdu_anno_common::From(const RtAnnoBase& a) {
  id = a.id();
  docId = a.docId;
  pageId = a.pageId;
  // The record has 32 bits for the owner, so a larger id keeps only its low half: 5000000000 goes
  // out as 705032704.
  owner = static_cast<uint32>(a.ownerId);
}

void pdu_anno_common::To(RtAnnoBase& a) const {
  a.m_id = id;
  a.docId = docId;
  a.pageId = pageId;
  // Widened from an unsigned value, so an owner above 0x7FFFFFFF does not come back negative.
  a.ownerId = static_cast<long long>(owner);
}

uint16 AnnoRecordType(RtAnnoType kind) {
  switch (kind) {
    case RtAnnoType_Pointer:
      return PDU_TYPE_ANNO_POINTER;
    case RtAnnoType_Freepen:
      return PDU_TYPE_ANNO_FREEPEN;
    case RtAnnoType_Cleaner:
      return PDU_TYPE_ANNO_CLEANER;
    case RtAnnoType_Text:
      return PDU_TYPE_ANNO_TEXT;
    case RtAnnoType_Circle:
      return PDU_TYPE_ANNO_CIRCLE;
    case RtAnnoType_Rect:
      return PDU_TYPE_ANNO_RECT;
    case RtAnnoType_Line:
      return PDU_TYPE_ANNO_LINE;
    case RtAnnoType_LineEx:
      return PDU_TYPE_ANNO_LINE_EX;
    case RtAnnoType_PointerEx:
      return PDU_TYPE_ANNO_POINTER_EX;
    case RtAnnoType_FreepenEx:
      return PDU_TYPE_ANNO_FREEPEN_EX;
    case RtAnnoType_PointerF:
      return PDU_TYPE_ANNO_POINTER_F;
    case RtAnnoType_FreepenF:
      return PDU_TYPE_ANNO_FREEPEN_F;
    case RtAnnoType_TextF:
      return PDU_TYPE_ANNO_TEXT_F;
    case RtAnnoType_RectF:
      return PDU_TYPE_ANNO_RECT_F;
    case RtAnnoType_LineF:
      return PDU_TYPE_ANNO_LINE_F;
    default:
      // 0 stands for a kind that has no record; a caller has to check for it before using the
      // type.
      return 0;
  }
}

// The caller owns the new annotation. The plain pointer and the cleaner have record types but no
// case here, so they give null like an unknown type, although decode can fill both when handed an
// object.
RtAnnoBase* NewAnnoForRecord(uint16 recordType) {
  switch (recordType) {
    case PDU_TYPE_ANNO_FREEPEN:
      return new RtAnnoFreepen;
    case PDU_TYPE_ANNO_TEXT:
      return new RtAnnoText;
    case PDU_TYPE_ANNO_CIRCLE:
      return new RtAnnoCircle;
    case PDU_TYPE_ANNO_RECT:
      return new RtAnnoRect;
    case PDU_TYPE_ANNO_LINE:
      return new RtAnnoLine;
    case PDU_TYPE_ANNO_LINE_EX:
      return new RtAnnoLineEx;
    case PDU_TYPE_ANNO_POINTER_EX:
      return new RtAnnoPointerEx;
    case PDU_TYPE_ANNO_FREEPEN_EX:
      return new RtAnnoFreepenEx;
    case PDU_TYPE_ANNO_POINTER_F:
      return new RtAnnoPointerF;
    case PDU_TYPE_ANNO_FREEPEN_F:
      return new RtAnnoFreepenF;
    case PDU_TYPE_ANNO_TEXT_F:
      return new RtAnnoTextF;
    case PDU_TYPE_ANNO_RECT_F:
      return new RtAnnoRectF;
    case PDU_TYPE_ANNO_LINE_F:
      return new RtAnnoLineF;
    default:
      return nullptr;
  }
}

// Returns false for null, for a kind without a record and for a failed write; in all three cases
// out is left untouched.
bool encode(RtAnnoBase* anno, CDataPackage*& out) {
  if (!anno) return false;
  RtAnnoBase& a = *anno;
  switch (a.type()) {
    case RtAnnoType_Pointer:
      return Put<RtAnnoPointer, pdu_anno_pointer>(a, out, kPoint);
    case RtAnnoType_PointerEx:
      return Put<RtAnnoPointerEx, pdu_anno_pointer_ex>(a, out, kShape);
    case RtAnnoType_PointerF:
      return Put<RtAnnoPointerF, pdu_anno_pointer_F>(a, out, kShape);
    case RtAnnoType_Freepen:
      return Put<RtAnnoFreepen, pdu_anno_freepen>(a, out, kPen);
    case RtAnnoType_FreepenEx:
      return Put<RtAnnoFreepenEx, pdu_anno_freepen_ex>(a, out, [](auto& r, auto& pen) {
        kPen(r, pen);
        // The record keeps the step in one byte, so a value above 255 would lose its upper bits.
        r.step = static_cast<uint8>(pen.stepType);
      });
    case RtAnnoType_FreepenF:
      return Put<RtAnnoFreepenF, pdu_anno_freepen_F>(a, out, [](auto& r, auto& pen) {
        kPen(r, pen);
        r.step = static_cast<uint8>(pen.stepType);
        r.delay = pen.delay;
      });
    case RtAnnoType_Cleaner: {
      auto* cleaner = static_cast<RtAnnoCleaner*>(a.GetInterface(RtAnnoType_Cleaner));
      if (!cleaner) return false;
      RtAnnoCleaner& c = *cleaner;
      // Filled without From and without an owner, unlike the kinds that go through Put.
      pdu_anno_cleaner r;
      r.id = c.id();
      r.removedId = c.removedId;
      r.docId = c.docId;
      r.pageId = c.pageId;
      return Finish(r, out);
    }
    case RtAnnoType_Text:
      // The 6 is added to the length the record reports for itself; the two text kinds are the
      // ones that pass it.
      return Put<RtAnnoText, pdu_anno_text>(a, out, kText, 6);
    case RtAnnoType_TextF:
      return Put<RtAnnoTextF, pdu_anno_text_F>(a, out, kText, 6);
    case RtAnnoType_Circle:
      return Put<RtAnnoCircle, pdu_anno_circle>(a, out, kBox);
    case RtAnnoType_Rect:
      return Put<RtAnnoRect, pdu_anno_rect>(a, out, kBox);
    case RtAnnoType_Line:
      return Put<RtAnnoLine, pdu_anno_line>(a, out, kBox);
    case RtAnnoType_LineEx:
      return Put<RtAnnoLineEx, pdu_anno_line_ex>(a, out, kLine);
    case RtAnnoType_RectF:
      return Put<RtAnnoRectF, pdu_anno_rect_F>(a, out, kBox);
    case RtAnnoType_LineF:
      return Put<RtAnnoLineF, pdu_anno_line_F>(a, out, kLine);
    default:
      return false;
  }
}

bool decode(RtAnnoBase* anno, CDataPackage& message) {
  if (!anno) return false;
  RtAnnoBase& a = *anno;
  // The choice goes by the annotation's kind and not by the message, so the caller must pair the
  // two; nothing in this function compares them.
  switch (a.type()) {
    case RtAnnoType_Pointer:
      return Get<RtAnnoPointer, pdu_anno_pointer>(a, message, kTakePoint);
    case RtAnnoType_PointerEx:
      return Get<RtAnnoPointerEx, pdu_anno_pointer_ex>(a, message, kTakeShape);
    case RtAnnoType_PointerF:
      return Get<RtAnnoPointerF, pdu_anno_pointer_F>(a, message, kTakeShape);
    case RtAnnoType_Freepen:
      return Get<RtAnnoFreepen, pdu_anno_freepen>(a, message, kTakePen);
    case RtAnnoType_FreepenEx:
      return Get<RtAnnoFreepenEx, pdu_anno_freepen_ex>(a, message, [](const auto& r, auto& pen) {
        kTakePen(r, pen);
        pen.stepType = r.step;
      });
    case RtAnnoType_FreepenF:
      return Get<RtAnnoFreepenF, pdu_anno_freepen_F>(a, message, [](const auto& r, auto& pen) {
        kTakePen(r, pen);
        pen.stepType = r.step;
        pen.delay = r.delay;
      });
    case RtAnnoType_Cleaner: {
      auto* cleaner = static_cast<RtAnnoCleaner*>(a.GetInterface(RtAnnoType_Cleaner));
      if (!cleaner) return false;
      RtAnnoCleaner& c = *cleaner;
      pdu_anno_cleaner r;
      // As in Get, the fields are copied whether or not the record was whole. The cleaner's
      // ownerId is not set here.
      const bool whole = r.decode(message) != 0;
      c.m_id = r.id;
      c.removedId = r.removedId;
      c.docId = r.docId;
      c.pageId = r.pageId;
      return whole;
    }
    case RtAnnoType_Text:
      return Get<RtAnnoText, pdu_anno_text>(a, message, kTakeText);
    case RtAnnoType_TextF:
      return Get<RtAnnoTextF, pdu_anno_text_F>(a, message, kTakeText);
    case RtAnnoType_Circle:
      return Get<RtAnnoCircle, pdu_anno_circle>(a, message, kTakeBox);
    case RtAnnoType_Rect:
      return Get<RtAnnoRect, pdu_anno_rect>(a, message, kTakeBox);
    case RtAnnoType_Line:
      return Get<RtAnnoLine, pdu_anno_line>(a, message, kTakeBox);
    case RtAnnoType_LineEx:
      return Get<RtAnnoLineEx, pdu_anno_line_ex>(a, message, kTakeLine);
    case RtAnnoType_RectF:
      return Get<RtAnnoRectF, pdu_anno_rect_F>(a, message, kTakeBox);
    case RtAnnoType_LineF:
      return Get<RtAnnoLineF, pdu_anno_line_F>(a, message, kTakeLine);
    default:
      return false;
  }
}
