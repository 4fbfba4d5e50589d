// The document panel in step with the meeting: documents opened and closed, media items added
// and removed, finished uploads, and the cells' delete presses.
#include "app/bridge/qv_meeting_manager.h"
#include "app/docpanel/qv_doc_panel_hooks.h"
#include "app/docpanel/qv_document_item_view.h"
#include "app/docpanel/qv_document_lod_cell.h"
#include "app/docpanel/qv_document_upload_cell.h"
#include "app/documents/yw_doc_manager.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/foundation/clock.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/notification_center.h"

namespace {

// An ID of 0 counts as not known yet. Handlers for added items and cancelled uploads then leave
// out the reload; those for closed documents and removed media reload regardless.
bool knowsMyUserID() { return QVMeetingCenter::sharedInstance()->myUserID() != 0; }

void warn(const QString& text) { QVMeetingDelegate::sharedInstance()->showMainWindowAlertWarningNew(text); }

// One substitution: a name holding "%1" stays as it is.
QString sharedBanner(const QString& name) { return name + QStringLiteral(" 数据共享成功"); }

}  // namespace

// The handlers that take no action (names, leave, join, roles) are not registered.
void QVDocumentItemView::installNotification() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  auto on = [&](const char* name, std::function<void(const QVariantMap&)> handler) {
    // Each handler is copied into its observer, because `handler` is gone when this helper
    // returns. A payload that is not a map becomes an empty one, so the handlers read empty
    // strings or null cells from it.
    center.addObserver(this, QString::fromLatin1(name), {},
                       [handler](const platform::Notification& n) { handler(n.object.toMap()); });
  };
  on(QVNotif::broadcastManager_didOpenDocument_, [this](const QVariantMap& info) { handleDidOpenDocument(info); });
  on(QVNotif::broadcastManager_didCloseDocument_, [this](const QVariantMap& info) { handleDidCloseDocument(info); });
  on(QVNotif::broadcastManager_didLodResourceAdd_, [this](const QVariantMap&) { handleDidLodResourceAdd(); });
  on(QVNotif::broadcastManager_didLodResourceRemove_, [this](const QVariantMap&) { handleDidLodResourceRemove(); });
  // The three cell classes post under their own names, and each handler looks for the cell under
  // its own key: "lodCell", "docCell" or "uploadCell".
  on(QVDocumentLodCell::kDeletePressedNotification, [this](const QVariantMap& info) { handleDeleteLodCellPressed(info); });
  on(QVDocumentItemCell::kDeletePressedNotification, [this](const QVariantMap& info) { handleDeleteDocCellPressed(info); });
  on(QVDocumentUploadCell::kDeletePressedNotification,
     [this](const QVariantMap& info) { handleDeleteUploadCellPressed(info); });
}

// One call drops all the observers registered for this view; it must run before the view is
// destroyed, since they hold `this`.
void QVDocumentItemView::uninstallNotification() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

// Ends the upload a newly opened document came from, then rebuilds the list. An upload of exactly
// that name is preferred; failing that, uploads whose names match are taken, with a banner for
// each one handled in the loop. The uploads go before the reload, so the finished row and the new
// document change places in a single rebuild.
void QVDocumentItemView::handleDidOpenDocument(const QVariantMap& info) {
  const QString name = info.value(QStringLiteral("docName")).toString();
  const QString id = info.value(QStringLiteral("docID")).toString();
  if (!name.isEmpty()) {
    // Names are the keys, so a second document of the same name replaces the first one's ID.
    if (!id.isEmpty()) name_map_.insert(name, id);
    QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
    if (upload_map_.contains(name)) {
      coordinator->showMainWindowAlertMessageNew(sharedBanner(name));
      removeItemListByDocUpload(name);
    } else {
      // Walks a copy of the keys because the loop body removes entries from the map. One removal
      // can take two uploads, so a key from the copy is checked again before use.
      for (const QString& file : upload_map_.keys()) {
        if (!upload_map_.contains(file) || !QVDocumentNamesMatch(name, file)) continue;
        coordinator->showMainWindowAlertMessageNew(sharedBanner(name));
        removeItemListByDocUpload(file);
      }
    }
    // A removal takes at most one matching upload besides the exact one, so this call may clear
    // another; with none left it does nothing.
    removeItemListByDocUpload(name);
  }
  if (knowsMyUserID()) reloadData();
  // The time a shared document reaches the list, for the upload's measurement.
  if (!id.isEmpty()) {
    platform::log(
        QStringLiteral("document list: document %1 listed at %2 ms").arg(id).arg(platform::Clock::wallUs() / 1000));
  }
}

