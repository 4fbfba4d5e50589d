// The room events the attendee table follows: arrivals, departures, renames, roles and pins
// rebuild the list (at the next main-loop turn); a participant's state change, and the engine's
// report of a local device, refresh the shown rows; the local user's leave (also a removal by the host) or new join empties it and
// its count.
#include "app/attendees/table/qv_contact_view.h"
#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/foundation/notification_center.h"
#include "app/platform/foundation/run_loop.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/value_conversions.h"
#include "app/viewkit/controls/qv_table_view.h"

namespace {

// Every name the table observes, with what it does.
enum class Reaction { Rebuild, Lost, Updated, Lecturer, SelfLeave, JoinSuccess, OwnDevices };

// Both strings and enum values are compile-time constants, so the table needs no set-up. The name
// is turned into a QString at registration and again at removal, from the same literal.
struct Observed {
  const char* name;
  Reaction reaction;
};

// One table drives both registration and removal, so a row added here is also unregistered. A new
// Reaction value needs its own case in installNotification(), or the handler for its rows stays
// null.
constexpr Observed kObserved[] = {
    {"notification.clearmyself.broadcast.leave", Reaction::SelfLeave},
    {"notification.joinsuccess.broadcast.receive", Reaction::JoinSuccess},
    {"notification.userinfo.ownerRole.changed", Reaction::Rebuild},
    {"notification.userinfo.updateusername.receive", Reaction::Rebuild},
    {"broadcastManager:didReceiveOtherUser:", Reaction::Rebuild},
    {"broadcastManager:didLoseOtherUser:", Reaction::Lost},
    {"broadcastManager:didUpdateUserInfo:updateFlag:", Reaction::Updated},
    {"broadcastManager:didSelfLeaveBroadcastFor:", Reaction::SelfLeave},
    {"broadcastManager:SetUserInfoOrder", Reaction::Rebuild},
    {"broadcastManager:CancelUserInfoOrder", Reaction::Rebuild},
    {"broadcastManager:SetRoleLecturer", Reaction::Lecturer},
    {"broadcastManager:CancelRoleLecturer", Reaction::Lecturer},
    {"broadcastManager:SetRoleOrganizer", Reaction::Rebuild},
    {"broadcastManager:CancelRoleOrganizer", Reaction::Rebuild},
    // The engine's own reports of the local devices, which the user's own row shows as the tool
    // bar does: a reconnect closes both long before the room sends the local record again.
    {"broadcastManagerDidActivateMicrophone:", Reaction::OwnDevices},
    {"broadcastManagerDidInactivateMicrophone:", Reaction::OwnDevices},
    {"broadcastManagerDidActivateCamera:", Reaction::OwnDevices},
    {"broadcastManagerDidInactivateCamera:", Reaction::OwnDevices},
};

// The payload is read from the notification's object, with the ID kept there as text. An object
// that is no map gives an empty map, so the lookup yields an invalid value for the conversion.
int64_t userIdIn(const platform::Notification& n, const char* key) {
  return QVCoreUtility::longlongForString(n.object.toMap().value(QString::fromLatin1(key)));
}

// The ID goes out as text under "userID" in the object map, the same form userIdIn() reads from
// incoming events.
void postForStatusList(const char* name, int64_t userID) {
  QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(
      QString::fromLatin1(name), QVariantMap{{QStringLiteral("userID"), QVCoreUtility::stringForLongLong(userID)}},
      QVariantMap(), false);
}

}  // namespace

// Reactions that ignore the payload are registered as lambdas, and those that read it or do more
// work as member functions through the shared call at the end of the loop.
void QVContactView::installNotification() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  for (const Observed& observed : kObserved) {
    // Stays null for Rebuild and OwnDevices, which register themselves and must not reach the
    // shared call below.
    void (QVContactView::*handler)(const platform::Notification&) = nullptr;
    switch (observed.reaction) {
      case Reaction::Rebuild:
        center.addObserver(this, QString::fromLatin1(observed.name), {},
                           [self = QPointer<QVContactView>(this)](const platform::Notification&) {
                             // The QPointer turns null when the view is destroyed, so a late
                             // delivery does nothing. The call only asks for a rebuild, which lets
                             // a burst of events share one.
                             if (self) self->updateResetAndInsertCurrentUserListInfo();
                           });
        // A break here would only leave the switch and register a second time with a null handler.
        continue;
      case Reaction::OwnDevices:
        center.addObserver(this, QString::fromLatin1(observed.name), {},
                           [self = QPointer<QVContactView>(this)](const platform::Notification&) {
                             // Refreshes the rows from the present list at once; the pending flag
                             // is not touched and nothing is sorted.
                             if (self) self->reloadData();
                           });
        continue;
      case Reaction::Lost: handler = &QVContactView::roomDidLoseOtherUser; break;
      case Reaction::Updated: handler = &QVContactView::roomDidUpdateUserInfo; break;
      case Reaction::Lecturer: handler = &QVContactView::roomDidChangeLecturer; break;
      case Reaction::SelfLeave: handler = &QVContactView::roomDidSelfLeaveBroadcastFor; break;
      case Reaction::JoinSuccess: handler = &QVContactView::receiveBroadcastJoinSuccess; break;
    }
    // Reached only by the cases that left the switch with break, each of which has set the
    // handler.
    center.addObserver(this, handler, QString::fromLatin1(observed.name));
  }
}

