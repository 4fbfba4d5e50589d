/*
 * Draws a desktop shared by another attendee, taking each picture down one of two paths, each of
 * which removes the other's view. An image that fits is drawn as it is; a larger one is shrunk on
 * a queue and comes back to the main thread through showReduced. A video frame goes straight to
 * the draw view, which is kept at the frame's aspect. The counters requested_ and shown_ tie the
 * paths together: a finished reduction is drawn only if its number is above shown_. resetUserID
 * has to name a sharer first, since it turns renderImage on.
 */
#include "app/sharing/qv_multi_media_as_stream.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <QtCore/QJsonObject>

#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/coordinator/attendee_state_file.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/appkit/window.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/screen_additions.h"

using platform::Rect;
using platform::Size;

// The image waiting for the reduction queue, with its size and number.
struct QVMultiMediaASStream::Reducer {
  platform::DispatchQueue::Ref queue = platform::DispatchQueue::create(QStringLiteral("com.kavrin.asReduce"));
  std::mutex lock;
  // One slot, not a list: a newer picture replaces a waiting one, so a slow machine skips pictures
  // instead of falling behind.
  platform::ImageRef image;  // under lock
  QSize size;                // under lock
  double ratio = 1;          // under lock: the window's device pixels per point
  uint64_t seq = 0;          // under lock
  // True from the post until the block has emptied the slot, so at most one block waits at a time.
  bool queued = false;       // under lock
};

void QVMultiMediaASStream::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  userID_ = 0;
  videoSize = Size();
  installAllSubviews();
}

void QVMultiMediaASStream::installAllSubviews() {
  // A second pass would make another container and lose the pointer to the first.
  if (isInit()) return;
  QVView::installAllSubviews();
  asContainer_ = platform::make<platform::View>(bounds(), this);
  setWantsLayer(true);
  layoutAllSubviews();
  // The control may be read after the view is gone, so it holds a weak pointer and then answers
  // null.
  QPointer<QVMultiMediaASStream> self(this);
  QVAttendeeStateFile::setControls(QStringLiteral("shareView"), this, [self]() -> QJsonValue {
    if (!self) return QJsonValue::Null;
    const QRect shown = self->shownPictureScreenRect();
    const QJsonValue view = shown.isEmpty() ? QJsonValue(QJsonValue::Null)
                                            : QJsonValue(QJsonObject{{QStringLiteral("x"), shown.x()},
                                                                     {QStringLiteral("y"), shown.y()},
                                                                     {QStringLiteral("w"), shown.width()},
                                                                     {QStringLiteral("h"), shown.height()}});
    return QJsonObject{{QStringLiteral("userID"), qint64(self->userID())}, {QStringLiteral("view"), view}};
  });
}

void QVMultiMediaASStream::layoutAllSubviews() {
  if (asContainer_.isNull()) return;
  asContainer_->setFrame(bounds());
  // The draw view gets a frame fitted to the picture's aspect; the image view fills the container
  // and does the fitting in its own scaling.
  resizeVideoViewContentSize();
  if (movieASImageView_)
    movieASImageView_->setFrame(Rect(0, 0, asContainer_->bounds().size.width, asContainer_->bounds().size.height));
}

void QVMultiMediaASStream::resetUserID(int64_t userID) {
  if (userID == userID_) return;
  // Has to run before userID_ is cleared: undisplayVideo needs the old number to name the sharer,
  // and returns early on 0.
  undisplayVideo();
  userID_ = 0;
  lastImage.reset();
  lastFrame.reset();
  // If number 9 is still being reduced, shown_ becomes 9 and showReduced refuses it, as 9 <= 9;
  // the next picture gets 10 and passes.
  shown_ = requested_;  // a reduction of the last sharer's picture is not shown
  userID_ = userID;
  renderImage = userID != 0;
}

void QVMultiMediaASStream::displayVideo() {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (userID_ == 0 || center->myUserID() == 0) return;
  // Records the wish: it is set even when there is no manager to take the call.
  isDisplaying = true;
  if (QVMeetingManager* manager = center->broadcastManager()) manager->displayVideo(userID_);
}

void QVMultiMediaASStream::undisplayVideo() {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (userID_ == 0 || center->myUserID() == 0) return;
  isDisplaying = false;
  if (QVMeetingManager* manager = center->broadcastManager()) manager->undisplayVideo(userID_);
}

void QVMultiMediaASStream::renderShareImage(const YWASStreamFramePtr& frame) {
  // A null holder counts as a null picture: it still replaces lastImage.
  renderAsVideoByImage(frame ? frame->image : nullptr);
}

void QVMultiMediaASStream::renderShareFrame(const YWASStreamFramePtr& frame) {
  renderVideoFrame(frame ? frame->frame : nullptr);
}

