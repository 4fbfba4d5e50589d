// The document title bar's document side: page buttons and their state, the annotation tool bar
// or the separator by the lecturer role, the full-screen request, and the notifications.
#include "app/docpanel/qv_doc_panel_hooks.h"
#include "app/docpanel/qv_document_title_view.h"
#include "app/documents/yw_doc_manager.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/appkit/pop_up_button.h"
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
  on(platform::kPopUpButtonWillPopUpNotification,
     [this](const platform::Notification& n) { selectorWillPopUp(n.object.value<QObject*>()); });
}

QString QVDocumentTitleView::emptySelectorText() {
  return QStringLiteral("此版本尚未提供文档、页码和缩放的选择菜单");
}

void QVDocumentTitleView::selectorWillPopUp(QObject* popup) {
  auto* selector = qobject_cast<QVPopUpButton*>(popup);
  if (selector == nullptr || (selector != doc_selector_ && selector != doc_page_selector_ && selector != doc_scale_selector_))
    return;
  // A pull-down's first item is its title, shown on the button, not in the menu.
  if (selector->numberOfItems() > (selector->pullsDown() ? 1 : 0)) return;
  QVMeetingDelegate::sharedInstance()->showMainWindowAlertWarningNew(emptySelectorText());
}

void QVDocumentTitleView::uninstallNotification() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void QVDocumentTitleView::updateCurrentDocPageButtonState() {
  const YWDocManager* manager = YWDocManager::shareDocumentManager();
  prev_page_button_->setEnabled(manager->hasPrevPage());
  next_page_button_->setEnabled(manager->hasNextPage());
}

void QVDocumentTitleView::updateCurrentDocToolBarShowState() {
  const bool tools = QVMeetingCenter::sharedInstance()->isMyUserRoleLecturer() &&
                     YWDocManager::shareDocumentManager()->currentDocID() != 0;
  showInDocGroup(anno_toolbar_, tools);
  showInDocGroup(image_separ_view_, !tools);
  if (!tools) anno_toolbar_->cleanToolBarSelectItemSelectState();  // no drawing tool stays on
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
