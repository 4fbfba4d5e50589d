/*
 * Sorts the attendee list, and keeps a sorted list up to date as people come and go.
 * sortWithMyUserListArrayEx splits the items into a top group, pinned ones and others, and orders
 * the last two by letter group and compareNames. KeptOrder::update follows the same order through
 * keyOf and before, reusing the entries of its last run, so a change to the rules of one has to be
 * made in the other. Ties fall back to ascending user IDs, by sorting on them first or comparing
 * them last.
 */
#include "app/attendees/table/attendee_order.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>

#include "app/meeting/state/pinyin_service.h"
#include "app/meeting/state/qv_meeting_center.h"

namespace attendee_order {
namespace {

// Bit 0 wins when both are set, so a role of 3 ranks 0 just as 1 does, and a role of 4 ranks 2.
int roleRank(int64_t role) {
  if ((role & 0x1) != 0) return 0;
  if ((role & 0x2) != 0) return 1;
  return 2;
}

// The items by ascending user ID: the base order of every tie.
QVContactViewItems byUserID(QVContactViewItems items) {
  std::stable_sort(items.begin(), items.end(),
                   [](const QVContactViewItemPtr& a, const QVContactViewItemPtr& b) { return a->itemUserID < b->itemUserID; });
  return items;
}

// A session without user info counts as no session, so callers test one pointer and may then
// dereference userInfo().
QVUserSessionPtr recordOf(const QVContactViewItemPtr& item) {
  QVUserSessionPtr session = QVMeetingCenter::sharedInstance()->getUserSessionByID(item->itemUserID);
  return session && session->userInfo() ? session : nullptr;
}

int sign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

}  // namespace

// Walks both texts at once, taking a run of digits as one step where both have one and a single
// unit otherwise. "Room 2" comes before "room 10": the letters match after case folding, then the
// run "2" is shorter than "10". A result of 0 doesn't mean identical texts: "a07" and "A7" give 0
// too.
int compareNatural(const QString& a, const QString& b) {
  qsizetype i = 0;
  qsizetype j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].isDigit() && b[j].isDigit()) {
      qsizetype ei = i;
      qsizetype ej = j;
      while (ei < a.size() && a[ei].isDigit()) ++ei;
      while (ej < b.size() && b[ej].isDigit()) ++ej;
      // Compared by value: leading zeros dropped, then length, then digits.
      QStringView da = QStringView(a).mid(i, ei - i);
      QStringView db = QStringView(b).mid(j, ej - j);
      while (da.size() > 1 && da.front() == QLatin1Char('0')) da = da.mid(1);
      while (db.size() > 1 && db.front() == QLatin1Char('0')) db = db.mid(1);
      // With the zeros gone, the longer run is the larger number, so nothing is converted and a
      // long run can't overflow.
      if (da.size() != db.size()) return da.size() < db.size() ? -1 : 1;
      if (const int c = da.compare(db); c != 0) return sign(c);
      i = ei;
      j = ej;
      continue;
    }
    const char16_t ca = a[i].toCaseFolded().unicode();
    const char16_t cb = b[j].toCaseFolded().unicode();
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

