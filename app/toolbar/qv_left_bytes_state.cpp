/*
 * Shows the send and receive rates in a view and presents one such view in a popover at the tool
 * bar. Rate reports and reachability changes arrive through the notification centre and end in
 * bytesSend, which rewrites both labels; this goes on while the popover is closed, so the text is
 * current when it opens. The popover lends its one rate view to a fresh controller's content on
 * opening and takes it back into holder_ before that controller is deleted, or the rate view would
 * be deleted with it.
 */
#include "app/toolbar/qv_left_bytes_state.h"

#include <QtWidgets/QWidget>

#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/reachability/qv_network_reachability.h"
#include "app/platform/appkit/animation_context.h"
#include "app/platform/foundation/log.h"
#include "app/toolbar/qv_left_tool_bar_info.h"
#include "app/toolbar/toolbar_notifications.h"
#include "app/util/value_conversions.h"
#include "app/viewkit/controls/base_label.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/resources/image_data_factory.h"
#include "app/viewkit/resources/meeting_window_notifications.h"
#include "app/viewkit/views/base_button.h"
#include "app/viewkit/views/image_color_transform.h"
#include "app/viewkit/windows/core_controllers.h"

using platform::Color;
using platform::Rect;

namespace {

constexpr double kIconSide = 26;
constexpr double kTextWidth = 72;
constexpr double kTextHeight = 22;
constexpr double kPopoverWidth = 240;
constexpr double kPopoverHeight = 38;
// The popover stands right of its anchor, its arrow on its left edge.
constexpr quint64 kArrowLeft = platform::kPopoverArrowLeft;

// An object that is not exactly a QVariantMap gives 0, and the handlers then compare that 0 with
// the network-state tag like any other value.
int64_t netStateTag(const platform::Notification& n) {
  if (n.object.typeId() != QMetaType::QVariantMap) return 0;
  return QVLongLongValue(n.object.toMap().value(QStringLiteral("itemTag")));
}

const char* const kWindowEvents[] = {
    QVMeetingWindowNotif::meetingWindow_windowWillMove_,          QVMeetingWindowNotif::meetingWindow_windowWillResize_,
    QVMeetingWindowNotif::meetingWindow_windowWillUseStandardFrame_,
    QVMeetingWindowNotif::meetingWindow_windowWillMiniaturize_,   QVMeetingWindowNotif::meetingWindow_windowDidDeminiaturize_,
    QVMeetingWindowNotif::meetingWindow_viewWillEnterFullScreen_, QVMeetingWindowNotif::meetingWindow_viewWillExitFullScreen_,
    QVMeetingWindowNotif::meetingWindow_windowWillEnterFullScreen_,
    QVMeetingWindowNotif::meetingWindow_windowWillExitFullScreen_};

}  // namespace

// ---- The rate view ----------------------------------------------------------------------------

QVLeftBytesStateView::~QVLeftBytesStateView() { uninstallNotification(); }

// The two flags and the left space are reset here, so a setter call made earlier would be lost;
// the popover changes them after the view is made. The labels must exist before
// installNotification, because the handlers write to them without a null test.
void QVLeftBytesStateView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  setIsMouseEnabled(false);
  can_hide_label_state_ = true;
  is_show_line_bytes_mode_ = false;
  initVariable();
  installAllSubviews();
  installNotification();
  hideBytesStateView();
}

void QVLeftBytesStateView::initVariable() {
  QVView::initVariable();
  left_space_x_ = 8;
}

// Without the image source the button comes back bare but is still added as a subview, so layout
// can count on it. One cell serves both the normal and the disabled state.
QVBaseButton* QVLeftBytesStateView::iconButton(const QString& title, int cell) {
  auto* button = platform::make<QVBaseButton>(Rect(0, 0, kIconSide, kIconSide));
  button->setTitle(title);
  button->setImagePosition(1);
  QVImageSourceRef source = QVImageDataFactory::sharedInstance().imageSourceWithName(QStringLiteral("iconNetState"),
                                                                                     QStringLiteral("png"));
  if (source) {
    button->setImageNormal(source->imageDataWithIndex(cell));
    button->setImageDisable(source->imageDataWithIndex(cell));
  }
  addSubview(button);
  return button;
}