void QVMultiMediaASStream::renderAsVideoByImage(const platform::ImageRef& image) {
  // Stored ahead of the checks, so lastImage is current even while nothing may be drawn.
  lastImage = image;
  if (!renderImage || isHidden()) return;
  cleanRenderFrame();
  // The image view has to exist before reducedSize is asked, which measures against its bounds and
  // window.
  if (movieASImageView_.isNull()) setupRenderImage();
  // A null image switches over to the image view but leaves the picture that view already has.
  if (!image) return;
  const QSize size = reducedSize(image);
  if (size.isValid()) return reduceLater(image, size);
  // This picture is drawn at once and so outdates any reduction still running; raising shown_
  // makes showReduced drop their results.
  shown_ = requested_;
  movieASImageView_->setImage(nullptr);
  movieASImageView_->setImage(image);
}

QSize QVMultiMediaASStream::reducedSize(const platform::ImageRef& image) const {
  if (!image || movieASImageView_.isNull()) return {};
  const QImage pixels = image->CGImageForProposedRect(nullptr);
  const Size place = movieASImageView_->bounds().size;
  const platform::Window* window = movieASImageView_->window();
  // Without a window, or with a scale that is not positive, one point counts as one pixel.
  const double ratio = window != nullptr && window->backingScaleFactor() > 0 ? window->backingScaleFactor() : 1.0;
  if (pixels.isNull() || place.width <= 0 || place.height <= 0) return {};
  // The tighter side decides. A place of 800 x 500 points at ratio 2 has 1600 x 1000 device
  // pixels; a picture of 3200 x 1800 gives 0.5 and about 0.56, so fit is 0.5 and the result 1600 x
  // 900. The floor of 1 below keeps a very thin picture from losing a side altogether.
  const double fit = std::min(place.width * ratio / pixels.width(), place.height * ratio / pixels.height());
  if (fit >= 1) return {};
  // The image view's drawing samples bilinearly, which at the area's usual half size aliases
  // text and fine patterns (a shared desktop lost 3 dB and more against a proper scaler).
  return QSize(std::max(1, static_cast<int>(std::lround(pixels.width() * fit))),
               std::max(1, static_cast<int>(std::lround(pixels.height() * fit))));
}

QVMultiMediaASStream::Reducer& QVMultiMediaASStream::reducer() const {
  // A view that never shrinks a picture makes no queue. reducer_ is mutable because the const
  // reduceQueue comes through here too.
  if (!reducer_) reducer_ = std::make_shared<Reducer>();
  return *reducer_;
}

platform::DispatchQueue::Ref QVMultiMediaASStream::reduceQueue() const { return reducer().queue; }

void QVMultiMediaASStream::reduceLater(const platform::ImageRef& image, QSize size) {
  reducer();
  // The block shares ownership of the slot and its lock, so both outlive the view if it is deleted
  // before the block runs.
  const std::shared_ptr<Reducer> r = reducer_;
  bool post = false;
  {
    std::lock_guard<std::mutex> hold(r->lock);
    r->image = image;
    r->size = size;
    // The window is asked here, on the main thread; the block gets the ratio as a plain number.
    const platform::Window* window = movieASImageView_ ? movieASImageView_->window() : nullptr;
    r->ratio = window != nullptr && window->backingScaleFactor() > 0 ? window->backingScaleFactor() : 1.0;
    // Numbered under the same lock that stores the picture, so the block cannot pair one picture
    // with another's number.
    r->seq = ++requested_;
    post = !r->queued;  // else the reduction already queued takes this newer picture
    r->queued = true;
  }
  // If pictures 4, 5 and 6 arrive before the block runs, it takes 6 alone; 4 and 5 are never
  // scaled.
  if (!post) return;
  QPointer<QVMultiMediaASStream> self(this);
  r->queue->async([r, self] {
    platform::ImageRef image;
    QSize size;
    double ratio = 1;
    uint64_t seq = 0;
    {
      std::lock_guard<std::mutex> hold(r->lock);
      // The slot is emptied and queued cleared under one lock, before the slow scaling, so a
      // picture arriving during the scaling posts a block of its own.
      image = std::move(r->image);
      r->image.reset();
      size = r->size;
      ratio = r->ratio;
      seq = r->seq;
      r->queued = false;
    }
    if (!image) return;
    const QImage pixels = image->CGImageForProposedRect(nullptr);
    // Qt's smooth scaling averages each output pixel's area of the picture.
    const QImage reduced = pixels.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Its point size is its own pixels at the window's ratio, so the image view draws it one
    // to one: kept at the picture's point size, its fit came out a fraction of a pixel smaller
    // (774 x 481.6 for 1440 x 896) and every row was sampled again between two (0.3 dB lost).
    const platform::ImageRef out = platform::Image::imageWithCGImage(reduced, QSizeF(reduced.size()) / ratio);
    // The weak pointer is tested on the main thread, where the view is used, not on the queue,
    // where the view could go between test and call.
    QVDispatchThreadHelp::callInMainThread([self, out, seq] {
      if (!self.isNull()) self->showReduced(out, seq);
    });
  });
}

