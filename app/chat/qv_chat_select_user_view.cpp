/*
 * Builds and keeps the rows of a selectable user list: each rebuild empties the list, map and
 * index, inserts the row of id 0, adds the meeting's users that pass the checks, sorts, and then
 * has the table reload. items_ holds the row order that the table callbacks read, map_ finds the
 * same shared items by decimal id, and index_ maps an id to its row. A press on a cell is turned
 * back into an item through the cell's row index and posted as a notification. The selected id
 * lives outside these containers, so a rebuild does not lose it.
 */
#include "app/chat/qv_chat_select_user_view.h"

#include <algorithm>

#include "app/meeting/state/qv_meeting_center.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/viewkit/resources/my_common_view.h"

using platform::Rect;

namespace {

// Null has two causes here: no session for the id, or a session that has no user info yet. Callers
// treat both alike.
YWUserInfoPtr recordOf(qint64 userID) {
  const QVUserSessionPtr session = QVMeetingCenter::sharedInstance()->getUserSessionByID(userID);
  return session != nullptr ? session->userInfo() : nullptr;
}

// Case-insensitive, with runs of digits compared by their value: User2 before User10.
int naturalCompare(const QString& a, const QString& b) {
  // i and j move separately because equal numbers can differ in length: after "a007" and "a7"
  // match, i is 4 and j is 2.
  qsizetype i = 0;
  qsizetype j = 0;
  while (i < a.size() && j < b.size()) {
    if (a.at(i).isDigit() && b.at(j).isDigit()) {
      qsizetype ei = i;
      qsizetype ej = j;
      while (ei < a.size() && a.at(ei).isDigit()) ++ei;
      while (ej < b.size() && b.at(ej).isDigit()) ++ej;
      // The runs are compared as text and never converted to integers, so a very long number
      // cannot overflow. Leading zeros go first, but one digit stays, so "000" becomes "0".
      QStringView da = QStringView(a).mid(i, ei - i);
      QStringView db = QStringView(b).mid(j, ej - j);
      while (da.size() > 1 && da.front() == QLatin1Char('0')) da = da.mid(1);
      while (db.size() > 1 && db.front() == QLatin1Char('0')) db = db.mid(1);
      // Without leading zeros, the longer run is the larger number: for User2 and User10 the sizes
      // are 1 and 2, which gives -1. Runs of equal size compare digit by digit, which then matches
      // their numeric order.
      if (da.size() != db.size()) return da.size() < db.size() ? -1 : 1;
      if (const int c = da.compare(db); c != 0) return c;
      i = ei;
      j = ej;
      continue;
    }
    const QChar ca = a.at(i).toCaseFolded();
    const QChar cb = b.at(j).toCaseFolded();
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  // One text has run out here. The one with characters left sorts later: "Ann" against "Anna"
  // gives 0 - 1 = -1, and two finished texts give 0.
  return (i < a.size()) - (j < b.size());
}

}  // namespace

// Reads itemUserID, so the id must be set before this call. Id 0 stands for everyone and is named
// here without a record lookup.
void QVChatSelectUserInfo::updateAndResetItemUserName() {
  itemUserName = itemUserID == 0 ? QStringLiteral("所有人") : getItemUserNameByContentFormat();
}

QString QVChatSelectUserInfo::getItemUserNameByContentFormat() const {
  const YWUserInfoPtr record = recordOf(itemUserID);
  return record != nullptr && !record->userName.isEmpty() ? record->userName : QStringLiteral("No Name");
}

// The table can outlast this part of the object, since Qt deletes child widgets in the base
// destructor. Clearing both pointers first keeps it from calling back into an object whose
// overrides are already gone.
QVChatSelectUserView::~QVChatSelectUserView() {
  if (!table_.isNull()) {
    table_->setDataSource(nullptr);
    table_->setDelegate(nullptr);
  }
}

void QVChatSelectUserView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  installAllSubviews();
}

void QVChatSelectUserView::installAllSubviews() {
  // A second call returns here, so the scroll view and table are not created twice.
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
  platform::ScrollView* scroll = MyCommonView::scrollTableViewWithRect(bounds(), QString());
  addSubview(scroll);
  scroll_ = scroll;
  // The cast gives null if the document view is of another type; the methods that use table_
  // therefore check it first.
  table_ = qobject_cast<QVTableView*>(scroll->documentView());
  if (!table_.isNull()) {
    table_->setDataSource(this);
    table_->setDelegate(this);
    table_->setGridStyleMask(platform::kTableViewGridNone);
  }
  layoutAllSubviews();
}

