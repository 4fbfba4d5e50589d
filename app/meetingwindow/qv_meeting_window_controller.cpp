#include "app/meetingwindow/qv_meeting_window_controller.h"

#include <QtGui/QScreen>
#include <QtGui/QWindow>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meetingwindow/qv_meeting_view_controller.h"
#include "app/meetingwindow/qv_meeting_window_view2.h"
#include "app/panelbase/qv_meeting_base_view.h"
#include "app/panels/terminate/qv_meeting_terminate_view.h"
#include "app/platform/appkit/application.h"
#include "app/platform/appkit/class_registry.h"
#include "app/platform/appkit/cursor.h"
#include "app/platform/appkit/screen_fit.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/run_loop.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/viewkit/windows/my_meeting_window_controller.h"

namespace {

std::function<void()>& terminateAllHook() {
  static std::function<void()> hook;
  return hook;
}

using platform::Rect;
using platform::Size;

std::mutex& sharedLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<QVMeetingWindowController>& sharedController() {
  static std::shared_ptr<QVMeetingWindowController> controller;
  return controller;
}

constexpr char kRegistryKey[] = "MyMeetingWindowControllerKey";

}  // namespace

std::shared_ptr<QVMeetingWindowController> QVMeetingWindowController::shareMeetingWindowController() {
  std::lock_guard<std::mutex> hold(sharedLock());
  std::shared_ptr<QVMeetingWindowController>& shared = sharedController();
  if (!shared) {
    auto made = std::make_shared<QVMeetingWindowController>();
    if (made->initWithWindowClass(QStringLiteral("QVEventWindow"), Rect(0, 0, kContentWidth, kContentHeight))) {
      shared = made;
    }
  }
  return shared;
}

bool QVMeetingWindowController::registerMeetingWindowControllerFactory() {
  return QVMeetingDelegate::sharedInstance()->registerWindowControllerFactory(
      QString::fromLatin1(kRegistryKey),
      []() -> QVMeetingDelegate::WindowControllerRef { return shareMeetingWindowController(); });
}

void QVMeetingWindowController::resetSharedForTests() {
  std::lock_guard<std::mutex> hold(sharedLock());
  sharedController().reset();
}

QVMeetingWindowController::QVMeetingWindowController() = default;

QVMeetingWindowController::~QVMeetingWindowController() {
  removeMonitorForMouseEvent();
  unhideCursor();
  platform::cancelPreviousPerformRequests(this);
  if (platform::Window* w = window()) {
    if (w->delegate() == this) w->setDelegate(nullptr);
  }
}

bool QVMeetingWindowController::initWithWindowClass(const QString& className, const platform::Rect& contentRect) {
  const Rect rect = platform::isEmptyRect(contentRect) ? Rect(0, 0, 1280, 800) : contentRect;
  platform::Window* window =
      platform::ClassRegistry::makeWindow(className, rect, kStyleMask, platform::kBackingStoreBuffered, true);
  if (window == nullptr) return false;
  window->setOpaque(false);
  window->setAlphaValue(1.0);
  window->setBackgroundColor(platform::Color::whiteColor());
  // Below its least content size only on a smaller screen, which wins.
  window->keepInsideScreen(Size(kContentWidth, kContentHeight));
  initWithWindow(window);
  window->setDelegate(this);
  awakeFromNib(window);
  platform::RunLoop::main()->performOnThread([this] { windowDidLoad(); }, platform::handOverModes(), true);
  window->setAcceptsMouseMovedEvents(true);
  if (QVEventWindow* events = eventWindow()) {
    events->setFullDelegate(this);
    events->setMouseController(this);
  }
  window->center();
  return true;
}

void QVMeetingWindowController::awakeFromNib(platform::Window* window) {
  if (window == nullptr) return;
  const Rect content = window->contentRectForFrameRect(window->frame());
  auto* view = platform::make<QVMeetingWindowView2>(Rect(0, 0, content.size.width, content.size.height));
  window->setContentView(view);
  view->setAutoresizesSubviews(true);
  view->setAutoresizingMask(platform::kViewWidthSizable | platform::kViewHeightSizable);
  auto controller = std::make_unique<QVMeetingViewController>();
  controller->setView(view);
  controller->setWindowController(this);
  view->installAllSubviewsWhenHasParentWindow();
  content_view_ = view;
  view_controller_ = std::move(controller);
  if (QVEventWindow* events = eventWindow()) events->setFullDelegate(this);
}

void QVMeetingWindowController::windowDidLoad() {
  platform::WindowController::windowDidLoad();
  insertMonitorForMouseEvent();
  buttons_ = platform::TitleBarButtons::of(window());
}

QVEventWindow* QVMeetingWindowController::eventWindow() const { return qobject_cast<QVEventWindow*>(window()); }

