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

constexpr double kShadowThickness = 5.5;
// Distance from the top of the multimedia area down to the lower edge of the top shadow, with y
// growing upwards: in an area 756 high the shadow covers y 707.5 to 713.
constexpr double kTopShadowDrop = 48.5;
constexpr double kLogoInsetY = 2.0;
constexpr double kPanelRightGap = 1;
// Extra drop of the contact list in video full screen, which leaves its top edge 2 below the
// column's bottom.
constexpr double kContactFullScreenDrop = 2;
// Measured from the lower left corner of the view that holds the strip, so the strip keeps its
// place and size whatever the size of the multimedia area.
const Rect kRecorderFrame(45, 45, 180, 42);
constexpr double kRecorderZ = 600;
constexpr double kShadowZ = 1001;

// The hooks of a region whose maker is not installed (a test): no tiles, no streams, nobody shown.
class EmptyVideoRegion final : public QVVideoRegionHooks {
 public:
  void didUserJoinVideo(int64_t) override {}
  void didUserQuitVideo(int64_t) override {}
  QVVideoItemInfoHooks* getVideoItemInfoByItemID(int64_t) override { return nullptr; }
  int64_t videoItemInfosCount() override { return 0; }
  void resetVideoItemPlayMode() override {}
};

class EmptyToolBar final : public QVToolBarHooks {
 public:
  void resetNetStateImageFileWithLevel(uint8_t) override {}
  platform::View* netStateAnchorView() override { return nullptr; }
  void freeNetStateFromWindowActiveTest() override {}
};

// Keeps the shown user, so the routing's "already shown" tests hold; draws nothing.
class EmptyStreamView final : public QVMediaStreamViewHooks {
 public:
  int64_t userID() override { return user_; }
  void resetUserID(int64_t userID) override { user_ = userID; }
  void cleanRenderFrame() override {}
  void cleanRenderImage() override {}
  void renderVideoFrame(const YWVideoFramePtr&) override {}
  void renderShareFrame(const YWASStreamFramePtr&) override {}
  void renderAsVideoByImage(const YWASStreamFramePtr&) override {}

 private:
  int64_t user_ = 0;
};

// Serves in two ways: as the hooks of a real multimedia view that came without any, where the
// QObject parent deletes it together with that view, and as the detached object below, whose null
// view makes multiContainer() return null. The show mode is stored, so a caller reads back what it
// set.
class EmptyMultiMedia final : public QObject, public QVMultiMediaHooks {
 public:
  explicit EmptyMultiMedia(platform::View* view) : QObject(view), view_(view) {}
  int64_t viewShowMode() override { return mode_; }
  void setViewShowMode(int64_t mode) override { mode_ = mode; }
  QVMediaStreamViewHooks* lodshareMedia() override { return &lod_; }
  QVMediaStreamViewHooks* asstreamMedia() override { return &share_; }
  platform::View* multiContainer() override { return view_.data(); }
  void setRecorderView(platform::View*) override {}

 private:
  QPointer<platform::View> view_;
  int64_t mode_ = 0;
  EmptyStreamView lod_;
  EmptyStreamView share_;
};

EmptyVideoRegion& emptyVideoRegion() {
  static EmptyVideoRegion region;
  return region;
}
EmptyToolBar& emptyToolBar() {
  static EmptyToolBar bar;
  return bar;
}
// Before building there is no multimedia view: a detached stand-in answers.
EmptyMultiMedia& detachedMultiMedia() {
  // One object for the whole process, so a mode or user ID set on it is still there for the next
  // caller that has no multimedia view.
  static EmptyMultiMedia media(nullptr);
  return media;
}

MyBaseView* makeContainer(const Rect& frame) {
  auto* view = platform::make<MyBaseView>(frame);
  view->setXRadius(0);
  view->setYRadius(0);
  return view;
}

}  // namespace

void QVMeetingWindowView2::initWithFrame(const platform::Rect& frame) {
  QVView::initWithFrame(frame);
  initVariable();
  // The layer is requested before layer() is used, since the background colour is set on the layer
  // itself.
  setWantsLayer(true);
  layer()->setBackgroundColor(Color::colorWithCalibratedRed(254 / 255.0, 254 / 255.0, 254 / 255.0, 1).toQColor());
  installNotification();
}

// Removes the view as an observer while it still exists, so that no later posting reaches a
// destroyed object.
QVMeetingWindowView2::~QVMeetingWindowView2() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