void QVChatSelectUserView::layoutAllSubviews() {
  if (!scroll_.isNull()) scroll_->setFrame(bounds());
}

// The three containers describe the same rows and are emptied together. select_item_id_ is left
// alone so that reloadData can find the chosen user again after a rebuild.
void QVChatSelectUserView::clearItems() {
  items_.clear();
  map_.clear();
  index_.clear();
}

void QVChatSelectUserView::updateResetAndInsertCurrentUserListInfo() { reloadChatSelectUserListIfNeeded(true); }

void QVChatSelectUserView::reloadChatSelectUserListIfNeeded(bool) {
  clearItems();
  // The row for everyone goes in before the users, without the checks that
  // testUserItemInfoWithUserID makes; those would look for a session.
  insertUserListItemByUserID(0);
  for (const QString& id : QVMeetingCenter::sharedInstance()->getCurrentUserListArray()) testUserItemInfoWithUserID(id);
  std::vector<QVChatSelectUserInfoPtr> all;
  // map_ iterates in the order of its string keys, so "10" comes before "9". The stable sort keeps
  // that order for users with equal names.
  for (const QVChatSelectUserInfoPtr& item : map_) all.push_back(item);
  // The returned copy is not needed, because the sort also stores its result in items_.
  sortWithMyUserListArray(all);
  // Row numbers are final only after the sort. For sorted ids 0, 7 and 12 the index holds "0" to
  // "0", "7" to "1" and "12" to "2".
  for (size_t i = 0; i < items_.size(); ++i) index_.insert(QString::number(items_[i]->itemUserID), QString::number(i));
  if (!table_.isNull()) table_->reloadData();
  update();
}

void QVChatSelectUserView::reloadData() {
  if (!table_.isNull()) table_->reloadData();
  updateResetAndInsertCurrentUserListInfo();
  if (items_.empty() || table_.isNull()) return;
  // A chosen user who is no longer listed falls back to row 0, where the sort places the row for
  // everyone.
  const qint64 row = index_.value(QString::number(select_item_id_), QStringLiteral("0")).toLongLong();
  if (row >= 0 && row < qint64(items_.size())) table_->selectRowIndexes({row}, false);
}

// Adds a user only if every check passes; a failed check leaves the list as it was. The user's
// session must exist, since the last two checks ask it.
void QVChatSelectUserView::testUserItemInfoWithUserID(const QString& id) {
  if (map_.contains(id)) return;
  const qint64 userID = id.toLongLong();
  const QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (userID == center->myUserID()) return;
  const QVUserSessionPtr session = center->getUserSessionByID(userID);
  if (session == nullptr || session->isUserTypeTelephone() || !session->isCanSetPrivateChatUser()) return;
  insertUserListItemByUserID(userID);
}

// The key is made from the number, not from incoming text, so ids written as "007" and "7" meet at
// key "7" and give one row. The new item goes at the end; its final place comes from the sort.
void QVChatSelectUserView::insertUserListItemByUserID(qint64 userID) {
  const QString key = QString::number(userID);
  if (map_.contains(key)) return;
  auto item = std::make_shared<QVChatSelectUserInfo>();
  // False for the row of id 0 as well as for a user without a record.
  item->isValid = userID != 0 && recordOf(userID) != nullptr;
  item->itemUserID = userID;
  item->updateAndResetItemUserName();
  items_.push_back(item);
  map_.insert(key, item);
}

// Id 0 is refused, so the row for everyone stays. take() yields a null pointer for an unknown id,
// and then nothing is erased.
void QVChatSelectUserView::removeUserListItemByUserID(qint64 userID) {
  if (userID == 0) return;
  const QString key = QString::number(userID);
  const QVChatSelectUserInfoPtr item = map_.take(key);
  if (item) items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
}

