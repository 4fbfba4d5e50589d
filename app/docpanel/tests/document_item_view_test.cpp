// The document panel over the fake engine: the row order and its rebuilds, the upload
// bookkeeping with the name rule, the opening flows with their refusals and notifications, the
// meeting's document events, and the deletions with the engine calls they make.
#include <gtest/gtest.h>

#include "app/docpanel/qv_document_lod_cell.h"
#include "app/docpanel/qv_document_upload_cell.h"
#include "app/docpanel/tests/doc_panel_fixture.h"

namespace docpanel_test {
namespace {

using platform::Rect;

// Fixture that lays a fresh panel over the base fixture's fake engine for each test. The base is
// set up before the panel is made and torn down after it is deleted, so the panel lives wholly
// inside the base's lifetime.
class DocumentPanel : public DocPanelTest {
 protected:
  void SetUp() override {
    DocPanelTest::SetUp();
    panel = platform::make<QVDocumentItemView>(Rect(0, 0, 180, 8 * 45));
  }
  void TearDown() override {
    delete panel;
    advance(4000, 100);  // messages end
    DocPanelTest::TearDown();
  }
  // The cast gives null when the row's cell is not a Cell, so a test that expects another kind
  // names it, as in cellAt<QVDocumentUploadCell>(1). Rows count from 0 in the table as it stands
  // at the call, which is why tests call reloadData() after changing the items.
  template <class Cell = QVDocumentItemCell>
  Cell* cellAt(qint64 row) {
    return qobject_cast<Cell*>(panel->documentTableView()->viewAtColumn(0, row, true));
  }
  // Reports a document as opened through the coordinator. The document made here carries just an
  // ID and a name and is not added to the manager, so a test that also wants a row for it calls
  // document() with the same ID.
  void open(const QString& name, int64_t id) {
    coordinator()->didOpenDocument(manager(), [&] {
      auto doc = std::make_shared<YWDocDocument>();
      doc->docID = id;
      doc->docName = name;
      return doc;
    }());
    // Runs what the call queued, so that a test can check the outcome straight after open().
    drain();
  }
  QVDocumentItemView* panel = nullptr;
};

// The rule takes off one extension at most: "report.tar.gz" without its last one is "report.tar",
// so "report" does not match it. Two different extensions never match, and an empty name matches
// nothing, not even another empty name or ".pdf".
TEST(DocumentNames, MatchWhenEqualOrOneLacksOnlyItsLastExtension) {
  struct Case {
    const char* a;
    const char* b;
    bool match;
  } cases[] = {
      {"report", "report.pptx", true},      {"report.pptx", "report", true},   {"report.pdf", "report.pdf", true},
      {"ab.pdf", "a", false},               {"report.pdf", "report.doc", false}, {"rep", "report.pdf", false},
      {"report", "report.tar.gz", false},   {"", "", false},                   {".pdf", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QVDocumentNamesMatch(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.match) << c.a << " / " << c.b;
  }
}

// An upload cancelled before its document arrived: the document of that name, and only it, is
// closed and deleted on its arrival, once.
TEST_F(DocumentPanel, ACancelledUploadClosesOnlyTheDocumentOfItsName) {
  // With this answer the engine accepts DocClose. Without it a close is refused, as the deletion
  // test further down shows.
  fake().answer(77, 1);
  const struct {
    const char* cancelled;
    const char* arriving;
    int64_t owner;
    bool closed;
  } cases[] = {{"a", "ab.pdf", kMe, false},          {"report", "report.pptx", kMe, true},
               {"plan.pdf", "plan.pdf", kMe, true},  {"plan.pdf", "plan.pdf", kOther, false},
               {"deck.ppt", "deck.pptx", kMe, false}};
  // Raised before each use, so the cases run with IDs 41 to 45. A document that is not closed
  // stays in the manager, and a fresh ID keeps it apart from the next case.
  int64_t id = 40;
  for (const auto& c : cases) {
    // A case without a match leaves its cancelled name in the map, where it could catch the next
    // case's document.
    center()->deleteDocumentNameMap().clear();
    center()->deleteDocumentNameMap().insert(QString::fromUtf8(c.cancelled), QString::fromUtf8(c.cancelled));
    fake().clearCalls();
    // The arrival itself sets off the check. The two "plan.pdf" cases differ only in the owner: a
    // document of the same name from another user must stay open.
    document(++id, QString::fromUtf8(c.arriving), at(10, 0), c.owner);
    const std::vector<std::string> expected =
        c.closed ? std::vector<std::string>{"DocClose(" + std::to_string(id) + ", 1)"} : std::vector<std::string>{};
    EXPECT_EQ(commands({"DocClose"}), expected) << c.cancelled << " / " << c.arriving;
    EXPECT_EQ(docs()->getDocument(static_cast<uint64_t>(id)) == nullptr, c.closed) << c.arriving;
    // A match uses up the cancelled name, so a later document of that name is kept. Without a
    // match the name goes on waiting.
    EXPECT_EQ(center()->deleteDocumentNameMap().isEmpty(), c.closed) << c.arriving;
  }
}

TEST_F(DocumentPanel, UploadsComeFirstNewestFirstAndOutliveRebuilds) {
  document(7, QStringLiteral("plan.pdf"), at(10, 0));
  panel->insertItemListByDocUpload(QStringLiteral("a.pptx"));
  panel->insertItemListByDocUpload(QStringLiteral("b.doc"));
  panel->reloadData();
  // IDs are handed out in the order of insertion, so the newest upload, "doc2", stands at the top.
  // The document from the manager follows the uploads although it was there first.
  EXPECT_EQ(rowIDs(panel), QStringList({"doc2", "doc1", "7"}));
  EXPECT_EQ(panel->getDocumentItem(0)->itemName, "b.doc");
  EXPECT_EQ(panel->getDocumentItem(1)->itemOwnerName, "上传中...");
  EXPECT_EQ(panel->numberOfRowsInTableView(panel->documentTableView()), 3);
  // Three rows have the indexes 0 to 2; one past the end gives null.
  EXPECT_EQ(panel->getDocumentItem(3), nullptr);
  // A known name adds nothing but still uses up an ID.
  panel->insertItemListByDocUpload(QStringLiteral("a.pptx"));
  // The repeated "a.pptx" has used up "doc3", so this one becomes "doc4". The empty name after it
  // adds no row.
  panel->insertItemListByDocUpload(QStringLiteral("c.txt"));
  panel->insertItemListByDocUpload(QString());
  EXPECT_EQ(rowIDs(panel), QStringList({"doc4", "doc2", "doc1", "7"}));
  EXPECT_EQ(panel->getOneLodUploadID(), "lod1");  // a counter of its own
  // The cells the table makes: kind, texts and the row's index entries.
  panel->reloadData();
  // With "doc4" in row 0, "b.doc" has moved down to row 1 and the document to row 3. The rows are
  // looked up by position, so these numbers depend on the four items above.
  EXPECT_EQ(cellAt<QVDocumentUploadCell>(1)->uploadName(), "b.doc");
  EXPECT_TRUE(cellAt<QVDocumentUploadCell>(1)->isAnimating());
  EXPECT_EQ(cellAt(3)->docNameString(), "plan.pdf");
  // The index maps an item's ID to its row, both as text.
  EXPECT_EQ(panel->docIndexList().value("7"), "3");
}

TEST_F(DocumentPanel, DocumentsAndMediaListByReceiveDateAndUndatedLast) {
  // Added out of order on purpose: IDs 20, 10, 30 have to come out as 10, 20, 30 by their dates,
  // with the undated one at the end.
  document(20, QStringLiteral("late.pdf"), at(10, 5));
  document(10, QStringLiteral("early.pdf"), at(10, 0));
  document(30, QStringLiteral("undated.pdf"), QDateTime());
  media(QStringLiteral("local*2*clip*/tmp/clip.mp4"), QStringLiteral("clip"), at(10, 2));
  // Equal dates keep the collection's order: media first, then documents, each by ID.
  document(5, QStringLiteral("tie.pdf"), at(10, 5));
  media(QStringLiteral("local*2*tie*/tmp/tie.mp4"), QStringLiteral("tie"), at(10, 5));
  panel->reloadData();
  // Three items share 10:05. The media item comes first, then document 5 before document 20,
  // although 20 was added earlier.
  EXPECT_EQ(rowIDs(panel), QStringList({"10", "local*2*clip*/tmp/clip.mp4", "local*2*tie*/tmp/tie.mp4", "5", "20", "30"}));
  EXPECT_EQ(cellAt<QVDocumentLodCell>(1)->docNameString(), "clip");
  // A document the manager dropped goes at the next rebuild.
  docs()->OnDocClosed(10);
  panel->reloadData();
  EXPECT_EQ(rowIDs(panel).first(), "local*2*clip*/tmp/clip.mp4");
  EXPECT_FALSE(panel->docMapList().contains("10"));
}

TEST_F(DocumentPanel, RemovingAnUploadByNameTakesOneMatchingUploadMore) {
  // Newest first, the rows are "other.doc", "report.pdf", "report.pdf.zip" and "report", which
  // puts the cell wanted below in row 1.
  for (const char* name : {"report", "report.pdf.zip", "report.pdf", "other.doc"}) panel->insertItemListByDocUpload(name);
  panel->reloadData();
  QPointer<QVDocumentUploadCell> cell = cellAt<QVDocumentUploadCell>(1);  // report.pdf
  ASSERT_TRUE(cell && cell->isAnimating());
  // Besides the exact name, both "report" and "report.pdf.zip" match "report.pdf" by the name
  // rule, yet just one of them goes: "report" is taken and "report.pdf.zip" stays. The removed
  // row's cell must also stop its animation.
  panel->removeItemListByDocUpload(QStringLiteral("report.pdf"));
  EXPECT_FALSE(cell->isAnimating());
  EXPECT_EQ(panel->uploadMapList().keys(), QStringList({"other.doc", "report.pdf.zip"}));
}

TEST_F(DocumentPanel, AnOpenedDocumentEndsTheUploadsOfItsNameWithABanner) {
  for (const char* name : {"report.pptx", "report.doc", "reports.pdf"}) panel->insertItemListByDocUpload(name);
  // "report" is the name of both "report.pptx" and "report.doc" without the extension. Neither
  // upload has the exact name, so each ends with a banner of its own, while "reports.pdf" is a
  // different name and stays.
  open(QStringLiteral("report"), 41);
  EXPECT_EQ(journal.filter("banner"), QStringList({"banner report 数据共享成功", "banner report 数据共享成功"}));
  EXPECT_EQ(panel->uploadMapList().keys(), QStringList({"reports.pdf"}));
  // The opened document can be found by its name until it is closed, as the end of this test
  // checks.
  EXPECT_EQ(panel->nameMapList().value("report"), "41");
  journal.clear();
  // The exact name: one banner; the upload that lacks its extension goes without one.
  panel->insertItemListByDocUpload(QStringLiteral("plan.pptx"));
  panel->insertItemListByDocUpload(QStringLiteral("plan"));
  open(QStringLiteral("plan.pptx"), 42);
  EXPECT_EQ(journal.filter("banner"), QStringList({"banner plan.pptx 数据共享成功"}));
  EXPECT_EQ(panel->uploadMapList().keys(), QStringList({"reports.pdf"}));
  // A name with a placeholder is shown as it is.
  panel->insertItemListByDocUpload(QStringLiteral("%1.pdf"));
  journal.clear();
  open(QStringLiteral("%1.pdf"), 43);
  EXPECT_EQ(journal.filter("banner"), QStringList({"banner %1.pdf 数据共享成功"}));
  coordinator()->didCloseDocument(manager(), 41);
  drain();
  EXPECT_FALSE(panel->nameMapList().contains("report"));
}

TEST_F(DocumentPanel, BeforeMyIDIsKnownAnOpeningDoesNotRebuildButAClosingDoes) {
  center()->setMyUserID(0);
  document(9, QStringLiteral("a.pdf"), at(9, 0));
  open(QStringLiteral("a.pdf"), 9);
  EXPECT_TRUE(rowIDs(panel).isEmpty());
  // No document here has the ID 77. The closing still rebuilds the list, and so document 9, which
  // the opening left out, appears.
  coordinator()->didCloseDocument(manager(), 77);
  drain();
  EXPECT_EQ(rowIDs(panel), QStringList({"9"}));
}

TEST_F(DocumentPanel, OpeningADocumentTurnsToItsPageAndTellsTheArea) {
  me(kPresenter);
  // The last argument, 3, is the page that the command and the notification below must name.
  document(4, QStringLiteral("deck.pdf"), at(9, 0), kOther, 7, 3);
  panel->reloadData();
  fake().clearCalls();
  notifications.lines.clear();
  // The engine command goes out during the press, whereas the notification is queued and needs
  // drain() before it can be seen.
  panel->tableCellMouseDown(cellAt(0), nullptr);
  EXPECT_EQ(commands({"DocGotoPage"}), (std::vector<std::string>{"DocGotoPage(4, 3, 1)"}));
  EXPECT_TRUE(notifications.of(QVDocumentItemView::kDidSlideToPageNotification).isEmpty());  // a later turn
  drain();
  EXPECT_EQ(notifications.of(QVDocumentItemView::kDidSlideToPageNotification),
            QStringList({"docSelectorCell:didSlideToPage:ofDoc:step: {docID=4, pageID=3, step=0}"}));
  EXPECT_EQ(panel->selectItemID(), "4");
  EXPECT_EQ(panel->documentTableView()->selectedRow(), 0);
  // An upload added above it: the opened row stays selected where it moved to.
  panel->insertItemListByDocUpload(QStringLiteral("new.pdf"));
  panel->reloadData();
  // The selection follows the item and not the row number: document 4 was in row 0 and the upload
  // has pushed it to row 1.
  EXPECT_EQ(panel->documentTableView()->selectedRow(), 1);
  // An upload row cannot be opened.
  notifications.lines.clear();
  panel->tableCellMouseDown(cellAt(0), nullptr);
  drain();
  EXPECT_EQ(message(cellAt(0)), "数据资源正在上传中，请完成后重试");
  // The refused press still selects the upload's row; what must not happen is the notification.
  EXPECT_EQ(panel->documentTableView()->selectedRow(), 0);
  EXPECT_TRUE(notifications.of(QVDocumentItemView::kDidSlideToPageNotification).isEmpty());
}

TEST_F(DocumentPanel, OpeningAMediaItemNeedsThePresenterAndNoShareOnShow) {
  const QString id = QStringLiteral("local*2*clip*/tmp/clip.mp4");
  media(id, QStringLiteral("clip"), at(9, 0));
  document(4, QStringLiteral("deck.pdf"), at(9, 1));
  // By date the media item is row 0 and the document row 1. The host is refused the first and
  // allowed the second.
  me(kHost);
  panel->reloadData();
  panel->tableCellMouseDown(cellAt(0), nullptr);
  EXPECT_EQ(message(cellAt(0)), "需要主讲人权限，请检查权限后重试");
  panel->tableCellMouseDown(cellAt(1), nullptr);  // a host opens documents
  drain();
  EXPECT_EQ(notifications.of(QVDocumentItemView::kDidSlideToPageNotification).size(), 1);
  me(kPresenter);
  // The title manager is a shared instance, so the mode is set back to 0 further down, both for
  // the accepted press and for the tests that follow.
  QVMultiTitleViewManage::sharedInstance()->setViewShowMode(8);  // a received desktop share
  panel->tableCellMouseDown(cellAt(0), nullptr);
  EXPECT_EQ(message(cellAt(0)), "检查到有共享在运行，请检查关闭后重试");
  // A press refused because of a running share leaves the earlier selection in place.
  EXPECT_EQ(panel->selectItemID(), "4");
  QVMultiTitleViewManage::sharedInstance()->setViewShowMode(0);
  panel->tableCellMouseDown(cellAt(0), nullptr);
  drain();
  EXPECT_EQ(notifications.of(QVDocumentItemView::kDidClickLodNotification).size(), 1);
  EXPECT_EQ(panel->selectItemID(), id);
  // Dropped by the manager since the rebuild: refused, but the ID is taken.
  YWLodManager::sharedInstance()->OnLodResourceRemove(id);
  panel->tableCellMouseDown(cellAt(0), nullptr);
  EXPECT_EQ(message(cellAt(0)), "数据资源选择出错，请检查后重试");
}

TEST_F(DocumentPanel, DeletingADocumentClosesItOnTheServerOrWarns) {
  me(kPresenter);
  document(4, QStringLiteral("deck.pdf"), at(9, 0));
  // This entry shows how far a deletion got: it must survive the refused close and go with the
  // accepted one.
  center()->selectDocumentNameMap().insert(QStringLiteral("deck.pdf"), QStringLiteral("/home/me/deck.pdf"));
  panel->reloadData();
  cellAt(0)->deleteDocumentItemPressed();  // the engine refuses
  EXPECT_EQ(journal.filter("warning"), QStringList({"warning 文档删除失败，请检查重试..."}));
  EXPECT_TRUE(center()->selectDocumentNameMap().contains("deck.pdf"));
  fake().answer(77, 1);
  fake().clearCalls();
  cellAt(0)->deleteDocumentItemPressed();
  EXPECT_EQ(commands({"DocClose"}), (std::vector<std::string>{"DocClose(4, 1)"}));
  EXPECT_FALSE(center()->selectDocumentNameMap().contains("deck.pdf"));
}

TEST_F(DocumentPanel, DeletingAMediaItemNeedsTheRightAndTheEngine) {
  const QString mine = QStringLiteral("local*1*clip*/tmp/clip.mp4");
  const QString theirs = QStringLiteral("local*2*talk*/tmp/talk.mp4");
  media(mine, QStringLiteral("clip"), at(9, 0));
  media(theirs, QStringLiteral("talk"), at(9, 1));
  // The key is the file name "clip.mp4" while the item is shown as "clip", so the entry has to be
  // found from the file and not from the shown name.
  center()->selectDocumentNameMap().insert(QStringLiteral("clip.mp4"), QStringLiteral("/tmp/clip.mp4"));
  me(kPresenter);
  panel->reloadData();
  // Being the presenter is not enough: the file belongs to user 2, and the warning speaks of the
  // right, not of a retry.
  cellAt(1)->deleteDocumentItemPressed();  // another attendee's file
  EXPECT_EQ(journal.filter("warning"), QStringList({"warning 插播删除失败，请检查权限"}));
  cellAt(0)->deleteDocumentItemPressed();  // the engine refuses
  // The journal still holds the first warning, hence last().
  EXPECT_EQ(journal.filter("warning").last(), "warning 插播删除失败，请检查重试");
  // From here on the engine accepts LodRemove, which is sent the item's whole ID.
  fake().answer(114, 1);
  fake().clearCalls();
  cellAt(0)->deleteDocumentItemPressed();
  EXPECT_EQ(commands({"LodRemove"}), (std::vector<std::string>{"LodRemove(" + mine.toStdString() + ")"}));
  EXPECT_TRUE(center()->selectDocumentNameMap().isEmpty());
}

TEST_F(DocumentPanel, CancellingAnUploadDropsItsRowAndMarksItsNameForDeletion) {
  me(0);  // no rights are checked here: the cell decides whether to offer the button
  panel->insertItemListByDocUpload(QStringLiteral("a.pptx"));
  center()->selectDocumentNameMap().insert(QStringLiteral("a.pptx"), QStringLiteral("/tmp/a.pptx"));
  panel->reloadData();
  QPointer<QVDocumentUploadCell> cell = cellAt<QVDocumentUploadCell>(0);
  notifications.lines.clear();
  // No drain() follows: the notification, the row's removal and the map changes have to be
  // complete when the press returns.
  cell->deleteDocumentItemPressed();
  EXPECT_EQ(notifications.of(QVDocumentUploadCell::kDeletePressedNotification).size(), 1);
  EXPECT_TRUE(notifications.of(QVDocumentUploadCell::kDeletePressedNotification).first().contains(
      "uploadID=doc1, uploadName=a.pptx, uploadRow=0"));
  EXPECT_TRUE(rowIDs(panel).isEmpty());
  EXPECT_FALSE(cell->isAnimating());
  // This map is what the cancelled-upload test above starts from: a document of this name is
  // closed when it arrives later.
  EXPECT_EQ(center()->deleteDocumentNameMap().value("a.pptx"), "a.pptx");
  EXPECT_FALSE(center()->selectDocumentNameMap().contains("a.pptx"));
}

}  // namespace
}  // namespace docpanel_test
