// QVDocSelectScaleView: the scale pop-up's list of page scale choices, as the title manager
// sets them; reloadData marks the saved choice ("save.doc.pageScale.value"), and choosing a row
// posts "docPageScaleCell:didScaleToPage:ofDoc:step:" (the title manager saves it). Main thread.
#pragma once

#include "app/docpanel/qv_doc_select_list_view.h"

class QVDocSelectScaleView : public QVDocSelectListView {
  Q_OBJECT
 public:
  static constexpr char kDidScaleNotification[] = "docPageScaleCell:didScaleToPage:ofDoc:step:";

  void reloadData();
  static int64_t savePageScaleSelectModeTag();
  void selectScaleWithScaleIndex(const QString& key);
  void didSelectMenuCell(qint64 row) override;
};
