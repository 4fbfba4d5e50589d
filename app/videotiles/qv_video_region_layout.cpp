// corvane: own unit (its file-local names are also those of another unit in its library)
// The region's looks: the numbered n x n grid, the one-tile full screen with a strip of small
// tiles over it, which tiles' video plays, the show modes and the full-screen posts.
#include <algorithm>
#include <cmath>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/util/qv_dispatch_queue.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/value_conversions.h"
#include "app/videotiles/qv_video_item_view.h"
#include "app/videotiles/qv_video_region_view.h"
#include "app/videotiles/video_tiles_notifications.h"
#include "app/videotiles/video_tiles_window_hooks.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/views/state_button.h"

using platform::Rect;

namespace {

// The grid's tiles, and the tile that fills the region in full screen, lie lowest; the dimmed
// backdrop covers them and the strip's tiles lie above it. layoutGrid sets each view it places
// back to kGridZ, so a former strip tile does not keep its raised position.
constexpr double kGridZ = 1.0;
constexpr double kBackdropZ = 2.0;
constexpr double kSmallTileZ = 3.0;
constexpr double kStripMargin = 10.0;
constexpr double kStripGap = 8.0;
constexpr double kSmallTileMinHeight = 140.0;
constexpr double kSmallTileAspect = 1.3428571428571427;  // 188 : 140, a new tile's

void setZ(platform::View* view, double z) {
  // The layer is requested first, because the z position is set on the layer and not on the view.
  view->setWantsLayer(true);
  view->layer()->setZPosition(z);
}

// Qt geometry is undefined for negative sizes: a region smaller than its margins gives empty cells.
Rect clampedSize(Rect r) {
  // A region 0 wide with n = 2 and spaces of 1 gives a cell of (0 - 1) / 2 - 1 = -1.5, which
  // becomes 0 here. The origin is left as computed.
  r.size.width = std::max(0.0, r.size.width);
  r.size.height = std::max(0.0, r.size.height);
  return r;
}

void setFullScreenTitle(QVVideoItemView* view, const char* title) {
  view->fullScreenButton()->setBaseTitle(QString::fromUtf8(title));
  view->fullScreenButton()->setNeedsDisplay(true);
}

}  // namespace

// Builds the backdrop and the first four pool views once; a repeated call returns at the guard.
// The init flag has to be set before the final layout, which does nothing without it, and the
// backdrop has to exist by then, because layoutGrid dereferences it.
void QVVideoRegionView::installAllSubviews() {
  if (isInit()) return;
  QVBaseView::installAllSubviews();
  setIsInit(true);
  lineSubviews = hasOneVideoMode ? 1 : 2;
  itemSubviewsMax = lineSubviews * lineSubviews;
  auto* backdrop = platform::make<QVBaseView>(bounds(), this);
  backdrop->setXRadius(6.0);
  backdrop->setYRadius(6.0);
  backdrop->setIsDrawFill(true);
  backdrop->setRectFill(platform::Color::colorWithDeviceRed(0, 0, 0, 166 / 255.0));
  setZ(backdrop, kBackdropZ);
  full_screen_back_subs_ = backdrop;
  backdrop->setHidden(true);
  // With hasOneVideoMode the first grid has a single cell, so the last three views stay hidden
  // until a larger grid or the strip uses them. getVideoItemViewAtIndex adds more on demand.
  for (int i = 0; i < 4; ++i) insertOneItemView();
  layoutAllSubviews();
}

// Appends to the end of the pool, so the views already there keep their cells. The limit of
// maxVideos is not checked here but in getVideoItemViewAtIndex.
QVVideoItemView* QVVideoRegionView::insertOneItemView() {
  auto* view = platform::make<QVVideoItemView>(Rect(0, 0, 188, 140));
  view->setHidden(true);
  addSubview(view);
  video_subviews_.push_back(view);
  setZ(view, kGridZ);
  return view;
}

void QVVideoRegionView::layoutAllSubviews() {
  QVBaseView::layoutAllSubviews();
  layoutAllSubviews(platform::Size());
}

void QVVideoRegionView::layoutAllSubviews(const platform::Size&) { layoutCurrentVideoItemSubViews(); }

void QVVideoRegionView::layoutCurrentVideoItemSubViews() {
  if (!isInit()) return;
  // This flag alone picks the layout; show_mode_ plays no part in it.
  if (isVideoShowModeFullScreen) {
    layoutCurrentVideoItemFullScreen();
  } else {
    layoutGrid();
  }
}

