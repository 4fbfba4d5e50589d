// QVMultiMediaASStream: the page of the multimedia area that shows a desktop another attendee
// shares. The meeting view controller names the sharer (resetUserID) and passes every picture:
// an image goes into a proportionally fitted image view, a 4:2:2 frame into a YWASDrawView
// fitted to the frame's aspect; only one of the two exists at a time. With userID 0, or while
// hidden, pictures are kept but not drawn. The methods are those of the meeting window's
// QVMediaStreamViewHooks, which the area's adapter passes on. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include "app/platform/appkit/image_view.h"
#include "app/sharing/yw_as_draw_view.h"
#include "app/sharing/yw_as_stream_frame.h"
#include "app/viewkit/views/view.h"

class QVMultiMediaASStream : public QVView {
  Q_OBJECT
 public:
  void initWithFrame(const platform::Rect& frame) override;
  void installAllSubviews() override;
  void layoutAllSubviews() override;

  int64_t userID() const { return userID_; }
  void resetUserID(int64_t userID);
  // Ask the engine to display, or stop displaying, the sharer (only once joined, for a sharer).
  void displayVideo();
  void undisplayVideo();
  void renderAsVideoByImage(const platform::ImageRef& image);
  void renderVideoFrame(const YWVideoFramePtr& frame);
  // The frame kinds the renderer gives, as the hooks pass them.
  void renderShareFrame(const YWASStreamFramePtr& frame);
  void renderShareImage(const YWASStreamFramePtr& frame);
  void cleanRenderImage();
  void cleanRenderFrame();
  void setupRenderImage();
  void setupRenderFrame();
  void resizeVideoViewContentSize();
  // The aspect fit of videoSize in this view (its bounds while no frame has come).
  platform::Rect currentVideoViewFrameRect() const;
  // The image as the image view shows it: one larger than its fitted place in device pixels is
  // scaled down to that place by area averaging (its point size kept), any other unchanged.
  platform::ImageRef imageForDrawing(const platform::ImageRef& image) const;

  bool renderImage = false;
  bool isDisplaying = false;
  platform::ImageRef lastImage;
  YWVideoFramePtr lastFrame;
  platform::Size videoSize;
  platform::View* asContainer() const { return asContainer_; }
  platform::ImageView* movieASImageView() const { return movieASImageView_; }
  YWASDrawView* asOpenGLView() const { return asOpenGLView_; }

 private:
  int64_t userID_ = 0;
  QPointer<platform::View> asContainer_;
  QPointer<platform::ImageView> movieASImageView_;
  QPointer<YWASDrawView> asOpenGLView_;
};
