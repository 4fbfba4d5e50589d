// The engine side of the document and annotation conversion, over the engine's own objects:
// pages in any order or missing, names that are not UTF-8, every annotation kind both ways, and
// page contents that go to the page cache.
#include <gtest/gtest.h>

#include "app/bridge/yw_doc_converter.h"
#include "app/docmodel/qv_doc_cache_data.h"
#include "engine/include/document_records.h"

namespace {

// The caller owns the returned page. The negative height and bit count would expose a conversion
// that loses the sign.
RtPage* enginePage(uint32_t id, const char* name = "p") {
  auto* p = new RtPage();
  p->id = id;
  p->name = name;
  p->width = 800;
  p->height = -2;
  // The explicit length of 8 matters: without it the string would end at the embedded zero, after
  // three bytes.
  p->pageData = std::string("FWS\0page", 8);
  p->aniConfig = "<aniCfg/>";
  p->aniStep = 3;
  p->imageBitCount = -8;
  return p;
}

// Document 4, page 2 and owner 77 are the values the tests below expect back. The caller owns the
// result.
template <class T>
T* engineAnno(long long id) {
  auto* a = new T();
  a->m_id = id;
  a->docId = 4;
  a->pageId = 2;
  a->ownerId = 77;
  return a;
}

}  // namespace

TEST(DocConverterTest, PagesComeInPositionOrderAndPagesOffPositionAreDropped) {
  RtDocument doc;
  doc.id = 4;
  doc.type = 11;
  doc.name = "\xC3\xA9t\xC3\xA9";
  doc.currentPageIndex = 1;
  // Four pages give positions 0 to 3. IDs 0, 1 and 2 are found and sorted, nothing has ID 3, and 7
  // lies outside, so three remain.
  for (uint32_t id : {2u, 0u, 1u, 7u}) doc.pages.push_back(enginePage(id));
  const YWDocDocumentPtr r = YWDocConverter::fromEngine(&doc);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->pages.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(r->pages[i]->pageID, static_cast<uint64_t>(i));
    // The map is keyed by the position as decimal text and shares the page object with the list.
    EXPECT_EQ(r->pagesMap.value(QString::number(i)), r->pages[i]);
  }
  // Type 11 becomes 0, whereas 32 below comes through unchanged.
  EXPECT_EQ(r->docType, 0);
  EXPECT_EQ(r->docName, QStringLiteral("été"));
  // The record carries the engine document's address as a number, so it identifies the document
  // only while that lives.
  EXPECT_EQ(r->documentPtr, static_cast<YWEngineDocument>(reinterpret_cast<std::uintptr_t>(&doc)));
  RtDocument gappy;
  gappy.type = 32;
  // Two pages give positions 0 and 1: ID 1 fits, ID 2 does not, and the gap at 0 is not filled.
  for (uint32_t id : {1u, 2u}) gappy.pages.push_back(enginePage(id));
  gappy.name = "\xFF\xFEx";
  const YWDocDocumentPtr g = YWDocConverter::fromEngine(&gappy);
  ASSERT_EQ(g->pages.size(), 1);
  EXPECT_EQ(g->pages[0]->pageID, 1u);
  // The byte FF can't occur in UTF-8, and a document name that fails to decode becomes null.
  EXPECT_TRUE(g->docName.isNull());
  EXPECT_EQ(g->docType, 32);
  EXPECT_EQ(YWDocConverter::fromEngine(static_cast<RtDocument*>(nullptr)), nullptr);
}

TEST(DocConverterTest, APageGoesToTheCacheAndKeepsItsAnnotationsByKey) {
  RtPage* p = enginePage(2, "\xFF\xFEname");
  p->appendAnno(engineAnno<RtAnnoRect>(11));
  p->appendAnno(engineAnno<RtAnnoPointerF>(12));  // no record
  const YWDocPagePtr r = YWDocConverter::fromEngine(p, 4);
  ASSERT_TRUE(r);
  // Unlike a document name, an undecodable page name is read as Latin-1, one character per byte.
  EXPECT_EQ(r->pageName, QString::fromLatin1("\xFF\xFEname"));
  EXPECT_EQ(r->pageHeight, -2);
  EXPECT_EQ(r->imageBitCount, -8);
  EXPECT_EQ(r->aniStep, 3u);
  // The record keeps just the length; the bytes themselves sit in the cache under document 4, page
  // 2.
  EXPECT_TRUE(r->pageData.isEmpty());
  EXPECT_EQ(r->pageDataFileLength, 8u);
  EXPECT_EQ(QVDocCacheData::shareDocumentCache()->pageDataWithDocID(4, 2), QByteArray("FWS\0page", 8));
  EXPECT_FALSE(r->thumbDataFilePath.isEmpty());
  EXPECT_EQ(r->annosMap.keys(), QStringList{"11"});
  // Back to the engine: the bytes unchanged (page data is not text).
  std::unique_ptr<RtPage> back(YWDocConverter::toEngine(r.get(), 4));
  // The record holds no bytes of its own, so toEngine has to fetch them from where the page was
  // stored. Clear the cache only after this.
  EXPECT_EQ(back->pageData, std::string("FWS\0page", 8));
  // The name does not survive the round trip: FF was read as U+00FF, which is written back in
  // UTF-8 as C3 BF.
  EXPECT_EQ(back->name, std::string("\xC3\xBF\xC3\xBEname"));
  delete p;
  // The cache is shared by the process, so this page would otherwise outlive the test.
  QVDocCacheData::removeAllDocumentData();
}

