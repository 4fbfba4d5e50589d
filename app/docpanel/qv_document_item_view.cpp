/*
 * Feeds one table from two lists laid end to end, running uploads and then the meeting's items,
 * and turns clicks on its rows into opened documents or media. The table asks for a row's cell,
 * the record's type picks the cell class, and the cell reports its press back here, where the row
 * is looked up again, selected and checked. A click that passes leaves the item's ID in
 * select_item_id_ and posts a notification later on the main thread. Rows move when the model is
 * rebuilt, so the remembered ID, not a row number, brings the selection back after a reload.
 */
#include "app/docpanel/qv_document_item_view.h"

#include "app/docpanel/qv_doc_panel_hooks.h"
#include "app/docpanel/qv_document_lod_cell.h"
#include "app/docpanel/qv_document_upload_cell.h"
#include "app/documents/yw_doc_manager.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/foundation/clock.h"
#include "app/platform/foundation/log.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/docpanel/doc_list_table.h"

using platform::Rect;

namespace {

const QString kWrongItem = QStringLiteral("数据资源选择出错，请检查后重试");
const QString kShareRunning = QStringLiteral("检查到有共享在运行，请检查关闭后重试");

// A cell of the table of that class: from the reuse queue, else new; framed to the row.
template <class Cell>
Cell* cellFor(platform::TableView* table, const QString& identifier, const Rect& rect) {
  // The cast gives null both for an empty queue and for a queued view of another class; either way
  // a new cell is made under the same identifier, so that it can be reused later.
  auto* cell = qobject_cast<Cell*>(table->makeViewWithIdentifier(identifier, nullptr));
  if (cell == nullptr) {
    cell = platform::make<Cell>(rect);
    cell->setIdentifier(identifier);
  }
  // A reused cell still has the frame of its last use, which is too narrow or too wide once the
  // panel has been resized.
  cell->setFrame(rect);
  return cell;
}

}  // namespace

// The notification handlers capture `this`, and the table calls back into this object as data
// source and delegate, so both ties are cut before the members go. The table pointer is null when
// the table was destroyed first.
QVDocumentItemView::~QVDocumentItemView() {
  uninstallNotification();
  if (!table_.isNull()) {
    table_->setDataSource(nullptr);
    table_->setDelegate(nullptr);
  }
}

void QVDocumentItemView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  installAllSubviews();
  installNotification();
}

void QVDocumentItemView::installAllSubviews() {
  // Keeps a second call from building a second table inside the same view.
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
  const Rect b = bounds();
  // The two extra points in this frame last until layoutAllSubviews, called next, fits the scroll
  // view to the exact bounds.
  scroll_ = installDocListTable(this, Rect(0, 0, b.size.width + 2, b.size.height + 2), this, this, &table_);
  layoutAllSubviews();
}

void QVDocumentItemView::layoutAllSubviews() {
  // setFrame also leads here and may come before the scroll view exists, hence the test.
  if (!scroll_.isNull()) scroll_->setFrame(Rect(0, 0, bounds().size.width, bounds().size.height));
}

void QVDocumentItemView::setFrame(const Rect& frame) {
  QVView::setFrame(frame);
  layoutAllSubviews();
}

qint64 QVDocumentItemView::numberOfRowsInTableView(platform::TableView*) {
  return static_cast<qint64>(upload_list_.size() + item_list_.size());
}

std::optional<double> QVDocumentItemView::tableViewHeightOfRow(platform::TableView*, qint64) {
  return QVDocumentItemCell::cellHeight();
}

std::optional<bool> QVDocumentItemView::tableViewShouldSelectRow(platform::TableView* table, qint64 row) {
  return row >= 0 && row < numberOfRowsInTableView(table);
}

double QVDocumentItemView::tableViewWidthOfRow() const { return table_.isNull() ? 0 : table_->frame().size.width; }