void QVVideoRegionView::layoutGrid() {
  const Rect b = bounds();
  const qint64 n = std::max<qint64>(lineSubviews, 1);
  // Each cell gives up one lineSpace, which leaves a gap after every column. With a width of 401,
  // n = 2 and both spaces 1, cw is 400 / 2 - 1 = 199: the cells span 1 to 200 and 201 to 400, and
  // 1 is left at the right edge.
  const double cw = (b.size.width - leftSpace) / double(n) - lineSpace;
  const double ch = (b.size.height - leftSpace) / double(n) - lineSpace;
  if (!full_screen_back_subs_->isHidden()) full_screen_back_subs_->setHidden(true);
  for (qint64 r = 0; r < n; ++r) {
    for (qint64 c = 0; c < n; ++c) {
      const qint64 i = r * n + c;
      // The lookup may grow the pool, and yields null for an index at or past maxVideos.
      QVVideoItemView* view = itemViewAtIndex(i);
      if (view == nullptr) continue;
      view->backgroundLabel()->setText(QString::number(i + 1));
      // Row 0 is the top row here, but the region is not flipped, so the rectangle is converted
      // before it becomes a frame.
      const Rect top_down(double(c) * (cw + lineSpace) + leftSpace, double(r) * (ch + lineSpace) + leftSpace, cw, ch);
      setFullScreenTitle(view, "全屏");
      view->setFrame(clampedSize(flippedSubviewRectWithFrameRect(top_down)));
      setZ(view, kGridZ);
      // Views without a user are shown too, so an empty cell displays its number. This undoes the
      // hiding that the remap applies to free views.
      if (view->isHidden()) view->setHidden(false);
    }
  }
}

// Sorts the pool into three groups: free views are hidden, the view of fullScreenUserID fills the
// region, and the other bound views form the strip in pool order. If no view is bound to
// fullScreenUserID, just the strip is laid out.
void QVVideoRegionView::layoutCurrentVideoItemFullScreen() {
  const Rect r = bounds();
  const double W = r.size.width;
  const double H = r.size.height;
  std::vector<QVVideoItemView*> small;
  for (QVVideoItemView* view : video_subviews_) {
    if (view->userID() == 0) {
      if (!view->isHidden()) view->setHidden(true);
    } else if (view->userID() != fullScreenUserID) {
      small.push_back(view);
    }
  }
  if (QVVideoItemView* large = getVideoItemViewByItemID(fullScreenUserID)) {
    if (large->isHidden()) large->setHidden(false);
    setFullScreenTitle(large, "普通");
    large->resetFrame(r);
    setZ(large, kGridZ);
  }
  // With nobody else to show, the backdrop is hidden and its frame emptied, so no dark band stays
  // over the large tile.
  if (small.empty()) {
    if (!full_screen_back_subs_->isHidden()) full_screen_back_subs_->setHidden(true);
    full_screen_back_subs_->setFrame(Rect());
    setZ(full_screen_back_subs_, kBackdropZ);
    return;
  }
  const double k = double(small.size());
  // At H = 650, 650 / 5.5 rounds to 118, so the minimum of 140 applies and tw is 188. At H = 1100
  // the tiles are 200 high and 269 wide.
  const double th = std::max(std::floor(H / 5.5 + 0.5), kSmallTileMinHeight);
  const double tw = std::floor(th * kSmallTileAspect + 0.5);
  // The strip is k * (tw + 7) + 14 wide, as the design has it; it may pass the region's sides.
  const double sw = kStripMargin + tw * k + 2.0 + (kStripGap - 1.0) * k + kStripMargin - kStripGap;
  const double sh = kStripMargin + th + kStripMargin;
  // The offset counts from the bottom edge, as the region is not flipped: 60 at H = 650. With W =
  // 1000 and three tiles of 188, sw is 3 * 195 + 14 = 599 and sx is 200, so the tiles start at
  // 210, 406 and 602.
  const double sy = std::floor(H / 650 * 60 + 0.5);
  const double sx = std::floor((W - sw) * 0.5);
  if (full_screen_back_subs_->isHidden()) full_screen_back_subs_->setHidden(false);
  full_screen_back_subs_->setFrame(Rect(sx, sy, sw, sh));
  setZ(full_screen_back_subs_, kBackdropZ);
  for (size_t j = 0; j < small.size(); ++j) {
    QVVideoItemView* view = small[j];
    if (view->isHidden()) view->setHidden(false);
    setFullScreenTitle(view, "全屏");
    view->resetFrame(Rect(std::floor(sx) + kStripMargin + (tw + kStripGap) * double(j), sy + kStripMargin, tw, th));
    setZ(view, kSmallTileZ);
    // Removed and added again: in front of every other subview.
    view->removeFromSuperview();
    addSubview(view);
  }
}

// ---- Video work and show modes ---------------------------------------------------------------