QVBaseLabel* QVLeftBytesStateView::rateLabel() {
  auto* label = platform::make<QVBaseLabel>(Rect(0, 0, kTextWidth, kTextHeight));
  label->setTextAlignment(0);
  label->setTextColor(Color::colorWithDeviceRed(0.4, 0.4, 0.4, 1.0));
  label->setFont(QVBaseFont::systemFontOfSize(12));
  label->setText(rateText(0));
  addSubview(label);
  return label;
}

void QVLeftBytesStateView::installAllSubviews() {
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
  bytes_send_state_ = iconButton(QStringLiteral("bytesSend"), 0);
  bytes_send_label_ = rateLabel();
  bytes_recv_state_ = iconButton(QStringLiteral("bytesRecv"), 1);
  bytes_recv_label_ = rateLabel();
  bytes_send_label_->setWantsLayer(true);
  bytes_recv_label_->setWantsLayer(true);
  layoutAllSubviews();
}

void QVLeftBytesStateView::layoutAllSubviews() {
  QVView::layoutAllSubviews();
  // The receive label is created last, so once it is set the other three pointers are too; keep it
  // last in installAllSubviews.
  if (bytes_recv_label_ == nullptr) return;  // before the build
  const Rect b = bounds();
  const double x = b.origin.x + left_space_x_;
  // One row, centred on the middle height. In the popover's 240 by 38 bounds with a left space of
  // 20, mid is 19: the send icon sits at (20, 6), its text at (46, 8), the receive icon at (118,
  // 6) and its text at (144, 8), ending at 216.
  if (is_show_line_bytes_mode_) {
    const double mid = b.origin.y + b.size.height / 2;
    bytes_send_state_->setFrame(Rect(x, mid - kIconSide / 2, kIconSide, kIconSide));
    bytes_send_label_->setFrame(Rect(x + kIconSide, mid - kTextHeight / 2, kTextWidth, kTextHeight));
    bytes_recv_state_->setFrame(Rect(x + kIconSide + kTextWidth, mid - kIconSide / 2, kIconSide, kIconSide));
    bytes_recv_label_->setFrame(Rect(x + 2 * kIconSide + kTextWidth, mid - kTextHeight / 2, kTextWidth, kTextHeight));
    return;
  }
  // Two rows in unflipped coordinates, where y grows upward: send at the top edge, receive at the
  // bottom. The inset of 2 centres a text 22 high on its icon 26 high. Below a height of 52 the
  // two icons overlap.
  const double top = b.origin.y + b.size.height;
  bytes_send_state_->setFrame(Rect(x, top - kIconSide, kIconSide, kIconSide));
  bytes_send_label_->setFrame(Rect(x + kIconSide, top - kTextHeight - 2, kTextWidth, kTextHeight));
  bytes_recv_state_->setFrame(Rect(x, b.origin.y, kIconSide, kIconSide));
  bytes_recv_label_->setFrame(Rect(x + kIconSide, b.origin.y + 2, kTextWidth, kTextHeight));
}

QString QVLeftBytesStateView::rateText(uint32_t bps) {
  // The division is done in floating point so that rates under 1024 keep their fraction: 512 gives
  // "0.50Kbps", while an integer division would give 0.
  return QString::asprintf("%.2fKbps", static_cast<double>(bps) / 1024.0);
}

void QVLeftBytesStateView::bytesSend(uint32_t send_bps, uint32_t recv_bps) {
  bytes_send_label_->setText(rateText(send_bps));
  bytes_send_label_->setNeedsDisplay(true);
  bytes_recv_label_->setText(rateText(recv_bps));
  bytes_recv_label_->setNeedsDisplay(true);
}

