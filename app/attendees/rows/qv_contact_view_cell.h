// QVContactViewCell: one 38-point attendee row: the device-kind icon, the name with the role
// marks, and the hand-up, camera, microphone and telephone buttons (tags 5 to 8) with a spinner
// each for a pending request. The microphone button is a child of the row itself, the others lie
// in buttonSupperView, which the host's hover bar fades out. Everything shown is derived afresh
// from the participant's records in QVMeetingCenter on each refresh; the only lasting marks are
// the control flags and pending-request records in the sessions' statusInfo.
//
// Rows belong to the attendee table's view tree; a participant's QVUserSession keeps its row
// through a QPointer, and so do the row's timers, which then find no row rather than a freed one.
// Main thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <cstdint>
#include <memory>

#include "app/attendees/rows/qv_contact_view_cell_images.h"
#include "app/bridge/yw_user_info.h"
#include "app/meeting/state/qv_user_session.h"
#include "app/platform/appkit/menu.h"
#include "app/viewkit/controls/qv_table_cell_view.h"
#include "app/viewkit/resources/base_font.h"

struct YWEngineUserInfo;
class MyStateButton;
class QVBaseButton;
class QVBaseLabel;
class QVBaseView;
class QVStateButton;

namespace platform {
struct Notification;
class PopUpButton;
class ProgressIndicator;
class Timer;
class TrackingArea;
}  // namespace platform

class QVContactViewCell : public QVTableCellView {
  Q_OBJECT
 public:
  enum Tag : qint64 { kHandUpTag = 5, kCameraTag = 6, kMicphoneTag = 7, kTelphoneTag = 8, kMoreTag = 16 };
  enum class Device { HandUp, Camera, Micphone };
  static constexpr double kPendingTimeOut_s = 8.0;

  static double cellHeight() { return 38.0; }

  ~QVContactViewCell() override;
  void initWithFrame(const platform::Rect& frame) override;
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  // A size change lays the row out again.
  void setFrame(const platform::Rect& frame) override;
  void drawRect(const platform::Rect& dirty) override;
  void displayAllSubviews();

  QVStateButton* createWithTag(qint64 tag, const QString& normal, const QString& select);
  void resetButtonIcon(QVBaseButton* button, const QString& normal, const QString& select);
  void selectWithButton(QVBaseButton* button, const QString& normal, const QString& select);
  static void enableButton(QVBaseButton* button, bool enabled);
  static platform::ProgressIndicator* indicatorView(const platform::Rect& frame);

  // ---- Images (the row's resolution) -------------------------------------------------------
  bool isHighResolution() const;
  QString imageName(QVContactViewCellImages::Fixed image) const;
  QString ParticipantsIconSelectMicphone() const;
  QString ParticipantsIconSelectTelphone() const;

  // ---- Content -------------------------------------------------------------------------------
  void reloadCellContentViewUIState();
  void reloadCellContentViewNameState();
  void reloadCellContentViewWaveState();
  void updateContentViewForUserType(YWEngineUserInfo& user);
  void updateContentViewForUserWork(YWEngineUserInfo& user);
  void updateContentViewForUserName(YWEngineUserInfo& user);
  void updateContentViewForPrivilege(YWEngineUserInfo& user);
  void updateContentViewForMyPrivilege(YWEngineUserInfo& user);
  void updateContentViewForOtherPrivilege(YWEngineUserInfo& user);
  // Fills `user` from `info`; false (leaving it alone) without a record.
  static bool convertToUserInfo(YWEngineUserInfo* user, const YWUserInfo* info);
  static int32_t convertFromYWUserType(int64_t type);
  // The role marks, "(主持人,我)" and the like.
  static QString roleText(const YWUserInfo& info, int64_t myUserID);

