// The document title bar's document side: page buttons and their state, the annotation tool bar
// or the separator by the lecturer role, the full-screen request, and the notifications.
#include "app/docpanel/qv_doc_panel_hooks.h"
#include "app/docpanel/qv_document_title_view.h"
#include "app/documents/yw_doc_manager.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/foundation/notification_center.h"
#include "app/util/qv_dispatch_thread_help.h"

void QVDocumentTitleView::installNotification() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  auto on = [&](const char* name, std::function<void(const platform::Notification&)> handler) {
    center.addObserver(this, QString::fromLatin1(name), {}, std::move(handler));
  };
  auto pages = [this](const platform::Notification&) { updateCurrentDocPageButtonState(); };
  auto pagesAndTools = [this](const platform::Notification&) {
    updateCurrentDocPageButtonState();
    updateCurrentDocToolBarShowState();
  };
  auto role = [this](const platform::Notification& n) { roomDidChangeRoleLecturer(n.object.toMap()); };
  on("broadcastManager:SetRoleLecturer", role);
  on("broadcastManager:CancelRoleLecturer", role);
  on(QVNotif::broadcastManager_didOpenDocument_, pages);
  on(QVNotif::broadcastManager_didCloseDocument_, pagesAndTools);
  on(QVNotif::broadcastManager_didSlideToPage_ofDoc_step_, pagesAndTools);
  on(QVNotif::broadcastManager_didGotoAnimation_ofDoc_step_, pages);
}

void QVDocumentTitleView::uninstallNotification() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void QVDocumentTitleView::updateCurrentDocPageButtonState() {
  const YWDocManager* manager = YWDocManager::shareDocumentManager();
  prev_page_button_->setEnabled(manager->hasPrevPage());
  next_page_button_->setEnabled(manager->hasNextPage());
}

void QVDocumentTitleView::updateCurrentDocToolBarShowState() {
  const bool tools = QVMeetingCenter::sharedInstance()->isMyUserRoleLecturer() &&
                     YWDocManager::shareDocumentManager()->currentDocID() != 0 && !anno_toolbar_.isNull();
  showInDocGroup(anno_toolbar_.data(), tools);
  showInDocGroup(image_separ_view_, !tools);
  layoutAllSubviews();
}

void QVDocumentTitleView::updateDocToolBarWithUseRole(int64_t) { updateCurrentDocToolBarShowState(); }

void QVDocumentTitleView::roomDidChangeRoleLecturer(const QVariantMap& info) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const int64_t me = center->myUserID();
  if (info.value(QStringLiteral("newRoleLecturer")).toString().toLongLong() == me) {
    updateDocToolBarWithUseRole(center->getUserRoleByMySelf());
  }
  if (info.value(QStringLiteral("oldRoleLecturer")).toString().toLongLong() == me) {
    updateDocToolBarWithUseRole(center->getUserRoleByMySelf());
  }
}

void QVDocumentTitleView::prevPageButtonDidPressed(const QVariant&) {
  if (QVMeetingCenter::sharedInstance()->checkIsInternetConnectionReachability()) {
    QVDocPanelHooks::installed()->titleBarGotoPrevPage();
  }
}

void QVDocumentTitleView::nextPageButtonDidPressed(const QVariant&) {
  if (QVMeetingCenter::sharedInstance()->checkIsInternetConnectionReachability()) {
    QVDocPanelHooks::installed()->titleBarGotoNextPage();
  }
}

void QVDocumentTitleView::documentFullScreenDidPress(const QVariant&) {
  if (full_screen_button_ == nullptr) return;
  QPointer<QVBaseButton> button = full_screen_button_;
  QPointer<QVDocumentTitleView> bar(this);
  QVDispatchThreadHelp::callInMainThread([button, bar] {
    if (!button || !bar) return;
    const QVariantMap object{{QStringLiteral("itemID"), QString::number(button->tag())},
                             {QStringLiteral("itemView"), QVariant::fromValue<QObject*>(button.data())},
                             {QStringLiteral("toolbarView"), QVariant::fromValue<QObject*>(bar.data())}};
    QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(QString::fromLatin1(kFullScreenNotification),
                                                                        object, {}, false);
  });
}
