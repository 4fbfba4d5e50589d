// The chat panel's listening half: the notifications it observes, the host's switches as the
// room reports them, users joining, leaving and changing role, and the chat target.
#include "app/chat/qv_meeting_chat_view.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/state/state_notifications.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/appkit/pop_up_button.h"
#include "app/platform/appkit/window.h"
#include "app/platform/foundation/log.h"
#include "app/shell/qv_application_config.h"

using platform::Notification;

namespace {

constexpr quint64 kArrowRight = 1;

QVMeetingCenter* center() { return QVMeetingCenter::sharedInstance(); }
QVariantMap objectOf(const Notification& n) { return n.object.toMap(); }
// Goes through text, so a number and a numeric string read alike. A missing or unreadable value
// gives 0, which the callers also use for "everyone" or "off".
qint64 longOf(const QVariantMap& object, const char* key) { return object.value(QString::fromLatin1(key)).toString().toLongLong(); }

}  // namespace

// Registers the panel for everything it listens to. Handlers that need the notification's contents
// are in the table; the two loops after it serve events where the name alone says enough.
void QVMeetingChatView::installNotification() {
  platform::NotificationCenter& nc = platform::NotificationCenter::defaultCenter();
  using Handler = void (QVMeetingChatView::*)(const Notification&);
  const std::pair<const char*, Handler> table[] = {
      {platform::kPopUpButtonWillPopUpNotification, &QVMeetingChatView::popUpButtonWillPopUp},
      {"QVMeetingChatCell_cellClickUserName:", &QVMeetingChatView::chatCellClickTextFieldUserName},
      {QVNotif::broadcastManager_didLoseOtherUser_, &QVMeetingChatView::roomDidLoseOtherUser},
      {QVNotif::broadcastManager_SetRoleOrganizer, &QVMeetingChatView::roomRoleOrganizerChanged},
      {QVNotif::broadcastManager_CancelRoleOrganizer, &QVMeetingChatView::roomRoleOrganizerChanged},
      {QVNotif::broadcastManager_didReceiveBroadcastInfoKey_value_, &QVMeetingChatView::roomDidReceiveBroadcastInfoKey},
      {"chatSelectUserCell:didSelectMenuCellDidPress:", &QVMeetingChatView::chatSelectUserMenuCellDicPress},
      {QVNotif::broadcastManager_didReceivePublicMessage_fromUser_, &QVMeetingChatView::didReceivePublicMessage},
      {QVNotif::broadcastManager_didReceivePrivateMessage_fromUser_, &QVMeetingChatView::didReceivePrivateMessage},
      {QVNotif::broadcastManager_didReceivePanelistMessage_fromUser_, &QVMeetingChatView::didReceivePanelistMessage},
  };
  for (const auto& [name, handler] : table) nc.addObserver(this, handler, QString::fromLatin1(name));
  // Events that only rebuild or empty the list of targets.
  for (const char* name : {QVNotif::notification_userinfo_updateusername_receive,
                           QVNotif::broadcastManager_didReceiveOtherUser_, QVNotif::broadcastManager_SetRoleLecturer,
                           QVNotif::broadcastManager_CancelRoleLecturer}) {
    // The lambda holds a bare this, so the registration must not outlive the panel. It is made
    // under this as observer, which is what uninstallNotification removes by.
    nc.addObserver(this, QString::fromLatin1(name), {}, [this](const Notification&) { rebuildUsers(); });
  }
  for (const char* name : {QVNotif::notification_clearmyself_broadcast_leave,
                           QVNotif::notification_joinsuccess_broadcast_receive}) {
    nc.addObserver(this, QString::fromLatin1(name), {}, [this](const Notification&) { clearUsers(); });
  }
}

void QVMeetingChatView::uninstallNotification() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void QVMeetingChatView::rebuildUsers() {
  if (!select_user_view_.isNull()) select_user_view_->updateResetAndInsertCurrentUserListInfo();
}

// Empties the list and then reloads its table, so that no removed row stays on show. The chosen
// target, send_target_id_, is left alone.
void QVMeetingChatView::clearUsers() {
  if (select_user_view_.isNull()) return;
  select_user_view_->clearItems();
  if (QVTableView* table = select_user_view_->selectTableView()) table->reloadData();
}

bool QVMeetingChatView::windowVisible() const { return window() != nullptr && window()->isVisible(); }