void QVVideoRegionView::updateVideoItemsWorkByShowMode(qint64) {
  const bool can_display = QVVideoTilesWindowHooks::installed().isCanDisplayVideoState();
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  // The loop runs over a copy, so a change to the pool's order or size during a display call
  // cannot invalidate the iteration.
  for (QVVideoItemView* view : std::vector<QVVideoItemView*>(video_subviews_)) {
    if (view->userID() == 0) {
      setFullScreenTitle(view, "全屏");
      continue;
    }
    const bool reach = center->isMeetingReach();
    // Full screen starts videos but stops none here; the grid also stops them when the meeting is
    // reached and the window cannot display video. While the meeting is not reached, neither
    // branch touches playback, only the titles.
    if (isVideoShowModeFullScreen) {
      if (can_display && reach) view->displayVideo();
      setFullScreenTitle(view, view->userID() == fullScreenUserID ? "普通" : "全屏");
    } else {
      if (reach && !can_display) view->undisplayVideo();
      if (can_display && reach) view->displayVideo();
      setFullScreenTitle(view, "全屏");
    }
  }
}

void QVVideoRegionView::minimizeDidPush(const QVariant&) {
  // lastShowMode is left alone, so maximizeDidPush can return to the mode set by the last shrink
  // or expand: 3, then minimized to 0, then back to 3.
  show_mode_ = 0;
  updateVideoItemsWorkByShowMode(show_mode_);
  layoutAllSubviews();
}

void QVVideoRegionView::shrinkDidPush(const QVariant&) {
  show_mode_ = 1;
  lastShowMode = 1;
  updateVideoItemsWorkByShowMode(show_mode_);
  layoutAllSubviews();
}

void QVVideoRegionView::expandDidPush(const QVariant&) {
  show_mode_ = 3;
  lastShowMode = 3;
  updateVideoItemsWorkByShowMode(show_mode_);
  layoutAllSubviews();
}

void QVVideoRegionView::maximizeDidPush(const QVariant&) {
  show_mode_ = lastShowMode;
  updateVideoItemsWorkByShowMode(show_mode_);
  layoutAllSubviews();
}

// ---- Full-screen posts -------------------------------------------------------------------------

void QVVideoRegionView::postFullScreen(const char* name, qint64 userID) {
  // The closure may run after the region is gone, so it holds a guarded pointer and posts nothing
  // once that is null.
  QPointer<QVVideoRegionView> self(this);
  const QString notification = QString::fromLatin1(name);
  auto post = [self, notification, userID] {
    if (!self) return;
    QVariantMap object{{QStringLiteral("userID"), QVStringFromLongLong(userID)},
                       {QStringLiteral("videoRegionView"), QVariant::fromValue<QObject*>(self.data())}};
    // The tile is looked up when the closure runs, not when the post is requested, and the key is
    // left out if the user has no tile by then.
    if (QVVideoItemView* view = self->getVideoItemViewByItemID(userID))
      object.insert(QStringLiteral("videoItemView"), QVariant::fromValue<QObject*>(view));
    QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(notification, object, {}, false);
  };
  if (QVDispatchQueue* queue = QVMeetingDelegate::sharedInstance()->delegateQueue()) {
    queue->callInDispatchQueue(post);
  } else {
    QVDispatchThreadHelp::callInMainThread(post);
  }
}

// Only announces the request; neither fullScreenUserID nor isVideoShowModeFullScreen changes here.
void QVVideoRegionView::setVideoItemViewEnterFullScreenMode(qint64 userID) {
  postFullScreen(QVVideoNotif::videoRegionView_enterFullScreenButtonDidPress_, userID);
}

void QVVideoRegionView::setVideoItemViewExitFullScreenMode(qint64 userID) {
  postFullScreen(QVVideoNotif::videoRegionView_exitFullScreenButtonDidPress_, userID);
}

void QVVideoRegionView::setMeetingViewExitFullScreenMode(qint64) {
  QVVideoTilesWindowHooks& meeting = QVVideoTilesWindowHooks::installed();
  if (!meeting.isFullScreenViewMode() || meeting.theFullScreenState() != 2) return;
  const QVariantMap object{{QStringLiteral("multiMediaView"), QVariant::fromValue<QObject*>(this)}};
  QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(
      QString::fromLatin1(QVVideoNotif::meetingView_exitFullScreenButtonDidPress), object, {}, false);
}

void QVVideoRegionView::meetingViewWillExitFullScreen(const platform::Notification&) {
  // Both fields are reset before the layout is requested, so that it takes the grid path.
  fullScreenUserID = 0;
  isVideoShowModeFullScreen = false;
  QPointer<QVVideoRegionView> self(this);
  QVDispatchThreadHelp::callInMainThread([self] { if (self) self->layoutAllSubviews(); });
}

void QVVideoRegionView::videoItemViewFullScreenButtonDidPress(const platform::Notification& n) { videoViewDoubleTap(n); }

void QVVideoRegionView::drawRect(const Rect& dirty) {
  QVBaseView::drawRect(dirty);
  if (platform::isEmptyRect(bounds()) || !isDrawStroke()) return;
  platform::BezierPath path = platform::BezierPath::bezierPathWithRoundedRect(bounds(), 1.0, 1.0);
  path.setLineWidth(1.0);
  platform::Color::colorWithCalibratedWhite(0.666, 1.0).set();
  path.stroke();
}
