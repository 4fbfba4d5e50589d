// QVDocSelectPageView: the page pop-up's list: one row per page of the listed document, titled
// "page/count"; choosing a row turns the document to that page (for everybody when the local user
// presents) and then posts "docPageSelectorCell:didSelectToPage:ofDoc:step:". The title manager
// keeps it in step with the document on show. Main thread only.
#pragma once

#include "app/docpanel/qv_doc_select_list_view.h"

class QVDocSelectPageView : public QVDocSelectListView {
  Q_OBJECT
 public:
  static constexpr char kDidSelectPageNotification[] = "docPageSelectorCell:didSelectToPage:ofDoc:step:";

  int64_t docID() const { return doc_id_; }
  void setDocID(int64_t id) { doc_id_ = id; }
  int64_t pageCount() const { return page_count_; }
  int64_t pageSelect() const { return page_select_; }

  void resetPageCount(int64_t count, int64_t select);
  void resetSelectPage(int64_t select);
  QString titleWithPageSelect() const;
  void reloadData();

  std::optional<bool> tableViewShouldSelectRow(platform::TableView* table, qint64 row) override;
  void didSelectMenuCell(qint64 row) override;

 private:
  void resetPageCountAndSelectPageInfos();
  void selectPageWithPageIndex(int64_t index);
  int64_t doc_id_ = 0;
  int64_t page_count_ = 0;
  int64_t page_select_ = -1;
};