// Makes userID the chat target, 0 meaning everyone. The menu, a click on a name and the departure
// of the current target all end here. The early returns come before send_target_id_ is written, so
// a refused choice keeps the earlier target with its title and selection.
void QVMeetingChatView::chatSelectUserWithTextLinkOrMenuCellWithUserID(qint64 userID, const QString& given) {
  const bool host = center()->isMyUserRoleOrganizer();
  QString title = given;
  if (userID != 0) {
    const QVUserSessionPtr session = center()->getUserSessionByID(userID);
    // The session's current name goes before the given one, which may come from an older message
    // or list row.
    if (session && session->userInfo() && !session->userInfo()->userName.isNull()) title = session->userInfo()->userName;
    // Choosing oneself is dropped without a message.
    if (userID == center()->myUserID()) return;
    // A missing session does not stop the choice here; the menu and name-click handlers look the
    // user up first and return when there is none.
    if (session && !session->isCanSetPrivateChatUser()) {
      showDismissWarningMessage(QStringLiteral("该用户类型目前不支持私聊！"));
      return;
    }
  } else if (title.isNull()) {
    // Only a null title is replaced; an empty but non-null one is kept.
    title = QStringLiteral("所有人");
  }
  // Stored before the refreshes below, so that whatever they run finds the new target.
  send_target_id_ = userID;
  platform::log(QStringLiteral("chat: target %1").arg(userID));
  if (!select_user_view_.isNull()) select_user_view_->setSelectItemID(userID);
  updateChatMessageCheckButtonState();
  updateChatMessageTextInputViewState();
  const bool allowed = userID != 0 ? center()->broadcastRoomEnablePrivateChat() : center()->broadcastRoomEnablePublicChat();
  // A switched-off chat does not undo the choice: the target stays set and the user is told why
  // sending is barred. The organizer gets no such notice.
  if (!allowed && !host) showDismissNormalMessage(userID != 0 ? QStringLiteral("主持人已禁止私聊") : QStringLiteral("主持人已禁止群聊"));
  target_selector_->setMenuItemTitle(title);
  if (windowVisible() && QVApplicationConfig::sharedInstance()->isNotifUserSystem()) {
    target_selector_->showDismissPopoverNormalMessage(
        (userID != 0 ? QStringLiteral("私聊模式（%1）") : QStringLiteral("群聊模式（%1）")).arg(title), kArrowRight);
  }
}

void QVMeetingChatView::roomDidLoseOtherUser(const Notification& n) {
  const qint64 gone = longOf(objectOf(n), "loseUserID");
  // The test for 0 matters: a notification without a readable id gives 0, which would otherwise
  // equal the "everyone" target and announce a departure that did not happen.
  if (gone != 0 && gone == send_target_id_) {
    chatSelectUserWithTextLinkOrMenuCellWithUserID(0, QStringLiteral("所有人"));
    if (windowVisible()) showDismissNormalMessage(QStringLiteral("聊天用户已离会，变更聊天用户为所有人"));
  }
  // Runs for every departure, whether or not the target was the one who left.
  rebuildUsers();
}

// Serves both the granting and the cancelling of the role. The controls are refreshed only when
// this user is the new or the old organizer, as other people's changes do not alter what this user
// may do.
void QVMeetingChatView::roomRoleOrganizerChanged(const Notification& n) {
  const QVariantMap object = objectOf(n);
  const qint64 me = center()->myUserID();
  if (longOf(object, "newRoleOrganizer") == me) {
    updateChatMessageCheckButtonState();
    updateChatMessageTextInputViewState();
  }
  if (longOf(object, "oldRoleOrganizer") == me) {
    updateChatMessageCheckButtonState();
    updateChatMessageTextInputViewState();
  }
}

void QVMeetingChatView::roomDidReceiveBroadcastInfoKey(const Notification& n) {
  const QVariantMap object = objectOf(n);
  const QString key = object.value(QStringLiteral("key")).toString();
  const bool on = longOf(object, "value") != 0;
  if (key.startsWith(QLatin1String("room.enable."))) platform::log(QStringLiteral("chat: %1 %2").arg(key).arg(on ? 1 : 0));
  // A switch is announced only when it concerns the kind of chat now targeted. With target 0, a
  // change of "room.enable.private.chat" reaches the return below; choosing a private target later
  // reads that switch afresh from the center.
  if (send_target_id_ == 0 && key == QLatin1String("room.enable.public.chat")) {
    showDismissNormalMessage(on ? QStringLiteral("主持人已启用群聊") : QStringLiteral("主持人已禁止群聊"));
  } else if (send_target_id_ != 0 && key == QLatin1String("room.enable.private.chat")) {
    showDismissNormalMessage(on ? QStringLiteral("主持人已启用私聊") : QStringLiteral("主持人已禁止私聊"));
  } else {
    return;
  }
  updateChatMessageCheckButtonState();
  updateChatMessageTextInputViewState();
}