  // ---- Pending requests ------------------------------------------------------------------------
  void startHandUpAnimating(bool want) { startAnimating(Device::HandUp, want); }
  void startCameraAnimating(bool want) { startAnimating(Device::Camera, want); }
  void startMicphoneAnimating(bool want) { startAnimating(Device::Micphone, want); }
  void stopHandUpAnimating(bool want) { stopAnimating(Device::HandUp, want); }
  void stopCameraAnimating(bool want) { stopAnimating(Device::Camera, want); }
  void stopMicphoneAnimating(bool want) { stopAnimating(Device::Micphone, want); }
  void startAnimating(Device device, bool want);
  void stopAnimating(Device device, bool want);
  void timeOut(Device device, platform::Timer& timer);
  void onlyStopAllUIAnimation();
  // The statusInfo key of a device's record entry ("HandUpWantToOpen").
  static QString statusKey(Device device, const char* entry);

  // ---- Actions and guards -------------------------------------------------------------------
  void installNotification();
  void uninstallNotification();
  Q_INVOKABLE void cellStateButtonTouchUpInside(const QVariant& sender);
  void stateButtonPressed(QVBaseButton* button);
  void lectureButtonTouchUpInside();
  void ejectUserButtonTouchUpInside();
  void handleMoreInfoMenuItemDidPressedWithItemTag(int64_t tag);
  bool checkIsInternetConnectionReachability();
  bool checkIsUIAppDelegateIsNotAllMuteState();
  bool checkIsUIAppDelegateIsMyUserRoleOrganizer();
  bool checkIsUIAppDelegateCanOpenUserCameraByMaxVideos();
  bool isCanShowDismissPopoverMessage() const override;

  // ---- Hover bar ----------------------------------------------------------------------------
  bool canShowHoverSuperView() const;
  void installHoverActionSubviews();
  void layoutHoverActionSubviews();
  void updateTrackingAreas() override;
  void mouseEntered(const platform::Event* e) override;
  void mouseExited(const platform::Event* e) override;
  void scrollWheel(const platform::Event* e) override;
  bool hitMouseInView() const;
  void reloadCellContentViewMouseHover();
  void showHoverActionView();
  void hideHoverActionView();
  Q_INVOKABLE void hoverStateButtonTouchUpInside(const QVariant& sender);
  void hoverButtonPressed(QVBaseButton* button);
  static QVContactViewCell* lastMouseEnteredCell();
  // Hidden for a local user who is not host; for a host, shown while it is faded in or fading.
  void refreshHoverBarVisibility();

  // ---- Fields --------------------------------------------------------------------------------
  int64_t userID() const { return user_id_; }
  void setUserID(int64_t id) { user_id_ = id; }
  int64_t rowIndex() const { return row_index_; }
  void setRowIndex(int64_t row) { row_index_ = row; }
  bool isHoverSupperRunning() const { return is_hover_supper_running_; }

  QVBaseLabel* userNameLabel() const { return user_name_label_; }
  QVBaseLabel* userRoleLabel() const { return user_role_label_; }
  QVBaseButton* userInfoIcon() const { return user_info_icon_; }
  QVBaseButton* userTypeIcon() const { return user_type_icon_; }
  QVStateButton* handUpButton() const { return hand_up_button_; }
  QVStateButton* cameraButton() const { return camera_button_; }
  QVStateButton* micphoneButton() const { return micphone_button_; }
  QVStateButton* telphoneButton() const { return telphone_button_; }
  platform::ProgressIndicator* handUpIndicator() const { return hand_up_indicator_; }
  platform::ProgressIndicator* cameraIndicator() const { return camera_indicator_; }
  platform::ProgressIndicator* micphoneIndicator() const { return micphone_indicator_; }
  platform::View* buttonSupperView() const { return button_supper_view_; }
  platform::View* labelSupperView() const { return label_supper_view_; }
  QVBaseView* separatorLine() const { return separator_line_; }
  QVBaseView* hoverBackgroundView() const { return hover_background_view_; }
  // The hover bar's elements: nullptr until the bar's first show (showHoverActionView) makes them.
  QVBaseView* hoverSupperView() const { return hover_supper_view_; }
  MyStateButton* hoverMoreInfoButton() const { return hover_more_info_button_; }
  MyStateButton* hoverCareamButton() const { return hover_camera_button_; }
  MyStateButton* hoverMicphoneButton() const { return hover_micphone_button_; }
  MyStateButton* hoverTelphoneButton() const { return hover_telphone_button_; }
  platform::PopUpButton* hoverMoreInfoPopup() const { return hover_more_info_popup_; }
  QVBaseView* hoverCameraSuperProcess() const { return hover_camera_super_process_; }
  QVBaseView* hoverMicphoneSuperProcess() const { return hover_micphone_super_process_; }
  platform::ProgressIndicator* hoverCameraIndicator() const { return hover_camera_indicator_; }
  platform::ProgressIndicator* hoverMicphoneIndicator() const { return hover_micphone_indicator_; }

