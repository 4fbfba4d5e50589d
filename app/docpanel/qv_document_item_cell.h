// QVDocumentItemCell: the document panel's row for one shared document or whiteboard: a type
// icon, the name and the owner lines (drawn by the cell on one line each, cut with "…"), and a
// red "删除" button shown while the pointer is over the row and the local user may delete the
// document. One row of the cell family is lit at a time (the family shares one remembered
// hovered cell). The delete press only posts "QVDocumentItemCell_deleteDocumentItemPressed";
// the panel deletes. Base of the upload and media-item cells, which replace the virtual steps.
// Unflipped; 45 points high. Main thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <memory>

#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/controls/qv_table_cell_view.h"
#include "app/viewkit/resources/image_source.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/state_button.h"

namespace platform {
class TrackingArea;
}

class QVDocumentItemCell : public QVTableCellView {
  Q_OBJECT
 public:
  static constexpr char kDeletePressedNotification[] = "QVDocumentItemCell_deleteDocumentItemPressed";
  static double cellHeight() { return 45.0; }
  // The lit cell of the family, if any (a cell that goes is forgotten).
  static QVDocumentItemCell* hoveredCell();
  static platform::Color selectedMenuItemColor();
  // The type icon's picture name; `retina` adds "@2x". Codes are read as unsigned.
  static QString imageNameWithType(int64_t code, bool retina);

  ~QVDocumentItemCell() override;
  void initWithFrame(const platform::Rect& frame) override;
  bool isFlipped() const override { return false; }

  // The build steps, run in this order by the initialiser.
  virtual void initAllVariable() {}
  virtual void installSeparatorLine();
  void installAllSubviews() override;
  void layoutAllSubviews() override;

  int64_t docID() const { return doc_id_; }
  void setDocID(int64_t id) { doc_id_ = id; }
  int64_t itemType() const { return item_type_; }
  void setItemType(int64_t type) { item_type_ = type; }
  int64_t rowIndex() const { return row_index_; }
  void setRowIndex(int64_t row) { row_index_ = row; }

  // Fills name, owner and icon from the document manager; answers the name line.
  QString resetDocumentByDocID(uint64_t docID);
  QString docNameString() const;
  void setDocNameString(const QString& text);
  QString ownerNameString() const;
  void setOwnerNameString(const QString& text);
  QVImageSourceRef sourceWithType(int64_t code) const;

  virtual bool canShowDeleteDocumentButton();
  void showDeleteButtonView();
  void hideDeleteButtonView();
  void resetDeleteButtonState();
  Q_INVOKABLE virtual void deleteDocumentItemPressed(const QVariant& sender = {});

  QVBaseView* typeImage() const { return type_image_.data(); }
  QVBaseLabel* docNameLabel() const { return doc_name_label_.data(); }
  QVBaseLabel* ownerNameLabel() const { return owner_name_label_.data(); }
  QVStateButton* deleteButton() const { return delete_button_.data(); }
  bool isLit() const { return lit_; }
  // The delete button as it will stand once its animation ends.
  bool isDeleteButtonShown() const { return delete_shown_; }

  void setFrame(const platform::Rect& frame) override;
  void updateTrackingAreas() override;
  void mouseEntered(const platform::Event* e) override;
  void mouseExited(const platform::Event* e) override;
  void viewDidHide() override;
  void viewDidUnhide() override;
  void viewDidMoveToWindow() override;
  void drawRect(const platform::Rect& dirty) override;

 protected:
  // Lights the row or clears its light.
  void setLit(bool on);
  // Draws the label's text on one line in `frame`, vertically centred, cut with "…".
  void drawTextWithFrame(const platform::Rect& frame, QVBaseLabel* label) const;
  // The object of a delete notification: the cell under `cellKey`, the rest as given.
  QVariantMap deleteInfo(const char* cellKey) const;

 private:
  bool hitMouseInView() const;
  bool built_ = false;
  bool lit_ = false;
  bool delete_shown_ = false;
  int64_t doc_id_ = 0;
  int64_t item_type_ = 0;
  int64_t row_index_ = 0;
  QPointer<QVBaseView> type_image_;
  QPointer<QVBaseLabel> doc_name_label_;
  QPointer<QVBaseLabel> owner_name_label_;
  QPointer<QVBaseView> separator_line_;
  QPointer<QVStateButton> delete_button_;
  std::shared_ptr<platform::TrackingArea> tracking_;
};