// The list is rebuilt before it is sized, so a join or a leave since the last opening counts.
platform::Size QVMeetingChatView::menuSizeFor(qint64 rows) const {
  const double row = QVDocSelectMenuCell::cellHeight() * 1.095;
  // No rows and one row both give the height of one; above eight the height stops growing, so 5
  // rows give 5 x row and 12 give 8 x row.
  const double height = rows < 2 ? row : std::min(double(rows) * row, 8 * row);
  double widest = 0;
  platform::TextAttributes attributes;
  attributes.font = platform::Font::systemFontOfSize(13);
  if (!select_user_view_.isNull()) {
    for (const QVChatSelectUserInfoPtr& item : select_user_view_->itemList()) {
      widest = std::max(widest, platform::sizeWithAttributes(item->itemUserName, attributes).width());
    }
  }
  const double w = target_selector_.isNull() ? 160 : target_selector_->frame().size.width;
  // The widest name can push the width past the button's: a button of 160 offers 154, but a name
  // measuring 190 makes it 190.
  return platform::Size(std::max(w - 6, widest), height);
}

void QVMeetingChatView::popUpButtonWillPopUp(const Notification& n) {
  // The registration is not tied to one sender, so pop-ups of other buttons arrive here too and
  // are passed over. This notification carries the button itself, not a map as the others do.
  if (n.object.value<QObject*>() != target_selector_.data() || select_user_view_.isNull()) return;
  // An id of 0 means this user is not known yet, so rows left from before are dropped before the
  // list is sized.
  if (center()->myUserID() == 0) select_user_view_->clearItems();
  select_user_view_->reloadData();
  const platform::Size size = menuSizeFor(qint64(select_user_view_->itemList().size()));
  platform::Menu* menu = target_selector_->menu();
  // The first opening adds the item that carries the list view; later ones find two items and only
  // resize the view. The selector must already hold one item, or the new one would not be at index
  // 1.
  if (target_selector_->numberOfItems() < 2) {
    target_selector_->addItemWithTitle(QStringLiteral("用户选择"));
    platform::MenuItem* item = target_selector_->itemAtIndex(1);
    select_user_view_->setHidden(false);
    select_user_view_->setFrame(platform::Rect(0, 0, size.width, size.height));
    item->setView(select_user_view_);
  } else {
    select_user_view_->setHidden(false);
    select_user_view_->setFrame(platform::Rect(0, 0, size.width, size.height));
  }
  // Keeps the menu at least as wide as its button, although the list itself may be 6 narrower.
  menu->setMinimumWidth(std::max(target_selector_->frame().size.width, size.width));
}

void QVMeetingChatView::chatSelectUserMenuCellDicPress(const Notification& n) {
  const QVariantMap object = objectOf(n);
  // The menu closes first, so it also goes away when the user has left and the handler returns
  // early.
  if (platform::Menu* menu = target_selector_->menu()) menu->cancelTracking();
  const qint64 id = longOf(object, "itemUserID");
  QString title = object.value(QStringLiteral("itemUserName")).toString();
  if (id != 0) {
    const QVUserSessionPtr session = center()->getUserSessionByID(id);
    // The row can outlive its user's session; such a press changes nothing and shows no message.
    if (!session) return;
    if (session->userInfo() && !session->userInfo()->userName.isNull()) title = session->userInfo()->userName;
  }
  chatSelectUserWithTextLinkOrMenuCellWithUserID(id, title);
}

// Takes the same route as a menu choice, but an old message can name someone who has left, so a
// failed lookup is reported instead of being ignored. An id of 0 skips the lookup and selects
// everyone.
void QVMeetingChatView::chatCellClickTextFieldUserName(const Notification& n) {
  const QVariantMap object = objectOf(n);
  const qint64 id = longOf(object, "selectTargetID");
  QString title = object.value(QStringLiteral("textUserName")).toString();
  if (id != 0) {
    const QVUserSessionPtr session = center()->getUserSessionByID(id);
    if (!session) {
      showTargetDismissPopoverMessage(QStringLiteral("查询用户失败，请确认用户是否在会议中"),
                                      object.value(QStringLiteral("messageInfo")).value<YWChatMessageInfoPtr>());
      return;
    }
    if (session->userInfo() && !session->userInfo()->userName.isNull()) title = session->userInfo()->userName;
  }
  chatSelectUserWithTextLinkOrMenuCellWithUserID(id, title);
}

void QVMeetingChatView::showTargetDismissPopoverMessage(const QString& text, const YWChatMessageInfoPtr&) {
  showDismissWarningMessage(text);
}
