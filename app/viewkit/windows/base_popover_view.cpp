/*
 * Ties a view to the popover it shows and to the window that holds it. Initialisation installs the
 * flashlight subview and then registers nine handlers for meeting window notifications. The three
 * public show methods differ only in colour and meet in showMessage, which hands the view, its
 * flashlight and the popover pointer to QVDismissPopoverController. Seven of the nine handlers go
 * through closeIfMine, which compares windows before it closes. The destructor undoes the
 * registration and then the popover.
 */
#include "app/viewkit/windows/base_popover_view.h"

#include "app/platform/appkit/window.h"
#include "app/viewkit/views/flash_light_view.h"
#include "app/viewkit/windows/dismiss_popover_controller.h"

using platform::Color;
using platform::Notification;
using platform::Rect;

// Observers go first, so no window notification reaches the view while it is torn down; a popover
// still open is then told to close.
QVBasePopoverView::~QVBasePopoverView() {
  uninsertNotificationResize();
  closePopoverIfNeeded();
}

void QVBasePopoverView::initWithFrame(const Rect& frame) {
  QVBaseView::initWithFrame(frame);
  installAllSubviews();
  insertNotificationResize();
}

void QVBasePopoverView::installAllSubviews() {
  // One flashlight per view: the flag is set before it is made, so a second or nested call returns
  // here.
  if (isInit()) return;
  QVBaseView::installAllSubviews();
  setIsInit(true);
  flashlight_view_ = QVDismissPopoverController::makeHostFlashlight(this);
}

void QVBasePopoverView::layoutAllSubviews() {
  QVBaseView::layoutAllSubviews();
  // The flashlight covers the whole view; a layout pass that runs before it is made skips it.
  if (flashlight_view_ != nullptr) flashlight_view_->setFrame(bounds());
}

// Reads null once the controller has been destroyed elsewhere, because the member is a QPointer.
QVDismissPopoverController* QVBasePopoverView::popoverController() const { return popover_controller_.data(); }

void QVBasePopoverView::showDismissPopoverNormalMessage(const QString& text, quint64 arrowDirection) {
  showMessage(text, arrowDirection, Color::colorWithDeviceBytes(121, 147, 231, 239));
}
void QVBasePopoverView::showDismissPopoverErrorsMessage(const QString& text, quint64 arrowDirection) {
  showMessage(text, arrowDirection, Color::colorWithDeviceBytes(236, 43, 61, 239));
}
void QVBasePopoverView::showDismissPopoverForciblyMessage(const QString& text, quint64 arrowDirection) {
  showMessage(text, arrowDirection, Color::colorWithDeviceBytes(0, 0, 0, 166));
}

void QVBasePopoverView::showMessage(const QString& text, quint64 arrowDirection, const Color& color) {
  // Empty text shows nothing and also leaves a popover that is already open as it is.
  if (text.isEmpty()) return;
  QVDismissPopoverController::showHostMessage(this, flashlight_view_, popover_controller_, text, arrowDirection, color);
}

// Clearing the pointer makes a second call do nothing, so the handlers, the destructor and outside
// callers may all call this freely. The argument is ignored.
void QVBasePopoverView::closePopoverIfNeeded(const QVariant&) {
  if (QVDismissPopoverController* c = popover_controller_.data()) c->closePopover();
  popover_controller_ = nullptr;
}