TEST(DocConverterTest, EveryAnnotationKindConvertsBothWays) {
  // Owns the annotations to the end of the test, which keeps the raw pointers text, line and pen
  // usable after the loop.
  std::vector<std::unique_ptr<RtAnnoBase>> kinds;
  kinds.emplace_back(engineAnno<RtAnnoBase>(1));
  auto* pointer = engineAnno<RtAnnoPointerEx>(2);
  pointer->point = {10, 20};
  pointer->pointType = 1;
  kinds.emplace_back(pointer);
  kinds.emplace_back(engineAnno<RtAnnoPointer>(3));
  auto* pen = engineAnno<RtAnnoFreepenEx>(4);
  pen->points = {{1, 2}, {3, 4}};
  pen->color = 0x00336699;
  pen->lineSize = 5;
  pen->highlight = true;
  pen->stepType = 2;
  kinds.emplace_back(pen);
  kinds.emplace_back(engineAnno<RtAnnoFreepen>(5));
  auto* cleaner = engineAnno<RtAnnoCleaner>(6);
  cleaner->removedId = -44;
  kinds.emplace_back(cleaner);
  auto* text = engineAnno<RtAnnoText>(7);
  text->text = "\xE4\xBD\xA0";
  text->rect = {5, 6, 105, 56};
  text->fontSize = 14;
  kinds.emplace_back(text);
  auto* circle = engineAnno<RtAnnoCircle>(8);
  circle->rect = {1, 2, 3, 4};
  kinds.emplace_back(circle);
  kinds.emplace_back(engineAnno<RtAnnoRect>(9));
  auto* line = engineAnno<RtAnnoLineEx>(10);
  line->rect = {10, 20, 30, 40};
  line->lineType = 2;
  kinds.emplace_back(line);
  kinds.emplace_back(engineAnno<RtAnnoLine>(11));
  for (const auto& e : kinds) {
    SCOPED_TRACE(static_cast<int>(e->type()));
    const YWAnnoBasePtr r = YWAnnoConverter::fromEngine(e.get());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->type, e->type());
    EXPECT_EQ(r->annoID, e->m_id);
    EXPECT_EQ(r->docID, 4u);
    EXPECT_EQ(r->pageID, 2u);
    EXPECT_EQ(r->ownerID, 77);
    std::unique_ptr<RtAnnoBase> back(YWAnnoConverter::toEngine(r.get()));
    ASSERT_TRUE(back);
    // The plain kind goes back as a pen carrying the ids only.
    EXPECT_EQ(back->type(), e->type() == RtAnnoType_Base ? RtAnnoType_Freepen : e->type());
    EXPECT_EQ(back->m_id, e->m_id);
    EXPECT_EQ(back->ownerId, 77);
  }
  const YWAnnoBasePtr t = YWAnnoConverter::fromEngine(text);
  // The static casts below check nothing, so the real type is confirmed first, with an ASSERT that
  // stops the test.
  ASSERT_NE(dynamic_cast<YWAnnoText*>(t.get()), nullptr);
  // The engine stores edges, the record a size: 105 - 5 = 100 wide and 56 - 6 = 50 high.
  EXPECT_EQ(std::static_pointer_cast<YWAnnoText>(t)->rect, QRectF(5, 6, 100, 50));
  EXPECT_EQ(std::static_pointer_cast<YWAnnoText>(t)->point, QPointF(5, 6));
  EXPECT_EQ(std::static_pointer_cast<YWAnnoText>(t)->text, QStringLiteral("你"));
  // The temporary record lives until the end of this statement, long enough for toEngine. The
  // static cast relies on the type check in the loop.
  std::unique_ptr<RtAnnoLineEx> lineBack(static_cast<RtAnnoLineEx*>(YWAnnoConverter::toEngine(YWAnnoConverter::fromEngine(line).get())));
  EXPECT_EQ(lineBack->rect.left, 10);
  // 40 is the bottom edge; a height returned by mistake would be 20.
  EXPECT_EQ(lineBack->rect.bottom, 40);
  EXPECT_EQ(lineBack->lineType, 2);
  std::unique_ptr<RtAnnoFreepenEx> penBack(static_cast<RtAnnoFreepenEx*>(YWAnnoConverter::toEngine(YWAnnoConverter::fromEngine(pen).get())));
  EXPECT_EQ(penBack->points.size(), 2u);
  EXPECT_EQ(penBack->color, 0x00336699u);
  EXPECT_TRUE(penBack->highlight);
  EXPECT_EQ(penBack->stepType, 2);
  // Steps other than begin and add reach the engine as the end.
  auto whole = std::make_shared<YWAnnoFreePenEx>();
  whole->type = 16;
  std::unique_ptr<RtAnnoFreepenEx> wholeBack(static_cast<RtAnnoFreepenEx*>(YWAnnoConverter::toEngine(whole.get())));
  EXPECT_EQ(wholeBack->stepType, 3);
  // Kinds without a record, and records of such codes.
  RtAnnoFreepenF floating;
  // Callers must expect null for such kinds; the page conversion above leaves them out of its map.
  EXPECT_EQ(YWAnnoConverter::fromEngine(&floating), nullptr);
  YWAnnoBase odd;
  odd.type = 17;
  EXPECT_EQ(YWAnnoConverter::toEngine(&odd), nullptr);
  RtAnnoText bad;
  bad.text = "\xFF";
  // Bad text costs only the text: the annotation itself still converts.
  EXPECT_TRUE(std::static_pointer_cast<YWAnnoText>(YWAnnoConverter::fromEngine(&bad))->text.isNull());
}
