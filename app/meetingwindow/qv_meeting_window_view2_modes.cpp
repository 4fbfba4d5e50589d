// QVMeetingWindowView2's modes: the view's own full screen, the state tests the views ask, and
// the strip that collapses and restores the right column.
#include "app/meetingwindow/qv_meeting_window_view2.h"

#include <map>

#include "app/platform/appkit/animation_context.h"
#include "app/platform/appkit/window.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/value_conversions.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/resources/image_data_factory.h"
#include "app/viewkit/resources/my_common_view.h"
#include "app/viewkit/views/image_color_transform.h"

namespace {

using platform::Color;
using platform::Rect;

// Layer z-position of the collapse strip: among sibling layers the higher value is drawn on top,
// whatever order the subviews were added in.
constexpr double kStripZ = 999;

}  // namespace

// ---- View full screen ------------------------------------------------------------------------

bool QVMeetingWindowView2::enterFullScreenMode(const platform::Screen& screen, const QVariantMap& options) {
  // Only the given screen is covered, whatever kFullScreenModeAllScreens says; the presentation
  // options have nothing to hide here.
  (void)options;
  // A second enter is refused, not treated as a move to another screen, and the region must be
  // named with setTheFullScreeanView before the call.
  if (isInFullScreenMode() || the_full_screean_view_.isNull()) return false;
  // The screen around the region takes this view's own layer colour, or white when there is no
  // layer.
  const QColor fill = layer() != nullptr ? layer()->backgroundColor() : QColor(Qt::white);
  if (!full_screen_host_.enter(the_full_screean_view_, screen, Color::fromQColor(fill))) return false;
  QPointer<QVMeetingWindowView2> self(this);
  // Set only after enter has succeeded, so a refused enter leaves no callback behind. The host
  // keeps the function, hence the guarded pointer. The direct layout call below does the first
  // placing.
  full_screen_host_.setDidResize([self] {
    if (self) self->layoutContainerAllSubviews();
  });
  layoutContainerAllSubviews();
  return true;
}

void QVMeetingWindowView2::exitFullScreenModeWithOptions(const QVariantMap&) {
  if (!isInFullScreenMode()) return;
  // Cleared before exit, so a size change reported while the region goes home cannot start a
  // layout for a mode that is ending. The state number and the named region are left as they were.
  full_screen_host_.setDidResize(nullptr);
  full_screen_host_.exit();
}

void QVMeetingWindowView2::followFullScreenRegion() {
  if (!isInFullScreenMode() || the_full_screean_view_.isNull()) return;
  // With the region unchanged this does nothing, so it can be called again and again; the region
  // is swapped only when the name has moved to another view.
  if (the_full_screean_view_ != full_screen_host_.region()) full_screen_host_.replaceRegion(the_full_screean_view_);
}

bool QVMeetingWindowView2::isVideoFullScreenMode() const {
  return video_container_ != nullptr && video_container_->property("isVideoFullScreenMode").toBool();
}

// The flag lives on the panel as a dynamic property, not in this class. Before the panel exists a
// set has no effect and isVideoFullScreenMode reads false.
void QVMeetingWindowView2::setIsVideoFullScreenMode(bool on) {
  if (video_container_ != nullptr) video_container_->setProperty("isVideoFullScreenMode", on);
}

// ---- State tests -----------------------------------------------------------------------------

bool QVMeetingWindowView2::isWantsFullScreenStateMulti() const {
  // The "wants" tests read the flag set through setIsFullScreenViewMode, while the "view" tests
  // below ask the host whether its window is up. The two can differ: with the flag on, state 1 and
  // no host window yet, this is true and isViewFullScreenStateMulti is false.
  return is_full_screen_view_mode_ && the_full_screen_state_ == 1;
}

bool QVMeetingWindowView2::isWantsFullScreenStateVideo() const {
  return is_full_screen_view_mode_ && the_full_screen_state_ == 2;
}

bool QVMeetingWindowView2::isViewFullScreenStateMulti() const { return isInFullScreenMode() && the_full_screen_state_ == 1; }

bool QVMeetingWindowView2::isViewFullScreenStateVideo() const { return isInFullScreenMode() && the_full_screen_state_ == 2; }

bool QVMeetingWindowView2::isCanDisplayVideoState() const {
  // User ID 0 counts as no local user, and then none of the three display tests passes.
  if (QVMeetingCenter::sharedInstance()->myUserID() == 0) return false;
  // Video needs its panel in sight, so a folded right column, a hidden video container or a
  // multimedia area filling the view each rule it out. The column flag counts in state 2 as well.
  return !is_hide_right_container_ && !is_hide_video_container_ && !isWantsFullScreenStateMulti();
}

bool QVMeetingWindowView2::isCanDisplayASStreamState() const {
  if (QVMeetingCenter::sharedInstance()->myUserID() == 0) return false;
  // Only the video panel filling the view covers this stream; folding the right column has no
  // influence here.
  return !isWantsFullScreenStateVideo();
}

bool QVMeetingWindowView2::isCanDisplayLiveodItemState() const {
  if (QVMeetingCenter::sharedInstance()->myUserID() == 0) return false;
  return !isWantsFullScreenStateVideo();
}

// ---- Collapse strip --------------------------------------------------------------------------