QString letterGroup(const QString& name) {
  if (name.isEmpty()) return QStringLiteral("#");
  // Only the first UTF-16 unit of the name is looked at.
  const char letter = PinyinFirstLetter(name.front().unicode());
  if ((letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z'))
    return QString(QChar::fromLatin1(letter).toUpper());
  return QStringLiteral("#");
}

// The first differing unit decides. Units equal in the names or in their list entries are passed
// over; two ASCII units go by code, so "B" (66) comes before "a" (97); an ASCII unit goes before
// one of 255 or more; other pairs go by their readings.
int compareNames(const QVUserSession& a, const QVUserSession& b) {
  const QStringList& la = a.charNameList();
  const QStringList& lb = b.charNameList();
  const QStringList& pa = a.charPinyinList();
  const QStringList& pb = b.charPinyinList();
  const QString na = a.userName();
  const QString nb = b.userName();
  const qsizetype n = std::max(la.size(), lb.size());
  for (qsizetype i = 0; i < n; ++i) {
    if (i >= la.size()) return -1;
    if (i >= lb.size()) return 1;
    const char16_t ca = i < na.size() ? na[i].unicode() : 0;
    const char16_t cb = i < nb.size() ? nb[i].unicode() : 0;
    if (i < na.size() && i < nb.size() && ca == cb) continue;
    if (la[i] == lb[i]) continue;
    if (ca <= 127 && cb <= 127) return ca < cb ? -1 : 1;
    if (ca <= 127 && cb >= 255) return -1;
    if (cb <= 127 && ca >= 255) return 1;
    // A position past the end of a reading list counts as an empty reading, which sorts before a
    // non-empty one.
    const QString wa = i < pa.size() ? pa[i] : QString();
    const QString wb = i < pb.size() ? pb[i] : QString();
    // Units that read alike (é and É) still differ: their code decides. Ending the comparison
    // as equal there would make equal-ness intransitive (éx = Éy = éz but éx < éz), which a
    // sort may not be given.
    const int c = wa == wb ? compareNatural(la[i], lb[i]) : compareNatural(wa, wb);
    if (c != 0) return c;
    // compareNatural can call different texts equal, as it ignores case and leading zeros; the
    // units' codes then decide.
    return ca < cb ? -1 : 1;
  }
  return 0;
}

namespace {

using Listed = std::vector<std::pair<QVContactViewItemPtr, QVUserSessionPtr>>;

// The pinyin order of items already in ascending user IDs, each with its participant's session.
QVContactViewItems pinyinSortOfListed(const Listed& listed) {
  std::map<QString, Listed> groups;
  for (const auto& [item, session] : listed) {
    // Nameless participants leave the list here; letterGroup would otherwise put them under "#".
    if (session->userInfo()->userName.isEmpty()) continue;
    groups[letterGroup(session->userInfo()->userName)].emplace_back(item, session);
  }
  QVContactViewItems result;
  const auto append = [&](const QString& key) {
    auto found = groups.find(key);
    if (found == groups.end()) return;
    auto& list = found->second;
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& x, const auto& y) { return compareNames(*x.second, *y.second) < 0; });
    for (const auto& entry : list) result.push_back(entry.first);
  };
  // The groups are asked for by letter rather than walked in map order, where "#" (35) would come
  // before "A" (65).
  for (char letter = 'A'; letter <= 'Z'; ++letter) append(QString(QChar::fromLatin1(letter)));
  append(QStringLiteral("#"));
  return result;
}

}  // namespace

QVContactViewItems pinyinSortWithMyUserListArray(const QVContactViewItems& items) {
  Listed listed;
  for (const QVContactViewItemPtr& item : byUserID(items))
    if (QVUserSessionPtr session = recordOf(item)) listed.emplace_back(item, std::move(session));
  return pinyinSortOfListed(listed);
}

QVContactViewItems sortWithMyUserListArrayEx(const QVContactViewItems& items) {
  if (items.empty()) return {};
  const int64_t me = QVMeetingCenter::sharedInstance()->myUserID();
  QVContactViewItems top;
  // Each participant's session is looked up once, here.
  Listed pinned;
  Listed others;
  std::map<int64_t, int> rank;
  for (const QVContactViewItemPtr& item : byUserID(items)) {
    QVUserSessionPtr session = recordOf(item);
    if (!session) continue;
    const YWUserInfo& info = *session->userInfo();
    // Tested before the pin and without regard to the name: a pinned host belongs to the top
    // group, and the local user stays listed even when nameless.
    if (item->itemUserID == me || (info.role & 0x3) != 0) {
      rank[item->itemUserID] = roleRank(info.role);
      top.push_back(item);
    } else if (info.order != 0) {
      pinned.emplace_back(item, std::move(session));
    } else {
      others.emplace_back(item, std::move(session));
    }
  }
  std::stable_sort(top.begin(), top.end(), [&](const QVContactViewItemPtr& a, const QVContactViewItemPtr& b) {
    return rank[a->itemUserID] < rank[b->itemUserID];
  });
  QVContactViewItems result = top;
  // Each group is sorted by itself, so a pinned name under "Z" still comes before an unpinned one
  // under "A".
  for (const Listed* group : {&pinned, &others})
    for (const QVContactViewItemPtr& item : pinyinSortOfListed(*group)) result.push_back(item);
  return result;
}

