#include "app/sharing/qv_meeting_as_stream_view.h"

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/appkit/window.h"
#include "app/platform/appkit/view_controller.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/viewkit/resources/image_source.h"
#include "app/viewkit/resources/image_tool.h"

using platform::Color;
using platform::Rect;

QVMeetingASStreamView::~QVMeetingASStreamView() {
  if (registered_) engine()->setPreviewDelegate(nullptr);
}

void QVMeetingASStreamView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  initVariable();
  setWantsLayer(true);
  installAllSubviews();
}

void QVMeetingASStreamView::installAllSubviews() {
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
  backContainer_ = platform::make<QVBaseView>(bounds(), this);
  backContainer_->setXRadius(0);
  backContainer_->setYRadius(0);
  backContainer_->setIsDrawFill(true);
  backContainer_->setRectFill(Color::colorWithDeviceRed(0, 0, 0, 150 / 255.0));
  backContainer_->setOverFill(Color::colorWithDeviceRed(0, 0, 0, 230 / 255.0));
  backContainer_->setWantsLayer(true);
  backContainer_->layer()->setZPosition(0);
  backContainer_->setIsCallNextResponder(true);
  backContainer_->setCallNextResponder(this);

  imageView_ = platform::make<QVBaseView>(Rect(), backContainer_.data());
  imageView_->setIsImageScale(true);
  imageView_->setInsetImageX(0);
  imageView_->setInsetImageY(0);
  imageView_->setXRadius(1);
  imageView_->setYRadius(1);
  imageView_->setRectStroke(Color::colorWithDeviceRed(0.6, 0.6, 0.6, 1.0));
  imageView_->setIsMouseEnabled(false);
  imageView_->setWantsLayer(true);
  imageView_->layer()->setZPosition(1.0);

  stopButton_ = platform::make<QVHoverStopButton>(Rect(0, 0, 100, 24), backContainer_.data());
  stopButton_->setTitle(QStringLiteral("停止共享"));
  stopButton_->setTextFont(platform::Font::systemFontOfSize(13));
  stopButton_->setWantsLayer(false);
  stopButton_->setTarget(this);
  stopButton_->setAction("sharedStopButtonDidPressed");
  layoutAllSubviews();
}

void QVMeetingASStreamView::layoutAllSubviews() {
  if (backContainer_.isNull()) return;
  const Rect b = bounds();
  backContainer_->setFrame(b);
  stopButton_->setFrame(Rect(platform::midX(b) - 50, platform::minY(b) + 8, 100, 24));
  imageView_->setFrame(Rect(platform::minX(b) + 12, platform::minY(b) + 34, b.size.width - 24,
                            platform::maxY(b) - (platform::minY(b) + 34)));
}

void QVMeetingASStreamView::viewDidMoveToWindow() {
  QVView::viewDidMoveToWindow();
  // Only while in a window: a preview taken out must not be called from the workers.
  registered_ = window() != nullptr;
  engine()->setPreviewDelegate(registered_ ? this : nullptr);
  if (stopButton_) stopButton_->setNeedsDisplay(true);
  layoutAllSubviews();
}

void QVMeetingASStreamView::previewOutputDidOutputSampleBufferNSImage(QVDesktopEngine*, const platform::ImageRef& image) {
  if (!image) return;
  QPointer<QVMeetingASStreamView> self(this);
  QVDispatchThreadHelp::callInMainThread([self, image] {
    if (self) self->showPicture(image);
  });
}

void QVMeetingASStreamView::previewOutputDidOutputSampleBuffer(QVDesktopEngine*, const QImage& image) {
  const platform::ImageRef picture = QVImageTool::imageFromCGImage(image);
  if (!picture) return;
  QPointer<QVMeetingASStreamView> self(this);
  QVDispatchThreadHelp::callInMainThread([self, picture] {
    if (self) self->showPicture(picture);
  });
}

void QVMeetingASStreamView::showPicture(const platform::ImageRef& image) {
  if (imageView_) imageView_->setImageNormal(QVImageData::imageDataWithImage(image, false));
}

void QVMeetingASStreamView::mouseEntered(const platform::Event*) {
  if (platform::Window* w = window()) w->setBackgroundColor(backContainer_->overFill());
}

void QVMeetingASStreamView::mouseExited(const platform::Event*) {
  if (platform::Window* w = window()) w->setBackgroundColor(backContainer_->rectFill());
}

void QVMeetingASStreamView::sharedStopButtonDidPressed(const QVariant&) {
  QVDesktopEngine* desktop = engine();
  if (!desktop->isBegin()) return;
  if (!desktop->stopCaptureASStream()) {
    // The share goes on: the preview keeps showing what is sent.
    QVMeetingCenter::sharedInstance()->showMainViewDismissAlert(QStringLiteral("共享关闭失败，请稍后重试"));
    return;
  }
  desktop->setPreviewDelegate(nullptr);
  registered_ = false;
  if (platform::Window* w = window()) w->closeWindow();
  if (platform::WindowController* main = QVMeetingDelegate::sharedInstance()->mainMeetingWindowController()) {
    if (platform::Window* meeting = main->window()) {
      if (meeting->isMiniaturized()) meeting->deminiaturize();
      meeting->makeKeyAndOrderFront();
    }
  }
}