QVStateButton* QVMeetingWindowView2::hideButtonWithRect(const platform::Rect& rect) {
  auto* strip = platform::make<QVStateButton>(rect);
  strip->setWantsLayer(true);
  strip->layer()->setZPosition(kStripZ);
  strip->setXRadius(0);
  strip->setYRadius(0);
  strip->setIsDrawFill(true);
  strip->setIsDrawStroke(false);
  strip->setRectFill(Color());
  strip->setOverFill(Color::colorWithDeviceBytes(3, 100, 189, 223));
  strip->setDownFill(Color::colorWithDeviceBytes(17, 87, 152, 223));
  strip->setGradientStartColor(Color::colorWithDeviceWhite(1, 111 / 255.0));
  strip->setGradientStopColor(Color::colorWithDeviceBytes(3, 100, 189, 111));
  return strip;
}

void QVMeetingWindowView2::setStripImages(QVStateButton* strip, bool collapsed) {
  if (strip == nullptr) return;
  const QVImageSourceRef arrows =
      QVImageDataFactory::sharedInstance().imageSourceWithName(QStringLiteral("btnArow"), QStringLiteral("png"));
  // The sheet holds two pairs of arrows, hover then press: images 0 and 1 while the column is
  // folded, 2 and 3 while it is open. The normal image stays null, so the arrow appears only under
  // the pointer. Without the sheet, all are null.
  const int hover = collapsed ? 0 : 2;
  strip->setImageNormal(nullptr);
  strip->setImageEnter(arrows ? arrows->imageDataWithIndex(hover) : nullptr);
  strip->setImagePress(arrows ? arrows->imageDataWithIndex(hover + 1) : nullptr);
  strip->setImageDisable(arrows ? arrows->imageDataWithIndex(hover) : nullptr);
}

void QVMeetingWindowView2::installContainerHideButtonSubviews() {
  if (right_container_.isNull()) return;
  QVStateButton* strip = hideButtonWithRect(Rect(0, 0, kCollapseStripWidth, bounds().size.height));
  right_container_->addSubview(strip);
  right_hide_button_ = strip;
  // The column starts open, matching the initial false of is_hide_right_container_.
  setStripImages(strip, false);
  strip->setTarget(this);
  strip->setAction(QByteArrayLiteral("rightContainerShowToggleCollapse"));
}

void QVMeetingWindowView2::rightContainerShowToggleCollapse(const QVariant& sender) {
  QPointer<QVStateButton> strip = qobject_cast<QVStateButton*>(sender.value<QObject*>());
  // A call without a strip as sender, such as one from code, acts on the installed strip.
  if (strip.isNull()) strip = right_hide_button_;
  QPointer<QVMeetingWindowView2> self(this);
  const bool collapse = !is_hide_right_container_;
  // Flipped before the animation, because the layout inside it must already compute the frames of
  // the new state.
  is_hide_right_container_ = collapse;
  QVCoreAnimation::animateWithDuration(
      kCollapseDuration_s,
      [self] {
        if (self.isNull()) return;
        // Raised only around this layout pass, so that a layout from elsewhere during the 0.3 s
        // does not count as part of the animation.
        self->animating_layout_ = true;
        self->layoutAllSubviews();
        self->animating_layout_ = false;
      },
      [self, strip, collapse](bool) {
        // The completion uses the captured direction, not the member, which a second press may
        // have flipped meanwhile. It ignores whether the animation ran to its end.
        if (self.isNull()) return;
        if (collapse) {
          self->finishCollapse(strip.data());
        } else {
          self->finishExpand(strip.data());
        }
      });
  // Sent without waiting for the completion, so observers hear of the new state while the column
  // may still be moving.
  postRightContainerState(!collapse);
}

void QVMeetingWindowView2::finishCollapse(QVStateButton* sender) {
  setStripImages(sender, true);
  if (right_hide_button_) {
    // The strip has moved away with the column, so the hover state left from the press is dropped
    // and the strip redrawn.
    right_hide_button_->setIsMouseEnter(false);
    right_hide_button_->setNeedsDisplay(true);
  }
  // Folded, the separate edge shadow is hidden and the column draws a left shadow itself;
  // finishExpand shows the edge shadow again.
  if (right_shadow_view_) right_shadow_view_->setHidden(true);
  if (right_container_) {
    right_container_->setIsShadowLeft(true);
    right_container_->setShadowSizeLeft(8.5);
    right_container_->setShadowBlurRadiusLeft(1.0);
    right_container_->setShadowColorLeft(right_background_shadow_color_);
    right_container_->setIsImageShadowMode(false);
    right_container_->setNeedsDisplay(true);
  }
}

void QVMeetingWindowView2::finishExpand(QVStateButton* sender) {
  setStripImages(sender, false);
  if (right_hide_button_) {
    right_hide_button_->setIsMouseEnter(false);
    right_hide_button_->setNeedsDisplay(true);
  }
  if (right_shadow_view_) right_shadow_view_->setHidden(false);
}

void QVMeetingWindowView2::postRightContainerState(bool shown) {
  // The block captures only the new state and never the view, so it may run after the view is
  // gone. The state travels as text, "1" for shown and "0" for hidden.
  QVDispatchThreadHelp::callInMainThread([shown] {
    const QVariantMap object{{QStringLiteral("showState"), QVStringFromLongLong(shown ? 1 : 0)}};
    QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(
        shown ? QStringLiteral("notification.rightcontainer.container.show")
              : QStringLiteral("notification.rightcontainer.container.hidden"),
        object, {}, false);
  });
}
