// The attendee status list's items for one participant: its devices (camera, then its telephone
// line, itself as a line, or its microphone) and its hand and action items, by the local user's
// role. Only the item model: nothing in the application opens the list.
//
// Reads QVMeetingCenter: main thread only.
#pragma once

#include <cstdint>
#include <vector>

struct QVContactStatusItem {
  enum Type : int64_t { HandUp = 10, Camera = 11, Micphone = 12, Telphone = 13, FirstAction = 101, SecondAction = 102 };
  int64_t itemType = 0;
  int64_t userID = 0;  // the telephone item of a participant with a line: the line's ID
  int64_t itemState = 0;
  bool operator==(const QVContactStatusItem&) const = default;
};

namespace attendee_status_items {

// Empty for 0, for a participant without a session and for one without a record.
std::vector<QVContactStatusItem> getButtonItemsByUserID(int64_t userID);
std::vector<QVContactStatusItem> getLectureItemsByUserID(int64_t userID);

}  // namespace attendee_status_items
