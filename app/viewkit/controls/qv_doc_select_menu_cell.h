// QVDocSelectMenuCell: the one-line row of the drop-down lists that stand in menus (the chat
// target list, the document selectors): one text, centred or left aligned (cut with "…"), lit
// with the menu-selection colour under the pointer, one row at a time. A click reaches the owner
// through the table-cell base's event delegate. 21 points high. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include <memory>

#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/controls/qv_table_cell_view.h"

class QVDocSelectMenuCell : public QVTableCellView {
  Q_OBJECT
 public:
  static double cellHeight() { return 21.0; }
  static platform::Color selectedMenuItemColor();
  // The lit cell, if any.
  static QVDocSelectMenuCell* hoveredMenuCell();

  ~QVDocSelectMenuCell() override;
  void initWithFrame(const platform::Rect& frame) override;
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  bool isFlipped() const override { return true; }

  qint64 menuTag() const { return menu_tag_; }
  void setMenuTag(qint64 tag) { menu_tag_ = tag; }
  qint64 rowIndex() const { return row_index_; }
  void setRowIndex(qint64 row) { row_index_ = row; }
  QVBaseLabel* selectLabel() const { return label_.data(); }
  QString selectLabelString() const;
  void setSelectLabelString(const QString& text);
  bool isLit() const { return lit_; }

  void updateTrackingAreas() override;
  void mouseEntered(const platform::Event* e) override;
  void mouseExited(const platform::Event* e) override;
  void drawRect(const platform::Rect& dirty) override;

 private:
  void light(bool on);
  bool built_ = false;
  bool lit_ = false;
  qint64 menu_tag_ = 0;
  qint64 row_index_ = 0;
  QPointer<QVBaseLabel> label_;
  std::shared_ptr<platform::TrackingArea> tracking_;
};
