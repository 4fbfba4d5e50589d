// QVDocSelectListView: the common frame of the title bar's page and scale selectors: a scroll
// view with a one-column table of QVDocSelectMenuCell rows, one per key of itemList, titled with
// the "itemTitle" of the key's record in itemInfos. A press on a row that the table shows goes to
// didSelectMenuCell; a press from any other cell is ignored. Main thread only.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include "app/platform/appkit/scroll_view.h"
#include "app/viewkit/controls/qv_doc_select_menu_cell.h"
#include "app/viewkit/controls/qv_table_view.h"
#include "app/viewkit/views/qv_view.h"

class QVDocSelectListView : public QVView,
                            public platform::TableViewDataSource,
                            public platform::TableViewDelegate,
                            public QVTableCellViewEventDelegate {
  Q_OBJECT
 public:
  // A row's record: "itemTag", "itemValue", "itemTitle", all texts.
  using Infos = QMap<QString, QVariantMap>;

  ~QVDocSelectListView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  void setFrame(const platform::Rect& frame) override;
  bool isFlipped() const override { return false; }

  const QStringList& itemList() const { return item_list_; }
  const Infos& itemInfos() const { return item_infos_; }
  void setItemList(const QStringList& keys) { item_list_ = keys; }
  void setItemInfos(const Infos& infos) { item_infos_ = infos; }
  QString selectItemID() const { return select_item_id_; }
  QVTableView* selectTableView() const { return table_.data(); }
  double currentTableHeight() const;

  qint64 numberOfRowsInTableView(platform::TableView* table) override;
  std::optional<double> tableViewHeightOfRow(platform::TableView* table, qint64 row) override;
  platform::View* tableViewViewForTableColumn(platform::TableView* table, platform::TableColumn* column,
                                              qint64 row) override;
  void tableCellMouseDown(QVTableCellView* cell, const platform::Event* e) override;
  virtual void didSelectMenuCell(qint64 row) = 0;

 protected:
  void setSelectItemID(const QString& id) { select_item_id_ = id; }
  // Selects exactly that row and scrolls it into view.
  void selectRow(qint64 row);
  QStringList item_list_;
  Infos item_infos_;

 private:
  qint64 rowForView(const platform::View* cell) const;
  QString select_item_id_;
  QPointer<platform::ScrollView> scroll_;
  QPointer<QVTableView> table_;
};
