// QVMeetingContactView: the attendee page of the earlier tabbed window layout: a title strip
// (person icon, "参会人(0)", a button that collapses or expands the video area), a 384 x 288
// video area, the attendee table in the remaining height, an empty strip and a strip with the
// microphone, speaker and camera buttons (which change nothing). Only the hide button acts:
// it collapses or expands the video area in 0.2 s. The video area is a plain container: this
// layout shows no video tiles.
//
// Not flipped: frames grow upwards. Owns its subviews. Main thread only.
#pragma once

#include "app/viewkit/views/qv_view.h"

class QVBaseButton;
class QVBaseCustomView;
class QVBaseLabel;
class QVBaseView;
class QVContactView;
class QVStateButton;

class QVMeetingContactView : public QVView {
  Q_OBJECT
 public:
  static constexpr double kStrip = 32;
  static constexpr double kVideoWidth = 384;
  static constexpr double kVideoHeight = 288;

  void initWithFrame(const platform::Rect& frame) override;
  bool isFlipped() const override { return false; }
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  void updateLayerZPosition();
  Q_INVOKABLE void videoHideToggleCollapse(const QVariant& sender);
  void resetVideoHideButtonStateWhenSplitViewDidResize();
  Q_INVOKABLE void toolbarStateButtonTouchUpInside(const QVariant&) {}

  bool isVideoViewCurrentIsShow() const { return is_video_view_current_is_show_; }
  QVView* titleContainer() const { return title_container_; }
  QVBaseView* contactIcon() const { return contact_icon_; }
  QVBaseLabel* contactLabel() const { return contact_label_; }
  QVBaseButton* videoHideButton() const { return video_hide_button_; }
  QVView* videoContainer() const { return video_container_; }
  QVView* videoView() const { return video_view_; }
  QVBaseCustomView* contactContainer() const { return contact_container_; }
  QVContactView* contactView() const { return contact_view_; }
  QVView* searchbarContainer() const { return searchbar_container_; }
  QVView* toolbarContainer() const { return toolbar_container_; }
  QVStateButton* micphoneButton() const { return micphone_button_; }
  QVStateButton* speakerButton() const { return speaker_button_; }
  QVStateButton* captureButton() const { return capture_button_; }

 private:
  void layoutTitleContainerSubviews(const platform::Rect& r);
  void layoutSpliteContainerSubviews(const platform::Rect& r);
  void layoutContactContainerSubviews(const platform::Rect& r);
  void layoutToolbarContainerSubviews(const platform::Rect& r);

  bool is_video_view_current_is_show_ = true;
  QVView* title_container_ = nullptr;
  QVBaseView* contact_icon_ = nullptr;
  QVBaseLabel* contact_label_ = nullptr;
  QVBaseButton* video_hide_button_ = nullptr;
  QVView* video_container_ = nullptr;
  QVView* video_view_ = nullptr;
  QVBaseCustomView* contact_container_ = nullptr;
  QVContactView* contact_view_ = nullptr;
  QVView* searchbar_container_ = nullptr;
  QVView* toolbar_container_ = nullptr;
  QVStateButton* micphone_button_ = nullptr;
  QVStateButton* speaker_button_ = nullptr;
  QVStateButton* capture_button_ = nullptr;
};