void QVMeetingWindowView2::initVariable() {
  QVView::initVariable();
  initAllViewVariable();
}

void QVMeetingWindowView2::initAllViewVariable() {
  left_background_color_ = Color::colorWithDeviceBytes(246, 246, 246, 255);
  right_background_shadow_color_ = Color::colorWithDeviceBytes(171, 173, 178, 254);
}

// ---- Building --------------------------------------------------------------------------------

void QVMeetingWindowView2::installAllSubviewsWhenHasParentWindow() { installAllSubviews(); }

void QVMeetingWindowView2::installAllSubviews() {
  if (isInit()) return;
  QVView::installAllSubviews();
  // Set before the regions are built, so a nested call during building returns at the test above
  // instead of building everything twice.
  setIsInit(true);
  if (platform::Window* w = window()) w->setTitle(QStringLiteral(""));
  installContainerAllSubviews();

  // The overlay is added after the containers and so lies over them. It starts hidden and without
  // its stop button; its black fill at alpha 159 of 255, about 62 percent, dims the meeting
  // without hiding it completely.
  auto* leaving = platform::make<QVMeetingBaseLoading>(bounds());
  if (leaving->stopLoadingButton() != nullptr) leaving->stopLoadingButton()->setHidden(true);
  addSubview(leaving);
  leaveing_view_ = leaving;
  leaving->setHidden(true);
  if (leaving->labelState() != nullptr) leaving->labelState()->setText(QStringLiteral("正在断开连接..."));
  if (leaving->backgroundView() != nullptr) leaving->backgroundView()->setRectFill(Color::colorWithDeviceBytes(0, 0, 0, 159));
}

void QVMeetingWindowView2::installContainerAllSubviews() {
  const double w = bounds().size.width;
  const double h = bounds().size.height;
  // Building starts from the expanded right column; the multimedia area gets the width left
  // between the two columns.
  const double right_x = w - kRightColumnWidth;

  MyBaseView* left = makeContainer(Rect(0, 0, kLeftColumnWidth, h));
  left->setIsDrawFill(true);
  left->setRectFill(left_background_color_);
  addSubview(left);
  left_container_ = left;

  MyBaseView* right = makeContainer(Rect(right_x, 0, kRightColumnWidth, h));
  right->setIsDrawFill(true);
  right->setRectFill(left_background_color_);
  addSubview(right);
  right_container_ = right;

  MyBaseView* multi = makeContainer(Rect(kLeftColumnWidth, 0, right_x - kLeftColumnWidth, h));
  multi->setIsDrawFill(false);
  multi->setRectFill(Color::colorWithDeviceBytes(254, 254, 254, 255));
  addSubview(multi);
  multi_container_ = multi;

  // The shadows and the region contents read the containers' frames and give up silently when
  // their container is missing, so they have to come after all three containers.
  installContainerShadowViews();
  installContainerOtherSubviews();
  installContainerHideButtonSubviews();
}

void QVMeetingWindowView2::installContainerShadowViews() {
  if (multi_container_.isNull()) return;
  const double wm = multi_container_->frame().size.width;
  const double hm = multi_container_->frame().size.height;
  struct Shadow {
    Rect frame;
    void (MyBaseView::*edge)(bool);
    QPointer<MyBaseView>* slot;
  };
  // Each row holds a frame, the setter that picks the shadow's edge and the member that keeps the
  // view. layoutContainerShadowViews() repeats these frames, so a change here must be made there
  // too, or the next layout pass undoes it.
  const Shadow shadows[] = {
      {Rect(1, hm - kTopShadowDrop, wm - 2, kShadowThickness), &MyBaseView::setIsShadowBottom, &top_shadow_view_},
      {Rect(0, 0, kShadowThickness, hm), &MyBaseView::setIsShadowRight, &left_shadow_view_},
      {Rect(wm - kShadowThickness, 0, kShadowThickness, hm), &MyBaseView::setIsShadowLeft, &right_shadow_view_},
  };
  for (const Shadow& s : shadows) {
    auto* view = platform::make<MyBaseView>(s.frame);
    multi_container_->addSubview(view);
    *s.slot = view;
    (view->*s.edge)(true);
    view->setIsImageShadowMode(true);
    view->setWantsLayer(true);
    // The multimedia view joins the same container later and would cover the shadows by subview
    // order; the raised layer position keeps them in front.
    view->layer()->setZPosition(kShadowZ);
  }
}

