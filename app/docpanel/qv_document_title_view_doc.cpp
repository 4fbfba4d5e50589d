// The document title bar's document side: page buttons and their state, the annotation tool bar
// or the separator by the lecturer role, the selectors' menus and the scale shown after joining,
// the full-screen request, and the notifications.
#include "app/docpanel/qv_doc_panel_hooks.h"
#include "app/docpanel/qv_doc_select_page_view.h"
#include "app/docpanel/qv_doc_select_scale_view.h"
#include "app/docpanel/qv_document_item_view.h"
#include "app/docpanel/qv_document_title_view.h"
#include "app/documents/yw_doc_manager.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/appkit/pop_up_button.h"
#include "app/platform/foundation/notification_center.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/value_conversions.h"

// Each observer is registered under this, which lets uninstallNotification drop them all with one
// call. Closing a document or changing page refreshes the tool group as well as the page buttons,
// since that group depends on the current document; opening a document and animation steps refresh
// the page buttons alone.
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
  // No sender filter is set, so this arrives for other pop-ups too, and the handler tells them
  // apart by pointer.
  on(platform::kPopUpButtonWillPopUpNotification,
     [this](const platform::Notification& n) { popUpButtonWillPopUp(n.object.value<QObject*>()); });
  on("notification.joinsuccess.broadcast.receive", [this](const platform::Notification&) { receiveBroadcastJoinSuccess(); });
  on("notification.clearmyself.broadcast.leave", [this](const platform::Notification&) { leaveBroadcastClearMySelf(); });
}

// In each branch the list is reloaded before the menu is attached, so the menu opens with current
// rows. A list the hooks do not provide is skipped and the menu is still set.
void QVDocumentTitleView::popUpButtonWillPopUp(QObject* popup) {
  QVDocPanelHooks* hooks = QVDocPanelHooks::installed();
  if (popup == doc_selector_) {
    QVMenu* menu = hooks->menuDocSelector(doc_selector_);
    if (QVDocumentItemView* list = hooks->doclistView()) list->reloadData();
    doc_selector_->setMenu(menu);
  }
  if (popup == doc_page_selector_) {
    QVMenu* menu = hooks->menuDocPageSelect(doc_page_selector_);
    if (QVDocSelectPageView* list = hooks->docpageView()) list->reloadData();
    doc_page_selector_->setMenu(menu);
  }
  if (popup == doc_scale_selector_) {
    QVMenu* menu = hooks->menuDocPageScale(doc_scale_selector_);
    if (QVDocSelectScaleView* list = hooks->docscaleView()) list->reloadData();
    doc_scale_selector_->setMenu(menu);
  }
}

void QVDocumentTitleView::receiveBroadcastJoinSuccess() {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const QString key = QStringLiteral("save.doc.pageScale.value");
  int64_t index = QVLongLongValue(center->userDefaults(key));
  // A saved 0 or 13 becomes 10, both for the title shown now and in the stored defaults, so the
  // next join reads a valid index.
  if (index < 1 || index > 12) {
    index = 10;
    center->resetDefaults(key, QStringLiteral("10"));
  }
  // An index without an entry yields an empty map and therefore an empty title.
  const QVariantMap entry = QVDocPanelHooks::installed()->selectPageScaleInfos().value(QString::number(index));
  setPopupButtonFace(doc_scale_selector_, nullptr, entry.value(QStringLiteral("itemTitle")).toString());
}

void QVDocumentTitleView::leaveBroadcastClearMySelf() {
  for (QVPopUpButton* popup : {doc_selector_, doc_page_selector_, doc_scale_selector_}) popup->setMenu(nullptr);
}

// The face is a separate menu item handed to the cell, which takes ownership of it. It is not
// added to a menu, so a title can be shown while the selector has none, as after joining and
// before the first opening.
void QVDocumentTitleView::setPopupButtonFace(platform::PopUpButton* popup, const platform::ImageRef& image,
                                             const QString& title) {
  if (popup == nullptr) return;
  auto face = std::make_unique<platform::MenuItem>(QString(), QByteArray(), QString());
  face->setImage(image);
  face->setTitle(title);
  popup->cell()->setMenuItem(std::move(face));
  popup->update();
}

// Has to run before the bar is destroyed, because the handlers hold a plain this.
void QVDocumentTitleView::uninstallNotification() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

// Both buttons follow the document manager's current position. Nothing is cached here, so whatever
// moves the page must lead to another call, which the notifications above provide.
void QVDocumentTitleView::updateCurrentDocPageButtonState() {
  const YWDocManager* manager = YWDocManager::shareDocumentManager();
  prev_page_button_->setEnabled(manager->hasPrevPage());
  next_page_button_->setEnabled(manager->hasNextPage());
}

void QVDocumentTitleView::updateCurrentDocToolBarShowState() {
  // The annotation tools need both the lecturer role and an open document. A lecturer with
  // document id 0 gets the separator, just like a participant who is not the lecturer.
  const bool tools = QVMeetingCenter::sharedInstance()->isMyUserRoleLecturer() &&
                     YWDocManager::shareDocumentManager()->currentDocID() != 0;
  showInDocGroup(anno_toolbar_, tools);
  showInDocGroup(image_separ_view_, !tools);
  if (!tools) anno_toolbar_->cleanToolBarSelectItemSelectState();  // no drawing tool stays on
  // The swap changes the document group's width, and with it the pop-up's width and possibly the
  // right group's position, so the whole bar is laid out and not this group alone.
  layoutAllSubviews();
}

// The role argument is not used: the update asks the meeting center for the lecturer state itself,
// so that state must be current before this is called.
void QVDocumentTitleView::updateDocToolBarWithUseRole(int64_t) { updateCurrentDocToolBarShowState(); }

// Acts when this user gains or loses the lecturer role. If the role passes from user 5 to user 7,
// the bars of users 5 and 7 update and the others stay as they are. A missing or unreadable id
// reads as 0.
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

// Without a connection the press does nothing further here. The button states are not touched
// either; they follow from the page notification once the page has changed.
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
  // The posted block may run after the button or the bar is gone, so it holds guarded pointers and
  // gives up if either has become null.
  QPointer<QVBaseButton> button = full_screen_button_;
  QPointer<QVDocumentTitleView> bar(this);
  QVDispatchThreadHelp::callInMainThread([button, bar] {
    if (!button || !bar) return;
    // The guarded pointers are unwrapped into plain QObject pointers here, so a receiver that
    // keeps them for later has to guard them again.
    const QVariantMap object{{QStringLiteral("itemID"), QString::number(button->tag())},
                             {QStringLiteral("itemView"), QVariant::fromValue<QObject*>(button.data())},
                             {QStringLiteral("toolbarView"), QVariant::fromValue<QObject*>(bar.data())}};
    QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(QString::fromLatin1(kFullScreenNotification),
                                                                        object, {}, false);
  });
}
