// The page and scale selectors: their rows and titles, the selection they keep, the page turn
// and notification of a choice, the saved scale's mark, and presses from cells that are no row.
#include <gtest/gtest.h>

#include "app/docpanel/qv_doc_select_page_view.h"
#include "app/docpanel/qv_doc_select_scale_view.h"
#include "app/docpanel/tests/doc_panel_fixture.h"

namespace docpanel_test {
namespace {

using platform::Rect;

// Both selectors are member initializers, so they exist before SetUp joins the user, and each test
// gets a fresh pair.
class DocSelectors : public DocPanelTest {
 protected:
  // The selectors go before the base class empties the managers. The saved scale is blanked
  // because one test sets it to 4, while its first check relies on there being none.
  void TearDown() override {
    delete pages;
    delete scales;
    center()->resetDefaults(QStringLiteral("save.doc.pageScale.value"), QString());
    DocPanelTest::TearDown();
  }
  static QStringList titles(QVDocSelectListView* list) {
    QStringList out;
    // The order comes from itemList; the infos are only looked up by key.
    for (const QString& key : list->itemList()) out << list->itemInfos().value(key).value("itemTitle").toString();
    return out;
  }
  QVTableCellView* cell(QVDocSelectListView* list, qint64 row) {
    return qobject_cast<QVTableCellView*>(list->selectTableView()->viewAtColumn(0, row, true));
  }
  QVDocSelectPageView* pages = platform::make<QVDocSelectPageView>(Rect(0, 0, 180, 8 * 21));
  QVDocSelectScaleView* scales = platform::make<QVDocSelectScaleView>(Rect(0, 0, 180, 8 * 21));
};

TEST_F(DocSelectors, PagesListTheirNumbersAndKeepTheSelection) {
  EXPECT_TRUE(pages->itemList().isEmpty());
  EXPECT_EQ(pages->pageSelect(), -1);
  // The title shows the selected index plus one, so -1 with no pages reads 0/0.
  EXPECT_EQ(pages->titleWithPageSelect(), "0/0");
  pages->resetSelectPage(3);  // empty: nothing
  EXPECT_EQ(pages->pageSelect(), -1);
  // Pages are passed from zero and shown from one: index 0 of 12 is titled 1/12, and that title is
  // also the item's ID.
  pages->resetPageCount(12, 0);
  EXPECT_EQ(titles(pages).first(), "1/12");
  EXPECT_EQ(titles(pages).last(), "12/12");
  EXPECT_EQ(pages->selectTableView()->selectedRow(), 0);
  EXPECT_EQ(pages->selectItemID(), "1/12");
  // Same count, another page: only the selection moves.
  QVTableCellView* before = cell(pages, 11);
  pages->resetPageCount(12, 11);
  EXPECT_EQ(pages->selectTableView()->selectedRow(), 11);
  // The same cell object must still stand in the last row, which shows that the rows were not
  // rebuilt.
  EXPECT_EQ(cell(pages, 11), before);
  EXPECT_EQ(pages->titleWithPageSelect(), "12/12");
  pages->resetPageCount(1, 0);
  EXPECT_EQ(titles(pages), QStringList({"1/1"}));
  pages->resetPageCount(0, 5);
  EXPECT_TRUE(pages->itemList().isEmpty());
  // Page 5 of an empty document is not kept: the title reads 1/0, not 6/0.
  EXPECT_EQ(pages->titleWithPageSelect(), "1/0");
}

TEST_F(DocSelectors, ChoosingAPageTurnsTheDocumentForEverybodyAndTellsTheTitleManager) {
  me(kPresenter);
  document(6, QStringLiteral("deck.pdf"), at(9, 0));
  pages->setDocID(6);
  pages->resetPageCount(3, 1);
  fake().clearCalls();
  // Row 1 is already selected by the reset above, so both presses land on the selected row and
  // each must still turn the page.
  for (int press = 0; press < 2; ++press) pages->tableCellMouseDown(cell(pages, 1), nullptr);  // also the selected row
  EXPECT_EQ(commands({"DocGotoPage"}), (std::vector<std::string>{"DocGotoPage(6, 1, 1)", "DocGotoPage(6, 1, 1)"}));
  // The notifications are posted, not delivered within the press, so the queue is drained before
  // they are read.
  drain();
  const QStringList posted = notifications.of(QVDocSelectPageView::kDidSelectPageNotification);
  ASSERT_EQ(posted.size(), 2);
  EXPECT_EQ(posted.first(), "docPageSelectorCell:didSelectToPage:ofDoc:step: {docID=6, itemTag=1, itemTitle=2/3, "
                            "itemValue=1, pageID=1, step=0}");
  // A document the manager does not know: the highlight moves, nothing turns or is posted.
  pages->setDocID(99);
  fake().clearCalls();
  pages->tableCellMouseDown(cell(pages, 2), nullptr);
  drain();
  EXPECT_TRUE(commands({"DocGotoPage"}).empty());
  // The notification log was not cleared, so two is still the count from the presses before.
  EXPECT_EQ(notifications.of(QVDocSelectPageView::kDidSelectPageNotification).size(), 2);
  EXPECT_EQ(pages->selectTableView()->selectedRow(), 2);
  // A cell that is no row of the table.
  pages->setDocID(6);
  // The known document is set again so that a turn would be possible; the empty command list is
  // then due to the cell and not to the document. The stray cell has no parent, so the test
  // deletes it.
  QVDocSelectMenuCell* stray = platform::make<QVDocSelectMenuCell>(Rect(0, 0, 180, 21));
  pages->tableCellMouseDown(stray, nullptr);
  delete stray;
  EXPECT_TRUE(commands({"DocGotoPage"}).empty());
}

TEST_F(DocSelectors, TheSavedScaleIsMarkedAndAChoiceIsReported) {
  QStringList keys;
  QVDocSelectListView::Infos infos;
  for (int tag = 1; tag <= 12; ++tag) {
    keys << QString::number(tag);
    infos.insert(QString::number(tag), {{"itemTag", QString::number(tag)}, {"itemValue", "1.0"},
                                        {"itemTitle", QStringLiteral("t%1").arg(tag)}});
  }
  scales->setItemList(keys);
  scales->setItemInfos(infos);
  scales->reloadData();  // no saved tag: no mark
  EXPECT_EQ(scales->selectTableView()->selectedRow(), -1);
  center()->resetDefaults(QStringLiteral("save.doc.pageScale.value"), QStringLiteral("4"));
  scales->reloadData();
  // Tags start at 1 and rows at 0, so the saved tag 4 marks row 3.
  EXPECT_EQ(scales->selectTableView()->selectedRow(), 3);
  EXPECT_EQ(scales->selectItemID(), "4");
  // An empty index is ignored and leaves the mark on 4.
  scales->selectScaleWithScaleIndex(QString());
  EXPECT_EQ(scales->selectItemID(), "4");
  scales->tableCellMouseDown(cell(scales, 3), nullptr);  // the marked row still reports
  drain();
  EXPECT_EQ(notifications.of(QVDocSelectScaleView::kDidScaleNotification),
            QStringList({"docPageScaleCell:didScaleToPage:ofDoc:step: {itemTag=4, itemTitle=t4, itemValue=1.0}"}));
}

}  // namespace
}  // namespace docpanel_test
