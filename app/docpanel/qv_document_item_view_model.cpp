// The document panel's list model: collections, row order, the rebuild from the two managers
// and the bookkeeping of uploads.
#include <algorithm>

#include "app/docpanel/qv_doc_panel_hooks.h"
#include "app/docpanel/qv_document_item_view.h"
#include "app/docpanel/qv_document_upload_cell.h"
#include "app/documents/yw_doc_manager.h"

namespace {

// Answers no date for uploads, for items their manager does not know and for invalid dates;
// sorting puts such records last.
std::optional<QDateTime> receiveDate(const QVDocumentItemPtr& item) {
  if (item == nullptr) return std::nullopt;
  if (item->itemType == QVDocumentItem::kLodItem) {
    const YWLiveodItemPtr lod = QVDocPanelHooks::installed()->getLiveodItem(item->itemID);
    if (lod != nullptr && lod->lodReceiveDate.isValid()) return lod->lodReceiveDate;
  } else if (item->itemType == QVDocumentItem::kDocument) {
    const YWDocDocumentPtr doc = YWDocManager::shareDocumentManager()->getDocument(item->itemID.toULongLong());
    if (doc != nullptr && doc->docReceiveDate.isValid()) return doc->docReceiveDate;
  }
  return std::nullopt;
}

// Compares pointers, not IDs: another record with the same ID stays in the list.
void eraseItem(std::vector<QVDocumentItemPtr>& list, const QVDocumentItemPtr& item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

// Document and media records made by this model carry just an ID and a type, so their names are
// looked up at each call and are empty once the manager no longer knows the item. Uploads have no
// such source and keep their own name.
QString QVDocumentItem::itemNameString() const {
  switch (itemType) {
    case kDocument: {
      const YWDocDocumentPtr doc = YWDocManager::shareDocumentManager()->getDocument(itemID.toULongLong());
      return doc != nullptr ? doc->docName : QString();
    }
    case kLodItem: {
      const YWLiveodItemPtr lod = QVDocPanelHooks::installed()->getLiveodItem(itemID);
      return lod != nullptr ? lod->strName : QString();
    }
    case kLodUpload:
    case kDocUpload: return itemName;
    default: return QString();
  }
}

// Maps a table row onto the two lists. With 2 uploads and 3 items, row 1 is the second upload, row
// 3 is item_list_[3 - 2], the second item, and row 5 gives null. Negative rows are refused before
// the casts to size_t, which would make them huge.
QVDocumentItemPtr QVDocumentItemView::getDocumentItem(qint64 row) const {
  const auto uploads = static_cast<qint64>(upload_list_.size());
  if (row < 0) return nullptr;
  if (row < uploads) return upload_list_[static_cast<size_t>(row)];
  if (row < uploads + static_cast<qint64>(item_list_.size())) return item_list_[static_cast<size_t>(row - uploads)];
  return nullptr;
}

void QVDocumentItemView::reloadData() { reloadDocumentUserListIfNeeded(true); }

// Rebuilds the items from the managers and leaves the uploads alone, since those are recorded
// nowhere but in this view's own lists. The argument has no effect.
void QVDocumentItemView::reloadDocumentUserListIfNeeded(bool) {
  item_list_.clear();
  // The maps must be emptied along with the list: the insert methods skip IDs found there, and old
  // entries would leave the new list without those rows.
  doc_map_.clear();
  lod_map_.clear();
  updateCurrentDocumentListInfo();
  sortWithMyItemListArray(item_list_);
  // Cleared before the table reloads, because building the cells fills both maps again with the
  // new row numbers.
  doc_index_.clear();
  lod_index_.clear();
  if (!table_.isNull()) {
    table_->reloadData();
    table_->setNeedsDisplay(true);
  }
  // Comes after the table's reload, so that the selection is compared with the rebuilt rows.
  updateDocumentItemSelectRowToVisible();
  layoutAllSubviews();
  update();
}

void QVDocumentItemView::updateCurrentDocumentListInfo() {
  // Media items are collected before documents, and the sort is stable, so on equal dates a media
  // item stands above a document.
  for (const QString& key : getCurrentLodListArray()) {
    if (!key.isEmpty() && !lod_map_.contains(key)) insertItemListByLodID(key);
  }
  for (const QString& key : getCurrentDocumentListArray()) {
    const int64_t id = key.toLongLong();
    if (id != 0 && !doc_map_.contains(key)) insertItemListByDocumentID(id);
  }
}

// Ascending IDs, so that rows of equal or missing dates keep one order from rebuild to rebuild.
QStringList QVDocumentItemView::getCurrentLodListArray() const {
  QStringList keys = QVDocPanelHooks::installed()->lodItemIDs();
  // A plain text order, in which "10" comes before "9"; it serves to be repeatable, not numeric.
  std::sort(keys.begin(), keys.end());
  return keys;
}

QStringList QVDocumentItemView::getCurrentDocumentListArray() const {
  QStringList keys = YWDocManager::shareDocumentManager()->documents().keys();
  std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) {
    // Compares by number, so 9 comes before 10. Text decides where two keys give the same number,
    // as "07" and "7" do, or two keys that are not numbers and both read as 0.
    return a.toULongLong() != b.toULongLong() ? a.toULongLong() < b.toULongLong() : a < b;
  });
  return keys;
}

