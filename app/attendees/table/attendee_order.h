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
#include <unordered_map>
#include <utility>
#include <vector>

#include <QtCore/QString>
#include <QtCore/QStringList>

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

// The attendee order kept from one rebuild to the next: a participant whose sort key (place in
// the local user, host and presenter group, pin, name and its readings) is unchanged keeps its
// place relative to the others, and only arrivals and changed participants are placed anew, so
// a rebuild after one join costs a few comparisons instead of a sort. The result is always that
// of sortWithMyUserListArrayEx over the same items.
class KeptOrder {
 public:
  using Listed = std::vector<std::pair<QVContactViewItemPtr, std::shared_ptr<QVUserSession>>>;
  // The items with their sessions (nullptr where the participant has none).
  QVContactViewItems update(const Listed& listed);
  void clear() { last_.clear(); }

  struct Key {
    int section = 0;  // 0: local user, hosts, presenters; 1: pinned; 2: everybody else
    int rank = 0;     // host, presenter, other (section 0)
    int group = 0;    // letter group: A to Z as 0 to 25, "#" as 26 (sections 1 and 2)
    QString name;
    QString sessionName;
    QStringList chars;
    QStringList readings;
    bool operator==(const Key& other) const;
  };
  struct Entry {
    QVContactViewItemPtr item;
    std::shared_ptr<QVUserSession> session;  // during an update only
    Key key;
  };

 private:
  std::vector<Entry> last_;
};

// The letter group of a name: "A" to "Z", or "#".
QString letterGroup(const QString& name);
// Two sessions of one letter group by name: negative, 0 or positive.
int compareNames(const QVUserSession& a, const QVUserSession& b);
// Case-insensitive, runs of digits by their value: negative, 0 or positive.
int compareNatural(const QString& a, const QString& b);

}  // namespace attendee_order