void QVMultiMediaASStream::showReduced(const platform::ImageRef& image, uint64_t seq) {
  // Equal numbers are refused too, because raising shown_ to requested_ is how running reductions
  // are written off.
  if (seq <= shown_) return;
  shown_ = seq;
  // Things may have changed during the scaling: the page hidden, the sharer cleared, or the image
  // view removed by a video frame.
  if (!renderImage || isHidden() || movieASImageView_.isNull()) return;
  movieASImageView_->setImage(nullptr);
  movieASImageView_->setImage(image);
}

void QVMultiMediaASStream::setupRenderImage() {
  if (movieASImageView_ || asContainer_.isNull()) return;
  const Size area = asContainer_->bounds().size;
  movieASImageView_ = platform::make<platform::ImageView>(Rect(0, 0, area.width, area.height), asContainer_.data());
  movieASImageView_->setImageScaling(platform::kImageScaleProportionallyUpOrDown);
}

void QVMultiMediaASStream::renderVideoFrame(const YWVideoFramePtr& frame) {
  lastFrame = frame;
  if (!renderImage) return;
  if (frame) {
    const Size size(frame->width, frame->height);
    // Noted even while hidden, so the draw view has the right aspect once it is made or shown.
    if (size != videoSize) {
      videoSize = size;
      resizeVideoViewContentSize();
    }
  }
  if (isHidden()) return;
  cleanRenderImage();
  if (asOpenGLView_.isNull()) setupRenderFrame();
  if (frame && asOpenGLView_) asOpenGLView_->setPixelBuffer(frame);
}

void QVMultiMediaASStream::setupRenderFrame() {
  if (asOpenGLView_ || asContainer_.isNull()) return;
  const Size area = asContainer_->bounds().size;
  asOpenGLView_ = platform::make<YWASDrawView>(Rect(0, 0, area.width, area.height), asContainer_.data());
  asOpenGLView_->setAutoresizingMask(platform::kViewWidthSizable | platform::kViewHeightSizable |
                                     platform::kViewMinXMargin | platform::kViewMaxXMargin |
                                     platform::kViewMinYMargin | platform::kViewMaxYMargin);
  asOpenGLView_->setHidden(true);  // until its first picture
  asOpenGLView_->layer()->setZPosition(1.0);
  asOpenGLView_->layer()->setBackgroundColor(Qt::black);
  // The frame's size is usually noted before this view exists, when fitting it did nothing, so the
  // fit is made up for here.
  resizeVideoViewContentSize();
}

void QVMultiMediaASStream::cleanRenderImage() {
  if (movieASImageView_.isNull()) return;
  // Reductions still running were meant for the view about to go; without this they could land in
  // a later image view.
  shown_ = requested_;
  movieASImageView_->setImage(nullptr);
  movieASImageView_->removeFromSuperview();
  // Deleting the view clears the QPointer, which is what setupRenderImage and the null tests go
  // by.
  delete movieASImageView_.data();
}

void QVMultiMediaASStream::cleanRenderFrame() {
  if (asOpenGLView_.isNull()) return;
  asOpenGLView_->cleanPixelBuffer();
  asOpenGLView_->removeFromSuperview();
  delete asOpenGLView_.data();
}

Rect QVMultiMediaASStream::currentVideoViewFrameRect() const {
  if (videoSize == Size()) return bounds();
  return QVScaleUtility::NSCentredRectOfSize(videoSize, frame().size);
}

QRect QVMultiMediaASStream::shownPictureScreenRect() const {
  if (userID_ == 0 || !isVisible()) return {};
  // The draw view's frame is already the fitted picture, so its whole area counts; the image view
  // may have empty margins and is asked for its imageRect instead.
  if (asOpenGLView_ && asOpenGLView_->isVisible())
    return QRect(asOpenGLView_->mapToGlobal(QPoint(0, 0)), asOpenGLView_->size());
  if (movieASImageView_ && movieASImageView_->isVisible() && movieASImageView_->image()) {
    // Centred, so the same from the top as from the bottom, where the view's own rectangles
    // start.
    const Rect r = movieASImageView_->imageRect();
    // Turns a bottom-based y into a top-based one: in a view 500 high, a picture at y 20 and 460
    // high starts 500 - 20 - 460 = 20 from the top.
    const QPoint corner(qRound(r.origin.x), qRound(movieASImageView_->height() - r.origin.y - r.size.height));
    return QRect(movieASImageView_->mapToGlobal(corner), QSize(qRound(r.size.width), qRound(r.size.height)));
  }
  return {};
}

void QVMultiMediaASStream::resizeVideoViewContentSize() {
  if (videoSize == Size() || asOpenGLView_.isNull()) return;
  const Rect fitted = currentVideoViewFrameRect();
  // Layout passes come through here as well, so an unchanged frame is not set again.
  if (fitted != asOpenGLView_->frame()) asOpenGLView_->setFrame(fitted);
}
