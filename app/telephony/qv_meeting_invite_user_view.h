// QVMeetingInviteUserView, "邀请": the invite panel. For a host two columns under the title
// strip: the dial-out view at x 0 (460 wide), a 1-point divider at 460 and the meeting
// information at 461; for anybody else the information alone, centred (the dial-out view and the
// divider hidden). Both columns show their banners over this panel's title strip. The base's
// buttons are hidden and Return and Enter do nothing; Escape closes the window, as its close
// button does. The opener sets the role before
// every showing. Main thread only; owns its subviews.
#pragma once

#include <QtCore/QPointer>

#include "app/panelbase/qv_meeting_base_view.h"
#include "app/telephony/qv_meeting_invite_call_view.h"
#include "app/telephony/qv_meeting_invite_info_view.h"

class QVMeetingInviteUserView : public QVMeetingBaseView {
  Q_OBJECT
 public:
  static constexpr double kColumnWidth = 460;

  ~QVMeetingInviteUserView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void initAllVariable() override;
  QString viewTitleString() const override { return QStringLiteral("邀请"); }
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  void installWorkSubviews();
  void layoutWorkSubviews();
  void installNotification() {}
  void uninstallNotification() {}

  void keyDown(const platform::Event* e) override;

  bool isMyUserRoleOrganizer() const { return is_my_user_role_organizer_; }
  void setIsMyUserRoleOrganizer(bool on);
  QVBaseView* separatorLine() const { return separator_line_.data(); }
  QVMeetingInviteInfoView* meetingNameInfo() const { return meeting_name_info_.data(); }
  QVMeetingInviteCallView* meetingUserCall() const { return meeting_user_call_.data(); }

 private:
  bool is_my_user_role_organizer_ = false;
  QPointer<QVBaseView> separator_line_;
  QPointer<QVMeetingInviteInfoView> meeting_name_info_;
  QPointer<QVMeetingInviteCallView> meeting_user_call_;
};