bool KeptOrder::Key::operator==(const Key& other) const {
  return section == other.section && rank == other.rank && group == other.group && name == other.name &&
         chars == other.chars && readings == other.readings;
}

namespace {

using Entry = KeptOrder::Entry;

// The key of a participant with a record, or nothing for one left out of the list.
std::optional<KeptOrder::Key> keyOf(int64_t userID, const QVUserSession& session, int64_t me) {
  // The caller must have checked userInfo(). In the top group the key is the rank alone, so
  // renaming a host leaves it equal.
  const YWUserInfo& info = *session.userInfo();
  KeptOrder::Key key;
  if (userID == me || (info.role & 0x3) != 0) {
    key.rank = roleRank(info.role);
    return key;
  }
  if (info.userName.isEmpty()) return std::nullopt;
  key.section = info.order != 0 ? 1 : 2;
  const QString group = letterGroup(info.userName);
  // "C" gives 67 - 65 = 2; "#" gets 26, one past "Z" at 25, so it sorts last.
  key.group = group == QStringLiteral("#") ? 26 : group.front().unicode() - 'A';
  key.name = info.userName;
  key.chars = session.charNameList();
  key.readings = session.charPinyinList();
  return key;
}

// The order of sortWithMyUserListArrayEx as one comparison, its ties broken by user ID.
bool before(const Entry& a, const Entry& b) {
  // Both entries need a live session once they share section 1 or 2 and a letter group, since
  // compareNames gets them dereferenced. Entries left in last_ by an earlier update have none and
  // must not be passed in.
  const int64_t ida = a.item->itemUserID;
  const int64_t idb = b.item->itemUserID;
  if (a.key.section != b.key.section) return a.key.section < b.key.section;
  if (a.key.section == 0) return a.key.rank != b.key.rank ? a.key.rank < b.key.rank : ida < idb;
  if (a.key.group != b.key.group) return a.key.group < b.key.group;
  if (const int c = compareNames(*a.session, *b.session); c != 0) return c < 0;
  return ida < idb;
}

}  // namespace

// Splits the current participants into kept ones, taken in their old order, and fresh ones, which
// are sorted and then worked in. Those who left need no removal step, since last_ is refilled from
// current entries only.
QVContactViewItems KeptOrder::update(const Listed& listed) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const int64_t me = center->myUserID();
  std::vector<Entry> current;
  current.reserve(listed.size());
  std::unordered_map<int64_t, size_t> at;
  at.reserve(listed.size());
  bool twice = false;
  for (const auto& [item, given] : listed) {
    QVUserSessionPtr session = given ? given : center->getUserSessionByID(item->itemUserID);
    if (!session || !session->userInfo()) continue;
    std::optional<Key> key = keyOf(item->itemUserID, *session, me);
    if (!key) continue;
    // The emplace stands first so that it runs even after a duplicate was found; the map keeps the
    // index of an ID's first entry.
    twice = !at.emplace(item->itemUserID, current.size()).second || twice;
    current.push_back({item, std::move(session), std::move(*key)});
  }
  // Those whose key is unchanged keep the last order among themselves (a participant listed twice
  // has no single last place: everything is placed anew then).
  std::vector<Entry> kept;
  std::vector<bool> placed(current.size(), false);
  if (!twice) {
    kept.reserve(current.size());
    for (const Entry& old : last_) {
      auto found = at.find(old.item->itemUserID);
      // Participants who left are passed over, and so are those whose key changed, who go to fresh
      // below. What remains is a subsequence of last_ and so keeps its order.
      if (found == at.end() || placed[found->second] || !(current[found->second].key == old.key)) continue;
      // This update's entry is taken, not the old one, because it carries the session that before
      // needs.
      kept.push_back(current[found->second]);
      placed[found->second] = true;
    }
  }
  std::vector<Entry> fresh;
  for (size_t i = 0; i < current.size(); ++i)
    if (!placed[i]) fresh.push_back(std::move(current[i]));
  std::stable_sort(fresh.begin(), fresh.end(), before);
  // With 100 kept, up to 6 fresh entries (96 < 100) are inserted one by one, each shifting the
  // entries after it; 7 (112) go to the single pass of the merge.
  if (fresh.size() * 16 < kept.size()) {
    // A few arrivals: each goes to its place, a binary search away.
    last_ = std::move(kept);
    // std::move is only a cast: the entry is still whole while upper_bound reads it, and is moved
    // from inside insert. Each insertion leaves last_ sorted, as the next search requires.
    for (Entry& entry : fresh) last_.insert(std::upper_bound(last_.begin(), last_.end(), entry, before), std::move(entry));
  } else {
    last_.clear();
    last_.reserve(kept.size() + fresh.size());
    std::merge(std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()),
               std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()), std::back_inserter(last_),
               before);
  }
  QVContactViewItems result;
  result.reserve(last_.size());
  for (Entry& entry : last_) {
    result.push_back(entry.item);
    entry.session.reset();  // the next update brings the sessions of its own time
  }
  return result;
}