platform::View* QVDocumentItemView::tableViewViewForTableColumn(platform::TableView* table, platform::TableColumn* column,
                                                                qint64 row) {
  // Cells are built for the "MainCell" column alone; another column, or none, gets no view.
  if (column == nullptr || column->identifier() != QStringLiteral("MainCell")) return nullptr;
  const QVDocumentItemPtr item = row < numberOfRowsInTableView(table) ? getDocumentItem(row) : nullptr;
  if (item == nullptr) return nullptr;
  const Rect rect(0, 0, tableViewWidthOfRow(), QVDocumentItemCell::cellHeight());
  QVDocumentItemCell* cell = nullptr;
  switch (item->itemType) {
    case QVDocumentItem::kLodItem: {
      auto* lod = cellFor<QVDocumentLodCell>(table, QStringLiteral("LodMediaItemCell"), rect);
      lod->setLodID(item->itemID);
      lod->resetDocumentByLodID(item->itemID);
      // The index maps fill as the table asks for cells, so they hold the rows built since the
      // last reload, not the whole list. The row is kept as text: row 3 becomes "3".
      lod_index_.insert(item->itemID, QString::number(row));
      cell = lod;
      break;
    }
    case QVDocumentItem::kDocument: {
      cell = cellFor<QVDocumentItemCell>(table, QStringLiteral("DocumentItemCell"), rect);
      cell->setDocID(item->itemID.toLongLong());
      cell->resetDocumentByDocID(item->itemID.toULongLong());
      doc_index_.insert(item->itemID, QString::number(row));
      break;
    }
    case QVDocumentItem::kLodUpload:
    case QVDocumentItem::kDocUpload: {
      auto* upload = cellFor<QVDocumentUploadCell>(table, QStringLiteral("DocumentUploadCell"), rect);
      upload->setUploadID(item->itemID);
      upload->setUploadName(item->itemName);
      upload->setDocNameString(item->itemName);
      upload->setOwnerNameString(item->itemOwnerName);
      // Lets removeUpload find the cell by upload ID and stop its animation; the weak pointer
      // turns null if the cell is destroyed first.
      upload_index_.insert(item->itemID, upload);
      cell = upload;
      break;
    }
    // An unknown type leaves before the shared steps below, which use `cell` without a null test.
    default: return nullptr;
  }
  // Steps common to the cell classes. The type set here decides how tableCellMouseDown routes a
  // click, and the delegate brings that click to this view. The delete button is hidden because a
  // reused cell may still show it from its former row.
  cell->setItemType(item->itemType);
  cell->setRowIndex(row);
  cell->setEventDelegate(this);
  cell->hideDeleteButtonView();
  if (auto* upload = qobject_cast<QVDocumentUploadCell*>(cell)) upload->startImageAnimation();
  return cell;
}

qint64 QVDocumentItemView::rowForView(const platform::View* cell) const { return docListRowOfView(table_, cell); }

void QVDocumentItemView::tableCellMouseDown(QVTableCellView* cell, const platform::Event*) {
  auto* item_cell = qobject_cast<QVDocumentItemCell*>(cell);
  if (item_cell == nullptr) return;
  switch (item_cell->itemType()) {
    case QVDocumentItem::kLodItem:
      if (auto* lod = qobject_cast<QVDocumentLodCell*>(cell)) didSelectLodItemCell(lod);
      break;
    case QVDocumentItem::kDocument: didSelectDocumentItemCell(item_cell); break;
    case QVDocumentItem::kLodUpload:
    case QVDocumentItem::kDocUpload:
      if (auto* upload = qobject_cast<QVDocumentUploadCell*>(cell)) didSelectUploadItemCell(upload);
      break;
    default: break;
  }
}

// The row is asked of the table at the moment of the click, not read from the cell's rowIndex,
// which was stored when the cell was filled. For a view in no row this is -1: nothing is selected
// and getDocumentItem answers null, which the callers must test.
QVDocumentItemPtr QVDocumentItemView::selectClickedRow(QVTableCellView* cell) {
  const qint64 row = rowForView(cell);
  if (row >= 0 && !table_.isNull()) table_->selectRowIndexes({row}, false);
  return getDocumentItem(row);
}

void QVDocumentItemView::postLater(const char* name, const QVariantMap& object) {
  const QString text = QString::fromLatin1(name);
  // The closure owns copies of the name and the map and does not hold the view, so the post may
  // run after the caller, or the view itself, has gone.
  QVDispatchThreadHelp::callInMainThread([text, object] {
    QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(text, object, {}, false);
  });
}

void QVDocumentItemView::didSelectUploadItemCell(QVDocumentUploadCell* cell) {
  // The row is highlighted but select_item_id_ stays as it was, since an upload cannot be opened
  // yet.
  selectClickedRow(cell);
  cell->showDismissPopoverForciblyMessage(QStringLiteral("数据资源正在上传中，请完成后重试"), 1);
}

