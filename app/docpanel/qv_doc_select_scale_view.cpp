#include "app/docpanel/qv_doc_select_scale_view.h"

#include "app/meeting/state/qv_meeting_center.h"
#include "app/util/qv_dispatch_thread_help.h"

void QVDocSelectScaleView::reloadData() {
  if (selectTableView() != nullptr) selectTableView()->reloadData();
  selectScaleWithScaleIndex(QString::number(savePageScaleSelectModeTag()));
}

int64_t QVDocSelectScaleView::savePageScaleSelectModeTag() {
  return QVMeetingCenter::sharedInstance()->userDefaults(QStringLiteral("save.doc.pageScale.value")).toString().toLongLong();
}

void QVDocSelectScaleView::selectScaleWithScaleIndex(const QString& key) {
  if (key.isEmpty()) return;
  setSelectItemID(key);
  const qint64 index = item_list_.indexOf(key);
  if (index >= 0) selectRow(index);
}

void QVDocSelectScaleView::didSelectMenuCell(qint64 row) {
  const QString key = item_list_.at(row);
  const QVariantMap record = item_infos_.value(key);
  const QVariantMap object{{QStringLiteral("itemTag"), key},
                           {QStringLiteral("itemValue"), record.value(QStringLiteral("itemValue"))},
                           {QStringLiteral("itemTitle"), record.value(QStringLiteral("itemTitle"))}};
  QVDispatchThreadHelp::callInMainThread([object] {
    QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(QString::fromLatin1(kDidScaleNotification),
                                                                        object, {}, false);
  });
}
