// The document, page, command and annotation records against bytes written out field by field
// from the record tables: every kind encoded, at its bounds, and decoded back; what short and
// overlong input does.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "engine/modules/doc/anno_records.h"
#include "engine/modules/doc/pd_records.h"
#include "engine/modules/doc/tests/doc_test_support.h"

namespace corvane_test {
namespace {

// The buffer stays with the string, as DONT_DELETE says, so the string has to live as long as the
// package is read. That is why callers pass named strings and not temporaries. The size is given
// twice so that the bytes count as already written and can be decoded at once.
CDataPackage Wrap(const std::string& bytes) {
  return CDataPackage(static_cast<unsigned>(bytes.size()), bytes.data(), CDataPackage::DONT_DELETE,
                      static_cast<unsigned>(bytes.size()));
}

// A fresh annotation of the kind a record type carries (the cleaner and the pointer included).
std::unique_ptr<RtAnnoBase> ForRecord(uint16_t type) {
  // NewAnnoForRecord gives null for records 2049 and 2050, which a later test checks, so the
  // cleaner and the pointer are made here before it is asked.
  if (type == PDU_TYPE_ANNO_CLEANER) return std::make_unique<RtAnnoCleaner>();
  if (type == PDU_TYPE_ANNO_POINTER) return std::make_unique<RtAnnoPointer>();
  // A type without an annotation yields an empty pointer, which the caller has to test before
  // decoding into it.
  return std::unique_ptr<RtAnnoBase>(NewAnnoForRecord(type));
}

// Fills the fields the annotation kinds share and returns the derived type, so that a case can go
// on to set its own fields. The arguments run in the same order as those of Wire().common after
// the record type.
template <class A>
A* Base(A* a, long long id, uint32_t doc, uint32_t page, long long owner) {
  a->m_id = id;
  a->docId = doc;
  a->pageId = page;
  a->ownerId = owner;
  return a;
}

// One row of the round-trip table: an annotation, the exact message it must become, and the
// differences to expect after decoding. A null afterWire means the annotation comes back as it was
// made.
struct AnnoCase {
  const char* name;
  // Makes a new object on each call, and the caller owns it. The test calls it twice per case,
  // because encode may change the object it is given.
  std::function<RtAnnoBase*()> make;
  std::string bytes;
  // What the wire changes in the annotation it carries (owner halves, pen colour words).
  std::function<void(RtAnnoBase&)> afterWire;
};

std::vector<AnnoCase> AnnoCases() {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The longest text that encodes. One character more, 32,767, is refused in the test of overlong
  // texts.
  const std::string longText(32766, 't');
  // An annotation record has 32 bits for the owner. An owner of (1 << 32) + 5 is therefore sent as
  // 5 and decodes as 5, while the annotation's own id keeps its 64 bits.
  const auto ownerLow = [](RtAnnoBase& a) { a.ownerId = static_cast<uint32_t>(a.ownerId); };
  std::vector<AnnoCase> cases;
  // Coordinates are signed but written as 32-bit words, so -5 goes out as 0xFFFFFFFB and must come
  // back negative.
  cases.push_back({"pointer",
                   [] {
                     auto* a = Base(new RtAnnoPointer, 1, 2, 3, 4);
                     a->point = {-5, 6};
                     return a;
                   },
                   Wire().common(2050, 1, 2, 3, 4).u32(static_cast<uint32_t>(-5)).u32(6).b, nullptr});
  cases.push_back(
      {"pointer at its bounds",
       [] {
         auto* a = Base(new RtAnnoPointer, LLONG_MIN, UINT32_MAX, UINT32_MAX, (1LL << 32) + 5);
         a->point = {INT32_MIN, INT32_MAX};
         return a;
       },
       Wire().common(2050, LLONG_MIN, UINT32_MAX, UINT32_MAX, 5).u32(0x80000000u).u32(0x7FFFFFFF).b,
       ownerLow});
  // The layout of the plain pointer with one byte added at the end. The value 255 fills that byte
  // and has to come back unchanged.
  cases.push_back({"pointer with a shape",
                   [] {
                     auto* a = Base(new RtAnnoPointerEx, 9, 1, 2, 3);
                     a->point = {10, 20};
                     a->pointType = 255;
                     return a;
                   },
                   Wire().common(2057, 9, 1, 2, 3).u32(10).u32(20).u8(255).b, nullptr});
  cases.push_back({"float pointer",
                   [=] {
                     auto* a = Base(new RtAnnoPointerF, 9, 1, 2, 3);
                     a->point = {1.5f, -inf};
                     a->pointType = 2;
                     // Set to a value that must not reach the wire: the expected bytes end with
                     // pointType, and the decoded object holds 0 here.
                     a->reserved32 = 77;
                     return a;
                   },
                   Wire().common(2064, 9, 1, 2, 3).f32(1.5f).f32(-inf).u8(2).b,
                   [](RtAnnoBase& a) { static_cast<RtAnnoPointerF&>(a).reserved32 = 0; }});
  // A pen record is colour word, line size, point count, then x and y for each point. The top byte
  // of the colour word is 1 for a plain pen, so 0x0000FF is sent as 0x010000FF, and the decoded
  // annotation keeps that byte in its colour.
  cases.push_back({"free pen, 3 points",
                   [] {
                     auto* a = Base(new RtAnnoFreepen, 11, 1, 2, 3);
                     a->color = 0x0000FF;
                     a->lineSize = 4;
                     a->points = {{0, 0}, {1, 2}, {-3, 4}};
                     return a;
                   },
                   Wire()
                       .common(2051, 11, 1, 2, 3)
                       .u32(0x010000FF)
                       .u8(4)
                       .u32(3)
                       .u32(0)
                       .u32(0)
                       .u32(1)
                       .u32(2)
                       .u32(static_cast<uint32_t>(-3))
                       .u32(4)
                       .b,
                   [](RtAnnoBase& a) { static_cast<RtAnnoFreepen&>(a).color = 0x010000FF; }});
  // The caller's top byte is dropped and replaced: 0xAB0000FF is cut to 0x0000FF, and the top byte
  // stays 0 because that is how a highlighter differs from a plain pen. Without the cut, 0xAB
  // would be mixed up with that mark.
  cases.push_back({"highlighter whose colour had a top byte",
                   [] {
                     auto* a = Base(new RtAnnoFreepen, 11, 1, 2, 3);
                     a->color = 0xAB0000FF;
                     a->highlight = true;
                     a->points = {{7, 8}};
                     return a;
                   },
                   Wire().common(2051, 11, 1, 2, 3).u32(0x000000FF).u8(0).u32(1).u32(7).u32(8).b,
                   [](RtAnnoBase& a) { static_cast<RtAnnoFreepen&>(a).color = 0x000000FF; }});
  // With no points the count is still written as 0, and the step byte follows it directly. In
  // longer records the step byte comes after the last point, so a decoder must read the points to
  // find it.
  cases.push_back({"pen in steps without points",
                   [] {
                     auto* a = Base(new RtAnnoFreepenEx, 12, 1, 2, 3);
                     a->color = 0xFFFFFF;
                     a->lineSize = 255;
                     a->stepType = 3;
                     return a;
                   },
                   Wire().common(2058, 12, 1, 2, 3).u32(0x01FFFFFF).u8(255).u32(0).u8(3).b,
                   [](RtAnnoBase& a) { static_cast<RtAnnoFreepenEx&>(a).color = 0x01FFFFFF; }});
  // The float form ends with the step byte and then a 32-bit delay. The extreme coordinates show
  // that floats are carried bit for bit and not scaled or clamped.
  cases.push_back({"float pen in steps",
                   [=] {
                     auto* a = Base(new RtAnnoFreepenF, 13, 1, 2, 3);
                     a->color = 0x123456;
                     a->lineSize = 2;
                     a->points = {{0.25f, -1e30f}, {FLT_MAX, -FLT_MIN}};
                     a->stepType = 2;
                     a->delay = 2000;
                     return a;
                   },
                   Wire()
                       .common(2065, 13, 1, 2, 3)
                       .u32(0x01123456)
                       .u8(2)
                       .u32(2)
                       .f32(0.25f)
                       .f32(-1e30f)
                       .f32(FLT_MAX)
                       .f32(-FLT_MIN)
                       .u8(2)
                       .u32(2000)
                       .b,
                   [](RtAnnoBase& a) { static_cast<RtAnnoFreepenF&>(a).color = 0x01123456; }});
  // The cleaner has a layout of its own: its id, the removed annotation's id, document, page, and
  // no owner. The owner is 0 here because any other value would be lost and the comparison would
  // fail.
  cases.push_back({"cleaner of one annotation",
                   [] {
                     auto* a = Base(new RtAnnoCleaner, 21, 1, 2, 0);
                     a->removedId = LLONG_MAX;
                     return a;
                   },
                   Wire().head(2049).u64(21).u64(LLONG_MAX).u32(1).u32(2).b, nullptr});
  // A removed id left unset goes out as 0, which is what sets clearing the page apart from
  // removing one annotation.
  cases.push_back({"cleaner of the page", [] { return Base(new RtAnnoCleaner, 22, 1, 2, 0); },
                   Wire().head(2049).u64(22).u64(0).u32(1).u32(2).b, nullptr});
  // Text colours are sent whole, unlike pen colours: 0xFFFFFFFF keeps its top byte, so no
  // afterWire is needed. Colour and font size come before the rectangle here, whereas the shapes
  // below put the rectangle first.
  cases.push_back({"text",
                   [] {
                     auto* a = Base(new RtAnnoText, 31, 1, 2, 3);
                     a->color = 0xFFFFFFFF;
                     a->fontSize = 12;
                     a->rect = {1, 2, 3, 4};
                     a->text = "0123456789";
                     return a;
                   },
                   Wire()
                       .common(2052, 31, 1, 2, 3)
                       .u32(0xFFFFFFFF)
                       .u8(12)
                       .u32(1)
                       .u32(2)
                       .u32(3)
                       .u32(4)
                       .s16("0123456789")
                       .b,
                   nullptr});
  cases.push_back({"text at the string bound",
                   [=] {
                     auto* a = Base(new RtAnnoText, 32, 1, 2, 3);
                     a->text = longText;
                     return a;
                   },
                   Wire().common(2052, 32, 1, 2, 3).u32(0).u8(0).u32(0).u32(0).u32(0).u32(0).s16(longText).b,
                   nullptr});
  // The NaN is the reason the checks compare bytes and text: a NaN is unequal to itself, so
  // comparing the fields directly would fail even after a perfect round trip.
  cases.push_back({"float text",
                   [=] {
                     auto* a = Base(new RtAnnoTextF, 33, 1, 2, 3);
                     a->color = 5;
                     a->fontSize = 1;
                     a->rect.left = -0.5f;
                     a->rect.bottom = nan;
                     a->text = "";
                     return a;
                   },
                   Wire().common(2066, 33, 1, 2, 3).u32(5).u8(1).f32(-0.5f).f32(0).f32(0).f32(nan).s16("").b,
                   nullptr});
  // Three kinds that share one layout and differ in the record type alone, so one expected message
  // is built for them in the loop below. Each needs its own lambda because the classes differ.
  const std::vector<std::pair<uint16_t, std::function<RtAnnoBase*()>>> boxes = {
      {2053,
       [] {
         auto* a = Base(new RtAnnoCircle, 41, 1, 2, 3);
         a->rect = {INT32_MIN, -1, 0, INT32_MAX};
         a->color = 0xABCDEF;
         a->lineSize = 3;
         return a;
       }},
      {2054,
       [] {
         auto* a = Base(new RtAnnoRect, 41, 1, 2, 3);
         a->rect = {INT32_MIN, -1, 0, INT32_MAX};
         a->color = 0xABCDEF;
         a->lineSize = 3;
         return a;
       }},
      {2055, [] {
         auto* a = Base(new RtAnnoLine, 41, 1, 2, 3);
         a->rect = {INT32_MIN, -1, 0, INT32_MAX};
         a->color = 0xABCDEF;
         a->lineSize = 3;
         return a;
       }}};
  for (const auto& [type, make] : boxes)
    cases.push_back({"circle, rectangle or line", make,
                     Wire()
                         .common(type, 41, 1, 2, 3)
                         .u32(0x80000000u)
                         .u32(0xFFFFFFFF)
                         .u32(0)
                         .u32(0x7FFFFFFF)
                         .u32(0xABCDEF)
                         .u8(3)
                         .b,
                     nullptr});
  // The layout of the plain line plus one byte for the line type. The value 200 must pass through
  // both directions unaltered.
  cases.push_back({"line with ends",
                   [] {
                     auto* a = Base(new RtAnnoLineEx, 42, 1, 2, 3);
                     a->rect = {1, 2, 3, 4};
                     a->color = 1;
                     a->lineSize = 2;
                     a->lineType = 200;
                     return a;
                   },
                   Wire().common(2056, 42, 1, 2, 3).u32(1).u32(2).u32(3).u32(4).u32(1).u8(2).u8(200).b,
                   nullptr});
  // Fractions on both sides of zero catch any rounding or truncation to whole numbers on the way:
  // 10.9 must not turn into 10 or 11, nor -3.7 into -3 or -4.
  cases.push_back({"float rectangle",
                   [] {
                     auto* a = Base(new RtAnnoRectF, 43, 1, 2, 3);
                     a->rect.left = 10.9f;
                     a->rect.top = -3.7f;
                     a->rect.right = 20.2f;
                     a->rect.bottom = 5.5f;
                     a->color = 7;
                     a->lineSize = 1;
                     return a;
                   },
                   Wire().common(2067, 43, 1, 2, 3).f32(10.9f).f32(-3.7f).f32(20.2f).f32(5.5f).u32(7).u8(1).b,
                   nullptr});
  // 1e-40 is below the smallest normal float, so this case fails if a denormal value is flushed to
  // zero on either side.
  cases.push_back({"float line",
                   [] {
                     auto* a = Base(new RtAnnoLineF, 44, 1, 2, 3);
                     a->rect.right = 1e-40f;
                     a->color = 8;
                     a->lineSize = 9;
                     a->lineType = 1;
                     return a;
                   },
                   Wire().common(2068, 44, 1, 2, 3).f32(0).f32(0).f32(1e-40f).f32(0).u32(8).u8(9).u8(1).b,
                   nullptr});
  return cases;
}

// Each case is checked in two independent halves: encode against the handwritten bytes, then
// decode from those same bytes. Decoding the encoder's own output instead would let a mistake made
// alike on both sides pass.
TEST(DocRecordsTest, EveryAnnotationKindEncodesToItsBytesAndDecodesBack) {
  for (const AnnoCase& c : AnnoCases()) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<RtAnnoBase> a(c.make());
    CDataPackage* pkg = nullptr;
    ASSERT_TRUE(encode(a.get(), pkg));
    // Text kinds get 6 bytes of room more than they need; every other kind exactly its size.
    const bool text = a->type() == RtAnnoType_Text || a->type() == RtAnnoType_TextF;
    EXPECT_EQ(pkg->GetTopLevelSpace(), text ? 6u : 0u);
    // Take frees the package, so the check of its spare room has to come before this.
    EXPECT_EQ(Take(pkg), c.bytes);

    uint16_t type = 0;
    CDataPackage in = Wrap(c.bytes);
    // Peeking must leave the read position alone, because decode reads the record from its head in
    // the same package.
    ASSERT_TRUE(PeekRecordType(in, type));
    std::unique_ptr<RtAnnoBase> back = ForRecord(type);
    ASSERT_TRUE(back);
    EXPECT_TRUE(decode(back.get(), in));
    // Nothing may be left over. Unread bytes would be taken for the start of the next record in a
    // message that holds several.
    EXPECT_EQ(in.GetPackageLength(), 0u);
    // Built afresh rather than reusing the encoded object, whose colour encode may have changed.
    std::unique_ptr<RtAnnoBase> expected(c.make());
    if (c.afterWire) c.afterWire(*expected);
    EXPECT_EQ(AnnoText(back.get()), AnnoText(expected.get()));
  }
  // The pen kinds keep the colour's low 24 bits in the application's own object.
  RtAnnoFreepen pen;
  pen.color = 0xAB0000FF;
  CDataPackage* pkg = nullptr;
  ASSERT_TRUE(encode(&pen, pkg));
  Take(pkg);
  // Encoding writes to its argument: 0xAB0000FF has become 0x0000FF. The top byte of 1 that marks
  // a plain pen goes to the wire and not into this object.
  EXPECT_EQ(pen.color, 0x0000FFu);
}

TEST(DocRecordsTest, KindsWithoutARecordAndOverlongTextsEncodeNothing) {
  // A marker address that is compared but never dereferenced. Starting from null could not tell a
  // pointer left alone from one that a refused encode had reset.
  CDataPackage* untouched = reinterpret_cast<CDataPackage*>(0x1);
  RtAnnoBase plain;
  EXPECT_FALSE(encode(&plain, untouched));
  EXPECT_EQ(untouched, reinterpret_cast<CDataPackage*>(0x1));
  RtAnnoText text;
  text.text.assign(32767, 'x');
  EXPECT_FALSE(encode(&text, untouched));
  EXPECT_EQ(untouched, reinterpret_cast<CDataPackage*>(0x1));
  // The cleaner and pointer types have records but are not made by this factory, and 2059 is a
  // type that no case above uses. All three must give null.
  EXPECT_EQ(NewAnnoForRecord(2049), nullptr);
  EXPECT_EQ(NewAnnoForRecord(2050), nullptr);
  EXPECT_EQ(NewAnnoForRecord(2059), nullptr);
  // The value 0 means that the kind has no record.
  EXPECT_EQ(AnnoRecordType(static_cast<RtAnnoType>(12)), 0);
}

TEST(DocRecordsTest, ShortRecordsKeepWhatArrivedAndSayTheyAreIncomplete) {
  // A pen record announcing 1,000 points that carries 10 (and no step byte).
  Wire w;
  // The announced count asks for 8,000 bytes of points, and the loop supplies 80.
  w.common(2058, 5, 1, 2, 3).u32(0x01000001).u8(1).u32(1000);
  for (int i = 0; i < 10; ++i) w.u32(static_cast<uint32_t>(i)).u32(static_cast<uint32_t>(-i));
  CDataPackage in = Wrap(w.b);
  RtAnnoFreepenEx pen;
  EXPECT_FALSE(decode(&pen, in));
  // 80 bytes at 8 per point make 10 whole points, which are kept although decode reports failure.
  // A false result therefore does not mean that the object is untouched.
  ASSERT_EQ(pen.points.size(), 10u);
  EXPECT_EQ(pen.points[9].y, -9);
  EXPECT_EQ(pen.stepType, 0);
  // A count of 4 billion points over 8 bytes of data sizes nothing by it.
  const std::string huge = Wire().common(2065, 5, 1, 2, 3).u32(1).u8(1).u32(0xFFFFFFFF).u64(0).b;
  CDataPackage big = Wrap(huge);
  RtAnnoFreepenF f;
  EXPECT_FALSE(decode(&f, big));
  // The 8 bytes hold exactly one pair of floats, so one point is read and the announced count is
  // otherwise ignored.
  EXPECT_EQ(f.points.size(), 1u);
  // A text whose string runs past the end.
  const std::string cut =
      Wire().common(2052, 5, 1, 2, 3).u32(0).u8(0).u32(0).u32(0).u32(0).u32(0).u16(50).b + "ab";
  CDataPackage shortText = Wrap(cut);
  RtAnnoText t;
  // The string announces 50 bytes and 2 follow. Only the failure is checked here, not what the
  // text holds afterwards.
  EXPECT_FALSE(decode(&t, shortText));
}

TEST(DocRecordsTest, DocumentsPagesCommandsAndRequestsHaveTheirBytes) {
  RtDocument doc;
  doc.id = 1001;
  doc.type = 3;
  doc.name = "talk.ppt";
  // This owner needs more than 32 bits. The document record carries all 64, unlike an annotation
  // record, so it must decode back as the full value.
  doc.ownerId = kMe;
  doc.savedOnServer = 1;
  CDataPackage* pkg = nullptr;
  ASSERT_TRUE(encode(&doc, pkg));
  const std::string bare = Take(pkg);
  // The document ID appears twice, near the start and again after the owner. The page count is 0
  // because no page has been added yet.
  EXPECT_EQ(bare, Wire().head(513).u32(1001).u32(3).u16(0).s16("talk.ppt").u64(kMe).u32(1001).u8(1).b);
  // 3 bytes of head, then 4 + 4 + 2 for ID, type and page count, 2 for the name's length, 8 + 4 +
  // 1 for the rest: 28, plus the 8 characters of the name.
  EXPECT_EQ(bare.size(), 28u + 8u);

  auto* page = new RtPage;
  page->id = 4;
  page->name = "slide";
  // Width and height are signed 16-bit fields: -2 is written as 0xFFFE and has to come back as -2,
  // not 65534.
  page->width = -2;
  page->height = 600;
  // The explicit length keeps the leading zero byte, which would otherwise end the string at once.
  // Strings on the wire carry a length, so binary data passes through them.
  page->thumbData = std::string("\0\1", 2);
  page->fullTextData = "full";
  page->titleText = "title";
  page->linkUrlText = "http://x";
  page->aniConfig = "<ani/>";
  // Too large for 16 bits, so a narrower step field would show up as a wrong number.
  page->aniStep = 70000;
  page->pageData = "SWF content never travels here";
  doc.pages.push_back(page);
  doc.pages.push_back(new RtPage);  // empty texts: 42 bytes
  pdu_pd_page empty;
  // The length reported for an empty page is 6 more than the 42 bytes it writes. It serves as room
  // to reserve, not as the size of the encoded record.
  EXPECT_EQ(empty.GetLength(), 48u);
  ASSERT_TRUE(encode(&doc, pkg));
  const std::string full = Take(pkg);
  // The length prefixes differ by field: full text, title and animation settings have 32-bit
  // lengths, while name, thumbnail and link have 16-bit ones. Mixing them up would shift every
  // field that follows.
  const std::string pageBytes = Wire()
                                    .head(514)
                                    .u32(0)
                                    .s16("slide")
                                    .u32(0)
                                    .u8(24)
                                    .u16(0xFFFE)
                                    .u16(600)
                                    .u32(4)
                                    .s16(std::string("\0\1", 2))
                                    .s32("full")
                                    .s32("title")
                                    .s16("http://x")
                                    .s32("<ani/>")
                                    .u32(70000)
                                    .b;
  const std::string emptyPage = Wire()
                                    .head(514)
                                    .u32(0)
                                    .s16("")
                                    .u32(0)
                                    .u8(24)
                                    .u16(0)
                                    .u16(0)
                                    .u32(0)
                                    .s16("")
                                    .s32("")
                                    .s32("")
                                    .s16("")
                                    .s32("")
                                    .u32(0)
                                    .b;
  EXPECT_EQ(emptyPage.size(), 42u);
  // The same document as before with a count of 2, and the page records follow it directly with
  // nothing between them.
  EXPECT_EQ(full, Wire().head(513).u32(1001).u32(3).u16(2).s16("talk.ppt").u64(kMe).u32(1001).u8(1).b +
                      pageBytes + emptyPage);

  // Decoded back: the record, then its pages from the same message.
  CDataPackage in = Wrap(full);
  // Decoding the document record stops where the first page begins, so the pages have to be read
  // from the same package, in order.
  pdu_pd_doc head;
  ASSERT_TRUE(head.decode(in));
  EXPECT_EQ(head.pageCount, 2);
  EXPECT_EQ(head.docId, 1001u);
  EXPECT_EQ(head.owner, static_cast<uint64_t>(kMe));
  pdu_pd_page first;
  ASSERT_TRUE(first.decode(in));
  RtPage copy;
  first.To(copy);
  EXPECT_EQ(PageText(&copy), "4 -2x600 bits=24 step=70000 data=0#cbf29ce484222325 title=title");
  EXPECT_EQ(copy.aniConfig, "<ani/>");
  EXPECT_EQ(copy.thumbData, std::string("\0\1", 2));
  pdu_pd_page second;
  EXPECT_TRUE(second.decode(in));
  EXPECT_FALSE(second.decode(in));  // the message has ended

  struct Case {
    const char* name;
    std::function<std::string()> encoded;
    std::string bytes;
  };
  // Sizes a package by the codec's own length for the record, encodes into it and returns the
  // bytes. It uses EXPECT because a fatal ASSERT returns without a value and does not compile in a
  // lambda that returns a string.
  const auto enc = [](auto& record) {
    CDataPackage p(static_cast<unsigned>(CPduCodec::RecordLength(record)));
    EXPECT_TRUE(record.encode(p));
    return p.FlattenPackage();
  };
  // The checks after the loop pick records 0 to 3 by index, so new cases belong at the end.
  const std::vector<Case> records = {
      {"close with the server copy",
       [&] {
         pdu_pd_command c;
         c.command = PD_CMD_CLOSED;
         c.docId = 7;
         c.param3 = 1;
         return enc(c);
       },
       Wire().head(515).u8(1).u32(7).u32(0).u32(1).b},
      {"active page at its bounds",
       [&] {
         pdu_pd_command c;
         c.command = PD_CMD_ACTIVE;
         c.docId = UINT32_MAX;
         c.param2 = UINT32_MAX;
         c.param3 = 0xFFFF;
         return enc(c);
       },
       Wire().head(515).u8(2).u32(UINT32_MAX).u32(UINT32_MAX).u32(0xFFFF).b},
      {"handle grant",
       [&] {
         pdu_pd_apply a;
         a.handle = 0x80000001;
         return enc(a);
       },
       Wire().head(517).u32(0x80000001).b},
      {"rename",
       [&] {
         pdu_pd_change c;
         c.kind = 3;
         c.docId = 7;
         c.pageId = UINT32_MAX;
         c.name = "plan";
         return enc(c);
       },
       Wire().head(518).u8(3).u32(7).u32(UINT32_MAX).s16("plan").u32(0).b},
      {"whiteboard",
       [&] {
         pdu_pd_wb w;
         // A user ID is sent with all 64 bits, so -2 becomes a word of ones with the lowest bit
         // clear.
         w.userId = -2;
         w.userName = "Kim";
         w.wbName = "board";
         return enc(w);
       },
       Wire().head(519).u64(static_cast<uint64_t>(-2)).s16("Kim").s16("board").b},
      {"whiteboard made once",
       [&] {
         pdu_pd_wb_once w;
         w.userId = kMe;
         return enc(w);
       },
       Wire().head(520).u64(kMe).s16("").s16("").b},
  };
  for (const Case& c : records) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.encoded(), c.bytes);
  }
  EXPECT_EQ(records[0].bytes.size(), 16u);
  EXPECT_EQ(records[2].bytes.size(), 7u);
  EXPECT_EQ(records[3].bytes.size(), 18u + 4u);
  // Read back: the command's fields, the grant, the rename.
  CDataPackage cmdIn = Wrap(records[1].bytes);
  pdu_pd_command cmd;
  ASSERT_TRUE(cmd.decode(cmdIn));
  EXPECT_EQ(cmd.command, PD_CMD_ACTIVE);
  EXPECT_EQ(cmd.param3, 0xFFFFu);
  CDataPackage renameIn = Wrap(records[3].bytes);
  pdu_pd_change change;
  ASSERT_TRUE(change.decode(renameIn));
  EXPECT_EQ(change.name, "plan");
  // One byte short of the 7 in a grant, so the handle is incomplete and decode must fail. The cut
  // bytes are kept in a named string because Wrap needs them to stay alive.
  const std::string cutGrant = records[2].bytes.substr(0, 6);
  CDataPackage shortIn = Wrap(cutGrant);
  pdu_pd_apply grant;
  EXPECT_FALSE(grant.decode(shortIn));
}