void QVMeetingWindowView2::installContainerOtherSubviews() {
  installToolBarAllSubviews();
  installVideoRegionAllSubviews();
  installUserContactAllSubviews();
  installMultiRegionAllSubviews();
}

// ---- Regions ---------------------------------------------------------------------------------

void QVMeetingWindowView2::installToolBarAllSubviews() {
  if (left_container_.isNull()) return;
  const double hl = left_container_->frame().size.height;
  auto* logo = platform::make<QVBaseView>(Rect(0, hl - kLogoHeight, kLogoWidth, kLogoHeight));
  left_container_->addSubview(logo);
  left_main_logo_ = logo;
  logo->setInsetImageY(kLogoInsetY);
  logo->setImageNormal(MyCommonView::imageWithName(QStringLiteral("LeftToolBar-icon-Logo@2x"), QStringLiteral("png")));
  auto* mark = platform::make<QVRecordingMarkView>(recordingMarkFrame(hl));
  left_container_->addSubview(mark);
  recording_mark_ = mark;

  const QVMeetingRegionFactory& factory = QVMeetingRegionFactory::installed();
  QVRegionView<QVToolBarHooks> bar = factory.makeToolBar(Rect(0, 0, kLeftColumnWidth, hl - kLogoHeight));
  if (bar.view != nullptr) {
    left_container_->addSubview(bar.view);
    left_toolbar_ = bar.view;
  }
  tool_bar_hooks_ = bar.hooks;
  // The rates are shown only in the popover at the network-state item, which answers mouse
  // events while the meeting window is not active.
  toolBar().freeNetStateFromWindowActiveTest();
  if (QObject* popover = factory.makeBytesPopover(toolBar().netStateAnchorView())) {
    // The parent link ties the popover's lifetime to this view, which deletes it as its child.
    popover->setParent(this);
    left_bytes_popover_ = popover;
  }
}

void QVMeetingWindowView2::layoutToolBarAllSubviews() {
  if (left_container_.isNull()) return;
  const double hl = left_container_->frame().size.height;
  place(left_main_logo_, Rect(0, hl - kLogoHeight, kLogoWidth, kLogoHeight));
  place(recording_mark_, recordingMarkFrame(hl));
  place(left_toolbar_, Rect(0, 0, kLeftColumnWidth, hl - kLogoHeight));
}

// In the logo's box below the logo, above the first tool-bar item, centred in the column.
platform::Rect QVMeetingWindowView2::recordingMarkFrame(double leftHeight) {
  // The mark's lower edge is 2 above the lower edge of the logo's box, so the mark stays clear of
  // the tool bar, which ends exactly there.
  return Rect((kLeftColumnWidth - QVRecordingMarkView::kWidth) / 2, leftHeight - kLogoHeight + 2,
              QVRecordingMarkView::kWidth, QVRecordingMarkView::kHeight);
}

// Places the panel at the top of the right column. A collapsed column keeps its full width, so the
// panel starts to the right of the collapse strip and gets narrower by the strip's width; 1 is
// left free at the right edge in both states.
platform::Rect QVMeetingWindowView2::videoPanelFrame() const {
  const Rect column = right_container_ ? right_container_->frame() : Rect();
  const double x0 = is_hide_right_container_ ? kCollapseStripWidth : 0;
  return Rect(x0, column.size.height - kVideoPanelHeight, column.size.width - x0 - kPanelRightGap, kVideoPanelHeight);
}

platform::Rect QVMeetingWindowView2::contactFrame() const {
  const Rect column = right_container_ ? right_container_->frame() : Rect();
  const double x0 = is_hide_right_container_ ? kCollapseStripWidth : 0;
  // With the video panel hidden the contact list takes the whole column height, otherwise only the
  // part below the panel.
  const double h = is_hide_video_container_ ? column.size.height : column.size.height - kVideoPanelHeight;
  return Rect(x0, 0, column.size.width - x0 - kPanelRightGap, h);
}

void QVMeetingWindowView2::installVideoRegionAllSubviews() {
  if (right_container_.isNull()) return;
  // Must be set before the contact list is built, because contactFrame() reads it: the list then
  // starts at full column height and, being added later, lies over the panel.
  is_hide_video_container_ = true;
  QVVideoPanelView panel = QVMeetingRegionFactory::installed().makeVideoPanel(videoPanelFrame());
  if (panel.view != nullptr) {
    right_container_->addSubview(panel.view);
    video_container_ = panel.view;
  }
  video_view_ = panel.videoView;
  video_region_hooks_ = panel.videoRegion;
}

