/*
 * Keeps the announced media items and turns the local user's play, seek, pause and stop requests
 * into bridge calls. Two kinds of state run side by side: playerState_ moves when the bridge
 * accepts a command, while currentLodState_ and playerLodState_ move when an engine event reaches
 * a handler. The commands test these bits before sending, so a request that doesn't fit the
 * present state returns false without a bridge call. A command on a non-null item records its ID
 * in playerLodID_, and later events update playerLodState_ only when they carry that ID.
 */
#include "app/multimedia/yw_lod_manager.h"

#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/state/qv_meeting_center.h"

std::optional<int64_t> lodItemOwnerOfID(const QString& id) {
  const qsizetype a = id.indexOf(QLatin1Char('*'));
  if (a < 0) return std::nullopt;
  const qsizetype b = id.indexOf(QLatin1Char('*'), a + 1);
  // For "file*42*clip", a is 4 and b is 7, so mid(5, 2) gives "42". Without a second "*", the
  // length -1 takes the rest of the text.
  const QString field = id.mid(a + 1, b < 0 ? -1 : b - a - 1);
  // Leading digits after an optional sign, 0 when none, as atoll reads them.
  qsizetype i = 0;
  bool negative = false;
  while (i < field.size() && field.at(i).isSpace()) ++i;
  if (i < field.size() && (field.at(i) == QLatin1Char('-') || field.at(i) == QLatin1Char('+'))) {
    negative = field.at(i) == QLatin1Char('-');
    ++i;
  }
  uint64_t value = 0;
  for (; i < field.size() && field.at(i) >= QLatin1Char('0') && field.at(i) <= QLatin1Char('9'); ++i) {
    const uint64_t digit = static_cast<uint64_t>(field.at(i).unicode() - '0');
    // Tested before multiplying, so value never passes INT64_MAX and the negation below can't
    // overflow. At 922337203685477580 a next digit 7 still fits and 8 is refused.
    if (value > (static_cast<uint64_t>(INT64_MAX) - digit) / 10) return std::nullopt;  // out of range: no owner
    value = value * 10 + digit;
  }
  return negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
}

YWLodManager* YWLodManager::sharedInstance() {
  static YWLodManager* manager = new YWLodManager();
  return manager;
}

void YWLodManager::install() { meetingCollaborators().lodManager = sharedInstance(); }

QVMeetingManager* YWLodManager::bridge() const {
  // A bridge given to the constructor wins, then the center's broadcast manager, then the shared
  // one. The lookup runs on each call, so a changed broadcast manager is used from the next
  // command on.
  if (bridge_ != nullptr) return bridge_;
  QVMeetingManager* shared = QVMeetingCenter::sharedInstance()->broadcastManager();
  return shared != nullptr ? shared : QVMeetingManager::sharedMeetingManager();
}

YWLiveodItemPtr YWLodManager::getLiveodItem(const QString& id) const {
  return id.isEmpty() ? nullptr : lodmedias_.value(id);
}

bool YWLodManager::canDeleteLiveodItemWithLodID(const QString& id) const {
  const QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (center->isMyUserRoleOrganizer()) return true;
  const YWLiveodItemPtr item = getLiveodItem(id);
  if (item == nullptr || item->type != 1) return false;
  const std::optional<int64_t> owner = lodItemOwnerOfID(item->strID);
  // An ID without an owner field gives an empty optional, which must not be dereferenced.
  return owner.has_value() && *owner == center->myUserID();
}

bool YWLodManager::callLodStart(const YWLiveodItemPtr& item) {
  if (item == nullptr) return false;
  // Set before the call goes out, so events for this item are matched to the player; it stays set
  // when the command fails.
  playerLodID_ = item->strID;
  // Once the engine has reported the player's item as started (2) or playing (4), a start becomes
  // a seek to dwCurrentTime.
  if ((playerLodState_ & (2 | 4)) != 0) return callLodSkip(item);
  const bool ok = bridge()->LodStart(item->strID.toStdString(), static_cast<uint32_t>(item->dwCurrentTime),
                                     static_cast<int32_t>(item->nPlayTimes));
  // Bit 4 means playing and 2 paused, and they replace each other: 0 becomes 5, and a paused 3
  // also becomes 5.
  if (ok) playerState_ = (playerState_ | 1 | 4) & ~int64_t(2);
  return ok;
}

bool YWLodManager::callLodSkip(const YWLiveodItemPtr& item) {
  if (item == nullptr) return false;
  playerLodID_ = item->strID;
  // A pause event clears both bits, so seeking is refused while paused; callLodStart then sends
  // LodStart with the item's dwCurrentTime instead.
  if ((playerLodState_ & (2 | 4)) == 0) return false;
  const bool ok = bridge()->LodSkip(item->strID.toStdString(), static_cast<uint32_t>(item->dwCurrentTime));
  if (ok) playerState_ |= 1;
  return ok;
}

