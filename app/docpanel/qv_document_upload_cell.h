// QVDocumentUploadCell: the document panel's row for a file still being uploaded: the name and
// "上传中..." lines of the document row and, where the type icon stands, a 30 x 30 wheel that
// moves to the next of its seven frames every 0.125 s while the row is in a view, also while a
// menu is tracked or a modal panel runs. Hosts and presenters see the delete button on every
// upload row; its press stops the wheel and posts "QVDocumentUploadCell_deleteDocumentItemPressed".
// The wheel stops when the cell leaves its superview, at a delete press, when the panel drops the
// row and when the cell goes. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "app/docpanel/qv_document_item_cell.h"
#include "app/viewkit/views/base_button.h"

namespace platform {
class Timer;
}

class QVDocumentUploadCell : public QVDocumentItemCell {
  Q_OBJECT
 public:
  static constexpr char kDeletePressedNotification[] = "QVDocumentUploadCell_deleteDocumentItemPressed";
  static constexpr double kFrameInterval = 0.125;

  ~QVDocumentUploadCell() override;
  void initAllVariable() override;
  void installAllSubviews() override;
  void layoutAllSubviews() override;

  QString uploadID() const { return upload_id_; }
  void setUploadID(const QString& id) { upload_id_ = id; }
  QString uploadName() const { return upload_name_; }
  void setUploadName(const QString& name) { upload_name_ = name; }

  // A new, uncached source of the bundle picture.
  static QVImageSourceRef sourceWithName(const QString& name);
  void installLoadingProcessImageList();
  void startImageAnimation();
  void stopImageAnimation();
  void loadingImageProcess();

  bool canShowDeleteDocumentButton() override;
  Q_INVOKABLE void deleteDocumentItemPressed(const QVariant& sender = {}) override;
  void viewDidMoveToSuperview() override;

  QVBaseView* loadImage() const { return load_image_.data(); }
  QVBaseButton* cancelButton() const { return cancel_button_.data(); }
  const std::vector<QVImageDataRef>& imageList() const { return image_list_; }
  qint64 imageIndex() const { return image_index_; }
  bool isAnimating() const { return timer_ != nullptr; }

 private:
  bool built_ = false;
  QString upload_id_;
  QString upload_name_;
  QPointer<QVBaseView> load_image_;
  QPointer<QVBaseButton> cancel_button_;
  qint64 image_index_ = 0;
  std::vector<QVImageDataRef> image_list_;
  std::shared_ptr<platform::Timer> timer_;
};
