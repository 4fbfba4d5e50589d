/*
 * Shows the participants as a table of one column. A rebuild gathers the current sessions into
 * user_list_, has KeptOrder sort them, narrows them by the search text into show_list_ and reloads
 * the table, whose callbacks take their rows from show_list_. A participant's cell is stored on
 * the session, so it outlasts rebuilds. Deferred rebuilds and state reports go through the main
 * run loop, with at most one of each pending.
 */
#include "app/attendees/table/qv_contact_view.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include "app/attendees/rows/qv_contact_view_cell.h"
#include "app/meeting/coordinator/attendee_state_file.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/appkit/progress_indicator.h"
#include "app/platform/appkit/scroll_view.h"
#include "app/platform/foundation/notification_center.h"
#include "app/platform/foundation/run_loop.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/value_conversions.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/controls/qv_table_view.h"
#include "app/viewkit/controls/search_field.h"
#include "app/viewkit/views/flash_light_view.h"
#include "app/viewkit/views/state_button.h"
#include "app/viewkit/views/image_color_transform.h"

using platform::Rect;

namespace {

// Names both the column and the placeholder rows in the table's reuse queue.
const QString kMainCell = QStringLiteral("MainCell");
constexpr int64_t kItemType = 16;

}  // namespace

// Pending performs are cancelled and the table is detached, so that neither calls back into a view
// that is being destroyed.
QVContactView::~QVContactView() {
  uninstallNotification();
  uninstallScrollViewNotification();
  platform::RunLoop::main()->cancelPerforms(this);
  if (table_ != nullptr) {
    table_->setDataSource(nullptr);
    table_->setDelegate(nullptr);
  }
}

void QVContactView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  // The subviews come first: scrollViewDidLiveScroll compares the sender with scroll_view_, which
  // is set there.
  installAllSubviews();
  installNotification();
  installScrollViewNotification();
}

void QVContactView::installAllSubviews() {
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
  const platform::Size size = bounds().size;
  auto* scroll = platform::make<platform::ScrollView>(Rect(0, 0, size.width + 2, size.height + 2), this);
  scroll->setHasVerticalScroller(true);
  scroll->setAutohidesScrollers(true);
  scroll->setHasHorizontalScroller(false);
  scroll->setBorderType(0);
  scroll->setDrawsBackground(false);
  scroll->setAutoresizingMask(platform::kViewWidthSizable | platform::kViewHeightSizable);
  auto* table = platform::make<QVTableView>(Rect(0, 0, size.width + 2, size.height + 2));
  table->setBackgroundColor(platform::Color());
  table->setGridStyleMask(platform::kTableViewGridNone);
  table->setHeaderView(nullptr);
  table->setIntercellSpacing({0, 0});
  auto column = std::make_unique<platform::TableColumn>(kMainCell);
  column->setWidth(size.width + 2);
  column->setResizingMask(platform::kTableColumnAutoresizingMask | platform::kTableColumnUserResizingMask);
  table->addTableColumn(std::move(column));
  table->setDataSource(this);
  table->setDelegate(this);
  scroll->setDocumentView(table);
  // Set before the layout below, which returns at once without a scroll view.
  scroll_view_ = scroll;
  table_ = table;
  layoutAllSubviews();
  attachRowControls();
}

void QVContactView::layoutAllSubviews() {
  if (scroll_view_ == nullptr) return;
  const platform::Size size = bounds().size;
  scroll_view_->setFrame(Rect(0, 0, size.width + 2, size.height));
  if (!table_->tableColumns().empty()) table_->tableColumns().front()->setWidth(size.width + 2);
  // Made smaller (the window fitted to a small screen), the scroll view chose its scroller by the
  // table's old height, and the table then followed the smaller clip: asked again, rows that all
  // fit keep no scroller.
  scroll_view_->tile();
}

// ---- The list --------------------------------------------------------------------------------------

void QVContactView::reloadContactUserListIfNeeded(bool) {
  // This rebuild covers one that was waiting, so both its flag and its perform are withdrawn.
  rebuild_pending_ = false;
  platform::RunLoop::main()->cancelPerforms(this, "rebuild");
  user_list_.clear();
  user_map_list_.clear();
  listed_.clear();
  updateCurrentUserListInfo();
  // With an empty result, user_list_ keeps the items as updateCurrentUserListInfo gathered them.
  if (QVContactViewItems ordered = order_.update(listed_); !ordered.empty()) user_list_ = std::move(ordered);
  // Only the rebuild needs these pairs; clearing them lets go of the sessions.
  listed_.clear();
  // The label counts the whole list, not the part that matches the search.
  if (contact_count_label_) contact_count_label_->setText(QStringLiteral("(%1)").arg(user_list_.size()));
  updateUserListBySearchField();
  reloadTable();
  layoutAllSubviews();
  reportRowsToStateFile();
}

