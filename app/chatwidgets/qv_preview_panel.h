// QVPreviewPanel: a picture preview in a frameless window of its own, standing in for the
// system's Quick Look panel: it shows its data source's first item (a local picture file)
// scaled to fit, claims every key press (its data source sees each first) and closes on Escape
// or Space. Main thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <optional>

#include "app/platform/appkit/event.h"
#include "app/platform/foundation/geometry.h"

class QVPreviewPanel;

// What the panel asks of the view it previews for.
class QVPreviewPanelDataSource {
 public:
  virtual ~QVPreviewPanelDataSource() = default;
  virtual int numberOfPreviewItemsInPreviewPanel(QVPreviewPanel* panel) const = 0;
  virtual std::optional<QUrl> previewPanelPreviewItemAtIndex(QVPreviewPanel* panel, int index) const = 0;
  // True when the source took the event; the panel then does nothing more with it.
  virtual bool previewPanelHandleEvent(QVPreviewPanel* panel, const platform::Event& event) = 0;
  virtual platform::Rect previewPanelSourceFrameOnScreenForPreviewItem(QVPreviewPanel* panel, const QUrl& item) const = 0;
  virtual QImage previewPanelTransitionImageForPreviewItem(QVPreviewPanel* panel, const QUrl& item) const = 0;
};

class QVPreviewPanel : public QWidget {
  Q_OBJECT
 public:
  QVPreviewPanel();
  // A QObject that is a QVPreviewPanelDataSource; held weakly.
  void setDataSource(QObject* source);
  QVPreviewPanelDataSource* dataSource() const;
  // Reads the first item again; a missing item or a picture that does not load shows nothing.
  void reloadData();
  void makeKeyAndOrderFront();
  std::optional<QUrl> currentItem() const { return item_; }
  const QImage& picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QPointer<QObject> source_;
  std::optional<QUrl> item_;
  QImage picture_;
};