// Orders by four keys in turn: id 0, users with a record, the local user, then the name. An empty
// input returns early and leaves items_ unchanged.
std::vector<QVChatSelectUserInfoPtr> QVChatSelectUserView::sortWithMyUserListArray(std::vector<QVChatSelectUserInfoPtr> items) {
  if (items.empty()) return items;
  const qint64 me = QVMeetingCenter::sharedInstance()->myUserID();
  std::stable_sort(items.begin(), items.end(), [&](const QVChatSelectUserInfoPtr& a, const QVChatSelectUserInfoPtr& b) {
    if ((a->itemUserID == 0) != (b->itemUserID == 0)) return a->itemUserID == 0;
    const YWUserInfoPtr ra = recordOf(a->itemUserID);
    const YWUserInfoPtr rb = recordOf(b->itemUserID);
    if ((ra == nullptr) != (rb == nullptr)) return ra != nullptr;
    if ((a->itemUserID == me) != (b->itemUserID == me)) return a->itemUserID == me;
    // The earlier test has shown that both records are null or neither is, so checking ra covers
    // rb too. Two users without a record count as equal, as a strict ordering requires.
    if (ra == nullptr) return false;
    return naturalCompare(ra->userName, rb->userName) < 0;
  });
  items_ = items;
  return items;
}

qint64 QVChatSelectUserView::numberOfRowsInTableView(platform::TableView* table) {
  return table == table_.data() ? qint64(items_.size()) : 0;
}

std::optional<double> QVChatSelectUserView::tableViewHeightOfRow(platform::TableView*, qint64) {
  return QVDocSelectMenuCell::cellHeight();
}

platform::View* QVChatSelectUserView::tableViewViewForTableColumn(platform::TableView* table, platform::TableColumn*,
                                                                  qint64 row) {
  const Rect rect(0, 0, frame().size.width, QVDocSelectMenuCell::cellHeight());
  // A cell taken from the table may have shown another row, so its frame, tag, row index, text and
  // delegate are all set again below.
  auto* cell = qobject_cast<QVDocSelectMenuCell*>(table->makeViewWithIdentifier(QStringLiteral("MainCell"), this));
  if (cell == nullptr) {
    cell = platform::make<QVDocSelectMenuCell>(rect);
    cell->setIdentifier(QStringLiteral("MainCell"));
  }
  cell->setFrame(rect);
  if (row >= 0 && row < qint64(items_.size())) {
    const QVChatSelectUserInfoPtr& item = items_[size_t(row)];
    cell->setMenuTag(item->itemUserID);
    // didSelectMenuCell reads this index back to find the item, so it has to match the row being
    // filled.
    cell->setRowIndex(row);
    cell->selectLabel()->setTextAlignment(0);
    cell->setSelectLabelString(item->itemUserName);
    cell->setEventDelegate(this);
    index_.insert(QString::number(item->itemUserID), QString::number(row));
  }
  return cell;
}

// Besides answering, this records the user of the row as the selection that reloadData later
// restores.
std::optional<bool> QVChatSelectUserView::tableViewShouldSelectRow(platform::TableView*, qint64 row) {
  if (row < 0 || row >= qint64(items_.size())) return false;
  select_item_id_ = items_[size_t(row)]->itemUserID;
  return true;
}

void QVChatSelectUserView::tableCellMouseDown(QVTableCellView* cell, const platform::Event*) {
  if (auto* menu_cell = qobject_cast<QVDocSelectMenuCell*>(cell)) didSelectMenuCell(menu_cell);
}

void QVChatSelectUserView::didSelectMenuCell(QVDocSelectMenuCell* cell) {
  const qint64 row = cell->rowIndex();
  // The cell keeps the row it was filled with, and the list may have become shorter since, so the
  // row is checked again before use.
  if (table_.isNull() || row < 0 || row >= qint64(items_.size())) return;
  table_->selectRowIndexes({row}, false);
  // The closure holds its own shared pointer and does not use this view, so clearing or rebuilding
  // the list before it runs leaves the posted item intact.
  const QVChatSelectUserInfoPtr item = items_[size_t(row)];
  QVDispatchThreadHelp::callInMainThread([item] {
    QVariantMap object{{QStringLiteral("itemInfo"), QVariant::fromValue(item)},
                       {QStringLiteral("itemUserID"), QString::number(item->itemUserID)},
                       {QStringLiteral("itemUserName"), item->itemUserName}};
    QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(
        QStringLiteral("chatSelectUserCell:didSelectMenuCellDidPress:"), object, QVariantMap(), false);
  });
}
