// The tile under the pointer and the keyboard: its hover buttons fade in and out, a press or a
// double click turns into the buttons' notifications, Escape asks the meeting view to leave the
// multimedia area's full screen.
#include "app/platform/appkit/animation_context.h"
#include "app/platform/appkit/event.h"
#include "app/platform/appkit/window.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/util/value_conversions.h"
#include "app/videotiles/qv_video_item_view.h"
#include "app/videotiles/video_tiles_notifications.h"
#include "app/videotiles/video_tiles_window_hooks.h"
#include "app/viewkit/views/image_color_transform.h"
#include "app/viewkit/views/state_button.h"

using platform::Rect;

namespace {

// Weak, so a freed tile is neither kept alive nor reached.
QPointer<QVVideoItemView> g_last_entered;

constexpr double kShowDuration = 0.1;
constexpr double kHideDuration = 0.3;
constexpr quint16 kEscapeKeyCode = 53;

}  // namespace

// mouseExited leaves this reference alone, so it still names the tile after the pointer has left,
// until another tile is entered or the tile is destroyed.
QVVideoItemView* QVVideoItemView::lastMouseEnteredItemView() { return g_last_entered.data(); }

// ---- Fades -----------------------------------------------------------------------------------

void QVVideoItemView::fadeButton(QVStateButton* button, bool in) {
  // A tile whose buttons are not made yet can be told to show or hide them; the call then does
  // nothing.
  if (button == nullptr) return;
  // Both closures run later, when the view tree may already have deleted the button, so they hold
  // it weakly and test it first.
  QPointer<QVStateButton> weak(button);
  // isHidden() changes only in the completion. A button fading out therefore stays shown until its
  // alpha has reached 0, and callers that test isHidden() during a fade still see the state from
  // before it.
  QVCoreAnimation::animateWithDuration(
      in ? kShowDuration : kHideDuration, [weak, in] { if (weak) platform::ViewAnimator(weak).setAlphaValue(in ? 1.0 : 0.0); },
      [weak, in](bool) { if (weak) weak->setHidden(!in); });
}

void QVVideoItemView::showCloseVideoButtonView(const QVariant&) { fadeButton(close_video_button_, true); }
void QVVideoItemView::hideCloseVideoButtonView(const QVariant&) { fadeButton(close_video_button_, false); }
void QVVideoItemView::showFullScreenButtonView(const QVariant&) { fadeButton(full_screen_button_, true); }
void QVVideoItemView::hideFullScreenButtonView(const QVariant&) { fadeButton(full_screen_button_, false); }

// ---- Hover -----------------------------------------------------------------------------------

bool QVVideoItemView::hitMouseInView() const {
  platform::Window* w = window();
  // Without a window there are no coordinates to convert through, and a hidden tile counts as not
  // hit even with the pointer over its frame.
  if (w == nullptr || isHidden()) return false;
  // The pointer's screen position travels as a rectangle of zero size, first into window
  // coordinates, then (a null source view meaning the window) into the tile's own. Testing against
  // visibleRect() leaves out the parts of the tile that its ancestors clip.
  const Rect in_window = w->convertRectFromScreen(Rect(platform::Event::mouseLocation(), platform::Size()));
  const platform::Point p = convertPointFromView(in_window.origin, nullptr);
  return platform::pointInRect(p, visibleRect());
}

void QVVideoItemView::updateTrackingAreas() {
  // The tile's own area stands for the base view's, so entered and exited come once.
  QVView::updateTrackingAreas();
  // A tracking area keeps the bounds it was made with, so each update replaces it. The old one has
  // to be removed first, or areas would pile up and report the same crossing more than once.
  if (item_tracking_area_) removeTrackingArea(item_tracking_area_);
  item_tracking_area_ = std::make_shared<platform::TrackingArea>(
      bounds(), platform::kTrackingMouseEnteredAndExited | platform::kTrackingActiveAlways, this);
  addTrackingArea(item_tracking_area_);
}

// Also called with a null event by viewDidUnhide and viewDidMoveToWindow, when the tile appears
// under a resting pointer, so e must not be read here.
void QVVideoItemView::mouseEntered(const platform::Event* e) {
  QVBaseView::mouseEntered(e);
  const bool can_close = canShowCloseVideoButton();
  const bool can_full = canShowFullScreenButton();
  // The buttons are placed before their fades start, so they do not appear at an outdated
  // position.
  if (can_close || can_full) layoutHoverButtonSubviews();
  if (can_full) showFullScreenButtonView();
  if (can_close) showCloseVideoButtonView();
  QVVideoItemView* last = g_last_entered.data();
  if (last != this) {
    // The previous tile may still show its buttons if its exit was never reported, so they are
    // faded out from here. If the pointer is still inside it, as with overlapping tiles, its
    // buttons are left to its own exit; the reference moves on in both cases.
    if (last != nullptr && !last->hitMouseInView()) {
      last->hideCloseVideoButtonView();
      last->hideFullScreenButtonView();
      g_last_entered.clear();
    }
    g_last_entered = this;
  }
}

