/*
 * Draws one picture taken from a weakly held data source. Opening through makeKeyAndOrderFront
 * reads the item afresh, and reloadData keeps the decoded image for paintEvent, so a change at the
 * source shows only after another reload.
 */
#include "app/chatwidgets/qv_preview_panel.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

QVPreviewPanel::QVPreviewPanel() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFocusPolicy(Qt::StrongFocus);
  resize(480, 360);
}

void QVPreviewPanel::setDataSource(QObject* source) { source_ = source; }

// The interface is not a QObject, so a dynamic cast finds it. A source without it, or one already
// destroyed, gives null, which callers must test.
QVPreviewPanelDataSource* QVPreviewPanel::dataSource() const {
  return dynamic_cast<QVPreviewPanelDataSource*>(source_.data());
}

void QVPreviewPanel::reloadData() {
  item_.reset();
  picture_ = QImage();
  QVPreviewPanelDataSource* source = dataSource();
  if (source != nullptr && source->numberOfPreviewItemsInPreviewPanel(this) > 0) {
    item_ = source->previewPanelPreviewItemAtIndex(this, 0);
  }
  // Only a local file is shown; nothing is fetched.
  if (item_.has_value() && item_->isLocalFile()) picture_ = QImage(item_->toLocalFile());
  update();
}

void QVPreviewPanel::makeKeyAndOrderFront() {
  reloadData();
  show();
  raise();
  activateWindow();
  setFocus();
}

void QVPreviewPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0x2B, 0x33, 0x40));
  if (picture_.isNull()) return;
  // A 960 by 480 picture in a 480 by 360 window becomes 480 by 240, drawn from (0, 60).
  const QSize fitted = picture_.size().scaled(size(), Qt::KeepAspectRatio);
  const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, picture_);
}

void QVPreviewPanel::keyPressEvent(QKeyEvent* event) {
  event->accept();  // every key stays here
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Space) {
    close();
    return;
  }
  if (QVPreviewPanelDataSource* source = dataSource()) {
    source->previewPanelHandleEvent(this, platform::Event::fromKey(*event, true, nullptr));
  }
}