// Removes name by name, so what this view observes under other names stays registered.
void QVContactView::uninstallNotification() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  for (const Observed& observed : kObserved) center.removeObserver(this, QString::fromLatin1(observed.name));
}

// The rebuild is asked for whoever the lecturer is, since anyone's role can move a row. The layout
// reset is for the local user alone.
void QVContactView::roomDidChangeLecturer(const platform::Notification& n) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (userIdIn(n, "userID") == center->myUserID() && !center->isMyUserRoleOrganizer()) resetContactStatusViewTableLayout();
  updateResetAndInsertCurrentUserListInfo();
}

void QVContactView::roomDidLoseOtherUser(const platform::Notification& n) {
  const int64_t lost = userIdIn(n, "loseUserID");
  // The session may already be gone from the center when the event arrives. The rebuild below must
  // not depend on finding it.
  const QVUserSessionPtr session = QVMeetingCenter::sharedInstance()->getUserSessionByID(lost);
  if (session) session->cleanStatusInfoTestTimerOut();
  updateResetAndInsertCurrentUserListInfo();
  const int64_t shown = statusListUserID();
  // The zero test comes first because zero means nobody is shown, and an ID that reads as zero
  // must not match that. The session's phone ID counts as a match too, but the notice carries the
  // ID of the one who left.
  if (shown != 0 && (shown == lost || (session && shown == session->userPhoneID())))
    postForStatusList("notification.contactview.statusitem.tableView.hide", lost);
}

void QVContactView::roomDidUpdateUserInfo(const platform::Notification& n) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const int64_t updated = userIdIn(n, "updateUserID");
  const QVUserSessionPtr session = center->getUserSessionByID(updated);
  // The whole && expression is the condition, so a missing session gives 0 just as a participant
  // who is no telephone does.
  const int64_t owner = session && session->isUserTypeTelephone() ? center->getTelPhoneParentUserID(updated) : 0;
  reloadData();
  const int64_t shown = statusListUserID();
  // For a participant who is no telephone, owner is 0. Without the zero test, nobody shown (0)
  // would equal owner (0) and every such update would post.
  if (shown != 0 && (shown == updated || shown == owner))
    postForStatusList("notification.contactview.statusitem.tableView.update", updated);
}

void QVContactView::roomDidSelfLeaveBroadcastFor(const platform::Notification&) {
  // The flag and the scheduled call are withdrawn together before the lists are emptied, so that a
  // rebuild asked for by an earlier event does not fill them again at the next turn.
  rebuild_pending_ = false;
  platform::RunLoop::main()->cancelPerforms(this, "rebuild");
  user_list_.clear();
  user_map_list_.clear();
  // The order is carried from one rebuild to the next, so it has to be forgotten along with the
  // participants it was made from.
  order_.clear();
  show_list_.clear();
  // Must follow the clearing of the shown list, which the table's rows are taken from.
  reloadTable();
  // The count goes with the rows: an empty list under the last meeting's "(3)" says otherwise.
  if (contact_count_label_) contact_count_label_->setText(QStringLiteral("(0)"));
  // Reports directly instead of scheduling, so the emptied list does not wait for the next turn.
  reportRowsToStateFile();
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  // The local session, its record and the manager may each be missing after a leave; a raised hand
  // is lowered only when all three are there.
  const QVUserSessionPtr me = center->getUserSessionByID(center->myUserID());
  if (me && me->userInfo() && me->userInfo()->isHandup()) {
    if (QVMeetingManager* manager = center->broadcastManager()) manager->handDown();
  }
}

// A new join starts from the same emptied state as a leave, including the lowering of a raised
// hand. No rebuild is asked for here, so the list stays empty until a later event or call brings
// one.
void QVContactView::receiveBroadcastJoinSuccess(const platform::Notification& n) {
  resetContactStatusViewTableLayout();
  roomDidSelfLeaveBroadcastFor(n);
}