TEST(DocRecordsTest, ADocumentOfMoreThan32767PagesOrWithAnOverlongNameIsNotEncoded) {
  RtDocument doc;
  // 32,767 is the largest signed 16-bit number and the highest page count that encodes.
  for (int i = 0; i < 32767; ++i) doc.pages.push_back(new RtPage);
  CDataPackage* pkg = nullptr;
  ASSERT_TRUE(encode(&doc, pkg));
  CDataPackage* none = nullptr;
  // The 32,768th page makes encode refuse the whole document instead of cutting the count. The
  // package from the first call is separate and is still read below.
  doc.pages.push_back(new RtPage);
  EXPECT_FALSE(encode(&doc, none));
  EXPECT_EQ(none, nullptr);
  // The largest: its count reads back as 32,767.
  const std::string bytes = Take(pkg);
  CDataPackage in = Wrap(bytes);
  pdu_pd_doc head;
  ASSERT_TRUE(head.decode(in));
  EXPECT_EQ(head.pageCount, 32767);
  RtDocument named;
  // 0x7FFF is 32,767 characters, the length at which annotation texts are refused too. The
  // document has no pages, so the name alone causes the refusal.
  named.name.assign(0x7FFF, 'n');
  EXPECT_FALSE(encode(&named, none));
  EXPECT_EQ(none, nullptr);
}

}  // namespace
}  // namespace corvane_test
