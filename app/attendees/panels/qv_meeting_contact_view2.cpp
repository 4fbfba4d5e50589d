/*
 * Builds an attendee panel with a search field and invite button on top, the attendee list in the
 * middle and a strip of organizer commands at the bottom. Setup runs in a fixed order: subviews,
 * layout, then observers, because the handlers use the buttons. The two meeting-wide commands
 * check the connection and then go to the broadcast manager. Results come back as notifications
 * that update titles, enabled states and the layout. The user's role and the raised hands are read
 * from the meeting center each time rather than kept here.
 */
#include "app/attendees/panels/qv_meeting_contact_view2.h"

#include "app/attendees/table/qv_contact_view.h"
#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/telephony/qv_invite_user_view_controller.h"
#include "app/telephony/qv_meeting_invite_user_view.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/notification_center.h"
#include "app/util/qv_dispatch_queue.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/value_conversions.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/controls/qv_table_view.h"
#include "app/viewkit/controls/search_field.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/resources/my_common_view.h"
#include "app/viewkit/resources/text_string_drawing.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/my_state_button.h"
#include "app/viewkit/windows/base_popover_view.h"
#include "app/viewkit/windows/dismiss_popover_controller.h"

using platform::Color;
using platform::Rect;

namespace {

// The title strip holds two rows: the search field from y 10 to 36, and the labels and invite
// button from y 46 to 72. In the 60 high tools strip the 28 high buttons have 16 free above and
// below.
constexpr double kTitleHeight = 84;
constexpr double kToolsHeight = 60;
const QString kTitle = QStringLiteral("参会人");
const QString kMuteAll = QStringLiteral("全体静音");
const QString kCancelMute = QStringLiteral("取消静音");

double textWidth(const platform::Font& font, const QString& text) {
  return QVAlertTextHelper::textSizeWithAttrFont(font, text).width();
}

// Gives both strips the same fill and line colour. The line is drawn on the edge that faces the
// list: the bottom one for the title strip, the top one for the tools strip.
void styleStrip(QVBaseView* strip, bool lineTop) {
  strip->setIsDrawFill(true);
  strip->setRectFill(Color::colorWithDeviceBytes(246, 246, 246));
  strip->setXRadius(0);
  strip->setYRadius(0);
  strip->setLineStroke(Color::colorWithDeviceBytes(208, 208, 208));
  if (lineTop) strip->setIsDrawLineTop(true); else strip->setIsDrawLineBottom(true);
}

}  // namespace

// In a destructor metaObject() resolves to this class, so the log names it even when a derived
// object is being destroyed.
QVMeetingContactView2::~QVMeetingContactView2() {
  platform::log(QStringLiteral("%1 is dealloc").arg(QString::fromLatin1(metaObject()->className())));
  uninstallNotification();
}

void QVMeetingContactView2::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  initVariable();
  setWantsLayer(true);
  layer()->setBackgroundColor(QColor::fromRgb(kBackgroundColor));
  // The list's margin has to be set before installAllSubviews, which runs a layout that uses it.
  left_container_ = 0;
  installAllSubviews();
  installNotification();
  // Inviting stays disabled until the join-success notification arrives, and lowering all hands
  // until a hand event finds a raised hand in the meeting state.
  button_invite_->setEnabled(false);
  button_all_hand_down_->setEnabled(false);
}

void QVMeetingContactView2::installAllSubviews() {
  // Guards against building the subviews a second time.
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
  // The widths here are placeholders; the layout at the end of this method gives the containers
  // their real frames.
  title_container_ = platform::make<QVBaseView>(Rect(0, 0, 0, kTitleHeight), this);
  styleStrip(title_container_, false);
  tools_container_ = platform::make<QVBasePopoverView>(Rect(0, 0, 0, kToolsHeight), this);
  styleStrip(tools_container_, true);
  contact_container_ = platform::make<QVBaseView>(Rect(0, 0, 0, 0), this);
  contact_container_->setAutoresizesSubviews(true);
  // The work subviews must exist before the layout runs, because layoutWorkSubviews uses them
  // without null checks.
  installWorkSubviews();
  layoutAllSubviews();
}

