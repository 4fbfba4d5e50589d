// QVMeetingASStreamView: the floating preview of the local share: the latest captured picture
// above a "停止共享" button, on a black backing (alpha 150/255, 230/255 under the pointer). It is
// the capture engine's preview delegate only while it is in a window: joining one registers
// it, leaving one and destruction clear it, and the engine calls it under a mutex, so no call
// is in flight after that. Pictures arrive on the capture worker and are shown on the main
// thread in the order they came. The stop button stops the share, closes the preview and brings
// the meeting window back; when the engine refuses, the preview keeps showing what is still sent
// and the meeting window says so. The leave sequence presses the button by name
// ("sharedStopButtonDidPressed" with the "stopButton" property). Main thread.
#pragma once

#include <QtCore/QPointer>

#include "app/sharing/qv_desktop_engine.h"
#include "app/sharing/qv_hover_stop_button.h"
#include "app/viewkit/views/base_view.h"

class QVMeetingASStreamView : public QVView, public QVDesktopPreviewDelegate {
  Q_OBJECT
  Q_PROPERTY(QObject* stopButton READ stopButtonObject)
 public:
  ~QVMeetingASStreamView() override;
  void initWithFrame(const platform::Rect& frame) override;
  bool isFlipped() const override { return false; }
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  void viewDidMoveToWindow() override;

  void previewOutputDidOutputSampleBufferNSImage(QVDesktopEngine* engine, const platform::ImageRef& image) override;
  void previewOutputDidOutputSampleBuffer(QVDesktopEngine* engine, const QImage& image) override;

  void mouseEntered(const platform::Event* e) override;
  void mouseExited(const platform::Event* e) override;
  void keyDown(const platform::Event*) override {}
  void keyUp(const platform::Event*) override {}

  Q_INVOKABLE void sharedStopButtonDidPressed(const QVariant& sender);
  QString viewTitleString() const { return QStringLiteral("停止共享"); }

  QVBaseView* backContainer() const { return backContainer_; }
  QVBaseView* imageView() const { return imageView_; }
  QVHoverStopButton* stopButton() const { return stopButton_; }
  QObject* stopButtonObject() const { return stopButton_.data(); }
  // The engine it reports to (the shared one unless a test gives its own).
  void setEngine(QVDesktopEngine* engine) { engine_ = engine; }

 private:
  QVDesktopEngine* engine() const { return engine_ != nullptr ? engine_.data() : QVDesktopEngine::sharedInstance(); }
  void showPicture(const platform::ImageRef& image);

  QPointer<QVDesktopEngine> engine_;
  QPointer<QVBaseView> backContainer_;
  QPointer<QVBaseView> imageView_;
  QPointer<QVHoverStopButton> stopButton_;
  bool registered_ = false;
};
