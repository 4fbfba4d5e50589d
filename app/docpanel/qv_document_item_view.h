// QVDocumentItemView: the document panel shown in the document selector's menu: one table of the
// local user's running uploads (newest first), then the meeting's documents, whiteboards and media
// items in the order they arrived. Its model is rebuilt from the document manager and the media
// manager at every reloadData; upload rows live until the document of their name opens or the
// user cancels them. A click opens a document (turning to its page for everybody when the user
// presents) or a media item through notifications the multimedia area acts on; refusals show at
// the clicked row. It follows the meeting's document and media events and carries out the
// cells' delete presses (qv_document_item_view_events.cpp). Model: qv_document_item_view_model.cpp.
// Main thread only.
#pragma once

#include <QtCore/QMap>
#include <QtCore/QPointer>

#include <vector>

#include "app/docpanel/qv_document_item.h"
#include "app/platform/appkit/scroll_view.h"
#include "app/viewkit/controls/qv_table_cell_view.h"
#include "app/viewkit/controls/qv_table_view.h"
#include "app/viewkit/views/qv_view.h"

class QVDocumentItemCell;
class QVDocumentLodCell;
class QVDocumentUploadCell;

class QVDocumentItemView : public QVView,
                           public platform::TableViewDataSource,
                           public platform::TableViewDelegate,
                           public QVTableCellViewEventDelegate {
  Q_OBJECT
 public:
  static constexpr char kDidSlideToPageNotification[] = "docSelectorCell:didSlideToPage:ofDoc:step:";
  static constexpr char kDidClickLodNotification[] = "lodSelectorCell:didClickLod:lodID:liveodItem:";

  ~QVDocumentItemView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  void setFrame(const platform::Rect& frame) override;

  // ---- Model (qv_document_item_view_model.cpp)
  const std::vector<QVDocumentItemPtr>& itemList() const { return item_list_; }
  const QMap<QString, QVDocumentItemPtr>& docMapList() const { return doc_map_; }
  const QMap<QString, QVDocumentItemPtr>& lodMapList() const { return lod_map_; }
  const QMap<QString, QString>& docIndexList() const { return doc_index_; }
  const QMap<QString, QString>& lodIndexList() const { return lod_index_; }
  const std::vector<QVDocumentItemPtr>& uploadList() const { return upload_list_; }
  const QMap<QString, QVDocumentItemPtr>& uploadMapList() const { return upload_map_; }
  // Name of a shared document to its ID text.
  const QMap<QString, QString>& nameMapList() const { return name_map_; }
  QString selectItemID() const { return select_item_id_; }

  QVDocumentItemPtr getDocumentItem(qint64 row) const;
  void reloadData();
  void reloadDocumentUserListIfNeeded(bool unused);
  void updateCurrentDocumentListInfo();
  QStringList getCurrentLodListArray() const;
  QStringList getCurrentDocumentListArray() const;
  std::vector<QVDocumentItemPtr> sortWithMyItemListArray(const std::vector<QVDocumentItemPtr>& items);

  void insertItemListByLodID(const QString& id);
  void insertItemListByDocumentID(int64_t id);
  void insertItemListByLodItem(const QVDocumentItemPtr& item);
  void insertItemListByDocumentItem(const QVDocumentItemPtr& item);
  void removeItemListByLodID(const QString& id);
  void removeItemListByDocumentID(int64_t id);
  void removeItemListByLodItem(const QVDocumentItemPtr& item);
  void removeItemListByDocumentItem(const QVDocumentItemPtr& item);

  QString getOneDocumentUploadID();
  QString getOneLodUploadID();
  void insertItemListByDocUpload(const QString& name);
  void insertItemListByLodUpload(const QString& name);
  // Removes the upload of that name and at most one more whose name matches it
  // (QVDocumentNamesMatch), of either kind.
  void removeItemListByDocUpload(const QString& name);
  void removeItemListByLodUpload(const QString& name) { removeItemListByDocUpload(name); }

  // ---- Table, selection and opening (qv_document_item_view.cpp)
  QVTableView* documentTableView() const { return table_.data(); }
  qint64 numberOfRowsInTableView(platform::TableView* table) override;
  platform::View* tableViewViewForTableColumn(platform::TableView* table, platform::TableColumn* column,
                                              qint64 row) override;
  std::optional<double> tableViewHeightOfRow(platform::TableView* table, qint64 row) override;
  std::optional<bool> tableViewShouldSelectRow(platform::TableView* table, qint64 row) override;
  double tableViewWidthOfRow() const;
  // The row a cell of the table stands in, or -1.
  qint64 rowForView(const platform::View* cell) const;
  void tableCellMouseDown(QVTableCellView* cell, const platform::Event* e) override;
  void didSelectUploadItemCell(QVDocumentUploadCell* cell);
  void didSelectLodItemCell(QVDocumentLodCell* cell);
  void didSelectDocumentItemCell(QVDocumentItemCell* cell);
  void updateDocumentItemSelectRowToVisible();

  // ---- Meeting events and deletion (qv_document_item_view_events.cpp)
  void installNotification();
  void uninstallNotification();
  void handleDidOpenDocument(const QVariantMap& info);
  void handleDidCloseDocument(const QVariantMap& info);
  void handleDidLodResourceAdd();
  void handleDidLodResourceRemove();
  void handleDeleteLodCellPressed(const QVariantMap& info);
  void handleDeleteDocCellPressed(const QVariantMap& info);
  void handleDeleteUploadCellPressed(const QVariantMap& info);

 private:
  void removeUpload(const QVDocumentItemPtr& item);
  QVDocumentItemPtr insertUpload(const QString& name, int64_t kind, const QString& id);
  // The record behind a cell that names itself under `key` in a delete notification.
  QVDocumentItemPtr recordOfCell(const QVariantMap& info, const char* key) const;
  // Selects the cell's row alone; answers its record.
  QVDocumentItemPtr selectClickedRow(QVTableCellView* cell);
  static void postLater(const char* name, const QVariantMap& object);

  std::vector<QVDocumentItemPtr> item_list_;
  QMap<QString, QVDocumentItemPtr> doc_map_;
  QMap<QString, QVDocumentItemPtr> lod_map_;
  QMap<QString, QString> doc_index_;
  QMap<QString, QString> lod_index_;
  std::vector<QVDocumentItemPtr> upload_list_;
  QMap<QString, QVDocumentItemPtr> upload_map_;
  QMap<QString, QPointer<QVDocumentUploadCell>> upload_index_;
  QMap<QString, QString> name_map_;
  int64_t doc_upload_id_ = 0;
  int64_t lod_upload_id_ = 0;
  QString select_item_id_;
  QPointer<platform::ScrollView> scroll_;
  QPointer<QVTableView> table_;
};