bool YWLodManager::callLodPause(const YWLiveodItemPtr& item) {
  if (item == nullptr) return false;
  playerLodID_ = item->strID;
  // Relies on the accepted commands, not on engine events: without an accepted LodStart bit 4 is
  // missing, and a second pause finds it already cleared.
  if ((playerState_ & 4) == 0 || (playerState_ & 2) != 0) return false;
  const bool ok = bridge()->LodPause(item->strID.toStdString());
  if (ok) playerState_ = (playerState_ | 2) & ~int64_t(4);
  return ok;
}

bool YWLodManager::callLodStop(const YWLiveodItemPtr& item) {
  if (item == nullptr) return false;
  playerLodID_ = item->strID;
  // Either view of a running item is enough, so a stop still goes out when only the engine's
  // events show it as started.
  if ((playerState_ & (2 | 4)) == 0 && (playerLodState_ & (2 | 4)) == 0) return false;
  const bool ok = bridge()->LodStop(item->strID.toStdString());
  if (ok) playerState_ &= ~int64_t(1 | 2 | 4);
  return ok;
}

// The lists are emptied whatever the argument says, including titles still waiting to open; the
// current and player states are kept.
void YWLodManager::OnLodJoinConfirm(bool) {
  reconnected_ = true;
  lodmedias_.clear();
  totalTimes_.clear();
  openWhenAdded_.clear();
  announcedToOpen_.clear();
}

void YWLodManager::keepTotalTime(const YWLiveodItemPtr& item) {
  if (item->strID.isEmpty()) return;
  if (item->dwTotalTime != 0) {
    totalTimes_.insert(item->strID, item->dwTotalTime);
  } else {
    // A length of 60000 reported earlier is put back when a later event for that ID brings 0; an
    // ID never measured stays at 0.
    item->dwTotalTime = totalTimes_.value(item->strID);
  }
  const YWLiveodItemPtr listed = lodmedias_.value(item->strID);
  // An event may carry another record than the listed one, so the listed one is given the length
  // too.
  if (listed != nullptr && listed != item && item->dwTotalTime != 0) listed->dwTotalTime = item->dwTotalTime;
}

void YWLodManager::apply(const YWLiveodItemPtr& item, int64_t current, int64_t clear, int64_t set, int64_t playerClear,
                         int64_t playerSet) {
  if (item == nullptr || item->strID.isEmpty()) return;
  keepTotalTime(item);
  currentLodState_ = current;
  // Bits are cleared before the new ones are set: a pause turns 6 (started and playing) into (6 &
  // ~6) | 8 = 8.
  item->lodState = (item->lodState & ~clear) | set;
  if (item->strID == playerLodID_) playerLodState_ = (playerLodState_ & ~playerClear) | playerSet;
}

void YWLodManager::OnLodStart(const YWLiveodItemPtr& item) {
  // Checked here as well as in apply, because strID is read before apply runs.
  if (item == nullptr || item->strID.isEmpty()) return;
  currentLodID_ = item->strID;
  apply(item, 3, 8, 2, 8, 2);
  eventLodmedias_.insert(item->strID, item);
}

void YWLodManager::OnLodPlaying(const YWLiveodItemPtr& item) { apply(item, 5, 8, 4, 8, 4); }

void YWLodManager::OnLodPause(const YWLiveodItemPtr& item) { apply(item, 9, 2 | 4, 8, 2 | 4, 8); }

// Afterwards the player's state has neither 2 nor 4, so the next callLodStart sends LodStart
// rather than a seek.
void YWLodManager::OnLodStop(const YWLiveodItemPtr& item) { apply(item, 1, 2 | 4 | 8, 0, 2 | 4, 8); }

void YWLodManager::OnLodFailed(const QString& id) {
  if (id.isEmpty()) return;
  currentLodID_ = id;
  currentLodState_ = 1;
  // Only an ID arrives here, so the state goes to the listed record, if there is one. It is
  // overwritten with 1, which drops the running bits.
  if (const YWLiveodItemPtr listed = lodmedias_.value(id)) listed->lodState = 1;
  eventLodmedias_.remove(id);
  if (id == playerLodID_) playerLodState_ = 1;
}

void YWLodManager::OnLodResourceAdd(const YWLiveodItemPtr& item) {
  if (item == nullptr || item->strID.isNull()) return;
  lodmedias_.insert(item->strID, item);
  // Runs after the insert, so a known length is restored on the record that is now listed.
  keepTotalTime(item);
  const qsizetype asked = openWhenAdded_.indexOf(item->strName);
  // The title alone isn't enough, since another user may add a file of the same name. An ID
  // without an owner compares unequal to every user ID and ends here too.
  if (asked < 0 || lodItemOwnerOfID(item->strID) != QVMeetingCenter::sharedInstance()->myUserID()) return;
  openWhenAdded_.removeAt(asked);
  announcedToOpen_.append(item->strID);
}

void YWLodManager::OnLodResourceRemove(const QString& id) {
  if (!id.isNull()) {
    lodmedias_.remove(id);
    totalTimes_.remove(id);
    announcedToOpen_.removeOne(id);
  }
  // The current item is forgotten when it is the one removed or when nothing is listed any more;
  // state 0 then makes isHasOneLodItemRunning answer false.
  if (lodmedias_.isEmpty() || id == currentLodID_) {
    currentLodID_.clear();
    currentLodState_ = 0;
  }
}
