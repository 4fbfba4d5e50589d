/*
 * Builds window and view controllers around a given object or one made from a registered class
 * name, and runs their load hooks on the main thread. The initWithClass overloads of the window
 * controller narrow down to one that makes the window and then joins initWithWindow, which
 * installs the controller as delegate. From then on each window message is looked up against the
 * forward delegate and either passed on or answered here. The view controller funnels its entry
 * points into loadViewIfNeeded, where a flag keeps the hook to a single run.
 */
#include "app/viewkit/windows/core_controllers.h"

#include "app/platform/appkit/class_registry.h"
#include "app/platform/appkit/view.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/run_loop.h"

using platform::Notification;
using platform::Rect;
using platform::Size;
using platform::Window;

namespace {
// The load hooks run on the main thread and have finished when the caller goes on.
void onMainThreadAndWait(const std::function<void()>& work) {
  // The last argument makes the call wait, so the lambdas passed in can capture a plain this.
  platform::RunLoop::main()->performOnThread(work, platform::handOverModes(), true);
}

// The four AppKit bits are 1, 2, 4 and 8, which add up to 15.
constexpr quint64 kClassWindowStyle = platform::kWindowStyleMaskTitled | platform::kWindowStyleMaskClosable |
                                      platform::kWindowStyleMaskMiniaturizable | platform::kWindowStyleMaskResizable;
}  // namespace

QVCoreWindowController::~QVCoreWindowController() {
  platform::log(QStringLiteral("%1 is dealloc").arg(className()));
  // Only a window that still points at this controller is cleared; a delegate set by someone else
  // in the meantime stays in place.
  if (window() != nullptr && window()->delegate() == this) window()->setDelegate(nullptr);
  window_class_name_.clear();
  setWindowDelegate(nullptr);
}

void QVCoreWindowController::initWithWindow(Window* window) { initWithWindow(window, nullptr); }

// Both delegates are in place before windowDidLoad runs, so an override of the hook can use them.
// A null window is accepted: the forward delegate is still stored and the hook still runs. Unlike
// viewDidLoad below, the hook has no run-once flag and follows each call.
void QVCoreWindowController::initWithWindow(Window* window, platform::WindowDelegate* delegate) {
  platform::WindowController::initWithWindow(window);
  if (window != nullptr) window->setDelegate(this);
  setWindowDelegate(delegate);
  onMainThreadAndWait([this] { windowDidLoad(); });
}

void QVCoreWindowController::initWithClass(const QString& windowClassName) {
  initWithClass(windowClassName, defaultContentRect());
}

void QVCoreWindowController::initWithClass(const QString& windowClassName, const Rect& contentRect) {
  initWithClass(windowClassName, contentRect, nullptr);
}

void QVCoreWindowController::initWithClass(const QString& windowClassName, const Rect& contentRect,
                                           platform::WindowDelegate* delegate) {
  // An unknown name gives a controller without a window; nothing is reported.
  Window* window = platform::ClassRegistry::makeWindow(windowClassName, contentRect, kClassWindowStyle,
                                                       platform::kBackingStoreBuffered, true);
  if (window != nullptr) {
    window->setAttribute(Qt::WA_TranslucentBackground, true);  // not opaque
    window->setWindowOpacity(1.0);
    // The class name serves as the title until a caller sets another.
    window->setTitle(windowClassName);
  }
  initWithWindow(window, delegate);
}

platform::WindowDelegate* QVCoreWindowController::windowDelegate() const {
  // A null QPointer has two meanings, and the flag tells them apart: a QObject delegate that has
  // died gives null here, while one that was never a QObject is returned as the raw pointer.
  if (window_delegate_is_object_ && window_delegate_object_.isNull()) return nullptr;
  return window_delegate_;
}

void QVCoreWindowController::setWindowDelegate(platform::WindowDelegate* delegate) {
  window_delegate_ = delegate;
  // WindowDelegate need not be a QObject, so this casts across to find out. A null delegate gives
  // a null cast and a false flag, and windowDelegate() then returns the stored null.
  window_delegate_object_ = dynamic_cast<QObject*>(delegate);
  window_delegate_is_object_ = !window_delegate_object_.isNull();
}

// Each message goes to the forward delegate, looked up afresh; a delegate that does not
// implement a message with a result answers nullopt, which the window reads as the default.
#define QV_FORWARD_VOID(name)                                                        \
  void QVCoreWindowController::name(const Notification& n) {                         \
    if (platform::WindowDelegate* d = windowDelegate()) d->name(n);                  \
  }

