// The panel's three row cells: the type icon table, the layout, the owner line of a reused cell,
// the hover light and delete rights by role and owner, the media row's icon and loop mark, the
// upload wheel's frames (also while a menu or a modal panel runs) and the delete notifications.
#include <gtest/gtest.h>

#include "app/docpanel/qv_doc_panel_hooks.h"
#include "app/docpanel/qv_document_lod_cell.h"
#include "app/docpanel/qv_document_upload_cell.h"
#include "app/docpanel/tests/doc_panel_fixture.h"

namespace docpanel_test {
namespace {

using platform::Rect;

// Cells are made as children of host, so deleting it in TearDown takes them along while the
// managers they read are still filled.
class DocumentCells : public DocPanelTest {
 protected:
  void TearDown() override {
    delete host;
    DocPanelTest::TearDown();
  }
  // The default width of 180 is what the expected numbers in the layout test rest on.
  template <class Cell>
  Cell* make(double width = 180) {
    return platform::make<Cell>(Rect(0, 0, width, QVDocumentItemCell::cellHeight()), host);
  }
  QVView* host = platform::make<QVView>(Rect(0, 0, 400, 400));
};

TEST(DocumentTypeIcons, EachTypeCodeHasItsPicture) {
  // Besides the known codes, the table tries their neighbours, such as 11, 15, 17, 31 and 33, and
  // a negative one. They must fall to the unknown picture, which a range check or a bit test (17
  // contains 16) would get wrong.
  const std::pair<int64_t, const char*> cases[] = {
      {0, "未知"},  {1, "ppt"},  {10, "ppt"},  {2, "word"},  {3, "txt"},   {4, "excel"}, {5, "jpg"},
      {6, "jpg"},   {8, "jpg"},  {7, "pdf"},   {9, "flash"}, {16, "flash"}, {32, "白板"}, {11, "未知"},
      {15, "未知"}, {17, "未知"}, {31, "未知"}, {33, "未知"}, {-1, "未知"},
  };
  for (const auto& [code, name] : cases) {
    EXPECT_EQ(QVDocumentItemCell::imageNameWithType(code, false), "Document-type-" + QString::fromUtf8(name)) << code;
  }
  EXPECT_EQ(QVDocumentItemCell::imageNameWithType(7, true), "Document-type-pdf@2x");
}

TEST_F(DocumentCells, LayoutKeepsIconLinesAndButtonInPlaceAtAnyWidth) {
  QVDocumentItemCell* cell = make<QVDocumentItemCell>();
  EXPECT_EQ(cell->typeImage()->frame(), Rect(10, 8, 30, 30));
  // The button keeps 20 free at the right edge: 180 - 20 - 40 = 120.
  EXPECT_EQ(cell->deleteButton()->frame(), Rect(120, 7, 40, 30));
  const Rect name = cell->docNameLabel()->frame();
  const Rect owner = cell->ownerNameLabel()->frame();
  // The y axis points up here, so origin plus height is a label's top edge. The icon's top is 8 +
  // 30 = 38, and the owner line hangs 2 below the bottom of the name.
  EXPECT_DOUBLE_EQ(name.origin.y + name.size.height, 38);  // the name's top meets the icon's
  EXPECT_DOUBLE_EQ(owner.origin.y + owner.size.height, name.origin.y - 2);
  EXPECT_DOUBLE_EQ(name.size.width, 110);
  cell->setFrame(Rect(0, 0, 60, 45));
  // The labels are 70 narrower than the row, 110 at a width of 180. A width of 60 would give -10,
  // so they stop at a minimum of 10.
  EXPECT_DOUBLE_EQ(cell->docNameLabel()->frame().size.width, 10);
  EXPECT_DOUBLE_EQ(cell->ownerNameLabel()->frame().size.width, 10);
  // The media row's loop mark follows the owner line.
  QVDocumentLodCell* lod = make<QVDocumentLodCell>(300);
  const Rect l = lod->ownerNameLabel()->frame();
  EXPECT_EQ(lod->lodLoopButton()->frame(), Rect(l.origin.x, l.origin.y + l.size.height - 15, 16, 13));
}

TEST_F(DocumentCells, ADocumentRowShowsItsOwnerOrNothingAndAMissingOne) {
  arrive(meeting_test::user(kOther, QStringLiteral("Ann")));
  document(4, QStringLiteral("deck.pdf"), at(9, 0), kOther, 2);
  // No user 99 has arrived, so this document has an owner that cannot be looked up.
  document(5, QStringLiteral("orphan.pdf"), at(9, 0), 99, 32);
  QVDocumentItemCell* cell = make<QVDocumentItemCell>();
  EXPECT_EQ(cell->resetDocumentByDocID(4), "deck.pdf");
  EXPECT_EQ(cell->ownerNameString(), "Ann");
  EXPECT_EQ(cell->docID(), 4);
  // Reused for a document whose owner has left: no stale owner.
  EXPECT_EQ(cell->resetDocumentByDocID(5), "orphan.pdf");
  EXPECT_EQ(cell->ownerNameString(), "");
  EXPECT_NE(cell->typeImage()->imageNormal(), nullptr);
  EXPECT_EQ(cell->resetDocumentByDocID(6), "文档不存在");
  // A missing document also resets the ID, so the reused cell no longer stands for document 5,
  // which it showed before.
  EXPECT_EQ(cell->docID(), 0);
}

TEST_F(DocumentCells, HoverLightsOneRowAndOffersDeleteOnlyWithTheRight) {
  // Without role bits the user may delete only documents of their own, which is why the two rows
  // differ in their button.
  me(0);
  document(4, QStringLiteral("theirs.pdf"), at(9, 0), kOther);
  document(5, QStringLiteral("mine.pdf"), at(9, 0), kMe);
  QVDocumentItemCell* theirs = make<QVDocumentItemCell>();
  QVDocumentItemCell* mine = make<QVDocumentItemCell>();
  theirs->resetDocumentByDocID(4);
  mine->resetDocumentByDocID(5);
  mine->mouseEntered(nullptr);
  EXPECT_TRUE(mine->isLit());
  EXPECT_TRUE(mine->isDeleteButtonShown());
  // No exit event is sent to the first row. Entering the second must darken it by itself, through
  // the one remembered hovered cell.
  theirs->mouseEntered(nullptr);  // straight to the next row: it lights, the old one goes dark
  EXPECT_TRUE(theirs->isLit());
  EXPECT_FALSE(theirs->isDeleteButtonShown());
  EXPECT_FALSE(mine->isLit());
  EXPECT_FALSE(mine->isDeleteButtonShown());
  EXPECT_EQ(QVDocumentItemCell::hoveredCell(), theirs);
  theirs->setHidden(true);  // exits, but stays the remembered one
  EXPECT_FALSE(theirs->isLit());
  EXPECT_EQ(QVDocumentItemCell::hoveredCell(), theirs);
  // The presenter role gives the right to delete documents of others, so the row that had no
  // button now gets one on hover.
  me(kPresenter);
  theirs->setHidden(false);
  theirs->mouseEntered(nullptr);
  EXPECT_TRUE(theirs->isDeleteButtonShown());
  // The press only posts, with the numbers as text.
  theirs->setRowIndex(2);
  // The log is emptied so that the last line can only stem from the press below.
  notifications.lines.clear();
  theirs->deleteDocumentItemPressed();
  ASSERT_EQ(notifications.of(QVDocumentItemCell::kDeletePressedNotification).size(), 1);
  // Just the end of the line is compared; what stands before docID is left open.
  EXPECT_TRUE(notifications.lines.last().endsWith("docID=4, docRow=2}"));
}

TEST_F(DocumentCells, AMediaRowShowsItsKindLoopAndMissingItem) {
  const QString clip = QStringLiteral("local*2*clip*/tmp/clip.mp4");
  const QString relay = QStringLiteral("relay*-1*talk*1*2*3");
  // The two items differ in loop state as well as kind: state 1 must light the loop mark, state 2
  // must not.
  media(clip, QStringLiteral("clip"), at(9, 0), 1)->lodLoopState = 1;
  media(relay, QStringLiteral("talk"), at(9, 0), 3)->lodLoopState = 2;
  QVDocumentLodCell* cell = make<QVDocumentLodCell>();
  // The icon is a picture of its own cell of the strip, whichever kind the row shows.
  auto icon = [cell] {
    // The picture is fetched as a QImage so that the comparisons below are by pixels; two separate
    // image objects with the same content would count as equal.
    const QVImageDataRef shown = cell->typeImage()->imageNormal();
    return shown != nullptr && shown->imageData != nullptr ? shown->imageData->CGImageForProposedRect(nullptr) : QImage();
  };
  EXPECT_EQ(cell->resetDocumentByLodID(clip), "clip");
  EXPECT_EQ(cell->iconCell(), QVDocumentLodCell::kIconLocalFile);
  const QImage local = icon();
  EXPECT_FALSE(local.isNull());
  EXPECT_EQ(cell->lodLoopButton()->state(), 1);
  EXPECT_TRUE(cell->ownerNameLabel()->isHidden());
  EXPECT_EQ(cell->resetDocumentByLodID(relay), "talk");
  EXPECT_EQ(cell->iconCell(), QVDocumentLodCell::kIconOther);
  const QImage other = icon();
  EXPECT_FALSE(other.isNull());
  EXPECT_NE(other, local);
  EXPECT_EQ(cell->lodLoopButton()->state(), 0);
  YWLodManager::sharedInstance()->OnLodResourceRemove(clip);
  EXPECT_EQ(cell->resetDocumentByLodID(clip), "插播不存在");
  // The missing item's ID is not kept, though the row still shows a picture and its loop mark.
  EXPECT_EQ(cell->lodID(), "");
  EXPECT_EQ(cell->iconCell(), QVDocumentLodCell::kIconMissing);
  EXPECT_FALSE(icon().isNull());
  EXPECT_NE(icon(), local);
  EXPECT_FALSE(cell->lodLoopButton()->isHidden());
  // Going back to an existing item checks that the missing state leaves nothing behind in the
  // reused cell.
  EXPECT_EQ(cell->resetDocumentByLodID(relay), "talk");
  EXPECT_EQ(cell->lodID(), relay);
  EXPECT_EQ(cell->ownerNameString(), "");
}

TEST_F(DocumentCells, MediaDeleteRightsByRoleAndOwner) {
  media(QStringLiteral("local*1*mine*/tmp/a.mp4"), QStringLiteral("mine"), at(9, 0), 1);
  media(QStringLiteral("local*2*theirs*/tmp/b.mp4"), QStringLiteral("theirs"), at(9, 0), 1);
  media(QStringLiteral("server*1*served*http://x/c.mp4"), QStringLiteral("served"), at(9, 0), 2);
  // Each case pairs a role with an item. Unlike with documents, the presenter gets no right over
  // another user's media. The served item is refused to a plain user although its ID carries the
  // same number as their own item, and the host may delete even an ID that no item has.
  struct Case {
    int64_t role;
    const char* id;
    bool offered;
  } cases[] = {
      {0, "local*1*mine*/tmp/a.mp4", true},      {0, "local*2*theirs*/tmp/b.mp4", false},
      {kPresenter, "local*2*theirs*/tmp/b.mp4", false}, {0, "server*1*served*http://x/c.mp4", false},
      {kHost, "local*2*theirs*/tmp/b.mp4", true},  {kHost, "gone", true},
      {0, "gone", false},
  };
  QVDocumentLodCell* cell = make<QVDocumentLodCell>();
  for (const Case& c : cases) {
    me(c.role);
    cell->resetDocumentByLodID(QString::fromUtf8(c.id));
    // The reset empties the ID when the item is not found, so it is set by hand to let the "gone"
    // cases reach the check with their ID.
    cell->setLodID(QString::fromUtf8(c.id));
    EXPECT_EQ(cell->canShowDeleteDocumentButton(), c.offered) << c.role << " " << c.id;
  }
  cell->setRowIndex(2);
  notifications.lines.clear();
  cell->deleteDocumentItemPressed();
  // The cell still holds "gone" from the last case of the loop.
  EXPECT_TRUE(notifications.lines.last().endsWith("lodID=gone, lodRow=2}"));
}

TEST_F(DocumentCells, TheUploadWheelTurnsEveryEighthSecondInEveryMode) {
  QVDocumentUploadCell* cell = make<QVDocumentUploadCell>();
  // An assertion, not an expectation, as the following lines index into the list.
  ASSERT_EQ(cell->imageList().size(), 7u);
  EXPECT_EQ(cell->loadImage()->imageNormal(), cell->imageList()[0]);
  EXPECT_TRUE(cell->typeImage()->isHidden());
  EXPECT_TRUE(cell->cancelButton()->isHidden());
  cell->startImageAnimation();
  cell->startImageAnimation();  // restarts: one timer
  // Finds the shown frame by image identity; -1 means that the wheel wears none of its frames.
  const auto frame = [&] {
    for (size_t i = 0; i < cell->imageList().size(); ++i)
      if (cell->loadImage()->imageNormal() == cell->imageList()[i]) return int(i);
    return -1;
  };
  std::vector<int> seen;
  for (int tick = 0; tick < 7; ++tick) {
    // One step of 125 ms is exactly one timer interval, so each pass moves the wheel by one frame.
    // A second live timer from the double start would move it by two.
    advance(125, 125);
    seen.push_back(frame());
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 0}));
  for (const char* mode : {platform::kModalPanelRunLoopMode, platform::kEventTrackingRunLoopMode}) {
    // The scope holds the run loop in this mode for one pass. The wheel enters at frame 0, reaches
    // 1 after one tick and, six ticks later, 0 again, so the second mode starts from the same
    // place.
    platform::RunLoop::ModeScope scope(QString::fromLatin1(mode));
    advance(125, 125);
    EXPECT_EQ(frame(), 1) << mode;
    advance(750, 125);  // six more: round again
  }
  // Out of its superview it stops; handed out again it turns again.
  cell->removeFromSuperview();
  EXPECT_FALSE(cell->isAnimating());
  host->addSubview(cell);
  // Starting resets the index to 0, so the first tick shows frame 1.
  cell->startImageAnimation();
  advance(125, 125);
  EXPECT_EQ(frame(), 1);
  // A press stops the wheel where it stands.
  me(kHost);
  EXPECT_TRUE(cell->canShowDeleteDocumentButton());
  cell->deleteDocumentItemPressed();
  // 500 ms are four intervals; a wheel still turning would stand at frame 5.
  advance(500, 125);
  EXPECT_EQ(frame(), 1);
  // The right to delete an upload hangs on the role alone; the row's uploader is not consulted.
  me(0);
  EXPECT_FALSE(cell->canShowDeleteDocumentButton());
  me(kPresenter);
  EXPECT_TRUE(cell->canShowDeleteDocumentButton());
}

}  // namespace
}  // namespace docpanel_test