void QVBasePopoverView::insertNotificationResize() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  // Each name sits beside its handler. A name added here must also go into the list in
  // uninsertNotificationResize, or its registration outlives that call.
  const std::pair<const char*, void (QVBasePopoverView::*)(const Notification&)> table[] = {
      {QVMeetingWindowNotif::meetingWindow_windowWillMove_, &QVBasePopoverView::meetingWindowWillMove},
      {QVMeetingWindowNotif::meetingWindow_windowWillResize_, &QVBasePopoverView::meetingWindowWillResize},
      {QVMeetingWindowNotif::meetingWindow_windowWillUseStandardFrame_, &QVBasePopoverView::meetingWindowWillUseStandardFrame},
      {QVMeetingWindowNotif::meetingWindow_windowWillMiniaturize_, &QVBasePopoverView::meetingWindowWillMiniaturize},
      {QVMeetingWindowNotif::meetingWindow_windowDidDeminiaturize_, &QVBasePopoverView::meetingWindowDidDeminiaturize},
      {QVMeetingWindowNotif::meetingWindow_viewWillEnterFullScreen_, &QVBasePopoverView::meetingViewWillEnterFullScreen},
      {QVMeetingWindowNotif::meetingWindow_viewWillExitFullScreen_, &QVBasePopoverView::meetingViewWillExitFullScreen},
      {QVMeetingWindowNotif::meetingWindow_windowWillEnterFullScreen_, &QVBasePopoverView::meetingWindowWillEnterFullScreen},
      {QVMeetingWindowNotif::meetingWindow_windowWillExitFullScreen_, &QVBasePopoverView::meetingWindowWillExitFullScreen},
  };
  for (const auto& [name, handler] : table) center.addObserver(this, handler, QString::fromLatin1(name));
}

void QVBasePopoverView::uninsertNotificationResize() {
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  for (const char* name :
       {QVMeetingWindowNotif::meetingWindow_windowWillMove_, QVMeetingWindowNotif::meetingWindow_windowWillResize_,
        QVMeetingWindowNotif::meetingWindow_windowWillUseStandardFrame_, QVMeetingWindowNotif::meetingWindow_windowWillMiniaturize_,
        QVMeetingWindowNotif::meetingWindow_windowDidDeminiaturize_, QVMeetingWindowNotif::meetingWindow_viewWillEnterFullScreen_,
        QVMeetingWindowNotif::meetingWindow_viewWillExitFullScreen_, QVMeetingWindowNotif::meetingWindow_windowWillEnterFullScreen_,
        QVMeetingWindowNotif::meetingWindow_windowWillExitFullScreen_}) {
    center.removeObserver(this, QString::fromLatin1(name));
  }
}

bool QVBasePopoverView::concernsMyWindow(const Notification& n) const {
  platform::Window* mine = window();
  // A view outside a window matches no notification; without this test a meeting view that is also
  // outside one would compare equal, null to null.
  if (mine == nullptr) return false;
  const QVariantMap info = n.object.toMap();
  // A payload that is not a map, lacks "meetingView" or holds another kind of object ends as a
  // null pointer here and counts as not ours.
  auto* view = qobject_cast<platform::View*>(info.value(QStringLiteral("meetingView")).value<QObject*>());
  return view != nullptr && view->window() == mine;
}

void QVBasePopoverView::closeIfMine(const Notification& n) {
  if (concernsMyWindow(n)) closePopoverIfNeeded();
}

void QVBasePopoverView::meetingWindowWillMove(const Notification& n) { closeIfMine(n); }
void QVBasePopoverView::meetingWindowWillResize(const Notification& n) { closeIfMine(n); }
void QVBasePopoverView::meetingWindowWillUseStandardFrame(const Notification& n) { closeIfMine(n); }
// Miniaturising leaves the popover as it is.
void QVBasePopoverView::meetingWindowWillMiniaturize(const Notification& n) { (void)concernsMyWindow(n); }
void QVBasePopoverView::meetingWindowDidDeminiaturize(const Notification& n) { (void)concernsMyWindow(n); }
// Full screen is announced separately for the view and for the window; if both arrive, the second
// finds the popover pointer already cleared.
void QVBasePopoverView::meetingViewWillEnterFullScreen(const Notification& n) { closeIfMine(n); }
void QVBasePopoverView::meetingViewWillExitFullScreen(const Notification& n) { closeIfMine(n); }
void QVBasePopoverView::meetingWindowWillEnterFullScreen(const Notification& n) { closeIfMine(n); }
void QVBasePopoverView::meetingWindowWillExitFullScreen(const Notification& n) { closeIfMine(n); }
