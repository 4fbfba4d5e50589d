// The page's annotation rules (pointers, stroke steps, what is mine, the owner pair), the merge
// of a page delivered again, and the hit search with and without the layer's delegate.
#include <gtest/gtest.h>

#include "app/docmodel/yw_doc_records.h"

namespace {

// Drives YWDocPage through its insert, delete, merge and hit search calls and checks which record
// objects it then holds, and in what order. A page keeps a list in drawing order (annos) and a map
// by ID (annosMap) that must agree; ownerAnnos is filled by separate calls. Whether a record
// counts as the local user's depends on a process-wide ID source, so a test that needs an ID
// installs one before its first insert. The helpers build the records, and most checks compare
// pointers, to tell a kept record from an equal new one.
struct LocalUser {
  explicit LocalUser(int64_t id) { ywSetLocalUserIDSource([id] { return id; }); }
  // The source outlives the page and the test, so it is taken back here; otherwise the next test
  // would run with this user's ID.
  ~LocalUser() { ywSetLocalUserIDSource(nullptr); }
};

// The default owner 7 differs from the local user 5 used below, so a record is someone else's
// unless a test says otherwise.
template <class T = YWAnnoBase>
std::shared_ptr<T> anno(int64_t id, int64_t type, int64_t owner = 7, bool bySelf = false) {
  auto a = std::make_shared<T>();
  a->annoID = id;
  a->type = type;
  a->ownerID = owner;
  a->setAddBySelf(bySelf);
  return a;
}

// Type 16 is a stroke sent in parts under one ID: step 1 begins it, 2 adds points, 3 ends it.
std::shared_ptr<YWAnnoFreePenEx> step(int64_t id, uint8_t stepType, QList<QPointF> points, int64_t owner = 7,
                                      bool bySelf = false) {
  auto a = anno<YWAnnoFreePenEx>(id, 16, owner, bySelf);
  a->stepType = stepType;
  a->points = std::move(points);
  return a;
}

QList<int64_t> ids(const QList<YWAnnoBasePtr>& list) {
  QList<int64_t> out;
  for (const auto& a : list) out << a->annoID;
  return out;
}

void expectPairConsistent(const YWDocPage& page) {
  for (auto it = page.annosMap.begin(); it != page.annosMap.end(); ++it) {
    EXPECT_EQ(it.key(), ywAnnoKey(it.value()->annoID));
    // Shared pointers compare by address, so the list must hold the very object the map holds, not
    // a copy.
    EXPECT_TRUE(page.annos.contains(it.value()));
  }
}

}  // namespace

TEST(PageRecordsTest, ANewPageIsEmptyWithTheNoPageMarker) {
  YWDocPage page;
  // This is 2^64 - 100, that is -100 stored in an unsigned 64-bit field.
  EXPECT_EQ(page.docID, 18446744073709551516ull);
  EXPECT_EQ(page.pageID, YWDocPage::kNoID);
  EXPECT_TRUE(page.annos.isEmpty() && page.annosMap.isEmpty() && page.ownerAnnos.isEmpty());
  YWAnnoFreePenEx pen;
  EXPECT_EQ(pen.annoID, 0);
  EXPECT_EQ(pen.type, 0);
}

TEST(PageRecordsTest, PointersKeepOnePerKindAndTheLocalOneStaysOut) {
  LocalUser me(5);
  YWDocPage page;
  page.insertReceiveAnnotation(anno(1, 9, 7));
  page.insertReceiveAnnotation(anno(2, 1, 8));
  // The kind alone counts, not the owner: 3 comes from user 8 and still removes user 7's pointer.
  page.insertReceiveAnnotation(anno(3, 9, 8));  // replaces 1, keeps the type 1 pointer
  EXPECT_EQ(ids(page.annos), (QList<int64_t>{2, 3}));
  page.insertReceiveAnnotation(anno(4, 9, 5));        // mine by ID: not shown
  page.insertReceiveAnnotation(anno(6, 1, 9, true));  // mine by drawing: not shown
  EXPECT_EQ(ids(page.annos), (QList<int64_t>{2, 3}));
  page.insertOwnerReceiveAnnotation(anno(4, 9, 5));
  page.insertOwnerReceiveAnnotation(anno(10, 9, 5));
  EXPECT_EQ(ids(page.ownerAnnos), (QList<int64_t>{10}));
  page.insertReceiveAnnotation(anno(0, 6));  // never numbered: ignored
  page.insertReceiveAnnotation(nullptr);
  EXPECT_EQ(page.annos.size(), 2);
  expectPairConsistent(page);
}

