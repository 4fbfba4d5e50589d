/*
 * Builds the scroll view with its table for an owner view, and finds a cell's row again by
 * comparing view pointers.
 */
#include "app/docpanel/doc_list_table.h"

#include "app/viewkit/resources/my_common_view.h"

platform::ScrollView* installDocListTable(platform::View* owner, const platform::Rect& rect,
                                          platform::TableViewDataSource* source, platform::TableViewDelegate* delegate,
                                          QPointer<QVTableView>* table) {
  platform::ScrollView* scroll = MyCommonView::scrollTableViewWithRect(rect, QString());
  owner->addSubview(scroll);
  *table = qobject_cast<QVTableView*>(scroll->documentView());
  // If the document view is not a QVTableView, the table stays null and the scroll view is
  // returned unconfigured.
  if (!table->isNull()) {
    (*table)->setDataSource(source);
    (*table)->setDelegate(delegate);
    (*table)->setGridStyleMask(platform::kTableViewGridNone);
  }
  return scroll;
}

qint64 docListRowOfView(const QVTableView* table, const platform::View* cell) {
  if (table == nullptr || cell == nullptr) return -1;
  auto* shown = const_cast<QVTableView*>(table);
  // A linear search over the rows, so the cost grows with the list.
  for (qint64 row = 0; row < table->numberOfRows(); ++row) {
    if (shown->viewAtColumn(0, row, false) == cell) return row;
  }
  return -1;
}