QVMeetingWindowView2* QVMeetingWindowController::contentView() const { return content_view_.data(); }

QObject* QVMeetingWindowController::viewController() const { return view_controller_.get(); }

bool QVMeetingWindowController::windowVisible() const { return window() != nullptr && window()->isVisible(); }

void QVMeetingWindowController::postLater(const char* name, bool withView, const QString& key, const QString& value) {
  QPointer<QObject> meeting_view;
  // Only a registered window's view: asking the registry while it makes this controller would
  // make it again.
  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
  if (withView && coordinator->hasWindowController(QString::fromLatin1(kRegistryKey))) {
    meeting_view = coordinator->meetingView();
  }
  QPointer<QVMeetingWindowController> self(this);
  const QString notification = QString::fromLatin1(name);
  QVDispatchThreadHelp::callInMainThread([meeting_view, self, notification, withView, key, value] {
    QVariantMap object;
    // A key whose value is absent is left out.
    if (withView && meeting_view) object.insert(QStringLiteral("meetingView"), QVariant::fromValue<QObject*>(meeting_view.data()));
    if (self) object.insert(QStringLiteral("windowController"), QVariant::fromValue<QObject*>(self.data()));
    if (!key.isEmpty()) object.insert(key, value);
    QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(notification, object, {}, false);
  });
}

std::optional<bool> QVMeetingWindowController::windowShouldClose(platform::Window*) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
  auto terminateLater = [](double delay) {
    QVTimerUtility::sharedInstance()->performBlockOnCallThread(
        [] { QVMeetingDelegate::sharedInstance()->invokeTerminateApplictaion(QVariant()); }, delay);
  };
  if (center->myUserID() == 0) {
    terminateLater(kNoMeetingTerminateDelay_s);
    return true;
  }
  platform::Window* w = window();
  if (w != nullptr) w->makeKeyAndOrderFront();

  // The organiser is asked whether to end the meeting for all, everybody else whether to leave.
  const bool organizer = center->isMyUserRoleOrganizer();
  auto* panel = qobject_cast<MyMeetingWindowController*>(organizer ? coordinator->terminateWindowController()
                                                                   : coordinator->leaveWindowController());
  QPointer<QVMeetingBaseView> view =
      qobject_cast<QVMeetingBaseView*>(organizer ? coordinator->terminateView() : coordinator->leaveView());
  if (panel == nullptr || view.isNull()) return false;
  panel->doModal(w);
  // The panel's view outlives its window's close; a view gone all the same counts as cancelled.
  if (view.isNull()) return false;
  const qint64 code = view->returnCode();
  auto* terminate_view = qobject_cast<QVMeetingTerminateView*>(view.data());
  const bool terminate_all = organizer && terminate_view != nullptr && terminate_view->isTerminateAll();
  if (code != QVMeetingBaseView::kReturnConfirmed) return false;
  platform::log(QString::number(code));

  const bool reach = center->isMeetingReach();
  if (terminate_all && !reach) {
    coordinator->showMainWindowAlertModelMessage(QStringLiteral("结束失败"), QStringLiteral("结束会议失败，请检查网络状态"),
                                                 {QStringLiteral("确认")}, nullptr);
    return false;
  }
  center->setIsCallLeaved(true);
  if (buttons_.close != nullptr) buttons_.close->setEnabled(false);
  auto* controller = qobject_cast<QVMeetingViewController*>(coordinator->meetingViewController());
  if (controller == nullptr) controller = view_controller_.get();
  if (reach) {
    if (terminate_all && terminateAllHook()) terminateAllHook()();  // the shared documents go
    controller->leaveButtonDidPressed(QVariant(), terminate_all);
  } else {
    controller->leaveButtonDidPressed(QVariant(), false);
    terminateLater(kUnreachableTerminateDelay_s);
  }
  return false;
}

void QVMeetingWindowController::windowWillMove(const platform::Notification&) {
  if (windowVisible()) postLater(QVMeetingWindowNotifNames::windowWillMove, true);
}

void QVMeetingWindowController::windowDidMove(const platform::Notification&) {
  if (windowVisible()) postLater(QVMeetingWindowNotifNames::windowDidMove, true);
}

platform::Size QVMeetingWindowController::clampedFrameSize(const platform::Size& proposed) const {
  platform::Window* w = window();
  return w != nullptr && w->screenFit() != nullptr ? w->screenFit()->clampedFrameSize(proposed) : proposed;
}

std::optional<platform::Size> QVMeetingWindowController::windowWillResize(platform::Window*, const platform::Size& size) {
  const Size clamped = clampedFrameSize(size);
  postLater(QVMeetingWindowNotifNames::windowWillResize, true, QStringLiteral("frameSize"), platform::stringFromSize(clamped));
  return clamped;
}