std::vector<QVDocumentItemPtr> QVDocumentItemView::sortWithMyItemListArray(const std::vector<QVDocumentItemPtr>& items) {
  if (items.empty()) return {};
  // Dates are fetched once per record, so the comparisons need no manager lookups and cannot see a
  // date change in the middle of the sort.
  std::vector<std::pair<std::optional<QDateTime>, QVDocumentItemPtr>> dated;
  dated.reserve(items.size());
  for (const QVDocumentItemPtr& item : items) dated.emplace_back(receiveDate(item), item);
  // Earliest first; records without a date last; ties stay in collection order.
  std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) {
    // This test must come first: two undated records then compare as equal in both directions, as
    // the sort requires. Records with no date, 10:05 and 10:00 come out as 10:00, 10:05, no date.
    if (!a.first) return false;
    if (!b.first) return true;
    return *a.first < *b.first;
  });
  std::vector<QVDocumentItemPtr> sorted;
  sorted.reserve(dated.size());
  for (auto& entry : dated) sorted.push_back(entry.second);
  // `items` may be item_list_ itself, as in the reload, so the member is replaced after the last
  // read of `items`. Empty input returns earlier and leaves the member as it is.
  item_list_ = sorted;
  return sorted;
}

void QVDocumentItemView::insertItemListByLodID(const QString& id) {
  if (id.isEmpty() || lod_map_.contains(id)) return;
  auto item = std::make_shared<QVDocumentItem>();
  item->itemID = id;
  item->itemType = QVDocumentItem::kLodItem;
  insertItemListByLodItem(item);
}

void QVDocumentItemView::insertItemListByDocumentID(int64_t id) {
  if (id == 0) return;
  // The map key is the plain decimal text of the number, the form removeItemListByDocumentID also
  // looks up.
  const QString key = QString::number(id);
  if (doc_map_.contains(key)) return;
  auto item = std::make_shared<QVDocumentItem>();
  item->itemID = key;
  item->itemType = QVDocumentItem::kDocument;
  insertItemListByDocumentItem(item);
}

void QVDocumentItemView::insertItemListByLodItem(const QVDocumentItemPtr& item) {
  if (item == nullptr || lod_map_.contains(item->itemID)) return;
  item_list_.push_back(item);
  lod_map_.insert(item->itemID, item);
}

void QVDocumentItemView::insertItemListByDocumentItem(const QVDocumentItemPtr& item) {
  if (item == nullptr || doc_map_.contains(item->itemID)) return;
  item_list_.push_back(item);
  doc_map_.insert(item->itemID, item);
}

