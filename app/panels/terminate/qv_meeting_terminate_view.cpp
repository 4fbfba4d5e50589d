/*
 * Builds the two-choice question inside the base panel's container, keeps its radio buttons
 * exclusive and turns confirm or cancel into a return code and a close. Construction runs through
 * installAllSubviews, guarded by the init flag, and layout through layoutAllSubviews, which the
 * base's build reaches before the controls exist. A radio click only settles the group: no choice
 * is stored, as the buttons' own states are the answer that isTerminateAll reads.
 */
#include "app/panels/terminate/qv_meeting_terminate_view.h"

#include "app/platform/drawing/color.h"
#include "app/viewkit/resources/my_common_view.h"

using platform::Rect;
using platform::Size;

namespace {

// NSButton's radio grouping: the radio buttons of one superview with one action are exclusive,
// so turning one on turns the others off.
void settleRadioGroup(platform::Button* on) {
  if (on == nullptr || on->buttonType() != platform::kRadioButton || on->state() != 1) return;
  platform::View* parent = on->superview();
  if (parent == nullptr) return;
  for (platform::View* sibling : parent->subviews()) {
    auto* radio = qobject_cast<platform::Button*>(sibling);
    if (radio == nullptr || radio == on || radio->buttonType() != platform::kRadioButton) continue;
    if (radio->action() == on->action() && radio->target() == on->target()) radio->setState(0);
  }
}

}  // namespace

void QVMeetingTerminateView::initWithFrame(const Rect& frame) {
  QVMeetingBaseView::initWithFrame(frame);
  initAllVariable();
  setPanelLayerBackground();
  installAllSubviews();
}

void QVMeetingTerminateView::installAllSubviews() {
  // A second build would add another set of controls to the container and repoint the members at
  // it, so the flag lets only the first call through.
  if (isInit()) return;
  QVMeetingBaseView::installAllSubviews();
  setIsInit(true);
  installWorkSubviews();
  layoutAllSubviews();
}

void QVMeetingTerminateView::layoutAllSubviews() {
  // The base lays out first, because layoutWorkSubviews sizes the warning line from the
  // container's current frame.
  QVMeetingBaseView::layoutAllSubviews();
  layoutWorkSubviews();
}

void QVMeetingTerminateView::installWorkSubviews() {
  setIsToolsAlginTop(true);
  toolsContainer()->setIsDrawFill(false);
  toolsContainer()->setIsDrawLineTop(false);
  const Size area = containerView()->frame().size;
  const double cw = area.width, ch = area.height;

  label_terminate_ = MyCommonView::subTitleLabelWithRect(Rect(0, ch - 26, cw, 26),
                                                         QStringLiteral("注意，结束会议会导致所有参会者强制离开"));
  containerView()->addSubview(label_terminate_);

  // Both buttons need the same target, action and superview, since settleRadioGroup matches on
  // these; the tag plays no part in it.
  auto radio = [this](double y, qint64 tag) {
    platform::Button* b = MyCommonView::radioButtonWithRect(Rect(30, y, 24, 24), tag);
    b->setTarget(this);
    b->setAction("radioTerminateButtonClicked");
    containerView()->addSubview(b);
    return b;
  };
  radio_terminate_all_ = radio(ch - 68, 1);
  label_terminate_all_ =
      MyCommonView::stringLabelWithRect(Rect(54, ch - 68, cw - 54, 24), QStringLiteral("确认结束会议（会影响其他参会者）"));
  containerView()->addSubview(label_terminate_all_);
  radio_leave_only_ = radio(ch - 104, 0);
  label_leave_only_ =
      MyCommonView::stringLabelWithRect(Rect(54, ch - 104, cw - 54, 24), QStringLiteral("仅离开，但不结束会议 "));
  containerView()->addSubview(label_leave_only_);
  radio_leave_only_->setState(1);
  layoutAllSubviews();
}

void QVMeetingTerminateView::layoutWorkSubviews() {
  if (label_terminate_.isNull()) return;  // the base's build lays out before the line exists
  const Size area = containerView()->frame().size;
  label_terminate_->setFrame(Rect(0, area.height - 26, area.width, 26));
}

void QVMeetingTerminateView::radioTerminateButtonClicked(const QVariant& sender) {
  settleRadioGroup(qobject_cast<platform::Button*>(sender.value<QObject*>()));
}

void QVMeetingTerminateView::enterButtonDidPressed(const QVariant&) {
  setReturnCode(kReturnConfirmed);
  closePanelWindow();
}

// Sets no code and leaves the radio buttons as they are, so "end for all" can still be on after a
// cancel; a caller has to check the return code before the state.
void QVMeetingTerminateView::cancelButtonDidPressed(const QVariant&) { closePanelWindow(); }
