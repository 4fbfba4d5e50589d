// QVMeetingWindowView2: the live layout, the content view of the one meeting window. Three
// columns in Cocoa space (unflipped, y upwards): the left column (120 wide: logo and tool bar),
// the centre multimedia area (multimedia view and recording strip, three edge shadows) and the
// right column (396 wide: video panel over the attendee panel), with an 8-point strip at the
// right column's left edge that folds the column away and back in a 0.3 s animation, and the
// leaving overlay over everything. The views of the folders above this one come from
// QVMeetingRegionFactory; the recording strip is this folder's own.
//
// Layout modes: normal, the multimedia area filling the view (view full screen with state 1)
// and the video panel filling it (state 2); the other regions are moved out of sight, never
// hidden. The three state tests tell the meeting view controller which streams can be shown.
// View full screen itself (enterFullScreenMode) shows the region theFullScreeanView names alone
// on the screen, in a window of its own (QVMeetingFullScreenHost); the layout follows a change
// of that region and places the shown one over the whole full-screen window.
//
// Made by the meeting window controller, which owns it through the window; built once by
// installAllSubviewsWhenHasParentWindow. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include <functional>
#include <memory>

#include "app/meetingwindow/meeting_region_views.h"
#include "app/windowbase/qv_meeting_base_loading.h"
#include "app/meetingwindow/qv_meeting_full_screen_host.h"
#include "app/meetingwindow/qv_meeting_recorder_view.h"
#include "app/meetingwindow/qv_recording_mark_view.h"
#include "app/platform/drawing/color.h"
#include "app/platform/foundation/notification_center.h"
#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/edge_shadow_view.h"
#include "app/viewkit/views/state_button.h"
#include "app/viewkit/views/qv_view.h"

class QVLeftToolBarItemView;
class QVLeftToolBarView;
class QVMenu;
class YWChatMessageInfo;

class QVMeetingWindowView2 : public QVView {
  Q_OBJECT
 public:
  static constexpr double kLeftColumnWidth = 120;
  static constexpr double kRightColumnWidth = 396;
  static constexpr double kCollapseStripWidth = 8;
  static constexpr double kVideoPanelHeight = 338;
  static constexpr double kLogoWidth = 116;
  static constexpr double kLogoHeight = 88;
  static constexpr double kVideoFullScreenMultiWidth = 1024;
  static constexpr double kCollapseDuration_s = 0.3;

  void initWithFrame(const platform::Rect& frame) override;
  ~QVMeetingWindowView2() override;
  void initVariable() override;
  void initAllViewVariable();

  // Building (once).
  void installAllSubviewsWhenHasParentWindow();
  void installAllSubviews() override;
  void installContainerAllSubviews();
  void installContainerShadowViews();
  void installContainerOtherSubviews();
  void installContainerHideButtonSubviews();
  // The regions.
  void installToolBarAllSubviews();
  void installVideoRegionAllSubviews();
  void installUserContactAllSubviews();
  void installMultiRegionAllSubviews();

  // Layout.
  void layoutAllSubviews() override;
  void layoutContainerAllSubviews();
  void layoutContainerNormalAllSubviews();
  void layoutContainerMultiFullScreen();
  void layoutContainerVideoFullScreen();
  void layoutContainerOtherSubviews();
  void layoutContainerShadowViews();
  void layoutToolBarAllSubviews();
  void layoutVideoRegionAllSubviews();
  void layoutUserContactAllSubviews();
  void layoutMultiRegionAllSubviews();

  // Through the animator, as the window controller lays out after a full-screen change.
  void animatorLayoutContainerAllSubviews();

  // ---- View full screen (enterFullScreenMode:withOptions:) ----------------------------------
  // Option keys: the presentation options (5: the Dock and the menu bar hide by themselves,
  // which this desktop has no counterpart for) and whether every screen is covered (only the
  // given one is, either way).
  static constexpr char kFullScreenModeApplicationPresentationOptions[] =
      "NSFullScreenModeApplicationPresentationOptions";
  static constexpr char kFullScreenModeAllScreens[] = "NSFullScreenModeAllScreens";
  // Shows theFullScreeanView alone over `screen`; false when the mode is on already or no
  // region is named.
  bool enterFullScreenMode(const platform::Screen& screen, const QVariantMap& options);
  void exitFullScreenModeWithOptions(const QVariantMap& options);
  bool isInFullScreenMode() const { return full_screen_host_.isActive(); }
  // The full-screen window while the mode is on (nullptr otherwise).
  platform::Window* fullScreenWindow() const { return full_screen_host_.window(); }
  // isVideoFullScreenMode of the video panel (a property of the panel, kept while it has none).
  bool isVideoFullScreenMode() const;
  void setIsVideoFullScreenMode(bool on);