TEST(PageRecordsTest, StrokeStepsGrowTheFirstStepsRecord) {
  LocalUser me(5);
  YWDocPage page;
  page.insertReceiveAnnotation(anno(20, 6));
  page.insertReceiveAnnotation(step(30, 2, {QPointF(9, 9)}));  // no stroke held: dropped
  EXPECT_EQ(ids(page.annos), (QList<int64_t>{20}));
  const auto first = step(30, 1, {QPointF(0, 0)});
  page.insertReceiveAnnotation(first);
  // Put in after the stroke began, so that the order shows what a step does: 20, 30, 21 becomes
  // 20, 21, 30, the growing stroke moving to the end.
  page.insertReceiveAnnotation(anno(21, 7));
  page.insertReceiveAnnotation(step(30, 2, {QPointF(1, 1)}));
  page.insertReceiveAnnotation(step(30, 2, {QPointF(2, 2), QPointF(3, 3)}));
  page.insertReceiveAnnotation(step(30, 3, {}));
  EXPECT_EQ(ids(page.annos), (QList<int64_t>{20, 21, 30}));
  // Later steps only hand over their points and step type; the first step's object stays the one
  // held.
  EXPECT_EQ(page.annosMap.value("30"), first);
  EXPECT_EQ(first->points, (QList<QPointF>{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
  EXPECT_EQ(first->stepType, 3);
  // One record held by both pairs grows once per pair.
  const auto shared = step(31, 1, {QPointF(0, 0)}, 7, true);
  page.insertReceiveAnnotation(shared);
  page.insertOwnerReceiveAnnotation(shared);
  page.insertReceiveAnnotation(step(31, 2, {QPointF(4, 4)}, 7, true));
  page.insertOwnerReceiveAnnotation(step(31, 2, {QPointF(4, 4)}, 7, true));
  // One starting point plus one from each pair's step makes 3.
  EXPECT_EQ(shared->points.size(), 3);
  expectPairConsistent(page);
}

TEST(PageRecordsTest, AHeldRecordOfMineIsReplacedOnlyByOneDrawnHere) {
  struct Case {
    int64_t localUser;
    int64_t heldOwner;
    bool heldBySelf;
    bool incomingBySelf;
    bool replaced;
  };
  const Case cases[] = {
      {5, 5, false, false, false},  // mine by ID: the engine's copy is dropped
      {5, 7, true, false, false},   // drawn here
      {5, 5, false, true, true},    // drawn here again replaces
      {5, 7, false, false, true},   // someone else's
      {0, 0, false, false, true},   // local ID unknown: owner 0 is nobody's
  };
  for (const Case& c : cases) {
    LocalUser me(c.localUser);
    YWDocPage page;
    const auto held = anno<YWAnnoRect>(40, 6, c.heldOwner, c.heldBySelf);
    // Unlike a pointer, a rectangle of the local user's goes in when its ID is new; ownership
    // matters only once the ID is held.
    page.insertReceiveAnnotation(held);
    const auto incoming = anno<YWAnnoRect>(40, 6, c.heldOwner, c.incomingBySelf);
    page.insertReceiveAnnotation(incoming);
    EXPECT_EQ(page.annosMap.value("40"), c.replaced ? incoming : held) << c.localUser << " " << c.heldOwner;
    EXPECT_EQ(page.annos.size(), 1);
    EXPECT_FALSE(anno(1, 6, 0)->isOwnerAnnotation());  // with ID 0 no record is the local user's
  }
}

TEST(PageRecordsTest, DeletingOneOrAll) {
  YWDocPage page;
  for (int64_t id : {1, 2, 3}) page.insertReceiveAnnotation(anno(id, 6));
  page.deleteRemoveAnnotation(2);
  page.deleteRemoveAnnotation(99);
  EXPECT_EQ(ids(page.annos), (QList<int64_t>{1, 3}));
  EXPECT_FALSE(page.annosMap.contains("2"));
  // ID 0 stands for all annotations, which is possible because no record with ID 0 is ever
  // inserted.
  page.deleteRemoveAnnotation(0);
  EXPECT_TRUE(page.annos.isEmpty() && page.annosMap.isEmpty());
  EXPECT_EQ(page.annotationWithType(6), nullptr);
}

TEST(PageRecordsTest, APageDeliveredAgainMergesByKeyInItsOwnOrder) {
  YWDocPage kept, again;
  kept.pageID = 1;
  kept.currentAniStep = 3;
  for (int64_t id : {5, 6}) kept.insertReceiveAnnotation(anno(id, 6));
  const auto new7 = anno(7, 6), new5 = anno(5, 6);
  again.insertReceiveAnnotation(new7);
  again.insertReceiveAnnotation(new5);
  again.pageName = QStringLiteral("second");
  again.pageID = 1;
  kept.resetInfoByPage(again);
  // Record 5 is replaced in its old place, 6 stays although the new delivery lacks it, and 7 is
  // appended. The new page's own order, 7 before 5, does not carry over.
  EXPECT_EQ(ids(kept.annos), (QList<int64_t>{5, 6, 7}));
  EXPECT_EQ(kept.annos.first(), new5);
  EXPECT_EQ(kept.annosMap.size(), 3);
  EXPECT_EQ(kept.pageName, QStringLiteral("second"));
  // The step set on the kept page survives, while the page name above is taken from the new one.
  EXPECT_EQ(kept.currentAniStep, 3u);
  expectPairConsistent(kept);
}

namespace {

struct Layer final : YWHitAnnoDelegate {
  bool decides = true;
  uint8_t answer = 0;
  bool hitTestAnno(const YWAnnoBasePtr& a, QPointF, QPointF, uint8_t* hit) override {
    // The return value says whether the layer decides at all, and *hit carries its verdict. On
    // false the search falls back to geometry, as it does here for the lines of type 7.
    if (a->type != 16 || !decides) return false;
    *hit = answer;
    return true;
  }
};

}  // namespace

TEST(PageRecordsTest, TheHitSearchTriesTheLastDrawnFirstAndTheLayerDecidesItsStrokes) {
  YWDocPage page;
  const QPointF at(50, 0);
  EXPECT_EQ(page.hitAnnoByPoint(at, &at), nullptr);
  auto under = anno<YWAnnoLine>(1, 7), over = anno<YWAnnoLine>(2, 7);
  // The braces copy the shared pointers, not the lines, so the end point reaches both records.
  for (auto& l : {under, over}) l->endPoint = QPointF(100, 0);
  page.insertReceiveAnnotation(under);
  page.insertReceiveAnnotation(over);
  EXPECT_EQ(page.hitAnnoByPoint(at, &at), over);
  const auto stroke = step(3, 0, {QPointF(0, 0), QPointF(100, 0)});
  page.insertReceiveAnnotation(stroke);
  EXPECT_EQ(page.hitAnnoByPoint(at, &at), stroke);  // geometry alone
  Layer layer;
  // The page gets only the address, so the layer must stay alive as long as searches are made.
  page.hitDelegate = &layer;
  // A miss from the layer rules out this stroke but does not end the search, which goes on to the
  // line drawn before it.
  EXPECT_EQ(page.hitAnnoByPoint(at, &at), over);  // the layer says miss
  layer.answer = 1;
  EXPECT_EQ(page.hitAnnoByPoint(at, &at), stroke);
}
