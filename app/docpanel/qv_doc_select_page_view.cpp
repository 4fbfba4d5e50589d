#include "app/docpanel/qv_doc_select_page_view.h"

#include "app/documents/yw_doc_manager.h"
#include "app/util/qv_dispatch_thread_help.h"

void QVDocSelectPageView::resetPageCountAndSelectPageInfos() {
  QStringList keys;
  Infos infos;
  for (int64_t i = 0; i < page_count_; ++i) {
    const QString key = QString::number(i);
    keys << key;
    infos.insert(key, {{QStringLiteral("itemValue"), key},
                       {QStringLiteral("itemTag"), key},
                       {QStringLiteral("itemTitle"), QStringLiteral("%1/%2").arg(i + 1).arg(page_count_)}});
  }
  item_list_ = keys;
  item_infos_ = infos;
  reloadData();
}

void QVDocSelectPageView::resetPageCount(int64_t count, int64_t select) {
  if (count == 0) {
    page_count_ = 0;
    page_select_ = 0;
    item_list_.clear();
    item_infos_.clear();
    reloadData();
    return;
  }
  if (count != page_count_) {
    page_count_ = count;
    resetPageCountAndSelectPageInfos();
  }
  if (select != page_select_) {
    page_select_ = select;
    selectPageWithPageIndex(select);
  }
}

void QVDocSelectPageView::resetSelectPage(int64_t select) {
  if (page_count_ == 0 || select == page_select_) return;
  page_select_ = select;
  selectPageWithPageIndex(select);
}

QString QVDocSelectPageView::titleWithPageSelect() const {
  return QStringLiteral("%1/%2").arg(page_select_ + 1).arg(page_count_);
}

void QVDocSelectPageView::reloadData() {
  if (selectTableView() != nullptr) selectTableView()->reloadData();
  selectPageWithPageIndex(page_select_);
}

void QVDocSelectPageView::selectPageWithPageIndex(int64_t index) {
  if (index < 0 || index >= page_count_ || index >= static_cast<int64_t>(item_list_.size())) return;
  const QString title = item_infos_.value(item_list_.at(index)).value(QStringLiteral("itemTitle")).toString();
  setSelectItemID(title);
  if (!title.isNull()) selectRow(index);
}

std::optional<bool> QVDocSelectPageView::tableViewShouldSelectRow(platform::TableView*, qint64 row) {
  if (row < 0 || row >= static_cast<qint64>(item_list_.size())) return false;
  page_select_ = row;
  setSelectItemID(QString::number(row));
  return true;
}

void QVDocSelectPageView::didSelectMenuCell(qint64 row) {
  const QString key = item_list_.at(row);
  const QVariantMap record = item_infos_.value(key);
  YWDocManager* manager = YWDocManager::shareDocumentManager();
  const YWDocDocumentPtr doc = doc_id_ != 0 ? manager->getDocument(static_cast<uint64_t>(doc_id_)) : nullptr;
  if (doc == nullptr) return;
  page_select_ = row;
  setSelectItemID(QString::number(row));
  manager->DocGotoPage(static_cast<uint64_t>(doc->docID), static_cast<uint64_t>(page_select_), manager->getIsSync2Other());
  const QVariantMap object{{QStringLiteral("docID"), QString::number(doc_id_)},
                           {QStringLiteral("pageID"), QString::number(row)},
                           {QStringLiteral("step"), QStringLiteral("0")},
                           {QStringLiteral("itemTag"), key},
                           {QStringLiteral("itemValue"), record.value(QStringLiteral("itemValue"))},
                           {QStringLiteral("itemTitle"), record.value(QStringLiteral("itemTitle"))}};
  QVDispatchThreadHelp::callInMainThread([object] {
    QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(QString::fromLatin1(kDidSelectPageNotification),
                                                                        object, {}, false);
  });
}
