// The attendee order: the local user, hosts and presenters first (hosts, then presenters, then
// the local user), then every other pinned participant, then everybody else; the last two by
// name in pinyin order: letter groups A to Z by the initial of the name's first character, "#"
// last, names within a group compared unit by unit, Chinese characters by their readings.
// Participants without a session or record, and pinned or other ones without a name, are left
// out. Equal items keep ascending user-ID order (a stable sort over the IDs).
//
// Reads QVMeetingCenter and the sessions' per-character lists: main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QtCore/QString>

class QVUserSession;

// One item of the attendee table's list.
struct QVContactViewItem {
  int64_t itemType = 0;
  int64_t itemUserID = 0;
  int64_t itemState = 0;
};
using QVContactViewItemPtr = std::shared_ptr<QVContactViewItem>;
using QVContactViewItems = std::vector<QVContactViewItemPtr>;

namespace attendee_order {

// The attendee order of the items, or nothing (an empty list) for none.
QVContactViewItems sortWithMyUserListArrayEx(const QVContactViewItems& items);
// The items with a usable name, in pinyin name order.
QVContactViewItems pinyinSortWithMyUserListArray(const QVContactViewItems& items);
// The full-state order (record, kind, role, local user, pin, hand, video, camera, line,
// microphone, name); nothing in the list uses it.
QVContactViewItems sortWithMyUserListArray(const QVContactViewItems& items);

// The letter group of a name: "A" to "Z", or "#".
QString letterGroup(const QString& name);
// Two sessions of one letter group by name: negative, 0 or positive.
int compareNames(const QVUserSession& a, const QVUserSession& b);
// Case-insensitive, runs of digits by their value: negative, 0 or positive.
int compareNatural(const QString& a, const QString& b);

}  // namespace attendee_order