void QVDocumentItemView::didSelectLodItemCell(QVDocumentLodCell* cell) {
  const QVDocumentItemPtr item = selectClickedRow(cell);
  // The record comes from the row and may no longer be of the kind the cell was filled for, so the
  // type is tested again.
  if (item == nullptr || item->itemType != QVDocumentItem::kLodItem) {
    cell->showDismissPopoverForciblyMessage(kWrongItem, 1);
    return;
  }
  if (!QVMeetingCenter::sharedInstance()->isMyUserRoleLecturer()) {
    cell->showDismissPopoverForciblyMessage(QStringLiteral("需要主讲人权限，请检查权限后重试"), 1);
    return;
  }
  QVDocPanelHooks* hooks = QVDocPanelHooks::installed();
  if (!hooks->isCanSetDocSelectorByLiveodItemChange()) {
    cell->showDismissPopoverForciblyMessage(kShareRunning, 1);
    return;
  }
  // Set after the role and sharing checks, so a click they refuse keeps the earlier choice for the
  // next reload.
  select_item_id_ = item->itemID;
  const YWLiveodItemPtr lod = hooks->getLiveodItem(item->itemID);
  if (lod == nullptr) {
    cell->showDismissPopoverForciblyMessage(kWrongItem, 1);
    return;
  }
  postLater(kDidClickLodNotification, {{QStringLiteral("lodID"), item->itemID},
                                       {QStringLiteral("liveodItem"), QVariant::fromValue(lod)}});
}

void QVDocumentItemView::didSelectDocumentItemCell(QVDocumentItemCell* cell) {
  const QVDocumentItemPtr item = selectClickedRow(cell);
  if (item == nullptr || item->itemType != QVDocumentItem::kDocument) {
    cell->showDismissPopoverForciblyMessage(kWrongItem, 1);
    return;
  }
  if (!QVDocPanelHooks::installed()->isCanSetDocSelectorByDocumentChange()) {
    cell->showDismissPopoverForciblyMessage(kShareRunning, 1);
    return;
  }
  select_item_id_ = item->itemID;
  YWDocManager* manager = YWDocManager::shareDocumentManager();
  const uint64_t id = item->itemID.toULongLong();
  // ID text that is not a number converts to 0, which is treated as no document without asking the
  // manager.
  const YWDocDocumentPtr doc = id != 0 ? manager->getDocument(id) : nullptr;
  if (doc == nullptr) {
    cell->showDismissPopoverForciblyMessage(kWrongItem, 1);
    return;
  }
  // The press's time, from which the opening of a document is measured.
  platform::log(QStringLiteral("document list: open document %1, page %2, at %3 ms")
                    .arg(doc->docID)
                    .arg(doc->currentPageIndex)
                    .arg(platform::Clock::wallUs() / 1000));
  // The document opens at its own current page rather than at the first one; the notification
  // below carries the same page.
  manager->DocGotoPage(static_cast<uint64_t>(doc->docID), static_cast<uint64_t>(doc->currentPageIndex),
                       manager->getIsSync2Other());
  postLater(kDidSlideToPageNotification, {{QStringLiteral("docID"), QString::number(doc->docID)},
                                          {QStringLiteral("pageID"), QString::number(doc->currentPageIndex)},
                                          {QStringLiteral("step"), QStringLiteral("0")}});
}

// Restores the selection after a reload. If document "7" was selected in row 2 and a new upload
// pushes it to row 3, row 2 now holds another ID, so the search finds "7" in row 3, selects it and
// scrolls there.
void QVDocumentItemView::updateDocumentItemSelectRowToVisible() {
  if (table_.isNull()) return;
  const qint64 selected = table_->selectedRow();
  if (selected >= 0) {
    // A null ID means no click has passed the checks yet, so a highlight left by a refused click
    // or an upload is cleared.
    if (select_item_id_.isNull()) {
      table_->deselectAll();
      return;
    }
    const QVDocumentItemPtr item = getDocumentItem(selected);
    if (item != nullptr && item->itemID == select_item_id_) {
      table_->scrollRowToVisible(selected);
      return;
    }
  }
  if (select_item_id_.isEmpty()) return;
  const qint64 rows = numberOfRowsInTableView(table_);
  for (qint64 row = 0; row < rows; ++row) {
    const QVDocumentItemPtr item = getDocumentItem(row);
    if (item == nullptr || item->itemID != select_item_id_) continue;
    table_->selectRowIndexes({row}, false);
    table_->scrollRowToVisible(row);
    return;
  }
}