void QVLeftBytesStateView::showBytesStateView(const QVariant&) { fadeTo(1.0, 0.4); }

void QVLeftBytesStateView::hideBytesStateView(const QVariant&) { fadeTo(0.0, 0.6); }

// Callers pass exactly 0.0 or 1.0, which lets an equality test decide about hiding. With label
// hiding off the requested alpha is ignored, so in the popover a pointer exit leaves the rate view
// opaque while the popover itself closes.
void QVLeftBytesStateView::fadeTo(double alpha, double duration_s) {
  // Without label hiding the view stays visible.
  if (!can_hide_label_state_) {
    setAlphaValue(1.0);
    setHidden(false);
    return;
  }
  // The completion block may run after the view is gone, hence the guarded pointer. Hiding waits
  // for that block, so the view can fade before it disappears.
  QPointer<QVLeftBytesStateView> self(this);
  const bool hidden = alpha == 0.0;
  QVCoreAnimation::animateWithDuration(
      duration_s, [self, alpha] { if (self) platform::animator(self).setAlphaValue(alpha); },
      [self, hidden](bool) { if (self) self->setHidden(hidden); });
}

void QVLeftBytesStateView::installNotification() {
  platform::NotificationCenter& c = platform::NotificationCenter::defaultCenter();
  c.addObserver(this, &QVLeftBytesStateView::reachabilityChanged,
                QString::fromLatin1(QVNotif::applicationReachabilityDidChanged_));
  c.addObserver(this, &QVLeftBytesStateView::bytesSendBytesRecvChanged,
                QString::fromLatin1(QVNotif::broadcastManager_bytesSend_bytesRecv_));
  c.addObserver(this, &QVLeftBytesStateView::toolbarItemNetStateIsMouseExited,
                QString::fromLatin1(QVToolBarNotif::leftToolBarItem_netStateIsMouseExited_));
  c.addObserver(this, &QVLeftBytesStateView::toolbarItemNetStateIsMouseEntered,
                QString::fromLatin1(QVToolBarNotif::leftToolBarItem_netStateIsMouseEntered_));
}

void QVLeftBytesStateView::uninstallNotification() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

// Zeroes the texts on a change in either direction; after a regained connection the figures return
// with the next rate report.
void QVLeftBytesStateView::reachabilityChanged(const platform::Notification&) { bytesSend(0, 0); }

void QVLeftBytesStateView::bytesSendBytesRecvChanged(const platform::Notification& n) {
  const QVariantMap object = n.object.toMap();
  // The casts keep the low 32 bits, so a rate has to stay at or below 4294967295.
  const auto send = static_cast<uint32_t>(QVLongLongValue(object.value(QStringLiteral("bpsSend"))));
  const auto recv = static_cast<uint32_t>(QVLongLongValue(object.value(QStringLiteral("bpsRecv"))));
  if (QVNetworkReachability::sharedInstance()->isServerReach()) {
    bytesSend(send, recv);
  } else {
    bytesSend(0, 0);
  }
}

void QVLeftBytesStateView::toolbarItemNetStateIsMouseEntered(const platform::Notification& n) {
  if (netStateTag(n) == QVLeftToolBarItemTagNetState) showBytesStateView();
}

void QVLeftBytesStateView::toolbarItemNetStateIsMouseExited(const platform::Notification& n) {
  if (netStateTag(n) == QVLeftToolBarItemTagNetState) hideBytesStateView();
}

// ---- The popover ------------------------------------------------------------------------------

QVLeftBytesStatePopover::QVLeftBytesStatePopover() {
  installBytesStatePopover();
  installNotification();
}

