/*
 * Builds and lays out a video panel: a title bar along the top edge and a container below it that
 * holds the tile region. Setup creates both grey boxes and their contents once, then runs the same
 * layout that later frame changes use, so the frames given at creation are provisional. Both frame
 * functions read is_video_full_screen_mode_, and changing that flag moves nothing until a layout
 * runs. The hide button does not hide the panel itself; it posts a notification and leaves the
 * reaction to the observers.
 */
#include "app/videotiles/qv_meeting_video_view2.h"

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/foundation/notification_center.h"
#include "app/util/qv_dispatch_queue.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/value_conversions.h"
#include "app/videotiles/qv_video_region_view.h"
#include "app/videotiles/video_tiles_notifications.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/resources/my_common_view.h"
#include "app/viewkit/views/my_state_button.h"

using platform::Color;
using platform::Rect;

namespace {

constexpr double kRowHeight = 26;
constexpr double kButtonWidth = 64;
constexpr double kSideMargin = 20;
constexpr double kRegionInset = 4;

QVBaseView* greyBox(const Rect& frame, platform::View* parent) {
  auto* box = platform::make<QVBaseView>(frame, parent);
  box->setXRadius(0);
  box->setYRadius(0);
  box->setIsDrawFill(true);
  box->setIsDrawStroke(false);
  box->setRectFill(Color::colorWithDeviceRed(246 / 255.0, 246 / 255.0, 246 / 255.0, 1.0));
  return box;
}

}  // namespace

QVMeetingVideoView2::~QVMeetingVideoView2() { uninstallNotification(); }

void QVMeetingVideoView2::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  initAllVariable();
  setWantsLayer(true);
  layer()->setBackgroundColor(Color::colorWithCalibratedRed(254 / 255.0, 254 / 255.0, 254 / 255.0, 1.0).toQColor());
  // Must be set before installAllSubviews, because containerFrame reads it for the container's
  // inset.
  leftContainer = 0.0;
  installAllSubviews();
  installNotification();
  button_video_hide_->setHidden(true);
}

// With y growing upward, the bar of a 300 by 200 panel sits at y = 158, its top edge on the
// panel's. In full screen it goes to y = -42 and ends at 0, just outside the bounds, so it keeps
// its size and needs no hiding.
Rect QVMeetingVideoView2::titleFrame() const {
  const Rect r = bounds();
  if (is_video_full_screen_mode_) return Rect(0, -kTitleHeight, r.size.width, kTitleHeight);
  return Rect(0, r.origin.y + r.size.height - kTitleHeight, r.size.width, kTitleHeight);
}

// leftContainer insets all four sides: with 10 in a 300 by 200 panel the container is (10, 10,
// 280, 138), ending 10 under the title bar at 158. Full screen ignores the inset.
Rect QVMeetingVideoView2::containerFrame() const {
  const Rect r = bounds();
  if (is_video_full_screen_mode_) return Rect(0, 0, r.size.width, r.size.height);
  const double lc = leftContainer;
  return Rect(lc, lc, r.size.width - 2 * lc, (r.origin.y + r.size.height - kTitleHeight) - 2 * lc);
}

void QVMeetingVideoView2::installAllSubviews() {
  // Without this guard a second call would build a second set of views over the first.
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
  title_container_ = greyBox(titleFrame(), this);
  video_container_ = greyBox(containerFrame(), this);
  installWorkSubviews();
  layoutAllSubviews();
}

void QVMeetingVideoView2::installWorkSubviews() {
  const double w = title_container_->frame().size.width;
  const double h = title_container_->frame().size.height;
  label_video_ = MyCommonView::titleLabelWithRect(Rect(kSideMargin, (h - kRowHeight) / 2, w - 2 * kSideMargin, kRowHeight),
                                                  viewTitleString());
  label_video_->setFont(QVBaseFont::boldSystemFontOfSize(14));
  label_video_->setTextColor(Color::colorWithDeviceRed(0.2, 0.2, 0.2, 1.0));
  label_video_->setTextAlignment(0);
  title_container_->addSubview(label_video_);
  button_video_hide_ = MyCommonView::hoverButtonWithRect(
      Rect(w - kButtonWidth - kSideMargin, (h - kRowHeight) / 2, kButtonWidth, kRowHeight), QStringLiteral("隐藏"));
  button_video_hide_->setTarget(this);
  button_video_hide_->setAction("hideVideoButtonDidPressed");
  title_container_->addSubview(button_video_hide_);
  const platform::Size c = video_container_->frame().size;
  video_view_ = platform::make<QVVideoRegionView>(Rect(1, 1, c.width - 2, c.height - 2), video_container_);
  video_view_->leftSpace = 4.0;
  video_view_->lineSpace = 4.0;
}

void QVMeetingVideoView2::layoutAllSubviews() {
  QVView::layoutAllSubviews();
  // A layout that arrives before installAllSubviews has made the boxes has nothing to place.
  if (title_container_ == nullptr) return;
  title_container_->setFrame(titleFrame());
  video_container_->setFrame(containerFrame());
  layoutWorkSubviews();
}

void QVMeetingVideoView2::layoutWorkSubviews() {
  const double w = title_container_->frame().size.width;
  const double h = title_container_->frame().size.height;
  // In the 42-high bar this gives (42 - 26) / 2 - 4 = 4, four lower than the centred 8 used at
  // creation.
  const double y = (h - kRowHeight) / 2 - 4;
  label_video_->setFrame(Rect(kSideMargin, y, w - 2 * kSideMargin, kRowHeight));
  button_video_hide_->setFrame(Rect(w - kButtonWidth - kSideMargin, y, kButtonWidth, kRowHeight));
  const platform::Size c = video_container_->frame().size;
  // Outside full screen the region keeps 4 free at the left, right and bottom but reaches the
  // container's top: a container 158 high gives y = 4 and height 154.
  video_view_->setFrame(is_video_full_screen_mode_ ? Rect(0, 0, c.width, c.height)
                                                   : Rect(kRegionInset, kRegionInset, c.width - 2 * kRegionInset,
                                                          c.height - kRegionInset));
}

void QVMeetingVideoView2::hideVideoButtonDidPressed(const QVariant&) {
  // Captures nothing, so it can still run on a queue after the panel is gone.
  auto post = [] {
    const QVariantMap object{{QStringLiteral("showState"), QVStringFromLongLong(0)}};
    QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(
        QString::fromLatin1(QVVideoNotif::rightcontainer_videoview_hidden), object, {}, false);
  };
  if (QVDispatchQueue* queue = QVMeetingDelegate::sharedInstance()->delegateQueue()) {
    queue->callInDispatchQueue(post);
  } else {
    QVDispatchThreadHelp::callInMainThread(post);
  }
}

// Joining, leaving and entering full screen change nothing in the panel; leaving full screen
// only clears the mode, and the next frame change lays the panel out again.
void QVMeetingVideoView2::installNotification() {
  // Both names lead to one handler that only clears the flag, so receiving both for one exit does
  // no harm.
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {QVVideoNotif::viewWillExitFullScreen_, QVVideoNotif::windowWillExitFullScreen_})
    center.addObserver(this, &QVMeetingVideoView2::meetingWillExitFullScreen, QString::fromLatin1(name));
}

void QVMeetingVideoView2::uninstallNotification() { platform::NotificationCenter::defaultCenter().removeObserver(this); }