std::optional<platform::Rect> QVMeetingWindowController::windowWillUseStandardFrame(platform::Window*,
                                                                                   const platform::Rect& frame) {
  postLater(QVMeetingWindowNotifNames::windowWillUseStandardFrame, true, QStringLiteral("newFrame"),
            platform::stringFromRect(frame));
  return frame;
}

std::optional<bool> QVMeetingWindowController::windowShouldZoom(platform::Window*, const platform::Rect&) { return true; }

void QVMeetingWindowController::windowWillMiniaturize(const platform::Notification&) {
  postLater(QVMeetingWindowNotifNames::windowWillMiniaturize, true);
}

void QVMeetingWindowController::windowDidDeminiaturize(const platform::Notification&) {
  postLater(QVMeetingWindowNotifNames::windowDidDeminiaturize, true);
}

void QVMeetingWindowController::windowDidChangeScreen(const platform::Notification&) {
  if (windowVisible()) postLater(QVMeetingWindowNotifNames::windowDidChangeScreen, false);
}

std::optional<platform::Size> QVMeetingWindowController::windowWillUseFullScreenContentSize(platform::Window*,
                                                                                           const platform::Size& size) {
  return size;
}

std::optional<quint64> QVMeetingWindowController::windowWillUseFullScreenPresentationOptions(platform::Window*,
                                                                                            quint64 options) {
  return options;
}

std::optional<platform::Rect> QVMeetingWindowController::windowWillPositionSheet(platform::Window*, platform::Window*,
                                                                                const platform::Rect& rect) {
  return rect;
}

std::optional<bool> QVMeetingWindowController::windowShouldPopUpDocumentPathMenu(platform::Window*, QObject*) {
  return true;
}

// ---- Full screen -----------------------------------------------------------------------------

QVMeetingWindowView2* QVMeetingWindowController::meetingView() const {
  QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
  if (coordinator->hasWindowController(QString::fromLatin1(kRegistryKey))) {
    if (auto* view = qobject_cast<QVMeetingWindowView2*>(coordinator->meetingView())) return view;
  }
  return contentView();
}

QVMeetingViewController* QVMeetingWindowController::playModeController() const {
  auto* controller = qobject_cast<QVMeetingViewController*>(QVMeetingDelegate::sharedInstance()->meetingViewController());
  return controller != nullptr ? controller : view_controller_.get();
}

bool QVMeetingWindowController::toggleFullScreen(QObject*, platform::Window*) {
  if (QVMeetingWindowView2* view = meetingView()) {
    view->setTheFullScreenState(0);
    view->setTheFullScreeanView(nullptr);
    view->setIsVideoFullScreenMode(false);
  }
  if (QVMeetingViewController* controller = playModeController()) {
    controller->resetVideoItemPlayMode();
    controller->resetVideoItemPlayModeByViewStateChange();
  }
  return true;
}

void QVMeetingWindowController::windowWillEnterFullScreen(const platform::Notification&) {
  // The frame to come back to, before anything changes.
  if (QVEventWindow* events = eventWindow()) events->setInitialFrame(events->frame());
  if (QVMeetingWindowView2* view = meetingView()) {
    view->setIsFullScreenMode(true);
    view->animatorLayoutContainerAllSubviews();
  }
  postLater(QVMeetingWindowNotifNames::windowWillEnterFullScreen, true);
}

void QVMeetingWindowController::windowWillExitFullScreen(const platform::Notification&) {
  if (QVMeetingWindowView2* view = meetingView()) {
    view->setIsFullScreenMode(false);
    view->animatorLayoutContainerAllSubviews();
  }
  postLater(QVMeetingWindowNotifNames::windowWillExitFullScreen, true);
}

void QVMeetingWindowController::myCallWidowSetNeedsZoom(const QVariant&) {
  QVMeetingWindowView2* view = meetingView();
  if (view == nullptr) return;
  const QVariantMap one_screen{{QString::fromLatin1(QVMeetingWindowView2::kFullScreenModeAllScreens), false}};
  if (view->isInFullScreenMode()) {
    view->setTheFullScreenState(0);
    view->setTheFullScreeanView(nullptr);
    view->setIsVideoFullScreenMode(false);
    view->exitFullScreenModeWithOptions(one_screen);
    view->setIsForbidRenderSwf(true);
    view->setIsFullScreenViewMode(false);
    // Out of window full screen as well, through the window's own toggle.
    if (view->isFullScreenMode()) {
      if (platform::Window* w = window()) w->toggleFullScreen(nullptr);
    }
    view->animatorLayoutContainerAllSubviews();
    postLater(QVMeetingWindowNotifNames::viewWillExitFullScreen, true);
    return;
  }
  view->setIsFullScreenViewMode(true);
  QVariantMap options = one_screen;
  // Dock and menu bar hidden automatically.
  options.insert(QString::fromLatin1(QVMeetingWindowView2::kFullScreenModeApplicationPresentationOptions), 5);
  const std::optional<platform::Screen> main = platform::Screen::mainScreen();
  if (!main.has_value() || !view->enterFullScreenMode(*main, options)) {
    view->setIsFullScreenViewMode(false);
    return;
  }
  postLater(QVMeetingWindowNotifNames::viewWillEnterFullScreen, true);
  view->animatorLayoutContainerAllSubviews();
}