// Fills the containers. The search field and count label are made before the list, which is handed
// both at the end. Frames with x 0 are provisional: layoutWorkSubviews places those buttons once
// the width is known.
void QVMeetingContactView2::installWorkSubviews() {
  search_field_ = platform::make<QVSearchField>(Rect(16, 10, 100, 26), title_container_);
  search_field_->setPlaceholder(QStringLiteral(" 搜索参会人 "));
  search_field_->setCallDelegate(this);
  contact_label_ = MyCommonView::stringLabelWithRect(Rect(20, 46, 50, 26), kTitle);
  contact_label_->setFont(QVBaseFont::boldSystemFontOfSize(14));
  contact_label_->setTextColor(Color::colorWithDeviceBytes(51, 51, 51));
  contact_label_->setTextAlignment(0);
  title_container_->addSubview(contact_label_);
  contact_count_label_ = MyCommonView::stringLabelWithRect(Rect(70, 46, 60, 25), QStringLiteral("(0)"));
  contact_count_label_->setFont(QVBaseFont::systemFontOfSize(13));
  contact_count_label_->setTextColor(Color::colorWithDeviceBytes(153, 153, 153));
  contact_count_label_->setTextAlignment(0);
  title_container_->addSubview(contact_count_label_);
  button_invite_ = MyCommonView::hoverButtonWithRect(Rect(0, 46, 64, 26), QStringLiteral("邀请"));
  button_invite_->setTarget(this);
  button_invite_->setAction("inviteUserButtonDidPressed");
  title_container_->addSubview(button_invite_);
  button_all_mute_ = MyCommonView::hoverButtonWithRect(Rect(0, 16, 120, 28), kMuteAll);
  button_all_mute_->setTarget(this);
  button_all_mute_->setAction("allMuteButtonDidPressed");
  tools_container_->addSubview(button_all_mute_);
  button_all_hand_down_ = MyCommonView::hoverButtonWithRect(Rect(0, 16, 120, 28), QStringLiteral("取消举手"));
  button_all_hand_down_->setTarget(this);
  button_all_hand_down_->setAction("allHandDownButtonDidPressed");
  tools_container_->addSubview(button_all_hand_down_);
  contact_view_ = platform::make<QVContactView>(Rect(0, 0, 100, 100), contact_container_);
  // The list's table is filled with the panel's colour rather than clear: the same pixels, and an
  // opaque table scrolls by moving what it drew and draws only the rows that come into view.
  contact_view_->contractTableView()->setBackgroundColor(
      Color::fromQColor(QColor::fromRgb(kBackgroundColor)));
  contact_view_->setIsShowStatusTableView(false);
  contact_view_->setSearchField(search_field_);
  // This class writes just the initial "(0)" into the label; the list receives it along with the
  // search field.
  contact_view_->setContactCountLabel(contact_count_label_);
}

// Gives the list what the title strip, the margin and, for an organizer, the tools strip leave
// over. At height 700 with margin 0, an organizer's list starts at y 60 and is 556 high; for
// others it starts at 0 and is 616 high. The role is read on each pass, so a change of role needs
// a new layout to show.
void QVMeetingContactView2::layoutAllSubviews() {
  QVView::layoutAllSubviews();
  if (title_container_ == nullptr) return;
  const double W = bounds().size.width;
  const double H = bounds().size.height;
  const double m = left_container_;
  const double B = QVMeetingCenter::sharedInstance()->isMyUserRoleOrganizer() ? kToolsHeight : 0;
  title_container_->setFrame(Rect(0, H - kTitleHeight, W, kTitleHeight));
  // For a user who is not organizer the strip is not hidden but placed just below the panel's
  // bottom edge, at y -60.
  tools_container_->setFrame(Rect(0, B > 0 ? 0 : -kToolsHeight, W, kToolsHeight));
  contact_container_->setFrame(Rect(m, B + m, W - 2 * m, std::max(0.0, H - kTitleHeight - B - 2 * m)));
  layoutWorkSubviews();
}

// Runs after the containers have their frames, since the list's size is taken from its container.
// The label widths are measured from the text, so the count begins exactly where the title label
// ends, at 24 + w1; the extra 60 leaves room for counts longer than "(0)".
void QVMeetingContactView2::layoutWorkSubviews() {
  const double W = bounds().size.width;
  const double w1 = textWidth(platform::Font::boldSystemFontOfSize(14), kTitle);
  const double w2 = textWidth(platform::Font::systemFontOfSize(13), QStringLiteral("(0)"));
  search_field_->setFrame(Rect(16, 10, W - 32, 26));
  contact_label_->setFrame(Rect(20, 46, w1 + 4, 26));
  contact_count_label_->setFrame(Rect(24 + w1, 46, w2 + 60, 25));
  button_invite_->setFrame(Rect(W - 84, 46, 64, 26));
  // Each button is centred in its own half of the strip: at width 400 the first starts at x 40 and
  // the second at x 240.
  button_all_mute_->setFrame(Rect((W / 2 - 120) / 2, 16, 120, 28));
  button_all_hand_down_->setFrame(Rect((W / 2 - 120) / 2 + W / 2, 16, 120, 28));
  const platform::Size area = contact_container_->frame().size;
  contact_view_->setFrame(Rect(1, 0, std::max(0.0, area.width - 1), area.height));
}