void QVContactView::updateResetAndInsertCurrentUserListInfo() {
  // Ten requests before the run loop comes round lead to one rebuild: the first raises the flag
  // and the others return here.
  if (rebuild_pending_) return;
  rebuild_pending_ = true;
  // A QPointer turns null when the view is destroyed, so a late perform does nothing.
  QPointer<QVContactView> self(this);
  platform::RunLoop::main()->perform(
      [self] {
        if (self) self->rebuildIfPending();
      },
      {QString::fromLatin1(platform::kRunLoopCommonModes)}, 0, this, "rebuild");
}

void QVContactView::rebuildIfPending() {
  if (rebuild_pending_) reloadContactUserListIfNeeded(true);
}

void QVContactView::reloadContactUserListBySearchField(bool) {
  // A new search text only filters user_list_ again; nothing is gathered or sorted.
  updateUserListBySearchField();
  reloadTable();
  layoutAllSubviews();
  reportRowsToStateFile();
}

void QVContactView::reloadData() {
  updateUserListBySearchField();
  reloadTable();
  reportRowsToStateFile();
}

namespace {

// As the row shows it: a control inside a hidden container (the status buttons under the hover
// bar) is hidden too.
QString buttonState(const QWidget* cell, const platform::View* button, const platform::ProgressIndicator* spinner) {
  // A visible indicator wins over the button's own state. isVisibleTo asks whether the control
  // would show if the cell did, so a row out of sight reports the same as one in view. A null
  // spinner, as passed for the telephone button, can't give "pending".
  if (spinner != nullptr && spinner->isVisibleTo(cell)) return QStringLiteral("pending");
  if (button == nullptr || !button->isVisibleTo(cell)) return QStringLiteral("hidden");
  const auto* state = qobject_cast<const QVBaseButton*>(button);
  return state != nullptr && state->selected() ? QStringLiteral("selected") : QStringLiteral("shown");
}

}  // namespace

void QVContactView::scheduleRowsReport() {
  // The report includes the count label's text, so nothing is scheduled without a label.
  if (report_pending_ || !QVAttendeeStateFile::isInstalled() || !contact_count_label_) return;
  report_pending_ = true;
  QPointer<QVContactView> self(this);
  platform::RunLoop::main()->perform(
      [self] {
        if (!self) return;
        // Lowered before the report, so that a request made while it runs schedules another.
        self->report_pending_ = false;
        self->reportRowsToStateFile();
      },
      {QString::fromLatin1(platform::kRunLoopCommonModes)}, 0, this, "report");
}

void QVContactView::reportRowsToStateFile() {
  if (!QVAttendeeStateFile::isInstalled() || !contact_count_label_) return;
  QJsonArray rows;
  for (qint64 row = 0; row < static_cast<qint64>(show_list_.size()); ++row) {
    // Every shown participant, in or out of sight: a row never drawn is brought up to date first.
    QVContactViewCell* cell = getContactViewCell(table_, row);
    // The cell may be new or a recycled placeholder, so its user is set before the refresh, in the
    // same order as in tableViewViewForTableColumn.
    cell->setUserID(show_list_[static_cast<size_t>(row)]->itemUserID);
    cell->reloadCellContentViewUIState();
    rows.append(QJsonObject{
        {QStringLiteral("userID"), qint64(cell->userID())},
        {QStringLiteral("name"), cell->userNameLabel()->text()},
        {QStringLiteral("role"), cell->userRoleLabel()->text()},
        {QStringLiteral("hand"), buttonState(cell, cell->handUpButton(), cell->handUpIndicator())},
        {QStringLiteral("camera"), buttonState(cell, cell->cameraButton(), cell->cameraIndicator())},
        {QStringLiteral("micphone"), buttonState(cell, cell->micphoneButton(), cell->micphoneIndicator())},
        {QStringLiteral("telphone"), buttonState(cell, cell->telphoneButton(), nullptr)}});
  }
  QVAttendeeStateFile::setAttendeeRows(
      QJsonObject{{QStringLiteral("count"), contact_count_label_->text()}, {QStringLiteral("rows"), rows}});
}

