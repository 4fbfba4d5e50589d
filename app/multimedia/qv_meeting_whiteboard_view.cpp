/*
 * Runs the dialog that asks for a whiteboard's name. Setup goes through the base panel first, then
 * adds one text field across the top of the container, and each layout pass refits that field.
 * Pressing enter runs its checks in turn and stops at the first that fails, so one warning shows
 * at a time.
 */
#include "app/multimedia/qv_meeting_whiteboard_view.h"

#include "app/meeting/state/qv_meeting_center.h"
#include "app/viewkit/resources/my_common_view.h"

using platform::Rect;

void QVMeetingWhiteboardView::initWithFrame(const Rect& frame) {
  QVMeetingBaseView::initWithFrame(frame);
  initAllVariable();
  setPanelLayerBackground();
  installAllSubviews();
  // Must follow the install step, which creates the field and leaves it blank.
  text_name_->setText(QStringLiteral("白板"));
}

void QVMeetingWhiteboardView::installAllSubviews() {
  if (isInit()) return;
  QVMeetingBaseView::installAllSubviews();
  // Set before the work subviews are built, so a repeated install call returns early instead of
  // adding a second field.
  setIsInit(true);
  installWorkSubviews();
  layoutAllSubviews();
}

void QVMeetingWhiteboardView::layoutAllSubviews() {
  QVMeetingBaseView::layoutAllSubviews();
  layoutWorkSubviews();
}

void QVMeetingWhiteboardView::installWorkSubviews() {
  setIsToolsAlginTop(true);
  toolsContainer()->setIsDrawFill(false);
  toolsContainer()->setIsDrawLineTop(false);
  QVBaseTextField* field =
      MyCommonView::textFieldWithRect(Rect(0, 0, containerView()->frame().size.width, 26), QStringLiteral("请输入白板名称"));
  field->setText(QStringLiteral(""));
  containerView()->addSubview(field);
  text_name_ = field;
  layoutAllSubviews();
}

void QVMeetingWhiteboardView::layoutWorkSubviews() {
  if (text_name_.isNull()) return;  // before the build
  text_name_->setFrame(Rect(0, 0, containerView()->frame().size.width, 26));
}

void QVMeetingWhiteboardView::enterButtonDidPressed(const QVariant&) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (!center->checkIsInternetConnectionReachability(QVariant())) {
    showDismissWarningMessage(center->reachabilityStringInfo());
    return;
  }
  // Not trimmed: blanks are a name.
  if (text_name_->text().isEmpty()) {
    showDismissWarningMessage(QStringLiteral("白板名称不能为空，请先输入白板名称"));
    return;
  }
  if (center->myUserID() == 0) {
    showDismissWarningMessage(QStringLiteral("用户标识不能为空，请先确认用户是否已经入会"));
    return;
  }
  // Set before closing, so the result is already in place when the window goes away; cancel leaves
  // the code untouched.
  setReturnCode(kReturnContinue);
  closePanelWindow();
}

void QVMeetingWhiteboardView::cancelButtonDidPressed(const QVariant&) { closePanelWindow(); }