void QVDocumentItemView::removeItemListByLodID(const QString& id) {
  // An unknown ID yields a null record, which the method called here ignores.
  if (!id.isEmpty()) removeItemListByLodItem(lod_map_.value(id));
}

void QVDocumentItemView::removeItemListByDocumentID(int64_t id) {
  if (id != 0) removeItemListByDocumentItem(doc_map_.value(QString::number(id)));
}

// Expects the very record held in lod_map_, since the list is searched by pointer while the map
// entry goes by ID.
void QVDocumentItemView::removeItemListByLodItem(const QVDocumentItemPtr& item) {
  if (item == nullptr || !lod_map_.contains(item->itemID)) return;
  eraseItem(item_list_, item);
  lod_map_.remove(item->itemID);
}

void QVDocumentItemView::removeItemListByDocumentItem(const QVDocumentItemPtr& item) {
  if (item == nullptr || !doc_map_.contains(item->itemID)) return;
  eraseItem(item_list_, item);
  doc_map_.remove(item->itemID);
}

// The counter rises first, so the IDs run "doc1", "doc2". The prefix keeps them apart from the
// "lod1" series, as both kinds share upload_index_.
QString QVDocumentItemView::getOneDocumentUploadID() { return QStringLiteral("doc%1").arg(++doc_upload_id_); }

QString QVDocumentItemView::getOneLodUploadID() { return QStringLiteral("lod%1").arg(++lod_upload_id_); }

QVDocumentItemPtr QVDocumentItemView::insertUpload(const QString& name, int64_t kind, const QString& id) {
  // Names are unique across both kinds of upload, and the running one wins. The caller has already
  // drawn an ID by then: adding "a.pdf" twice uses up "doc1" and "doc2", and the next new name
  // gets "doc3".
  if (upload_map_.contains(name)) return nullptr;
  auto item = std::make_shared<QVDocumentItem>();
  item->itemID = id;
  item->itemType = kind;
  item->itemName = name;
  item->itemOwnerName = QStringLiteral("上传中...");
  // The newest goes to the front, which moves the other rows down by one. The table is not
  // reloaded here.
  upload_list_.insert(upload_list_.begin(), item);
  upload_map_.insert(name, item);
  return item;
}

void QVDocumentItemView::insertItemListByDocUpload(const QString& name) {
  if (name.isEmpty()) return;
  insertUpload(name, QVDocumentItem::kDocUpload, getOneDocumentUploadID());
}

void QVDocumentItemView::insertItemListByLodUpload(const QString& name) {
  if (name.isEmpty()) return;
  insertUpload(name, QVDocumentItem::kLodUpload, getOneLodUploadID());
}

// `item` must not be null, and the caller must pass its own copy of the pointer: a reference into
// the list or the map would be destroyed by the erasures while still in use.
void QVDocumentItemView::removeUpload(const QVDocumentItemPtr& item) {
  eraseItem(upload_list_, item);
  upload_map_.remove(item->itemName);
  const QPointer<QVDocumentUploadCell> cell = upload_index_.value(item->itemID);
  // The cell is null if no row was built for this upload or the cell has since been destroyed.
  if (cell) cell->stopImageAnimation();
}

// Removes the exact name first, then the first remaining upload, in key order, whose name matches.
// Both may happen in one call.
void QVDocumentItemView::removeItemListByDocUpload(const QString& name) {
  if (name.isEmpty()) return;
  if (const QVDocumentItemPtr item = upload_map_.value(name)) removeUpload(item);
  for (auto it = upload_map_.constBegin(); it != upload_map_.constEnd(); ++it) {
    if (!QVDocumentNamesMatch(name, it.key())) continue;
    const QVDocumentItemPtr found = it.value();  // a copy: removal erases the map's entry
    removeUpload(found);
    // Leaves at once, because the removal has erased the entry the iterator stood on.
    return;
  }
}