 private:
  friend class QVContactViewCellRelay;
  void noteRequestsChanged();
  void installSeparatorLine();
  void showTimeOutMessage(const QString& text);
  void contactViewScrollViewDidLiveScroll(const platform::Notification& n);
  void handleMoreMenuItemDidPressed(const platform::Notification& n);
  void videoItemViewCloseVideoButtonDidPress(const platform::Notification& n);
  void toggleAudio(QVBaseButton* pressed);
  // Closes an open camera or, within the four-video limit, opens a closed one, with its pending request.
  void toggleCamera();
  void applyAudioPrivilege();
  // The row's participant as its state steps read it; false for no participant or no session.
  bool currentUser(YWEngineUserInfo* user) const;
  // Gives a hover bar made at its first show the state the row's own buttons show.
  void matchHoverBarToRow();

  int64_t user_id_ = 0;
  int64_t row_index_ = 0;
  bool is_hover_supper_running_ = false;
  int hover_fades_ = 0;  // counts the hover bar's fades: a fade-out hides it unless another began
  bool hover_faded_out_ = true;  // no fade-in since the last completed fade-out
  bool force_message_ = false;  // the time-out message shows in every view mode
  QVBaseFontRef user_name_font_;
  QVBaseFontRef user_role_font_;
  QVBaseLabel* user_name_label_ = nullptr;
  QVBaseLabel* user_role_label_ = nullptr;
  QVBaseButton* user_info_icon_ = nullptr;
  QVBaseButton* user_type_icon_ = nullptr;
  QVStateButton* hand_up_button_ = nullptr;
  QVStateButton* camera_button_ = nullptr;
  QVStateButton* micphone_button_ = nullptr;
  QVStateButton* telphone_button_ = nullptr;
  platform::ProgressIndicator* hand_up_indicator_ = nullptr;
  platform::ProgressIndicator* camera_indicator_ = nullptr;
  platform::ProgressIndicator* micphone_indicator_ = nullptr;
  platform::View* button_supper_view_ = nullptr;
  platform::View* label_supper_view_ = nullptr;
  QVBaseView* separator_line_ = nullptr;
  QVBaseView* hover_background_view_ = nullptr;
  QVBaseView* hover_supper_view_ = nullptr;
  MyStateButton* hover_more_info_button_ = nullptr;
  MyStateButton* hover_camera_button_ = nullptr;
  MyStateButton* hover_micphone_button_ = nullptr;
  MyStateButton* hover_telphone_button_ = nullptr;
  platform::PopUpButton* hover_more_info_popup_ = nullptr;
  QVBaseView* hover_camera_super_process_ = nullptr;
  QVBaseView* hover_micphone_super_process_ = nullptr;
  platform::ProgressIndicator* hover_camera_indicator_ = nullptr;
  platform::ProgressIndicator* hover_micphone_indicator_ = nullptr;
  std::shared_ptr<platform::TrackingArea> tracking_area_;
  std::unique_ptr<platform::Menu> more_menu_;  // the anchor's menu, kept until the next one
};