// Limits the search text to kSearchLimit UTF-16 units and then filters the list. Changes from
// other fields are ignored, and the result is true in all cases.
bool QVMeetingContactView2::textFieldDidChange(QVBaseTextField* field) {
  if (field == nullptr || field != search_field_) return true;
  const QString text = field->text();
  if (text.size() > kSearchLimit) {
    // Never between the halves of a surrogate pair: the key stays valid text.
    qsizetype cut = kSearchLimit;
    // If the last unit kept would be the first half of a pair, the cut moves back by one and the
    // text ends up one unit under the limit.
    if (text.at(cut - 1).isHighSurrogate()) --cut;
    field->setText(text.left(cut));
  }
  // The reload follows the cut, so the field already holds the shortened text.
  contact_view_->reloadContactUserListBySearchField(true);
  return true;
}

// Acts as the gate for the two organizer commands: without a connection it shows the reason in the
// tools strip and returns false, and the command is dropped rather than queued.
bool QVMeetingContactView2::checkIsInternetConnectionReachability() {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (center->isMeetingReach()) return true;
  tools_container_->showDismissPopoverErrorsMessage(center->reachabilityStringInfo(), 2);
  return false;
}

void QVMeetingContactView2::allMuteButtonDidPressed(const QVariant&) {
  if (checkIsInternetConnectionReachability()) buttonDidTouchUpInside(kAllMuteTag);
}

void QVMeetingContactView2::allHandDownButtonDidPressed(const QVariant&) {
  if (checkIsInternetConnectionReachability()) buttonDidTouchUpInside(kAllHandDownTag);
}

// Carries out a command by its tag; an unknown tag does nothing. Muting sends the opposite of the
// present state, so 0 goes out while all are muted and 1 otherwise. The manager can be null, in
// which case nothing is sent.
void QVMeetingContactView2::buttonDidTouchUpInside(qint64 tag) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  QVMeetingManager* manager = center->broadcastManager();
  if (tag == kAllMuteTag) {
    // The title follows the key when it comes back.
    if (manager != nullptr) manager->setBroadcastInfo(QStringLiteral("mute.all"), center->isAllMuteState() ? 0 : 1);
  } else if (tag == kAllHandDownTag) {
    if (manager != nullptr) manager->handAllDown();
    // Reads the meeting state at once, with or without a manager; the hand notifications repeat
    // this when they arrive.
    updateAllUserHandUpStatus();
  }
}

void QVMeetingContactView2::inviteUserButtonDidPressed(const QVariant&) {
  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
  auto* controller = qobject_cast<QVInviteUserViewController*>(coordinator->inviteUserViewController());
  // The cast also gives null for an object of another class, so this covers a missing controller,
  // one of the wrong type and one without its view.
  if (controller == nullptr || controller->inviteView() == nullptr) {
    // No invitation window registered: the button says so rather than do nothing.
    const Color colour = Color::colorWithDeviceRed(0, 0, 0, 166 / 255.0);
    QVDismissPopoverController::showDismissPopoverMessage(QString::fromUtf8(kInviteUnavailable), colour, colour,
                                                          button_invite_, 2, true, 3.0);
    return;
  }
  // The texts and the organizer flag are refreshed before the window is shown, since either may
  // have changed since it was last open.
  controller->resetMeetingInviteInfoViewStrings();
  controller->inviteView()->setIsMyUserRoleOrganizer(QVMeetingCenter::sharedInstance()->isMyUserRoleOrganizer());
  // Already on the main thread: the window comes to the front at once.
  coordinator->showInviteUserWindowViewController(false);
}

// The button is enabled exactly while the meeting state reports a raised hand in the current user
// list.
void QVMeetingContactView2::updateAllUserHandUpStatus() {
  button_all_hand_down_->setEnabled(QVMeetingCenter::sharedInstance()->isHasUserHandUpInCurrentUserList());
}

// Lowers the user's own raised hand once they are lecturer or organizer. It does nothing if the
// own session or its user info is missing, the hand is not up, or the user holds neither role, so
// it can be called after any role change.
void QVMeetingContactView2::closeMyHandupStateIfMyRoleChange() {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const QVUserSessionPtr me = center->getUserSessionByID(center->myUserID());
  if (!me || !me->userInfo() || !me->userInfo()->isHandup()) return;
  if (!center->isMyUserRoleLecturer() && !center->isMyUserRoleOrganizer()) return;
  if (QVMeetingManager* manager = center->broadcastManager()) manager->handDown();
}

