/*
 * Takes one user's decoded frames from arrival to the screen. A frame passes the size and byte
 * check, is stored in lastFrame, may update videoSize, and only then creates the drawing view if
 * needed and is handed to it; having no user or being hidden stops it part way. Placement depends
 * on videoSize, so a new frame size, a layout pass and view creation all end in
 * resizeVideoViewContentSize. Display requests go the other way, to the meeting manager, for
 * whichever user userID_ names at that moment.
 */
#include "app/multimedia/qv_multimedia_lod_share.h"

#include <cmath>

#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/multimedia/qv_media_frame_log.h"
#include "app/platform/foundation/log.h"
#include "app/util/screen_additions.h"

using platform::Rect;
using platform::Size;

namespace {

// Zero and 4096 pass; 640.5, -1, 4097, NaN and infinity fail.
bool wholeSide(float side) {
  return std::isfinite(side) && side >= 0 && side <= QVMultimediaLodShare::kMaxSide && std::floor(side) == side;
}

}  // namespace

void QVMultimediaLodShare::initWithFrame(const Rect& frame) {
  QVMultiMediaBase::initWithFrame(frame);  // installs the subviews
  userID_ = 0;
  videoSize = Size();
}

void QVMultimediaLodShare::installAllSubviews() {
  if (isInit()) return;
  QVMultiMediaBase::installAllSubviews();
  lodContainer_ = platform::make<platform::View>(bounds(), this);
  // The picture is fitted into the page and centred on black: the drawing view covers only the
  // fitted rectangle, so the container it sits in is what shows beside it.
  lodContainer_->setWantsLayer(true);
  lodContainer_->layer()->setBackgroundColor(Qt::black);
  setWantsLayer(true);
  layoutAllSubviews();
}

void QVMultimediaLodShare::layoutAllSubviews() {
  QVMultiMediaBase::layoutAllSubviews();
  if (lodContainer_.isNull()) return;
  lodContainer_->setFrame(bounds());
  resizeVideoViewContentSize();
}

void QVMultimediaLodShare::resetUserID(int64_t userID) {
  if (userID == userID_) return;
  // Must run before userID_ changes, because askToDisplay sends the request for the current
  // userID_.
  undisplayVideo();
  userID_ = 0;
  lastFrame.reset();
  userID_ = userID;
  renderImage = userID != 0;
}

void QVMultimediaLodShare::displayVideo() { askToDisplay(true); }
void QVMultimediaLodShare::undisplayVideo() { askToDisplay(false); }

void QVMultimediaLodShare::askToDisplay(bool display) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  // With no user or before joining, nothing is sent and isDisplaying keeps its value.
  if (userID_ == 0 || center->myUserID() == 0) return;
  isDisplaying = display;
  QVMeetingManager* manager = center->broadcastManager();
  if (manager != nullptr && display) manager->displayVideo(userID_);
  if (manager != nullptr && !display) manager->undisplayVideo(userID_);
}

bool QVMultimediaLodShare::isAcceptableFrame(float width, float height, qsizetype bytes) {
  // The sides are checked first, so the conversions to integers are well defined and the product
  // stays small. A 4 x 2 frame needs at least 16 bytes; extra bytes are accepted.
  return wholeSide(width) && wholeSide(height) && bytes >= qsizetype(width) * qsizetype(height) * 2;
}

bool QVMultimediaLodShare::takes(const YWVideoFrame& frame) {
  if (isAcceptableFrame(frame.width, frame.height, frame.yuvData.size())) return true;
  const QString size = QStringLiteral("%1 x %2").arg(double(frame.width)).arg(double(frame.height));
  if (!droppedSizes_.contains(size)) {
    droppedSizes_.insert(size);
    platform::log(QStringLiteral("WARN media frame dropped: %1 with %2 bytes").arg(size).arg(frame.yuvData.size()));
  }
  return false;
}

void QVMultimediaLodShare::renderVideoFrame(const YWVideoFramePtr& frame) {
  // The engine's sides are floats: a frame that cannot be a picture never reaches the placement.
  if (frame && !takes(*frame)) return;
  // Stored before the checks below, so a frame that is not drawn is still kept; a null frame
  // clears it.
  lastFrame = frame;
  if (!renderImage) return;
  if (frame) {
    const Size size(frame->width, frame->height);
    if (size != videoSize) {
      videoSize = size;
      resizeVideoViewContentSize();
    }
  }
  if (isHidden()) return;
  if (lodOpenGLView_.isNull()) setupRenderFrame();
  if (frame && lodOpenGLView_) {
    lodOpenGLView_->setPixelBuffer(frame);
    // Zero sides pass the check, so such a frame reaches the view but is not logged as drawn.
    if (frame->width > 0 && frame->height > 0) QVMediaFrameLog::shared().frameDrawn(*frame);
  }
}

void QVMultimediaLodShare::setupRenderFrame() {
  if (lodOpenGLView_ || lodContainer_.isNull()) return;
  const Size area = lodContainer_->bounds().size;
  lodOpenGLView_ = platform::make<QVShowLodView>(Rect(0, 0, area.width, area.height), lodContainer_.data());
  lodOpenGLView_->setWantsLayer(true);
  lodOpenGLView_->layer()->setZPosition(1.0);
  lodOpenGLView_->layer()->setBackgroundColor(Qt::black);
  resizeVideoViewContentSize();
}

void QVMultimediaLodShare::cleanRenderFrame() {
  if (lodOpenGLView_.isNull()) return;
  lodOpenGLView_->cleanPixelBuffer();
  lodOpenGLView_->removeFromSuperview();
  // Deleting the view nulls the QPointer, which lets the next visible frame build a new one.
  delete lodOpenGLView_.data();
}

Rect QVMultimediaLodShare::currentVideoViewFrameRect() const {
  if (videoSize == Size()) return bounds();
  // A 1920 x 1080 picture in an 800 x 600 page becomes 800 x 450, with 75 left above and below.
  return QVScaleUtility::NSCentredRectOfSize(videoSize, frame().size);
}

void QVMultimediaLodShare::resizeVideoViewContentSize() {
  if (videoSize == Size() || lodOpenGLView_.isNull()) return;
  const Rect fitted = currentVideoViewFrameRect();
  if (fitted != lodOpenGLView_->frame()) lodOpenGLView_->setFrame(fitted);
}
