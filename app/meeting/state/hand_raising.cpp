// Raised hands: the engine's hand-up and hand-down events, the repair from a record that shows
// the hand lowered, and the local user's hand messages at the tool bar.
#include <algorithm>

#include "app/platform/foundation/clock.h"
#include "app/meeting/state/hand_raising.h"
#include "app/meeting/state/meeting_services.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meeting/state/state_notifications.h"

namespace {

// Red 121, green 147, blue 231, alpha 239.
constexpr uint32_t kHandDownColor = 0xEF7993E7;

double now() { return platform::Clock::timeIntervalSinceReferenceDate(); }

// Removes the first listed item of the user; false when none was listed.
bool removeFirstItem(QList<QVContactHandUpItemPtr>& list, int64_t userID) {
  const auto it = std::find_if(list.begin(), list.end(), [userID](const QVContactHandUpItemPtr& item) {
    return item->userID == userID;
  });
  if (it == list.end()) return false;
  // One removal is enough, since handUpUser appends an item only for a user who is not listed yet.
  list.erase(it);
  return true;
}

}  // namespace

// Raising again is an update: the info is replaced and gets a new date, while the listed item
// keeps its place and its first userCallDate and takes only the new extra data.
void HandRaising::handUpUser(int64_t userID, const QString& extraData) {
  if (userID == center_.myUserID()) isMyUserIDIsHandUp_ = true;
  const QString text = QVMeetingCenter::stringForLongLong(userID);
  auto info = std::make_shared<QVHandUpInfo>();
  info->userID = userID;
  info->extraData = extraData;
  info->date = now();
  handUpInfoDictionary_.insert(text, info);
  // The dictionary shares this object, so a session set after the insertion is seen there too.
  info->userSession = center_.getUserSessionByID(userID);
  const auto listed = std::find_if(activeHandUpUserList_.begin(), activeHandUpUserList_.end(),
                                   [userID](const QVContactHandUpItemPtr& item) { return item->userID == userID; });
  if (listed != activeHandUpUserList_.end()) {
    (*listed)->userExtraData = extraData;
  } else {
    auto item = std::make_shared<QVContactHandUpItem>();
    item->userID = userID;
    item->userExtraData = extraData;
    item->userCallDate = now();
    // The list gives the order of raising and the map the lookup by ID. Both hold the same item,
    // so extra data changed through the list shows in the map as well.
    activeHandUpUserList_.append(item);
    activeHandUpUserSessions_.insert(text, item);
  }
  if (userID == center_.myUserID())
    QVMeetingServices::meetingView().showToolItemMessage(QVMeetingViewHooks::ToolItem::HandUp,
                                                         QStringLiteral("您的举手状态已被打开，请等待主持人进行处理"), 1);
}

void HandRaising::handDownUser(int64_t userID) {
  const QString text = QVMeetingCenter::stringForLongLong(userID);
  // The flag limits the popover to the first hand-down; a repeated event for the local user shows
  // nothing.
  if (userID == center_.myUserID() && isMyUserIDIsHandUp_) {
    isMyUserIDIsHandUp_ = false;
    QVMeetingServices::meetingView().showHandDownPopover(QStringLiteral("您的举手状态已被关闭"), kHandDownColor, 1, 3.0);
  }
  if (activeHandUpUserSessions_.contains(text)) {
    removeFirstItem(activeHandUpUserList_, userID);
    // Receivers find the user already gone from the list but still in the session map, which is
    // cleared next.
    QVMeetingCenter::post(QVNotif::broadcastManager_handDownUser, {{QStringLiteral("userID"), text}});
    activeHandUpUserSessions_.remove(text);
  }
  // Outside the check above, so the info goes even when the map has no item for the user.
  handUpInfoDictionary_.remove(text);
}

// Brings the lists into line with a record that shows the hand lowered, for when no hand-down
// event did so. A user without a session or user info, or whose record shows the hand raised, is
// left as is.
void HandRaising::fixHandUpUserSessionStatusByUserID(int64_t userID) {
  const QVUserSessionPtr session = center_.getUserSessionByID(userID);
  if (!session || !session->userInfo() || session->userInfo()->isHandup()) return;
  const QString text = QVMeetingCenter::stringForLongLong(userID);
  if (userID == center_.myUserID() && isMyUserIDIsHandUp_) {
    isMyUserIDIsHandUp_ = false;
    QVMeetingServices::meetingView().showToolItemMessage(QVMeetingViewHooks::ToolItem::HandUp,
                                                         QStringLiteral("您的举手状态已被关闭"), 1);
  }
  if (activeHandUpUserSessions_.contains(text)) {
    // Posts only if an item really left the list, whereas handDownUser goes by the map alone.
    if (removeFirstItem(activeHandUpUserList_, userID))
      QVMeetingCenter::post(QVNotif::broadcastManager_handDownUser, {{QStringLiteral("userID"), text}});
    activeHandUpUserSessions_.remove(text);
  }
  handUpInfoDictionary_.remove(text);
}

// Asks the session records of the active users, not the lists kept here, so the answer can differ
// from them until the repair has run.
bool HandRaising::isHasUserHandUpInCurrentUserList() const {
  for (const int64_t id : center_.activeUserIDs()) {
    const QVUserSessionPtr session = center_.getUserSessionByID(id);
    if (session && session->userInfo() && session->userInfo()->isHandup()) return true;
  }
  return false;
}

// Empties the three collections together, as they describe the same hands. No hand-down is posted
// for the users dropped, and isMyUserIDIsHandUp_ is not touched.
void HandRaising::clearHands() {
  activeHandUpUserList_.clear();
  activeHandUpUserSessions_.clear();
  handUpInfoDictionary_.clear();
}
