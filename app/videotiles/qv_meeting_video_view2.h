// QVMeetingVideoView2: the video panel at the top of the meeting window's right-hand column: a
// title bar ("视频" and the hide button "隐藏", hidden from creation on) over a container that
// holds the tile region. While a tile is in full screen (isVideoFullScreenMode, which the meeting
// view controller sets through the property) the panel's next layout moves the title bar out of
// sight and gives the region the whole panel. Built once by the meeting window; owns its views
// through the view tree. Unflipped. Main thread only.
#pragma once

#include "app/platform/foundation/notification_center.h"

#include "app/viewkit/views/base_view.h"
#include "app/viewkit/views/qv_view.h"

class MyStateButton;
class QVBaseLabel;
class QVVideoRegionView;

class QVMeetingVideoView2 : public QVView {
  Q_OBJECT
  Q_PROPERTY(bool isVideoFullScreenMode READ isVideoFullScreenMode WRITE setIsVideoFullScreenMode)
 public:
  static constexpr double kTitleHeight = 42;

  ~QVMeetingVideoView2() override;
  void initWithFrame(const platform::Rect& frame) override;
  void initAllVariable() { QVView::initVariable(); }
  static QString viewTitleString() { return QStringLiteral("视频"); }
  void installAllSubviews() override;
  void installWorkSubviews();
  void layoutAllSubviews() override;
  void layoutWorkSubviews();
  // Posts "notification.rightcontainer.videoview.hidden" through the coordinator's queue.
  Q_INVOKABLE void hideVideoButtonDidPressed(const QVariant& sender = {});
  bool isFlipped() const override { return false; }

  double leftContainer = 0;
  bool isVideoFullScreenMode() const { return is_video_full_screen_mode_; }
  void setIsVideoFullScreenMode(bool on) { is_video_full_screen_mode_ = on; }
  QVBaseView* titleContainer() const { return title_container_; }
  QVBaseLabel* labelVideo() const { return label_video_; }
  MyStateButton* buttonVideoHide() const { return button_video_hide_; }
  QVVideoRegionView* videoView() const { return video_view_; }
  QVBaseView* videoContainer() const { return video_container_; }

 private:
  void installNotification();
  void uninstallNotification();
  void meetingWillExitFullScreen(const platform::Notification&) { is_video_full_screen_mode_ = false; }
  platform::Rect titleFrame() const;
  platform::Rect containerFrame() const;

  bool is_video_full_screen_mode_ = false;
  QVBaseView* title_container_ = nullptr;
  QVBaseLabel* label_video_ = nullptr;
  MyStateButton* button_video_hide_ = nullptr;
  QVVideoRegionView* video_view_ = nullptr;
  QVBaseView* video_container_ = nullptr;
};