// The delegate is cleared first so that deleting the controller cannot call back into an object
// being destroyed, and the rate view returns to holder_ before the controller deletes its content.
// holder_ then deletes the rate view. With no controller the view is already in holder_.
QVLeftBytesStatePopover::~QVLeftBytesStatePopover() {
  platform::log(QStringLiteral("%1 is dealloc").arg(QStringLiteral("QVLeftBytesStatePopover")));
  uninstallNotification();
  if (popover_controller_) {
    popover_controller_->setDelegate(nullptr);
    left_bytes_state_->setParent(holder_.get());
    popover_controller_.reset();
  }
}

void QVLeftBytesStatePopover::installBytesStatePopover() {
  holder_ = std::make_unique<QWidget>();
  left_bytes_state_ = platform::make<QVLeftBytesStateView>(Rect(0, 0, kPopoverWidth, kPopoverHeight), holder_.get());
  left_bytes_state_->setLeftSpaceX(20);
  left_bytes_state_->setCanHideLabelState(false);
  left_bytes_state_->setIsShowLineBytesMode(true);
  left_bytes_state_->layoutAllSubviews();
}

std::unique_ptr<platform::PopoverController> QVLeftBytesStatePopover::getPopoverController() {
  // The content is a plain view holding the rate view, so that the controller, which deletes its
  // content view, never takes the rate view with it.
  auto* content = platform::make<platform::View>(Rect(0, 0, kPopoverWidth, kPopoverHeight));
  auto controller = std::make_unique<QVCoreViewController>();
  controller->initWithView(content);
  auto popover = std::make_unique<platform::PopoverController>();
  popover->setContentViewController(std::move(controller));
  popover->setContentSize(platform::Size{kPopoverWidth, kPopoverHeight});
  popover->setBorderWidth(1.0);
  popover->setFillColor(Color::colorWithDeviceRed(247 / 255.0, 249 / 255.0, 118 / 255.0, 199 / 255.0));
  popover->setBorderColor(Color::colorWithDeviceRed(212 / 255.0, 215 / 255.0, 76 / 255.0, 199 / 255.0));
  popover->setAnimates(true);
  // A click on the network item takes the keyboard from the popover: the rates stay, and close
  // when the pointer leaves the item.
  popover->setClosesWhenPopoverResignsKey(false);
  popover->setClosesWhenApplicationBecomesInactive(true);
  popover->setArrowSize(platform::Size{15, 12});
  return popover;
}

// A controller can exist without being on screen, for instance after showPopover ran with no
// position view, so the callers go by this and not by the pointer.
bool QVLeftBytesStatePopover::isPopoverVisible() const {
  return popover_controller_ && popover_controller_->isPopoverVisible();
}

// An open popover still points at the previous view, so it is closed; its cleanup comes through
// popoverDidClose. The QPointer reads as null once the view is deleted, which showPopover takes as
// having no anchor.
void QVLeftBytesStatePopover::resetPositionView(platform::View* view) {
  position_view_ = view;
  if (isPopoverVisible()) popover_controller_->closePopover();
}

void QVLeftBytesStatePopover::showPopover(const QVariant&) {
  if (!popover_controller_) popover_controller_ = getPopoverController();
  if (position_view_ == nullptr || popover_controller_->isPopoverVisible()) return;
  platform::View* content = popover_controller_->contentViewController()->view();
  // Changing a widget's parent hides it in Qt, so show() has to follow. The delegate is set before
  // presenting so that popoverWillShow can reach this object.
  left_bytes_state_->setParent(content);
  left_bytes_state_->setFrame(Rect(0, 0, kPopoverWidth, kPopoverHeight));
  left_bytes_state_->show();
  popover_controller_->setDelegate(this);
  popover_controller_->presentPopoverFromRect(position_view_->bounds(), position_view_, kArrowLeft, true);
}

void QVLeftBytesStatePopover::normalPopover(const QVariant& sender) {
  if (!isPopoverVisible()) showPopover(sender);
}