void QVMeetingContactView2::testHideVideoContainerView() {
  // The block captures nothing from the view, so it may run after the view is gone. It goes
  // through the coordinator's queue first and posts on the main thread from there.
  QVMeetingDelegate::sharedInstance()->delegateQueue()->callInDispatchQueue([] {
    QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(
        QStringLiteral("notification.rightcontainer.videoview.show"),
        QVariantMap{{QStringLiteral("showState"), QVStringFromLongLong(1)}}, QVariantMap(), false);
  });
}

// ---- Notifications -----------------------------------------------------------------------------

void QVMeetingContactView2::installNotification() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  // The lambdas hold a guarded pointer, so a call that comes after the view's destruction does
  // nothing.
  const QPointer<QVMeetingContactView2> self(this);
  center.addObserver(this, QStringLiteral("notification.joinsuccess.broadcast.receive"), {},
                     [self](const platform::Notification&) {
                       if (self) self->button_invite_->setEnabled(true);
                     });
  // These names are plain strings that must match the posted ones to the character, colons
  // included. Raising and lowering lead to the same handler, which reads the state afresh instead
  // of using the notification's content.
  for (const char* name : {"broadcastManager:handDownUser", "broadcastManager:handUpUser:extraData:"})
    center.addObserver(this, QString::fromLatin1(name), {}, [self](const platform::Notification&) {
      if (self) self->updateAllUserHandUpStatus();
    });
  for (const char* name : {"broadcastManager:SetRoleLecturer", "broadcastManager:CancelRoleLecturer"})
    center.addObserver(this, &QVMeetingContactView2::roomDidChangeLecturer, QString::fromLatin1(name));
  for (const char* name : {"broadcastManager:SetRoleOrganizer", "broadcastManager:CancelRoleOrganizer"})
    center.addObserver(this, &QVMeetingContactView2::roomDidChangeOrganizer, QString::fromLatin1(name));
  center.addObserver(this, &QVMeetingContactView2::didReceiveBroadcastInfoKeyValue,
                     QStringLiteral("broadcastManager:didReceiveBroadcastInfoKey:value:"));
}

// Lists the same eight names that installNotification registers; a name added there has to be
// added here too.
void QVMeetingContactView2::uninstallNotification() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {"notification.joinsuccess.broadcast.receive", "broadcastManager:handDownUser",
                           "broadcastManager:handUpUser:extraData:", "broadcastManager:SetRoleLecturer",
                           "broadcastManager:CancelRoleLecturer", "broadcastManager:SetRoleOrganizer",
                           "broadcastManager:CancelRoleOrganizer", "broadcastManager:didReceiveBroadcastInfoKey:value:"})
    center.removeObserver(this, QString::fromLatin1(name));
}

// Sets the mute button's title from the broadcast key "mute.all"; other keys are ignored. The
// title names what the next press will do, so a nonzero value, meaning all are muted, shows 取消静音.
void QVMeetingContactView2::didReceiveBroadcastInfoKeyValue(const platform::Notification& n) {
  const QVariantMap info = n.object.toMap();
  if (info.value(QStringLiteral("key")).toString() != QStringLiteral("mute.all")) return;
  const bool muted = QVCoreUtility::longlongForString(info.value(QStringLiteral("value"))) != 0;
  button_all_mute_->setTitle(muted ? kCancelMute : kMuteAll);
}

// No layout is needed here, since the tools strip depends on the organizer role alone. Losing the
// lecturer role is not acted on: a new lecturer other than this user changes nothing.
void QVMeetingContactView2::roomDidChangeLecturer(const platform::Notification& n) {
  const int64_t me = QVMeetingCenter::sharedInstance()->myUserID();
  if (QVLongLongValue(n.object.toMap().value(QStringLiteral("newRoleLecturer"))) == me) closeMyHandupStateIfMyRoleChange();
}

// Acts only when this user gains or loses the organizer role. For user 7, new 7 shows the tools
// strip and lowers a raised hand, new 5 with old 7 takes the strip away, and new 5 with old 3 does
// nothing.
void QVMeetingContactView2::roomDidChangeOrganizer(const platform::Notification& n) {
  const int64_t me = QVMeetingCenter::sharedInstance()->myUserID();
  const QVariantMap info = n.object.toMap();
  if (QVLongLongValue(info.value(QStringLiteral("newRoleOrganizer"))) == me) {
    // The layout asks the meeting center for the role, not the notification, so the center must
    // already hold the new role when this arrives.
    layoutAllSubviews();
    closeMyHandupStateIfMyRoleChange();
  } else if (QVLongLongValue(info.value(QStringLiteral("oldRoleOrganizer"))) == me) {
    layoutAllSubviews();
  }
}
