/*
 * Builds a panel from two strips and a container, and brings buttons and keys together in the same
 * two handlers. initWithFrame sets only defaults and the background; the children appear when
 * installAllSubviews is called, which reads viewTitleString once and finishes with a layout. Until
 * then the child pointers are null. Each handler stores the return code and then closes the window
 * the panel sits in.
 */
#include "app/panelbase/qv_meeting_base_view.h"

#include "app/platform/appkit/event.h"
#include "app/platform/appkit/window.h"
#include "app/phonenumbers/qv_call_number_utility.h"
#include "app/viewkit/resources/my_common_view.h"

using platform::Color;
using platform::Rect;

namespace {

// The line is drawn on the edge facing the content: the title strip passes false for a bottom
// line, the tool strip true for a top one.
QVBaseView* strip(bool line_top) {
  auto* view = platform::make<QVBaseView>(Rect());
  view->setXRadius(0);
  view->setYRadius(0);
  view->setIsDrawFill(true);
  view->setRectFill(Color::colorWithDeviceBytes(246, 246, 246));
  view->setLineStroke(Color::colorWithDeviceBytes(208, 208, 208));
  view->setIsDrawLineTop(line_top);
  view->setIsDrawLineBottom(!line_top);
  return view;
}

constexpr double kButtonWidth = 100;
constexpr double kButtonHeight = 26;

}  // namespace

void QVMeetingBaseView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  // Resets the inset to 30, so a subclass with another one must set it after this call and before
  // the layout.
  left_container_ = 30;
  is_action_key_down_event_ = true;
  setPanelLayerBackground();
}

void QVMeetingBaseView::setPanelLayerBackground() {
  setWantsLayer(true);
  layer()->setBackgroundColor(Color::colorWithCalibratedRed(254 / 255.0, 254 / 255.0, 254 / 255.0, 1.0).toQColor());
}

void QVMeetingBaseView::initAllVariable() {
  QVView::initVariable();
  is_action_key_down_event_ = true;
}

void QVMeetingBaseView::installAllSubviews() {
  // Without this guard a second call would add a second set of strips and buttons.
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
  QVBaseView* title = strip(false);
  addSubview(title);
  title_container_ = title;
  QVBaseView* tools = strip(true);
  addSubview(tools);
  tools_container_ = tools;
  auto* container = platform::make<QVBaseView>(Rect());
  addSubview(container);
  container_view_ = container;

  QVBaseLabel* label =
      MyCommonView::titleLabelWithRect(Rect(30, 15, bounds().size.width - 60, 26), viewTitleString());
  title->addSubview(label);
  label_title_ = label;

  MyStateButton* enter = MyCommonView::defualtButtonWithRect(Rect(0, 0, kButtonWidth, kButtonHeight),
                                                             QStringLiteral("确定"));
  enter->setTarget(this);
  // The handler is named by a string, so renaming the method means changing it here too.
  enter->setAction("enterButtonDidPressed");
  tools->addSubview(enter);
  enter_button_ = enter;
  MyStateButton* cancel = MyCommonView::normalButtonWithRect(Rect(0, 0, kButtonWidth, kButtonHeight),
                                                             QStringLiteral("取消"));
  cancel->setTarget(this);
  cancel->setAction("cancelButtonDidPressed");
  tools->addSubview(cancel);
  cancel_button_ = cancel;

  layoutAllSubviews();
}

void QVMeetingBaseView::layoutAllSubviews() {
  QVView::layoutAllSubviews();
  if (title_container_.isNull()) return;  // before the build
  const Rect b = bounds();
  const double w = b.size.width, h = b.size.height, l = left_container_;
  // The view isn't flipped, so y grows upwards and the title strip sits at the high end. For 460
  // by 265 it starts at 209, and the container gets y 72 + 30 = 102 and height 265 - 56 - 72 - 60
  // = 77.
  title_container_->setFrame(Rect(b.origin.x, b.origin.y + h - kTitleHeight, w, kTitleHeight));
  tools_container_->setFrame(Rect(b.origin.x, b.origin.y, w, kToolsHeight));
  container_view_->setFrame(
      Rect(b.origin.x + l, b.origin.y + kToolsHeight + l, w - 2 * l, h - kTitleHeight - kToolsHeight - 2 * l));
  // The strip's y also grows upwards: 72 - 26 = 46 puts the buttons against the top edge, 23
  // centres them.
  const double y = is_tools_algin_top_ ? kToolsHeight - kButtonHeight : (kToolsHeight - kButtonHeight) / 2;
  enter_button_->setFrame(Rect(w - 130, y, kButtonWidth, kButtonHeight));
  cancel_button_->setFrame(Rect(w - 260, y, kButtonWidth, kButtonHeight));
}

void QVMeetingBaseView::closePanelWindow() {
  // A panel that isn't in a window keeps its return code and closes nothing.
  if (platform::Window* w = window()) w->closeWindow();
}

void QVMeetingBaseView::enterButtonDidPressed(const QVariant&) {
  // Stored before the close, so code that runs because of the close already reads the final value.
  return_code_ = kReturnConfirmed;
  closePanelWindow();
}

void QVMeetingBaseView::cancelButtonDidPressed(const QVariant&) {
  return_code_ = 0;
  closePanelWindow();
}

void QVMeetingBaseView::keyDown(const platform::Event* e) {
  QVView::keyDown(e);
  performActionKey(e);
}

bool QVMeetingBaseView::performActionKey(const platform::Event* e) {
  if (e == nullptr || !is_action_key_down_event_) return false;
  if (e->keyCode == platform::kVK_Escape) {
    // The button is passed as the sender, as if it had been clicked. Whether it is visible isn't
    // checked, so hiding a button doesn't turn its key off.
    cancelButtonDidPressed(QVariant::fromValue<QObject*>(cancel_button_.data()));
  } else if (e->keyCode == platform::kVK_Return || e->keyCode == platform::kVK_ANSI_KeypadEnter) {
    enterButtonDidPressed(QVariant::fromValue<QObject*>(enter_button_.data()));
  } else {
    return false;
  }
  return true;
}

void QVMeetingBaseView::showDismissNormalMessage(const QString& text) {
  QVCallNumberUtility::showDismissAlertView(text, title_container_.data());
}

void QVMeetingBaseView::showDismissWarningMessage(const QString& text) {
  QVCallNumberUtility::showDismissWarningView(text, title_container_.data());
}