void QVContactView::updateUserListBySearchField() {
  // Without a search field the key is empty and the whole list is shown.
  const QString key = search_field_ ? search_field_->text() : QString();
  show_list_.clear();
  if (key.isEmpty()) {
    show_list_ = user_list_;
    return;
  }
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  for (const QVContactViewItemPtr& item : user_list_) {
    // While a key is set, a participant whose session has gone is left out; without one the item
    // stays until the next rebuild.
    const QVUserSessionPtr session = center->getUserSessionByID(item->itemUserID);
    if (session && session->isUserNameHitWithKey(key)) show_list_.push_back(item);
  }
}

void QVContactView::updateCurrentUserListInfo() {
  const auto current = QVMeetingCenter::sharedInstance()->getCurrentUserSessions();
  user_map_list_.reserve(static_cast<qsizetype>(current.size()));
  for (const auto& [id, session] : current) {
    // The insert below makes the same test but just returns, and the pair would still be added: a
    // repeated ID makes KeptOrder place everybody anew, and ID 0 would bring a null item.
    if (id == 0 || user_map_list_.contains(id)) continue;
    insertUserListItemByUserID(id);
    listed_.emplace_back(user_map_list_.value(id), session);
  }
}

void QVContactView::insertUserListItemByUserID(int64_t userID) {
  if (userID == 0 || user_map_list_.contains(userID)) return;
  auto item = std::make_shared<QVContactViewItem>();
  item->itemType = kItemType;
  item->itemUserID = userID;
  // The list and the map hold the same object; removeUserListItemByUserID finds it in the list by
  // that pointer.
  user_list_.push_back(item);
  user_map_list_.insert(userID, item);
}

void QVContactView::removeUserListItemByUserID(int64_t userID) {
  if (userID == 0) return;
  // An unknown ID gives null, and the list is then left alone. show_list_ keeps a removed item
  // until it is next filtered.
  const QVContactViewItemPtr item = user_map_list_.take(userID);
  if (item) user_list_.erase(std::remove(user_list_.begin(), user_list_.end(), item), user_list_.end());
}

void QVContactView::resetContactStatusViewTableLayout() {
  // The size is taken now, so the animation aims at the bounds of this moment even if the view is
  // resized before it runs.
  const platform::Size size = bounds().size;
  QPointer<QVContactView> self(this);
  QVCoreAnimation::animateWithDuration(
      0.2,
      [self, size] {
        // As tall as the scroll view shows, not 2 more: a table taller than its clip brings up
        // a scroller for rows that all fit.
        if (self && self->table_ != nullptr) self->table_->setFrame(Rect(0, 0, size.width + 2, size.height));
      },
      [self](bool) {
        // The view may be gone by the time the animation ends; nothing is posted then.
        if (!self) return;
        QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(
            QStringLiteral("notification.contactview.statusitem.tableView.title"), QVariantMap(), QVariantMap(), false);
      });
}

// The scroll view decides on its scroller when it lays out, not when its table changes size: asked
// again after each reload, so rows that all fit never keep one from a taller moment.
void QVContactView::reloadTable() {
  table_->reloadData();
  scroll_view_->tile();
}

// ---- Rows --------------------------------------------------------------------------------------------

int64_t QVContactView::getUserIDForTableView(platform::TableView*, qint64 row) const {
  // insertUserListItemByUserID makes no item for ID 0, so 0 is free to mean a row out of range.
  return row >= 0 && row < static_cast<qint64>(show_list_.size()) ? show_list_[static_cast<size_t>(row)]->itemUserID : 0;
}