void QVMeetingWindowView2::layoutVideoRegionAllSubviews() {
  if (video_container_.isNull() || right_container_.isNull()) return;
  Rect frame = videoPanelFrame();
  if (isWantsFullScreenStateVideo()) {
    const Rect column = right_container_->frame();
    // In video full screen the panel takes the whole column except the collapse strip. The column
    // is then one strip width wider than the window and starts that far to its left, so the panel
    // covers the window exactly.
    frame = Rect(kCollapseStripWidth, 0, column.size.width - kCollapseStripWidth, column.size.height);
  }
  place(video_container_, frame);
}

void QVMeetingWindowView2::installUserContactAllSubviews() {
  if (right_container_.isNull()) return;
  if (platform::View* contact = QVMeetingRegionFactory::installed().makeContactView(contactFrame())) {
    right_container_->addSubview(contact);
    contact_view_ = contact;
  }
}

void QVMeetingWindowView2::layoutUserContactAllSubviews() {
  if (contact_view_.isNull()) return;
  Rect frame = contactFrame();
  // Moves the list out of sight below the column instead of hiding it: a list 400 high goes to y
  // -402 and ends at -2. The next normal pass brings it back.
  if (isWantsFullScreenStateVideo()) frame.origin.y = -(frame.size.height + kContactFullScreenDrop);
  place(contact_view_, frame);
}

void QVMeetingWindowView2::installMultiRegionAllSubviews() {
  if (multi_container_.isNull()) return;
  const Rect area = multi_container_->frame();
  const QVMeetingRegionFactory& factory = QVMeetingRegionFactory::installed();
  QVRegionView<QVMultiMediaHooks> media = factory.makeMultiMediaView(Rect(0, 0, area.size.width, area.size.height));
  if (media.view == nullptr) return;
  multi_container_->addSubview(media.view);
  media.view->setAutoresizingMask(63);
  multi_media_view_ = media.view;
  multi_media_hooks_ = media.hooks != nullptr ? media.hooks : new EmptyMultiMedia(media.view);

  auto* strip = platform::make<QVMeetingRecorderView>(kRecorderFrame);
  // Works only after the view and its hooks are stored above, since multiMedia() tests both; the
  // strip goes into the media view itself when the hooks name no container.
  platform::View* holder = multiMedia().multiContainer();
  (holder != nullptr ? holder : media.view)->addSubview(strip);
  recorder_view_ = strip;
  multiMedia().setRecorderView(strip);
  strip->setWantsLayer(true);
  strip->layer()->setZPosition(kRecorderZ);
  strip->setHidden(true);
}

void QVMeetingWindowView2::layoutMultiRegionAllSubviews() {
  if (multi_container_.isNull()) return;
  const Rect area = multi_container_->frame();
  place(multi_media_view_, Rect(0, 0, area.size.width, area.size.height));
  place(recorder_view_, kRecorderFrame);
}

QVToolBarHooks& QVMeetingWindowView2::toolBar() const {
  // The hooks are used only while the view they came with is there. Callers therefore get a usable
  // reference before building too, and need no null test.
  return tool_bar_hooks_ != nullptr && left_toolbar_ ? *tool_bar_hooks_ : emptyToolBar();
}

QVVideoRegionHooks& QVMeetingWindowView2::videoRegion() const {
  return video_region_hooks_ != nullptr && video_view_ ? *video_region_hooks_ : emptyVideoRegion();
}

QVMultiMediaHooks& QVMeetingWindowView2::multiMedia() const {
  return multi_media_hooks_ != nullptr && multi_media_view_ ? *multi_media_hooks_ : detachedMultiMedia();
}

// ---- Layout ----------------------------------------------------------------------------------

void QVMeetingWindowView2::layoutAllSubviews() {
  QVView::layoutAllSubviews();
  layoutContainerAllSubviews();
  if (leaveing_view_) leaveing_view_->setFrame(bounds());
}

void QVMeetingWindowView2::layoutContainerAllSubviews() {
  followFullScreenRegion();
  // The multimedia area wins if both full-screen tests hold; the normal layout is used when
  // neither does.
  if (isWantsFullScreenStateMulti()) {
    layoutContainerMultiFullScreen();
  } else if (isWantsFullScreenStateVideo()) {
    layoutContainerVideoFullScreen();
  } else {
    layoutContainerNormalAllSubviews();
  }
}

