#include "app/telephony/qv_meeting_invite_user_view.h"

#include "app/platform/appkit/event.h"
#include "app/platform/appkit/window.h"

using platform::Rect;

QVMeetingInviteUserView::~QVMeetingInviteUserView() { uninstallNotification(); }

void QVMeetingInviteUserView::initWithFrame(const Rect& frame) {
  QVMeetingBaseView::initWithFrame(frame);
  initAllVariable();
  setPanelLayerBackground();
  installAllSubviews();
  installNotification();
}

void QVMeetingInviteUserView::initAllVariable() {
  QVMeetingBaseView::initAllVariable();
  setIsActionKeyDownEvent(false);
}

void QVMeetingInviteUserView::keyDown(const platform::Event* e) {
  QVMeetingBaseView::keyDown(e);
  // The keyboard's way out of a window with no cancel button: the same close as the title bar's.
  if (e != nullptr && e->keyCode == platform::kVK_Escape) {
    if (platform::Window* w = window()) w->performClose();
  }
}

void QVMeetingInviteUserView::installAllSubviews() {
  if (isInit()) return;
  QVMeetingBaseView::installAllSubviews();
  setIsInit(true);
  installWorkSubviews();
  layoutAllSubviews();
}

void QVMeetingInviteUserView::layoutAllSubviews() {
  QVMeetingBaseView::layoutAllSubviews();
  layoutWorkSubviews();
}

void QVMeetingInviteUserView::installWorkSubviews() {
  enterButton()->setHidden(true);
  cancelButton()->setHidden(true);
  toolsContainer()->setIsDrawFill(false);
  toolsContainer()->setIsDrawLineTop(false);
  const double t = titleContainer()->frame().origin.y;
  auto* call = platform::make<QVMeetingInviteCallView>(Rect(0, 0, kColumnWidth, t));
  call->setTitleContainer(titleContainer());
  addSubview(call);
  meeting_user_call_ = call;
  auto* line = platform::make<QVBaseView>(Rect(kColumnWidth, 39, 1, t - 60));
  line->setIsDrawFill(false);
  line->setIsDrawLineLeft(true);
  line->setLineStroke(platform::Color::colorWithDeviceBytes(208, 208, 208));
  addSubview(line);
  separator_line_ = line;
  auto* info = platform::make<QVMeetingInviteInfoView>(Rect(kColumnWidth + 1, 0, kColumnWidth, t));
  info->setTitleContainer(titleContainer());
  addSubview(info);
  meeting_name_info_ = info;
  setIsMyUserRoleOrganizer(is_my_user_role_organizer_);
}

void QVMeetingInviteUserView::layoutWorkSubviews() {
  if (meeting_name_info_.isNull()) return;  // before the build
  const double t = titleContainer()->frame().origin.y;
  if (is_my_user_role_organizer_) {
    meeting_user_call_->setFrame(Rect(0, 0, kColumnWidth, t));
    separator_line_->setFrame(Rect(kColumnWidth, 39, 1, t - 60));
    meeting_name_info_->setFrame(Rect(kColumnWidth + 1, 0, kColumnWidth, t));
    return;
  }
  const Rect centred((bounds().size.width - kColumnWidth) / 2, 0, kColumnWidth, t);
  meeting_name_info_->setFrame(centred);
  meeting_user_call_->setFrame(centred);
}

void QVMeetingInviteUserView::setIsMyUserRoleOrganizer(bool on) {
  is_my_user_role_organizer_ = on;
  if (separator_line_) separator_line_->setHidden(!on);
  if (meeting_user_call_) meeting_user_call_->setHidden(!on);
  layoutAllSubviews();
  setNeedsDisplay(true);
}