  // The state tests.
  bool isWantsFullScreenStateMulti() const;
  bool isWantsFullScreenStateVideo() const;
  bool isViewFullScreenStateMulti() const;
  bool isViewFullScreenStateVideo() const;
  bool isCanDisplayVideoState() const;
  bool isCanDisplayASStreamState() const;
  bool isCanDisplayLiveodItemState() const;

  // The collapse strip.
  QVStateButton* hideButtonWithRect(const platform::Rect& rect);
  Q_INVOKABLE void rightContainerShowToggleCollapse(const QVariant& sender = {});

  // State.
  int64_t theFullScreenState() const { return the_full_screen_state_; }
  void setTheFullScreenState(int64_t state) { the_full_screen_state_ = state; }
  platform::View* theFullScreeanView() const { return the_full_screean_view_.data(); }
  void setTheFullScreeanView(platform::View* view) { the_full_screean_view_ = view; }
  bool isFullScreenViewMode() const { return is_full_screen_view_mode_; }
  void setIsFullScreenViewMode(bool on) { is_full_screen_view_mode_ = on; }
  bool isFullScreenMode() const { return is_full_screen_mode_; }
  void setIsFullScreenMode(bool on) { is_full_screen_mode_ = on; }
  bool isForbidRenderSwf() const { return is_forbid_render_swf_; }
  void setIsForbidRenderSwf(bool on) { is_forbid_render_swf_ = on; }
  bool isHideRightContainer() const { return is_hide_right_container_; }
  bool isHideVideoContainer() const { return is_hide_video_container_; }
  void setIsHideVideoContainer(bool on) { is_hide_video_container_ = on; }

  // Colours.
  platform::Color leftBackgroundColor() const { return left_background_color_; }
  platform::Color rightBackgroundShadowColor() const { return right_background_shadow_color_; }

  // Containers and regions (nullptr before building).
  MyBaseView* leftContainer() const { return left_container_.data(); }
  // Invokable: the coordinator's banners find the centre container by name.
  Q_INVOKABLE MyBaseView* multiContainer() const { return multi_container_.data(); }
  MyBaseView* rightContainer() const { return right_container_.data(); }
  MyBaseView* topShadowView() const { return top_shadow_view_.data(); }
  MyBaseView* leftShadowView() const { return left_shadow_view_.data(); }
  MyBaseView* rightShadowView() const { return right_shadow_view_.data(); }
  QVStateButton* rightHideButton() const { return right_hide_button_.data(); }
  QVMeetingBaseLoading* leaveingView() const { return leaveing_view_.data(); }
  QVBaseView* leftMainLogo() const { return left_main_logo_.data(); }
  // Under the logo while the meeting is recorded.
  QVRecordingMarkView* recordingMark() const { return recording_mark_.data(); }
  platform::View* leftToolbar() const { return left_toolbar_.data(); }
  QObject* leftBytesPopover() const { return left_bytes_popover_.data(); }
  platform::View* multiMediaView() const { return multi_media_view_.data(); }
  QVMeetingRecorderView* recorderView() const { return recorder_view_.data(); }
  platform::View* videoContainer() const { return video_container_.data(); }
  platform::View* videoView() const { return video_view_.data(); }
  platform::View* contactView() const { return contact_view_.data(); }

  // The regions' hooks: the empty default's while a region has none, so callers never test.
  QVToolBarHooks& toolBar() const;
  QVVideoRegionHooks& videoRegion() const;
  QVMultiMediaHooks& multiMedia() const;
  bool hasVideoRegion() const { return !video_view_.isNull(); }
  bool hasMultiMediaView() const { return !multi_media_view_.isNull(); }
  // The tool bar, nullptr while the region is another view or not yet built.
  QVLeftToolBarView* leftToolBarView() const;