// Does nothing when the controller is already gone, so several closing paths may call it in turn.
// The view leaves the content before deleteLater, and after release() the next showPopover builds
// a fresh controller, even if the old one still awaits deletion.
void QVLeftBytesStatePopover::dropController() {
  if (!popover_controller_) return;
  popover_controller_->setDelegate(nullptr);
  left_bytes_state_->setParent(holder_.get());
  popover_controller_.release()->deleteLater();
}

void QVLeftBytesStatePopover::closePopover(const QVariant&) {
  if (!isPopoverVisible()) return;
  popover_controller_->closePopover();
  // If the call above already led to popoverDidClose, the controller is gone and this does
  // nothing; otherwise this clears the delegate, so a later report does not arrive here.
  dropController();
}

void QVLeftBytesStatePopover::closePopoverIfNeeded(const QVariant& sender) {
  if (!isPopoverVisible()) return;
  closePopover(sender);
  dropController();
}

void QVLeftBytesStatePopover::togglePopover(const QVariant&) {
  if (isPopoverVisible()) {
    closePopover();
  } else {
    showPopover();
  }
}

// The other overload takes no default argument, since togglePopover() would then be ambiguous.
// Without an anchor nothing happens.
void QVLeftBytesStatePopover::togglePopover() {
  if (position_view_ != nullptr) togglePopover(QVariant::fromValue<QObject*>(position_view_.data()));
}

void QVLeftBytesStatePopover::popoverWillShow(platform::PopoverController*) {
  left_bytes_state_->setNeedsDisplay(true);
  left_bytes_state_->bytesSendLabel()->setNeedsDisplay(true);
  left_bytes_state_->bytesRecvLabel()->setNeedsDisplay(true);
}

// Covers closings that do not start in closePopover, such as the application becoming inactive or
// a change of position view.
void QVLeftBytesStatePopover::popoverDidClose(platform::PopoverController*) { dropController(); }

void QVLeftBytesStatePopover::installNotification() {
  platform::NotificationCenter& c = platform::NotificationCenter::defaultCenter();
  c.addObserver(this, &QVLeftBytesStatePopover::toolbarItemNetStateIsMouseExited,
                QString::fromLatin1(QVToolBarNotif::leftToolBarItem_netStateIsMouseExited_));
  c.addObserver(this, &QVLeftBytesStatePopover::toolbarItemNetStateIsMouseEntered,
                QString::fromLatin1(QVToolBarNotif::leftToolBarItem_netStateIsMouseEntered_));
  c.addObserver(this, &QVLeftBytesStatePopover::toolbarItemNetStateDidPressed,
                QString::fromLatin1(QVToolBarNotif::leftToolBarItem_leftButtonDidPressed_));
  for (const char* name : kWindowEvents)
    c.addObserver(this, &QVLeftBytesStatePopover::meetingWindowEventDidHappen, QString::fromLatin1(name));
}

void QVLeftBytesStatePopover::uninstallNotification() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void QVLeftBytesStatePopover::toolbarItemNetStateIsMouseEntered(const platform::Notification& n) {
  if (netStateTag(n) == QVLeftToolBarItemTagNetState) normalPopover();
}

void QVLeftBytesStatePopover::toolbarItemNetStateIsMouseExited(const platform::Notification& n) {
  if (netStateTag(n) == QVLeftToolBarItemTagNetState) closePopover();
}

// The tag test drops presses of other items. A press does not close the popover: when it is
// already open, normalPopover does nothing.
void QVLeftBytesStatePopover::toolbarItemNetStateDidPressed(const platform::Notification& n) {
  if (netStateTag(n) != QVLeftToolBarItemTagNetState) return;
  normalPopover();
  platform::log(QStringLiteral("network rates: shown at a press on the network-state item"));
}

void QVLeftBytesStatePopover::meetingWindowEventDidHappen(const platform::Notification&) { closePopoverIfNeeded(); }