// Gives the row its participant's own cell, made once and found again through the session, so a
// new order moves the cell along with its participant. A row without a session gets a placeholder
// instead. The caller still has to set the user and refresh the content.
QVContactViewCell* QVContactView::getContactViewCell(platform::TableView* table, qint64 row) {
  const Rect frame(0, 0, tableViewWidthOfRow(table), QVContactViewCell::cellHeight());
  const int64_t userID = getUserIDForTableView(table, row);
  const QVUserSessionPtr session = userID != 0 ? QVMeetingCenter::sharedInstance()->getUserSessionByID(userID) : nullptr;
  if (session) {
    // A missing cell and one of another type both come out as null, and a new cell is then made
    // and stored on the session.
    auto* cell = qobject_cast<QVContactViewCell*>(session->userContactCell());
    if (cell == nullptr) {
      // The table's until it shows it: a row asked for outside a reload still has an owner.
      // Hidden before it joins the table, so that it is not shown there only to be hidden again.
      cell = platform::make<QVContactViewCell>(frame);
      cell->setHidden(true);
      table->addSubview(cell);
      cell->setIdentifier(QStringLiteral("ContactViewCell(%1)").arg(userID));
      session->setFlashlightView(cell->flashlightView());
      session->setUserContactCell(cell);
    }
    // The table parks a row it no longer shows under its identifier; this one is the session's
    // own, asked for by nobody else, so it leaves that queue when it is shown again.
    while (table->makeViewWithIdentifier(cell->identifier(), this) != nullptr) {
    }
    // Its frame is the table's to set as it places the row: set here as well, to a width of its
    // own, the row would be laid out twice on each reload.
    return cell;
  }
  // Placeholders belong to no participant and are recycled through the table's queue, so their
  // frame is set on each use.
  auto* placeholder = qobject_cast<QVContactViewCell*>(table->makeViewWithIdentifier(kMainCell, this));
  if (placeholder == nullptr) {
    placeholder = platform::make<QVContactViewCell>(frame);
    placeholder->setHidden(true);
    table->addSubview(placeholder);
    placeholder->setIdentifier(kMainCell);
  }
  placeholder->setFrame(frame);
  return placeholder;
}

double QVContactView::currentTableHeight(platform::TableView* table) {
  double height = 0;
  const qint64 rows = numberOfRowsInTableView(table);
  for (qint64 row = 0; row < rows; ++row) height += tableViewHeightOfRow(table, row).value_or(0);
  return height;
}

qint64 QVContactView::numberOfRowsInTableView(platform::TableView*) { return static_cast<qint64>(show_list_.size()); }

std::optional<double> QVContactView::tableViewHeightOfRow(platform::TableView*, qint64) {
  return QVContactViewCell::cellHeight();
}

double QVContactView::tableViewWidthOfRow(platform::TableView*) const { return bounds().size.width; }

platform::View* QVContactView::tableViewViewForTableColumn(platform::TableView* table, platform::TableColumn* column,
                                                           qint64 row) {
  if (column == nullptr || column->identifier() != kMainCell) return nullptr;
  // Checked before show_list_ is indexed below; getContactViewCell alone would answer such a row
  // with a placeholder.
  if (row < 0 || row >= static_cast<qint64>(show_list_.size())) return nullptr;
  QVContactViewCell* cell = getContactViewCell(table, row);
  cell->setRowIndex(row);
  cell->setUserID(show_list_[static_cast<size_t>(row)]->itemUserID);
  cell->reloadCellContentViewUIState();
  cell->reloadCellContentViewMouseHover();
  return cell;
}

std::optional<bool> QVContactView::tableViewShouldSelectRow(platform::TableView*, qint64 row) {
  // Listed rows refuse selection; for a row past the end, nullopt gives no answer either way.
  if (row < static_cast<qint64>(show_list_.size())) return false;
  return std::nullopt;
}

void QVContactView::installScrollViewNotification() {
  platform::NotificationCenter::defaultCenter().addObserver(
      this, &QVContactView::scrollViewDidLiveScroll, QString::fromLatin1(platform::kScrollViewDidLiveScrollNotification));
}

void QVContactView::uninstallScrollViewNotification() {
  platform::NotificationCenter::defaultCenter().removeObserver(
      this, QString::fromLatin1(platform::kScrollViewDidLiveScrollNotification));
}

void QVContactView::scrollViewDidLiveScroll(const platform::Notification& n) {
  // The observer is added without naming a sender, so scrolls of other scroll views are dropped
  // here.
  if (n.object.value<QObject*>() != scroll_view_) return;
  // Passed on under a name of its own, with both views attached so that a receiver can tell which
  // list moved.
  QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(
      QStringLiteral("contactView_scrollViewDidLiveScroll:"),
      QVariantMap{{QStringLiteral("contactView"), QVariant::fromValue<QObject*>(this)},
                  {QStringLiteral("scrollView"), QVariant::fromValue<QObject*>(scroll_view_)}},
      QVariantMap(), false);
}
