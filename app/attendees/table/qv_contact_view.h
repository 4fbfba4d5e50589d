// QVContactView: the scrolling table of the meeting's participants that both attendee panels
// embed. Its list is rebuilt from QVMeetingCenter's current participants, put in the attendee
// order, narrowed by the panel's search text (name, full pinyin or initials, any case), and shown
// one 38-point row per participant; each participant's row is made once and kept by its
// session, so reloads, re-sorts and searches reuse it. The count label shows "(N)" of all listed
// participants whatever the search shows.
//
// Room events only mark the list as needing a rebuild: one rebuild runs at the next turn of the
// main loop and reads the state afresh, so a burst of joins costs one sort and ends in the state
// of the last event. A participant's state change refreshes the rows without re-sorting.
//
// Owns its scroll view, table and the rows it made; the panel owns the search field and the
// count label it hands over (held weakly). Main thread only.
#pragma once

#include <QtCore/QHash>
#include <QtCore/QPointer>

#include "app/attendees/table/attendee_order.h"
#include "app/platform/appkit/table_view.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/controls/search_field.h"
#include "app/viewkit/views/qv_view.h"

class QVContactViewCell;
class QVTableView;

namespace platform {
class ScrollView;
}

class QVContactView : public QVView, public platform::TableViewDataSource, public platform::TableViewDelegate {
  Q_OBJECT
 public:
  ~QVContactView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void installAllSubviews() override;
  void layoutAllSubviews() override;

  const QVContactViewItems& userList() const { return user_list_; }
  const QVContactViewItems& showList() const { return show_list_; }
  QVSearchField* searchField() const { return search_field_.data(); }
  void setSearchField(QVSearchField* field) { search_field_ = field; }
  QVBaseLabel* contactCountLabel() const { return contact_count_label_.data(); }
  void setContactCountLabel(QVBaseLabel* label) { contact_count_label_ = label; }
  platform::ScrollView* scrollView() const { return scroll_view_; }
  QVTableView* contractTableView() const { return table_; }
  bool isShowStatusTableView() const { return is_show_status_table_view_; }
  void setIsShowStatusTableView(bool on) { is_show_status_table_view_ = on; }

  // ---- The list ----------------------------------------------------------------------------
  // The full rebuild, at once (the flag is not read).
  void reloadContactUserListIfNeeded(bool unused = true);
  // The search filter again over the current list, a reload and a layout; no re-sort.
  void reloadContactUserListBySearchField(bool unused = true);
  void reloadData();
  void updateUserListBySearchField();
  void updateCurrentUserListInfo();
  void insertUserListItemByUserID(int64_t userID);
  void removeUserListItemByUserID(int64_t userID);
  // What the room events ask for: a rebuild at the next turn of the main loop.
  void updateResetAndInsertCurrentUserListInfo();
  bool isRebuildPending() const { return rebuild_pending_; }
  // Runs a pending rebuild now (tests, and whoever must see the list at once).
  void rebuildIfPending();
  void resetContactStatusViewTableLayout();
  // The rows as shown into the state file at the next turn of the main loop (a request of a row
  // began or ended); several asks write once. Nothing without a state file.
  void scheduleRowsReport();

  int64_t getUserIDForTableView(platform::TableView* table, qint64 row) const;
  QVContactViewCell* getContactViewCell(platform::TableView* table, qint64 row);
  double currentTableHeight(platform::TableView* table);

  // ---- Data source and delegate ------------------------------------------------------------
  qint64 numberOfRowsInTableView(platform::TableView* table) override;
  std::optional<double> tableViewHeightOfRow(platform::TableView* table, qint64 row) override;
  double tableViewWidthOfRow(platform::TableView* table) const;
  platform::View* tableViewViewForTableColumn(platform::TableView* table, platform::TableColumn* column,
                                              qint64 row) override;
  std::optional<bool> tableViewShouldSelectRow(platform::TableView* table, qint64 row) override;

  // ---- Room events (qv_contact_view_events.cpp) ----------------------------------------------
  void installNotification();
  void uninstallNotification();
  void roomDidLoseOtherUser(const platform::Notification& n);
  void roomDidUpdateUserInfo(const platform::Notification& n);
  void roomDidChangeLecturer(const platform::Notification& n);
  void roomDidSelfLeaveBroadcastFor(const platform::Notification& n);
  void receiveBroadcastJoinSuccess(const platform::Notification& n);
  // The status list: never shown here, so the participant it shows is nobody.
  int64_t statusListUserID() const { return 0; }

 private:
  void installScrollViewNotification();
  void uninstallScrollViewNotification();
  void scrollViewDidLiveScroll(const platform::Notification& n);
  // Tests: the rows as shown, into the state file when one is written (the panel's table only).
  void reportRowsToStateFile();
  // The test state file's "controls" "attendeeRows": each shown row's user and screen rectangle
  // (qv_contact_view_controls.cpp).
  void attachRowControls();
  void reloadTable();

  QVContactViewItems user_list_;
  QHash<int64_t, QVContactViewItemPtr> user_map_list_;  // by user ID; the order comes from the sort
  attendee_order::KeptOrder order_;
  attendee_order::KeptOrder::Listed listed_;  // a rebuild's items with their sessions
  QVContactViewItems show_list_;
  platform::ScrollView* scroll_view_ = nullptr;
  QVTableView* table_ = nullptr;
  QPointer<QVSearchField> search_field_;
  QPointer<QVBaseLabel> contact_count_label_;
  bool is_show_status_table_view_ = false;
  bool rebuild_pending_ = false;
  bool report_pending_ = false;
};