// ---- Idle hiding -----------------------------------------------------------------------------

void QVMeetingWindowController::insertMonitorForMouseEvent(const QVariant& sender) {
  removeMonitorForMouseEvent(sender);
  QPointer<QVMeetingWindowController> self(this);
  monitors_.install(platform::eventMaskFromType(platform::EventType::MouseMoved), [self](const platform::Event* e) {
    if (self) self->monitorForEventsMatching(e);
  });
  if (!platform::Application::shared()->hasGlobalInputSource()) {
    // Without XInput2 the motion over other clients is seen by watching the pointer.
    polled_location_.reset();
    pointer_poll_ = platform::Timer::scheduledTimer(kPointerPoll_s, true, [self](platform::Timer&) {
      if (self) self->pollPointer();
    });
  }
}

void QVMeetingWindowController::removeMonitorForMouseEvent(const QVariant&) {
  monitors_.remove();
  if (pointer_poll_ != nullptr) {
    pointer_poll_->invalidate();
    pointer_poll_.reset();
  }
}

void QVMeetingWindowController::pollPointer() {
  if (!windowVisible()) {
    polled_location_.reset();
    return;
  }
  const platform::Point now = platform::Event::mouseLocation();
  const bool moved = polled_location_.has_value() && (polled_location_->x != now.x || polled_location_->y != now.y);
  polled_location_ = now;
  if (!moved) return;
  platform::Event motion;
  motion.type = platform::EventType::MouseMoved;
  motion.locationInWindow = now;
  monitorForEventsMatching(&motion);
}

void QVMeetingWindowController::monitorForEventsMatching(const platform::Event* event) {
  if (event == nullptr || event->type != platform::EventType::MouseMoved) return;
  QPointer<QVMeetingWindowController> self(this);
  QVDispatchThreadHelp::callInMainThread([self] {
    if (self) self->showControls();
  });
}

void QVMeetingWindowController::unhideCursor() {
  // Only our own hide is undone, and once: two hides before a motion (a pending hide left from
  // before a re-arm) must not leave the cursor blank after it.
  if (!cursor_hidden_) return;
  cursor_hidden_ = false;
  platform::Cursor::unhide();
  platform::Cursor::setHiddenUntilMouseMoves(false);
}

void QVMeetingWindowController::showControls() {
  unhideCursor();
  platform::cancelPreviousPerformRequests(this, "hideControls");
  platform::performSelectorAfterDelay(this, "hideControls", QVariant(), kIdleStep_s);
  postLater(QVMeetingWindowNotifNames::showCursorControls, true);
}

void QVMeetingWindowController::hideControls() {
  platform::performSelectorAfterDelay(this, "hideMouseCursor", QVariant(), kIdleStep_s);
}

void QVMeetingWindowController::hideMouseCursor() {
  if (window() == nullptr) return;
  // In view full screen the region lies in a window of its own over the meeting window: the
  // pointer is looked for there.
  QVMeetingWindowView2* view = contentView();
  platform::Window* w = view != nullptr && view->isInFullScreenMode() ? view->fullScreenWindow() : window();
  if (w == nullptr || w->contentView() == nullptr) return;
  const platform::Point screen = platform::Event::mouseLocation();
  const platform::Rect in_window = w->convertRectFromScreen(platform::Rect(screen.x, screen.y, 0, 0));
  platform::View* content = w->contentView();
  const platform::Point point = content->convertPointFromView(in_window.origin, nullptr);
  if (!platform::pointInRect(point, content->frame())) {
    unhideCursor();
    return;
  }
  const bool region_fills_screen = view != nullptr && view->isFullScreenViewMode() &&
                                   (view->theFullScreenState() == 1 || view->theFullScreenState() == 2);
  if (!region_fills_screen) return;
  if (!cursor_hidden_) {
    cursor_hidden_ = true;
    platform::Cursor::hide();
  }
  platform::Cursor::setHiddenUntilMouseMoves(true);
  postLater(QVMeetingWindowNotifNames::hideCursorControls, true);
}

void QVMeetingWindowController::setTerminateAllHook(std::function<void()> hook) { terminateAllHook() = std::move(hook); }