// Inside the collapse animation a frame goes through the view's animator: the model takes the
// target at once, the picture moves there over the animation.
void QVMeetingWindowView2::place(platform::View* view, const platform::Rect& frame) {
  if (view == nullptr) return;
  // Tested before the animation flag, so the region shown in full screen gets its frame at once
  // even during a collapse animation.
  if (view == full_screen_host_.region()) {
    // Shown alone on the screen: it fills the full-screen window whatever the mode's frame.
    view->setFrame(full_screen_host_.regionFrame());
    return;
  }
  if (animating_layout_) {
    platform::ViewAnimator(view).setFrame(frame);
  } else {
    view->setFrame(frame);
  }
}

// The order matters: the contents' layout reads the containers' frames back, so the containers
// must have their targets first. This also holds during the animation, because frame() then
// already gives the target and not the moving picture's position.
void QVMeetingWindowView2::placeContainers(const Rect& left, const Rect& right, const Rect& multi) {
  place(left_container_, left);
  place(right_container_, right);
  place(right_hide_button_, Rect(0, 0, kCollapseStripWidth, right.size.height));
  place(multi_container_, multi);
  layoutContainerOtherSubviews();
}

void QVMeetingWindowView2::layoutContainerNormalAllSubviews() {
  const double w = bounds().size.width;
  const double h = bounds().size.height;
  // Collapsing does not shrink the column: it slides right until only the collapse strip is left
  // inside the window, and the multimedia area grows by the width that this frees.
  const double right_x = is_hide_right_container_ ? w - kCollapseStripWidth : w - kRightColumnWidth;
  placeContainers(Rect(0, 0, kLeftColumnWidth, h), Rect(right_x, 0, kRightColumnWidth, h),
                  Rect(kLeftColumnWidth, 0, right_x - kLeftColumnWidth, h));
}

void QVMeetingWindowView2::layoutContainerMultiFullScreen() {
  const double w = bounds().size.width;
  const double h = bounds().size.height;
  // Both columns keep their widths and are parked just outside the window, the left one ending at
  // x 0 and the right one starting at x w, while the multimedia area takes the full bounds.
  placeContainers(Rect(-kLeftColumnWidth, 0, kLeftColumnWidth, h), Rect(w, 0, kRightColumnWidth, h), Rect(0, 0, w, h));
}

void QVMeetingWindowView2::layoutContainerVideoFullScreen() {
  const double w = bounds().size.width;
  const double h = bounds().size.height;
  // The right column begins one strip width left of the window and is wider by the same amount. In
  // a window 1000 wide, what follows the strip covers x 0 to 1000, with the strip itself out of
  // view. The tool bar and the multimedia area are parked beyond the left edge.
  placeContainers(Rect(-kLeftColumnWidth, 0, kLeftColumnWidth, h),
                  Rect(-kCollapseStripWidth, 0, w + kCollapseStripWidth, h),
                  Rect(-kVideoFullScreenMultiWidth, 0, kVideoFullScreenMultiWidth, h));
}

void QVMeetingWindowView2::layoutContainerOtherSubviews() {
  layoutToolBarAllSubviews();
  layoutVideoRegionAllSubviews();
  layoutUserContactAllSubviews();
  layoutMultiRegionAllSubviews();
  layoutContainerShadowViews();
}

void QVMeetingWindowView2::layoutContainerShadowViews() {
  if (multi_container_.isNull()) return;
  const double wm = multi_container_->frame().size.width;
  const double hm = multi_container_->frame().size.height;
  // The top shadow is inset by 1 at each side: in an area 800 wide it runs from x 1 to 799.
  place(top_shadow_view_, Rect(1, hm - kTopShadowDrop, wm - 2, kShadowThickness));
  place(left_shadow_view_, Rect(0, 0, kShadowThickness, hm));
  place(right_shadow_view_, Rect(wm - kShadowThickness, 0, kShadowThickness, hm));
}

void QVMeetingWindowView2::animatorLayoutContainerAllSubviews() {
  // place() reads this flag to choose the animator. It has to be cleared again before returning,
  // or later ordinary passes, such as those of a window resize, would be animated too; keep early
  // returns out from between the two assignments.
  animating_layout_ = true;
  layoutContainerAllSubviews();
  animating_layout_ = false;
}
