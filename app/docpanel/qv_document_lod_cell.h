// QVDocumentLodCell: the document panel's row for a shared media item: the item's name, the
// media icon (a local file, another kind, or a missing item) and, where the owner line would be,
// a loop mark checked while the item plays in a loop. It changes only when the panel resets it.
// The delete right is the media manager's; the press posts
// "QVDocumentLodCell_deleteDocumentItemPressed". Main thread only.
#pragma once

#include "app/docpanel/qv_document_item_cell.h"
#include "app/viewkit/views/base_button.h"

class QVDocumentLodCell : public QVDocumentItemCell {
  Q_OBJECT
 public:
  static constexpr char kDeletePressedNotification[] = "QVDocumentLodCell_deleteDocumentItemPressed";
  // Cells of "i.doc.icon".
  static constexpr int kIconLocalFile = 8;
  static constexpr int kIconOther = 10;
  static constexpr int kIconMissing = 12;

  void installAllSubviews() override;
  void layoutAllSubviews() override;

  QString lodID() const { return lod_id_; }
  void setLodID(const QString& id) { lod_id_ = id; }
  // Fills the row from the media manager; answers the name line.
  QString resetDocumentByLodID(const QString& id);
  // The factory's shared source.
  static QVImageSourceRef sourceWithName(const QString& name);

  bool canShowDeleteDocumentButton() override;
  Q_INVOKABLE void deleteDocumentItemPressed(const QVariant& sender = {}) override;

  QVBaseButton* lodLoopButton() const { return loop_button_.data(); }
  // The icon cell last shown.
  int iconCell() const { return icon_cell_; }

 private:
  bool built_ = false;
  QString lod_id_;
  int icon_cell_ = kIconMissing;
  QPointer<QVBaseButton> loop_button_;
};