// These 22 messages carry no result, so without a forward delegate they are simply dropped; the
// eight that need an answer are written out below.
QV_FORWARD_VOID(windowWillMove)
QV_FORWARD_VOID(windowDidMove)
QV_FORWARD_VOID(windowDidBecomeKey)
QV_FORWARD_VOID(windowDidResignKey)
QV_FORWARD_VOID(windowDidBecomeMain)
QV_FORWARD_VOID(windowDidResignMain)
QV_FORWARD_VOID(windowWillClose)
QV_FORWARD_VOID(windowDidResize)
QV_FORWARD_VOID(windowDidExpose)
QV_FORWARD_VOID(windowWillMiniaturize)
QV_FORWARD_VOID(windowDidMiniaturize)
QV_FORWARD_VOID(windowDidDeminiaturize)
QV_FORWARD_VOID(windowDidUpdate)
QV_FORWARD_VOID(windowDidChangeScreen)
QV_FORWARD_VOID(windowDidChangeScreenProfile)
QV_FORWARD_VOID(windowDidChangeBackingProperties)
QV_FORWARD_VOID(windowWillEnterFullScreen)
QV_FORWARD_VOID(windowDidEnterFullScreen)
QV_FORWARD_VOID(windowDidFailToEnterFullScreen)
QV_FORWARD_VOID(windowWillExitFullScreen)
QV_FORWARD_VOID(windowDidExitFullScreen)
QV_FORWARD_VOID(windowDidFailToExitFullScreen)
#undef QV_FORWARD_VOID

std::optional<bool> QVCoreWindowController::windowShouldClose(Window* sender) {
  // Both a missing delegate and a nullopt answer become true, so the window gets a definite value
  // from this controller.
  platform::WindowDelegate* d = windowDelegate();
  return d != nullptr ? d->windowShouldClose(sender).value_or(true) : true;
}

std::optional<bool> QVCoreWindowController::windowShouldZoom(Window* w, const Rect& frame) {
  platform::WindowDelegate* d = windowDelegate();
  return d != nullptr ? d->windowShouldZoom(w, frame).value_or(true) : true;
}

// The neutral answer is the proposal itself: a window about to become 800 by 600 gets 800 by 600
// back. The frame, sheet, content size and option messages below follow the same pattern.
std::optional<Size> QVCoreWindowController::windowWillResize(Window* w, const Size& size) {
  platform::WindowDelegate* d = windowDelegate();
  return d != nullptr ? d->windowWillResize(w, size).value_or(size) : size;
}

std::optional<Rect> QVCoreWindowController::windowWillUseStandardFrame(Window* w, const Rect& frame) {
  platform::WindowDelegate* d = windowDelegate();
  return d != nullptr ? d->windowWillUseStandardFrame(w, frame).value_or(frame) : frame;
}

std::optional<Rect> QVCoreWindowController::windowWillPositionSheet(Window* w, Window* sheet, const Rect& rect) {
  platform::WindowDelegate* d = windowDelegate();
  return d != nullptr ? d->windowWillPositionSheet(w, sheet, rect).value_or(rect) : rect;
}

std::optional<bool> QVCoreWindowController::windowShouldPopUpDocumentPathMenu(Window* w, QObject* menu) {
  platform::WindowDelegate* d = windowDelegate();
  return d != nullptr ? d->windowShouldPopUpDocumentPathMenu(w, menu).value_or(true) : true;
}

std::optional<Size> QVCoreWindowController::windowWillUseFullScreenContentSize(Window* w, const Size& size) {
  platform::WindowDelegate* d = windowDelegate();
  return d != nullptr ? d->windowWillUseFullScreenContentSize(w, size).value_or(size) : size;
}

std::optional<quint64> QVCoreWindowController::windowWillUseFullScreenPresentationOptions(Window* w, quint64 options) {
  platform::WindowDelegate* d = windowDelegate();
  return d != nullptr ? d->windowWillUseFullScreenPresentationOptions(w, options).value_or(options) : options;
}

QVCoreViewController::~QVCoreViewController() {
  platform::log(QStringLiteral("%1 is dealloc").arg(className()));
  view_class_name_.clear();
}

// setView has already run the hook for a real view; the second call matters for nullptr, where
// setView does not run it.
void QVCoreViewController::initWithView(platform::View* view) {
  setView(view);
  loadViewIfNeeded();
}

void QVCoreViewController::initWithClass(const QString& viewClassName) { initWithClass(viewClassName, defaultViewFrame()); }

void QVCoreViewController::initWithClass(const QString& viewClassName, const Rect& frame) {
  // Stored before the view is made, because setView runs viewDidLoad and an override may read the
  // name.
  view_class_name_ = viewClassName;
  setView(platform::ClassRegistry::makeView(viewClassName, frame));
  // Also without a view (an unknown class), the hook runs once here.
  loadViewIfNeeded();
}

// The base class takes the view first, so the hook finds it in place. Replacing the view later
// does not run the hook again, and setting nullptr does not run it at all.
void QVCoreViewController::setView(platform::View* view) {
  platform::ViewController::setView(view);
  if (view != nullptr) loadViewIfNeeded();
}

void QVCoreViewController::loadViewIfNeeded() {
  if (is_call_view_did_load_) return;
  onMainThreadAndWait([this] {
    // Tested again on the main thread, since the hook may have run between the first test and this
    // turn.
    if (!is_call_view_did_load_) viewDidLoad();
  });
}

void QVCoreViewController::viewDidLoad() {
  // Every system this runs on has the framework's own hook.
  is_call_view_did_load_ = true;
  // The flag is already set by now, so a setView made inside the hook does not start it again. An
  // override has to call this version, because the flag is set nowhere else.
  platform::ViewController::viewDidLoad();
}