void QVDocumentItemView::handleDidCloseDocument(const QVariantMap& info) {
  const QString id = info.value(QStringLiteral("docID")).toString();
  if (!id.isEmpty()) {
    // The event gives an ID but the map is keyed by name, so the values are searched; erase
    // answers the next entry, which is why the loop header does not advance.
    for (auto it = name_map_.begin(); it != name_map_.end();) it = it.value() == id ? name_map_.erase(it) : std::next(it);
  }
  reloadData();
}

void QVDocumentItemView::handleDidLodResourceAdd() {
  if (knowsMyUserID()) reloadData();
}

void QVDocumentItemView::handleDidLodResourceRemove() { reloadData(); }

// Finds the record through the row the cell stands in now, as the list may have been rebuilt since
// the cell was filled. The callers test for null and for the expected type before they delete
// anything.
QVDocumentItemPtr QVDocumentItemView::recordOfCell(const QVariantMap& info, const char* key) const {
  const auto* cell = qobject_cast<platform::View*>(info.value(QString::fromLatin1(key)).value<QObject*>());
  return getDocumentItem(rowForView(cell));
}

void QVDocumentItemView::handleDeleteLodCellPressed(const QVariantMap& info) {
  const QVDocumentItemPtr item = recordOfCell(info, "lodCell");
  if (item == nullptr || item->itemType != QVDocumentItem::kLodItem) return;
  QVDocPanelHooks* hooks = QVDocPanelHooks::installed();
  const YWLiveodItemPtr lod = hooks->getLiveodItem(item->itemID);
  if (lod == nullptr || !hooks->canDeleteLiveodItemWithLodID(item->itemID)) {
    warn(QStringLiteral("插播删除失败，请检查权限"));
    return;
  }
  // Success does not touch the list here: the row goes with the rebuild that
  // handleDidLodResourceRemove makes when the removal is announced.
  if (!QVMeetingManager::sharedMeetingManager()->LodRemove(lod->strID.toStdString())) {
    warn(QStringLiteral("插播删除失败，请检查重试"));
    return;
  }
  QMap<QString, QString>& chosen = QVMeetingCenter::sharedInstance()->selectDocumentNameMap();
  for (auto it = chosen.begin(); it != chosen.end();) {
    // Empty values are passed over because every string contains the empty one, so they would
    // otherwise be erased with any deleted item.
    it = !it.value().isEmpty() && lod->strID.contains(it.value()) ? chosen.erase(it) : std::next(it);
  }
}

void QVDocumentItemView::handleDeleteDocCellPressed(const QVariantMap& info) {
  const QVDocumentItemPtr item = recordOfCell(info, "docCell");
  if (item == nullptr || item->itemType != QVDocumentItem::kDocument) return;
  const auto id = static_cast<uint32_t>(item->itemID.toLongLong());
  if (!QVMeetingManager::sharedMeetingManager()->closeDocumentWithDocumentId(id, true)) {
    warn(QStringLiteral("文档删除失败，请检查重试..."));
    return;
  }
  const YWDocDocumentPtr doc = YWDocManager::shareDocumentManager()->getDocument(id);
  // The remembered choices are keyed by name while the record holds just an ID, so the name is
  // fetched from the document; without one there is no key to remove.
  if (doc != nullptr && !doc->docName.isEmpty()) QVMeetingCenter::sharedInstance()->selectDocumentNameMap().remove(doc->docName);
  QVDocPanelHooks::installed()->closeDocSelectorPopupButtonMenu();
}

void QVDocumentItemView::handleDeleteUploadCellPressed(const QVariantMap& info) {
  const QVDocumentItemPtr item = recordOfCell(info, "uploadCell");
  if (item == nullptr || !item->isUpload()) return;
  const QString name = item->itemName;
  if (!name.isEmpty()) {
    removeItemListByDocUpload(name);
    QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
    center->selectDocumentNameMap().remove(name);
    // Besides leaving the list and the remembered choices, the cancelled name is recorded in the
    // meeting center, as key and value alike.
    center->deleteDocumentNameMap().insert(name, name);
  }
  if (knowsMyUserID()) reloadData();
}
