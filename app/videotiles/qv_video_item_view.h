// QVVideoItemView: one tile of the video panel. It shows one user's video (QVShowVideoView), or a
// grey numbered placeholder while no frames arrive, a label bar along its bottom edge with the
// user's name, role mark and level meter (QVVideoLabelBar, which keeps its picture), and two
// hover buttons in its top-right corner ("关闭" for the organiser, "全屏" for everyone). The
// region pools tiles, hands each a user ID and places it; the tile itself asks the bridge to
// display and undisplay its user's video, keeps its labels in step with name and role changes,
// and lays out again when its size or its video size changes. Names and marks are drawn as plain
// text (they come from the network).
//
// Hover, clicks and keys (qv_video_item_view_input.cpp): under the pointer the buttons fade in
// (0.1 s) and out (0.3 s); a press or a double click posts the buttons' notifications, Escape
// asks the meeting view to leave the multimedia area's full screen. The last tile the pointer
// entered is one process-wide weak reference.
//
// The subviews are owned by the view tree; emptyView (the camera-off picture) is owned by the
// tile but not put in its tree. Main thread only.
#pragma once

#include "app/platform/foundation/notification_center.h"

#include <QtCore/QPointer>

#include <memory>

#include "app/platform/drawing/color.h"
#include "app/viewkit/views/base_view.h"

class MyFlashLightView;
class QVBaseLabel;
class QVImageView;
class QVShowVideoView;
class QVStateButton;
class QVVideoWaveValueView;

class QVVideoItemView : public QVBaseView {
  Q_OBJECT
 public:
  static constexpr qint64 kCloseVideoTag = 257;
  static constexpr qint64 kFullScreenTag = 258;
  static constexpr double kLabelBarHeight = 22;

  ~QVVideoItemView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  void layoutLabelSubviews();
  void resetVideoLabelFrame(const platform::Rect& nameArea);
  void layoutHoverButtonSubviews();
  void resetFrame(const platform::Rect& frame) { setFrame(frame); }
  QVStateButton* hoverButtonWithTag(qint64 tag, const QString& title);

  qint64 userID() const { return user_id_; }
  platform::Size videoSize() const { return video_size_; }
  // Lays out again only when the size changed.
  void setVideoSize(const platform::Size& size);
  platform::Color backColor() const { return back_color_; }

  // A new user (the old one's video undisplayed first); the same user changes nothing.
  void resetUserID(qint64 userID);
  // displayVideo: / undisplayVideo: of the bridge, while the local user is in a reachable meeting.
  void displayVideo();
  void undisplayVideo();
  // The meter's level, 0 while the local user is not in a reachable meeting.
  void resetWaveValue(qint64 value);
  // Both labels from the tile's user; the argument is not read.
  void resetVideoLabel(const QVariant& unused = {});
  static QString userNameByUserID(qint64 userID);
  static QString roleNameByUserID(qint64 userID);
  bool canShowCloseVideoButton() const;
  bool canShowFullScreenButton() const { return user_id_ != 0; }

  // Hover and input.
  void showCloseVideoButtonView(const QVariant& = {});
  void hideCloseVideoButtonView(const QVariant& = {});
  void showFullScreenButtonView(const QVariant& = {});
  void hideFullScreenButtonView(const QVariant& = {});
  bool hitMouseInView() const;
  void updateTrackingAreas() override;
  void mouseEntered(const platform::Event* e) override;
  void mouseExited(const platform::Event* e) override;
  void viewDidHide() override;
  void viewDidUnhide() override;
  void viewDidMoveToWindow() override;
  void mouseDown(const platform::Event* e) override;
  void keyDown(const platform::Event* e) override;
  bool acceptsFirstResponder() const override { return true; }
  Q_INVOKABLE void videoItemViewHoverButtonDidPressed(const QVariant& sender);
  std::shared_ptr<platform::TrackingArea> itemTrackingArea() const { return item_tracking_area_; }
  // The last tile the pointer entered (nullptr once it is gone).
  static QVVideoItemView* lastMouseEnteredItemView();

  platform::View* videoSuper() const { return video_super_; }
  QVShowVideoView* videoView() const { return video_view_; }
  QVImageView* emptyView() const { return empty_view_.get(); }
  QVBaseView* backgroundView() const { return background_view_; }
  QVBaseLabel* backgroundLabel() const { return background_label_; }
  QVBaseView* labelSuper() const { return label_super_; }
  QVBaseLabel* videoLabel() const { return video_label_; }
  QVBaseLabel* videoRoleLabel() const { return video_role_label_; }
  QVBaseView* recordLabel() const { return record_label_; }
  QVVideoWaveValueView* waveLabel() const { return wave_label_; }
  MyFlashLightView* flashlightView() const { return flashlight_view_; }
  QVView* hoverSuper() const { return hover_super_; }
  QVStateButton* closeVideoButton() const { return close_video_button_; }
  QVStateButton* fullScreenButton() const { return full_screen_button_; }

 private:
  void installNotificationCenter();
  void uninstallNotificationCenter();
  void receiveChangeUserName(const platform::Notification& n);
  void roomDidChangeLecturer(const platform::Notification& n);
  void roomDidChangeOrganizer(const platform::Notification& n);
  void refreshForRoleHolders(qint64 oldHolder, qint64 newHolder);
  void meetingViewShowCursorControls(const platform::Notification& n);
  void meetingViewHideCursorControls(const platform::Notification& n);
  void postButtonNotification(const char* name, QVStateButton* button);
  void fadeButton(QVStateButton* button, bool in);

  qint64 user_id_ = 0;
  platform::Size video_size_;
  platform::Color back_color_;
  QVBaseView* video_super_ = nullptr;
  QVShowVideoView* video_view_ = nullptr;
  std::unique_ptr<QVImageView> empty_view_;
  QVBaseView* background_view_ = nullptr;
  QVBaseLabel* background_label_ = nullptr;
  QVBaseView* label_super_ = nullptr;
  QVBaseLabel* video_label_ = nullptr;
  QVBaseLabel* video_role_label_ = nullptr;
  QVBaseView* record_label_ = nullptr;
  QVVideoWaveValueView* wave_label_ = nullptr;
  MyFlashLightView* flashlight_view_ = nullptr;
  QVView* hover_super_ = nullptr;
  QVStateButton* close_video_button_ = nullptr;
  QVStateButton* full_screen_button_ = nullptr;
  std::shared_ptr<platform::TrackingArea> item_tracking_area_;
};