// Stands for every way of losing the pointer: a real exit, the tile being hidden, or a move to a
// window where the pointer is elsewhere. The event can be null. Buttons already hidden start no
// new fade.
void QVVideoItemView::mouseExited(const platform::Event* e) {
  QVBaseView::mouseExited(e);
  if (close_video_button_ != nullptr && !close_video_button_->isHidden()) hideCloseVideoButtonView();
  if (full_screen_button_ != nullptr && !full_screen_button_->isHidden()) hideFullScreenButtonView();
}

// The platform's own visibility steps (not the base view's, whose own hover calls would come
// on top of these).
void QVVideoItemView::viewDidHide() {
  QVView::viewDidHide();
  mouseExited(nullptr);
}

void QVVideoItemView::viewDidUnhide() {
  QVView::viewDidUnhide();
  // The pointer may not move after the tile is shown, so its position is checked here instead of
  // waiting for an entered event.
  if (hitMouseInView()) mouseEntered(nullptr);
}

void QVVideoItemView::viewDidMoveToWindow() {
  QVView::viewDidMoveToWindow();
  // Leaving a window comes here too, with window() null, and takes the exit branch.
  if (window() != nullptr && hitMouseInView()) {
    mouseEntered(nullptr);
  } else {
    mouseExited(nullptr);
  }
}

void QVVideoItemView::meetingViewHideCursorControls(const platform::Notification&) {
  if (user_id_ == 0) return;
  if (!close_video_button_->isHidden()) hideCloseVideoButtonView();
  if (!full_screen_button_->isHidden()) hideFullScreenButtonView();
}

void QVVideoItemView::meetingViewShowCursorControls(const platform::Notification&) {
  const bool can_close = canShowCloseVideoButton();
  const bool can_full = canShowFullScreenButton();
  // Observing tiles are told together, so the hit test picks out the one under the pointer. For
  // user 7 with closing not allowed, can_full is true and can_close false, and only the
  // full-screen button fades in.
  if (user_id_ == 0 || !hitMouseInView() || !(can_close || can_full)) return;
  if (can_full && full_screen_button_->isHidden()) showFullScreenButtonView();
  if (can_close && close_video_button_->isHidden()) showCloseVideoButtonView();
}

// ---- Presses, clicks and keys ------------------------------------------------------------------

void QVVideoItemView::postButtonNotification(const char* name, QVStateButton* button) {
  // The tile and the button may be gone by the time the main thread runs the call; then nothing is
  // posted. The user ID is read at that moment as well, so it is the tile's user at posting time.
  QPointer<QVVideoItemView> self(this);
  QPointer<QVStateButton> weak(button);
  const QString notification = QString::fromLatin1(name);
  QVDispatchThreadHelp::callInMainThread([self, weak, notification] {
    if (!self || !weak) return;
    // itemID is the button's tag, 257 or 258, and itemView is the button, while videoItemView is
    // the tile. Both numbers travel as strings, so receivers must convert them back.
    const QVariantMap object{{QStringLiteral("itemID"), QVStringFromLongLong(weak->tag())},
                             {QStringLiteral("userID"), QVStringFromLongLong(self->userID())},
                             {QStringLiteral("itemView"), QVariant::fromValue<QObject*>(weak.data())},
                             {QStringLiteral("videoItemView"), QVariant::fromValue<QObject*>(self.data())}};
    QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(notification, object, {}, false);
  });
}

// The sender only selects the action by its tag; the notification carries the tile's own button. A
// sender that is no state button, or has another tag, is ignored.
void QVVideoItemView::videoItemViewHoverButtonDidPressed(const QVariant& sender) {
  auto* button = qobject_cast<QVStateButton*>(sender.value<QObject*>());
  if (button == nullptr) return;
  if (button->tag() == kCloseVideoTag) {
    postButtonNotification(QVVideoNotif::videoItemView_closeVideoButtonDidPress_, close_video_button_);
  } else if (button->tag() == kFullScreenTag) {
    postButtonNotification(QVVideoNotif::videoItemView_fullScreenButtonDidPress_, full_screen_button_);
  }
}

void QVVideoItemView::mouseDown(const platform::Event* e) {
  if (e == nullptr) return;
  if (e->clickCount == 1) {
    QVBaseView::mouseDown(e);
  } else if (e->clickCount >= 2) {
    // A double click on a tile with a user takes the same path as a press of the full-screen
    // button, even while that button is faded out. An empty tile has nothing to enlarge and leaves
    // the click to the base view.
    if (user_id_ != 0) {
      videoItemViewHoverButtonDidPressed(QVariant::fromValue<QObject*>(full_screen_button_));
    } else {
      QVBaseView::mouseDown(e);
    }
  }
}

void QVVideoItemView::keyDown(const platform::Event* e) {
  QVBaseView::keyDown(e);
  if (e == nullptr || e->keyCode != kEscapeKeyCode) return;
  QVVideoTilesWindowHooks& meeting = QVVideoTilesWindowHooks::installed();
  // Both conditions must hold: full-screen view mode and state 1. In other states, Escape gets
  // only the base view's handling above.
  if (!meeting.isFullScreenViewMode() || meeting.theFullScreenState() != 1) return;
  const QVariantMap object{{QStringLiteral("multiMediaView"), QVariant::fromValue<QObject*>(this)}};
  QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(
      QString::fromLatin1(QVVideoNotif::meetingView_exitFullScreenButtonDidPress), object, {}, false);
}