QVContactViewItems sortWithMyUserListArray(const QVContactViewItems& items) {
  if (items.empty()) return {};
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const int64_t me = center->myUserID();
  const auto keyed = [&](const QVContactViewItemPtr& a, const QVContactViewItemPtr& b) -> int {
    const QVUserSessionPtr sa = recordOf(a);
    const QVUserSessionPtr sb = recordOf(b);
    // Unlike the attendee order, this one drops nobody: items without a session or record go to
    // the end.
    if (!sa || !sb) return sa ? -1 : (sb ? 1 : 0);
    const YWUserInfo& x = *sa->userInfo();
    const YWUserInfo& y = *sb->userInfo();
    const auto plainKind = [](const YWUserInfo& u) { return u.userType != 1 && u.userType != 2; };
    if (plainKind(x) != plainKind(y)) return plainKind(x) ? -1 : 1;
    if (const int r = roleRank(x.role) - roleRank(y.role); r != 0) return r;
    if ((a->itemUserID == me) != (b->itemUserID == me)) return a->itemUserID == me ? -1 : 1;
    // Positive pins tie at 1, so 2 and 5 rank alike; 0 comes next, and negative values last, -1
    // before -3.
    const auto pin = [](const YWUserInfo& u) { return u.order > 0 ? int64_t{1} : u.order; };
    if (pin(x) != pin(y)) return pin(x) > pin(y) ? -1 : 1;
    if (x.isHandup() != y.isHandup()) return x.isHandup() ? -1 : 1;
    // Both have the same hand state by now, so testing one is enough. The earlier call goes first,
    // and a hand without an item counts as time 0.
    if (x.isHandup()) {
      const auto raised = [&](int64_t id) {
        const QVContactHandUpItemPtr item = center->activeHandUpUserSessions().value(QString::number(id));
        return item ? item->userCallDate : 0.0;
      };
      const double ra = raised(a->itemUserID);
      const double rb = raised(b->itemUserID);
      if (ra != rb) return ra < rb ? -1 : 1;
    }
    if (x.isVideoActivated() != y.isVideoActivated()) return x.isVideoActivated() ? -1 : 1;
    if (x.isCameraOpen() != y.isCameraOpen()) return x.isCameraOpen() ? -1 : 1;
    if ((sa->userPhoneID() != 0) != (sb->userPhoneID() != 0)) return sa->userPhoneID() != 0 ? -1 : 1;
    if (x.isMicrophoneOpen() != y.isMicrophoneOpen()) return x.isMicrophoneOpen() ? -1 : 1;
    // Names that give 0 here stay in ascending user-ID order, through the stable sort over
    // byUserID.
    return compareNatural(x.userName, y.userName);
  };
  QVContactViewItems result = byUserID(items);
  std::stable_sort(result.begin(), result.end(),
                   [&](const QVContactViewItemPtr& a, const QVContactViewItemPtr& b) { return keyed(a, b) < 0; });
  return result;
}

}  // namespace attendee_order
