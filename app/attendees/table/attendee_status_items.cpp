/*
 * Builds the status items of one participant, with the local user's role deciding which are
 * included. Both public functions look the session up through recorded and return an empty list
 * when it finds none. The order in which items are pushed is the order the caller gets.
 */
#include "app/attendees/table/attendee_status_items.h"

#include "app/meeting/state/qv_meeting_center.h"

namespace attendee_status_items {
namespace {

using Item = QVContactStatusItem;

QVUserSessionPtr recorded(int64_t userID) {
  if (userID == 0) return nullptr;
  QVUserSessionPtr session = QVMeetingCenter::sharedInstance()->getUserSessionByID(userID);
  return session && session->userInfo() ? session : nullptr;
}

// The telephone item (the line's, or the participant as a line), else the microphone's.
void appendAudio(std::vector<Item>& items, const QVUserSession& session, int64_t userID) {
  // At most one item is added: a telephone line takes the place of the microphone even where the
  // participant has one.
  if (session.userPhoneID() != 0) {
    items.push_back({Item::Telphone, session.userPhoneID(), 0});
  } else if (session.isUserTypeTelephone()) {
    items.push_back({Item::Telphone, userID, 0});
  } else if (session.userInfo()->hasMicrophone()) {
    items.push_back({Item::Micphone, userID, 0});
  }
}

}  // namespace

std::vector<Item> getButtonItemsByUserID(int64_t userID) {
  std::vector<Item> items;
  const QVUserSessionPtr session = recorded(userID);
  if (!session) return items;
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const bool own = userID == center->myUserID();
  // An organizer gets the devices of everybody, a lecturer only their own, camera included;
  // anybody else gets just their own audio item.
  if (center->isMyUserRoleOrganizer() || (center->isMyUserRoleLecturer() && own)) {
    if (session->userInfo()->hasCamera()) items.push_back({Item::Camera, userID, 0});
    appendAudio(items, *session, userID);
  } else if (own) {
    appendAudio(items, *session, userID);
  }
  return items;
}

std::vector<Item> getLectureItemsByUserID(int64_t userID) {
  std::vector<Item> items;
  const QVUserSessionPtr session = recorded(userID);
  if (!session) return items;
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const bool own = userID == center->myUserID();
  const bool raised = session->userInfo()->isHandup();
  if (center->isMyUserRoleOrganizer()) {
    if (raised) items.push_back({Item::HandUp, userID, 0});
    if (own) {
      items.push_back({Item::FirstAction, userID, 0});
    } else {
      // Somebody else who is on a telephone gets the second action but not the first.
      if (!session->isUserTypeTelephone()) items.push_back({Item::FirstAction, userID, 0});
      items.push_back({Item::SecondAction, userID, 0});
    }
  } else if (own) {
    // Without the organizer role, only the local user's own raised hand is listed.
    if (raised) items.push_back({Item::HandUp, userID, 0});
    if (center->isMyUserRoleLecturer()) items.push_back({Item::FirstAction, userID, 0});
  }
  return items;
}

}  // namespace attendee_status_items
