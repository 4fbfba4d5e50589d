// QVChatSelectUserView: the scrolling list inside the chat target pop-up: "所有人" first, then
// every participant who may be a private chat target (not the local user, not telephone
// participants, not phone or tablet clients), sorted by name with digit runs by value. Pressing a
// row posts "chatSelectUserCell:didSelectMenuCellDidPress:" (queued) with the row's user; the
// panel then sets its target. QVChatSelectUserInfo backs one row. Main thread only.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QPointer>

#include <memory>
#include <vector>

#include "app/platform/appkit/scroll_view.h"
#include "app/viewkit/controls/qv_doc_select_menu_cell.h"
#include "app/viewkit/controls/qv_table_view.h"
#include "app/viewkit/views/qv_view.h"

class QVChatSelectUserInfo {
 public:
  bool isValid = false;
  qint64 itemUserID = 0;
  QString itemUserName;
  void updateAndResetItemUserName();
  QString getItemUserNameByContentFormat() const;
};

using QVChatSelectUserInfoPtr = std::shared_ptr<QVChatSelectUserInfo>;

class QVChatSelectUserView : public QVView,
                             public platform::TableViewDataSource,
                             public platform::TableViewDelegate,
                             public QVTableCellViewEventDelegate {
  Q_OBJECT
 public:
  ~QVChatSelectUserView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void installAllSubviews() override;
  void layoutAllSubviews() override;

  qint64 selectItemID() const { return select_item_id_; }
  void setSelectItemID(qint64 id) { select_item_id_ = id; }
  const std::vector<QVChatSelectUserInfoPtr>& itemList() const { return items_; }
  const QMap<QString, QVChatSelectUserInfoPtr>& itemMapList() const { return map_; }
  const QMap<QString, QString>& itemIndexList() const { return index_; }
  QVTableView* selectTableView() const { return table_.data(); }

  void updateResetAndInsertCurrentUserListInfo();
  void reloadChatSelectUserListIfNeeded(bool unused);
  void reloadData();  // reload, rebuild, highlight the row of selectItemID
  void clearItems();  // empties the list, the map and the index
  void insertUserListItemByUserID(qint64 userID);
  void removeUserListItemByUserID(qint64 userID);
  void testUserItemInfoWithUserID(const QString& userID);
  std::vector<QVChatSelectUserInfoPtr> sortWithMyUserListArray(std::vector<QVChatSelectUserInfoPtr> items);

  qint64 numberOfRowsInTableView(platform::TableView* table) override;
  platform::View* tableViewViewForTableColumn(platform::TableView* table, platform::TableColumn* column,
                                              qint64 row) override;
  std::optional<double> tableViewHeightOfRow(platform::TableView* table, qint64 row) override;
  std::optional<bool> tableViewShouldSelectRow(platform::TableView* table, qint64 row) override;
  void tableCellMouseDown(QVTableCellView* cell, const platform::Event* e) override;
  void didSelectMenuCell(QVDocSelectMenuCell* cell);

 private:
  qint64 select_item_id_ = 0;
  std::vector<QVChatSelectUserInfoPtr> items_;
  QMap<QString, QVChatSelectUserInfoPtr> map_;
  QMap<QString, QString> index_;
  QPointer<platform::ScrollView> scroll_;
  QPointer<QVTableView> table_;
};
