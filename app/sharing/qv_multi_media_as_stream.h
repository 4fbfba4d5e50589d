// QVMultiMediaASStream: the page of the multimedia area that shows a desktop another attendee
// shares. The meeting view controller names the sharer (resetUserID) and passes every picture:
// an image goes into a proportionally fitted image view, a 4:2:2 frame into a YWASDrawView
// fitted to the frame's aspect; only one of the two exists at a time. With userID 0, or while
// hidden, pictures are kept but not drawn. The methods are those of the meeting window's
// QVMediaStreamViewHooks, which the area's adapter passes on. Where the picture shows is the
// test state file's control "shareView" ({"userID", "view": screen rectangle or null}). Main
// thread only, but for the reduction queue, which touches no view.
#pragma once

#include <QtCore/QPointer>

#include <memory>

#include "app/platform/appkit/image_view.h"
#include "app/platform/foundation/dispatch_queue.h"
#include "app/sharing/yw_as_draw_view.h"
#include "app/sharing/yw_as_stream_frame.h"
#include "app/viewkit/views/qv_view.h"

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
  // The screen rectangle the picture is drawn into now; empty while none shows (nobody shared,
  // the page hidden, or no picture yet).
  QRect shownPictureScreenRect() const;
  // The size an image is drawn at in the image view: one larger than its fitted place in
  // device pixels is averaged down to that place on the view's reduction queue and shown when
  // done, drawn one to one (its point size its pixels at the window's ratio); an invalid size:
  // as it is.
  QSize reducedSize(const platform::ImageRef& image) const;
  // The reductions' queue, for tests that wait on it.
  platform::DispatchQueue::Ref reduceQueue() const;

  bool renderImage = false;
  bool isDisplaying = false;
  platform::ImageRef lastImage;
  YWVideoFramePtr lastFrame;
  platform::Size videoSize;
  platform::View* asContainer() const { return asContainer_; }
  platform::ImageView* movieASImageView() const { return movieASImageView_; }
  YWASDrawView* asOpenGLView() const { return asOpenGLView_; }

 private:
  struct Reducer;
  Reducer& reducer() const;  // made on first use
  void reduceLater(const platform::ImageRef& image, QSize size);
  void showReduced(const platform::ImageRef& image, uint64_t seq);

  int64_t userID_ = 0;
  // A reduction takes tens of milliseconds: on the main thread, at ten frames a second on a
  // loaded machine, it left no time for repaints. Newest wins; results older than the last
  // shown, or than a reset, are dropped.
  mutable std::shared_ptr<Reducer> reducer_;
  uint64_t requested_ = 0, shown_ = 0;
  QPointer<platform::View> asContainer_;
  QPointer<platform::ImageView> movieASImageView_;
  QPointer<YWASDrawView> asOpenGLView_;
};
