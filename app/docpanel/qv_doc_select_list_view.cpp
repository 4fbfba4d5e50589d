#include "app/docpanel/qv_doc_select_list_view.h"

#include "app/docpanel/doc_list_table.h"

using platform::Rect;

QVDocSelectListView::~QVDocSelectListView() {
  if (!table_.isNull()) {
    table_->setDataSource(nullptr);
    table_->setDelegate(nullptr);
  }
}

void QVDocSelectListView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  setWantsLayer(true);
  installAllSubviews();
}

void QVDocSelectListView::installAllSubviews() {
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
  scroll_ = installDocListTable(this, Rect(0, 0, bounds().size.width, bounds().size.height), this, this,
                                &table_);
  layoutAllSubviews();
}

void QVDocSelectListView::layoutAllSubviews() {
  if (!scroll_.isNull()) scroll_->setFrame(Rect(0, 0, bounds().size.width, bounds().size.height));
}

void QVDocSelectListView::setFrame(const Rect& frame) {
  QVView::setFrame(frame);
  layoutAllSubviews();
}

double QVDocSelectListView::currentTableHeight() const {
  return static_cast<double>(item_list_.size()) * QVDocSelectMenuCell::cellHeight();
}

qint64 QVDocSelectListView::numberOfRowsInTableView(platform::TableView* table) {
  return table == table_.data() ? static_cast<qint64>(item_list_.size()) : 0;
}

std::optional<double> QVDocSelectListView::tableViewHeightOfRow(platform::TableView*, qint64) {
  return QVDocSelectMenuCell::cellHeight();
}

platform::View* QVDocSelectListView::tableViewViewForTableColumn(platform::TableView* table, platform::TableColumn*,
                                                                 qint64 row) {
  const Rect rect(0, 0, bounds().size.width, QVDocSelectMenuCell::cellHeight());
  auto* cell = qobject_cast<QVDocSelectMenuCell*>(table->makeViewWithIdentifier(QStringLiteral("MainCell"), this));
  if (cell == nullptr) {
    cell = platform::make<QVDocSelectMenuCell>(rect);
    cell->setIdentifier(QStringLiteral("MainCell"));
  }
  cell->setFrame(rect);
  if (row >= 0 && row < static_cast<qint64>(item_list_.size())) {
    const QString& key = item_list_.at(row);
    cell->setMenuTag(key.toLongLong());
    cell->setRowIndex(row);
    cell->setSelectLabelString(item_infos_.value(key).value(QStringLiteral("itemTitle"), QStringLiteral("")).toString());
    cell->setEventDelegate(this);
  }
  return cell;
}

qint64 QVDocSelectListView::rowForView(const platform::View* cell) const { return docListRowOfView(table_, cell); }

void QVDocSelectListView::tableCellMouseDown(QVTableCellView* cell, const platform::Event*) {
  if (qobject_cast<QVDocSelectMenuCell*>(cell) == nullptr) return;
  const qint64 row = rowForView(cell);
  if (row < 0 || row >= static_cast<qint64>(item_list_.size())) return;  // not a shown row
  selectRow(row);
  didSelectMenuCell(row);
}

void QVDocSelectListView::selectRow(qint64 row) {
  if (table_.isNull()) return;
  table_->selectRowIndexes({row}, false);
  table_->scrollRowToVisible(row);
}