  // ---- Tool-bar presses and meeting reactions (meeting_window_view2_notif.cpp) --------------
  // Observed for the layout's whole life: registered by initWithFrame, removed by the teardown.
  void installNotification();
  void uninstallNotification();
  void toolBarItemLeftButtonDidPressed(const platform::Notification& n);
  void toolBarItemRightButtonDidPressed(const platform::Notification& n);
  void toolBarItemRightMenuItemDidPressed(const platform::Notification& n);
  // YES while the meeting server is reachable; else shows the reason at the item.
  bool checkIsInternetConnectionReachability(QVLeftToolBarItemView* item);
  // Sharing: the chooser's kind (1 documents, 2 whiteboard, 3 desktop, 4 media, 5 application
  // chooser) and the application chooser's confirmed window.
  void toolBarItemShareButtonDidPressed(int64_t kind);
  void toolBarItemShareApplicationDidPressed(const platform::Notification& n);
  void roomDidSetRoleOrganizer(const platform::Notification& n);
  void roomDidCancelRoleOrganizer(const platform::Notification& n);
  void updateRecorderViewShowOrHide();
  void showRightContainerVideoView(const platform::Notification& n);
  void hideRightContainerVideoView(const platform::Notification& n);
  void chatViewDidReceiveChatMessageInfo(const platform::Notification& n);

  // Opens a drop-down menu at a point of a view (Cocoa space) and returns once it has closed.
  // Tests replace it; an empty opener restores the platform's.
  using MenuOpener = std::function<void(QVMenu* menu, const platform::Point& location, platform::View* view)>;
  static void setMenuOpener(MenuOpener opener);
  // Shows a received chat message's fading preview at the chat item (the program's start
  // installs the chat panel's); without one the item is only marked.
  using ChatPreviewPresenter = std::function<void(QVLeftToolBarItemView* item,
                                                  const std::shared_ptr<YWChatMessageInfo>& message, quint64 arrow)>;
  static void setChatPreviewPresenter(ChatPreviewPresenter presenter);

 private:
  // The frame of each container in the current mode, for bounds (w, h).
  void placeContainers(const platform::Rect& left, const platform::Rect& right, const platform::Rect& multi);
  void place(platform::View* view, const platform::Rect& frame);
  platform::Rect videoPanelFrame() const;
  static platform::Rect recordingMarkFrame(double leftHeight);
  platform::Rect contactFrame() const;
  void finishCollapse(QVStateButton* sender);
  void finishExpand(QVStateButton* sender);
  void setStripImages(QVStateButton* strip, bool collapsed);
  void postRightContainerState(bool shown);
  void roleOrganizerDidChange(const platform::Notification& n);
  // The tool bar's refusals, then (in a Wayland session, after the portal's dialog) the start.
  void startShareCapture(QVLeftToolBarItemView* share, const std::function<bool(uint32_t)>& start, bool window);
  void beginShareCapture(QVLeftToolBarItemView* share, const std::function<bool(uint32_t)>& start, uint32_t picked,
                         bool viaPortal);
  // Shows the region theFullScreeanView now names in place of the one shown.
  void followFullScreenRegion();

  int64_t the_full_screen_state_ = 0;
  QPointer<platform::View> the_full_screean_view_;
  bool is_full_screen_view_mode_ = false;
  bool is_full_screen_mode_ = false;
  bool is_forbid_render_swf_ = false;
  bool is_hide_right_container_ = false;
  bool is_hide_video_container_ = false;
  bool animating_layout_ = false;
  platform::Color left_background_color_;
  platform::Color right_background_shadow_color_;

  QPointer<MyBaseView> left_container_;
  QPointer<MyBaseView> multi_container_;
  QPointer<MyBaseView> right_container_;
  QPointer<MyBaseView> top_shadow_view_;
  QPointer<MyBaseView> left_shadow_view_;
  QPointer<MyBaseView> right_shadow_view_;
  QPointer<QVStateButton> right_hide_button_;
  QPointer<QVMeetingBaseLoading> leaveing_view_;
  QPointer<QVBaseView> left_main_logo_;
  QPointer<QVRecordingMarkView> recording_mark_;
  QPointer<platform::View> left_toolbar_;
  QPointer<QObject> left_bytes_popover_;
  QPointer<platform::View> multi_media_view_;
  QPointer<QVMeetingRecorderView> recorder_view_;
  QPointer<platform::View> video_container_;
  QPointer<platform::View> video_view_;
  QPointer<platform::View> contact_view_;
  QVToolBarHooks* tool_bar_hooks_ = nullptr;
  QVVideoRegionHooks* video_region_hooks_ = nullptr;
  QVMultiMediaHooks* multi_media_hooks_ = nullptr;
  // Destroyed first: a region shown full screen goes home while the layout's views still live.
  QVMeetingFullScreenHost full_screen_host_;
};
