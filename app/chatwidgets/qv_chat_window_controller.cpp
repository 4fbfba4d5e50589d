/*
 * Builds the chat window, fills it with a panel and turns its window events into notifications.
 * The coordinator's registered factory runs initWithWindowClass, which makes the window, becomes
 * its delegate, installs the panel through awakeFromNib and then requests windowDidLoad. After
 * that the delegate methods do the work: they limit or accept a proposed size or frame and hand
 * the news to post, which adds the live objects on the main thread.
 */
#include "app/chatwidgets/qv_chat_window_controller.h"

#include <QtCore/QPointer>

#include <cmath>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/appkit/class_registry.h"
#include "app/platform/foundation/geometry.h"
#include "app/platform/foundation/log.h"
#include "app/util/qv_dispatch_thread_help.h"
#include "app/viewkit/windows/event_window.h"
#include "app/windowbase/qv_meeting_window.h"

using platform::Rect;
using platform::Size;

namespace {

// The local static is built at first use, so it is ready whenever it is asked for. Until it is set
// it is an empty std::function, which tests false.
QVChatWindowController::PanelFactory& panelFactory() {
  static QVChatWindowController::PanelFactory factory;
  return factory;
}

constexpr char kKey[] = "MyChatWindowControllerKey";

}  // namespace

// Set this before the window is made: awakeFromNib asks the factory once, and a later one does not
// touch an existing window.
void QVChatWindowController::setPanelFactory(PanelFactory factory) { panelFactory() = std::move(factory); }

void QVChatWindowController::registerWithCoordinator() {
  QVMeetingDelegate::sharedInstance()->registerWindowControllerFactory(
      QString::fromLatin1(kKey), []() -> QVMeetingDelegate::WindowControllerRef {
        auto controller = std::make_shared<QVChatWindowController>();
        if (!controller->initWithWindowClass(QStringLiteral("QVMeetingWindow"), defualtRect())) return nullptr;
        return controller;
      });
}

QVChatWindowController::~QVChatWindowController() {
  platform::log(QStringLiteral("QVChatWindowController is dealloc"));
  // Clears the delegate first, so the window sends no more events to a controller that is being
  // destroyed.
  if (window() != nullptr) window()->setDelegate(nullptr);
  setViewController(nullptr);
  setContentView(nullptr);
}

bool QVChatWindowController::initWithWindowClass(const QString& windowClassName, const Rect& frame) {
  registerMeetingWindowClass();
  // One bad side replaces the whole rectangle: 0 x 300 becomes 560 x 640, not 560 x 300.
  const Rect content = frame.size.width <= 0 || frame.size.height <= 0 ? defualtRect() : frame;
  platform::Window* w = platform::ClassRegistry::makeWindow(
      windowClassName, content,
      platform::kWindowStyleMaskTitled | platform::kWindowStyleMaskClosable | platform::kWindowStyleMaskMiniaturizable |
          platform::kWindowStyleMaskResizable,
      platform::kBackingStoreBuffered, true);
  if (w == nullptr) return false;
  w->setOpaque(false);
  w->setAlphaValue(1.0);
  w->setLevel(1);
  w->keepInsideScreen(defualtRect().size);
  if (auto* meeting = qobject_cast<QVMeetingWindow*>(w)) {
    meeting->setBackgroundColor(platform::Color::whiteColor());
  } else {
    w->setBackgroundColor(platform::Color::whiteColor());
  }
  initWithWindow(w);
  w->setDelegate(this);
  awakeFromNib(w);
  // The QPointer makes the call do nothing if it runs after the controller is gone.
  QPointer<QVChatWindowController> self(this);
  QVDispatchThreadHelp::callInMainThread([self] { if (self) self->windowDidLoad(); }, true);
  w->center();
  return true;
}

void QVChatWindowController::awakeFromNib(platform::Window* w) {
  const Size size = w->contentRect().size;
  // Without a factory a plain view takes the panel's place. An installed factory must return a
  // non-null view.
  QVView* panel = panelFactory() ? panelFactory()(Rect(0, 0, size.width, size.height))
                                 : platform::make<QVView>(Rect(0, 0, size.width, size.height));
  w->setContentView(panel);
  panel->setAutoresizesSubviews(true);
  panel->setAutoresizingMask(platform::kViewWidthSizable | platform::kViewHeightSizable);
  auto* controller = new QVChatViewController();
  controller->setView(panel);
  controller->setChatView(panel);
  setContentView(panel);
  setViewController(controller);
}

Size QVChatWindowController::clampedSize(const Size& proposed) const {
  const platform::Window* w = window();
  // The default size is for the content, so the window's own frame is added: if the title bar
  // takes 28, the least height is 668.
  const Size least = w != nullptr ? w->frameRectForContentRect(defualtRect()).size : defualtRect().size;
  Size size = proposed;
  if (!(size.width >= least.width)) size.width = least.width;  // NaN too
  if (!(size.height >= least.height)) size.height = least.height;
  if (w != nullptr) {
    if (const std::optional<platform::Screen> screen = w->screen()) {
      const Rect visible = screen->visibleFrame();
      if (visible.size.width > 0 && visible.size.height > 0) {
        // The screen limit comes last and wins over the minimum: on a visible area of 1440 x 600 a
        // proposed 400 x 900 becomes 560 x 600.
        size.width = std::min(size.width, visible.size.width);
        size.height = std::min(size.height, visible.size.height);
      }
    }
  }
  return size;
}

void QVChatWindowController::post(const char* name, QVariantMap object) const {
  QPointer<platform::View> panel(QVMeetingDelegate::sharedInstance()->chatView());
  QPointer<const QVChatWindowController> self(this);
  const QString notification = QString::fromLatin1(name);
  QVDispatchThreadHelp::callInMainThread([panel, self, notification, object]() mutable {
    // Callers pass meetingView with an empty value to ask for the panel; the screen change passes
    // no such key and goes out without it. If the panel is gone the value stays empty.
    if (panel && object.contains(QStringLiteral("meetingView"))) {
      object.insert(QStringLiteral("meetingView"), QVariant::fromValue<QObject*>(panel.data()));
    }
    // Null if the controller has been destroyed by now, so receivers must check it.
    object.insert(QStringLiteral("windowController"),
                  QVariant::fromValue<QObject*>(const_cast<QVChatWindowController*>(self.data())));
    QVDispatchThreadHelp::sharedInstance()->postNotificationOnMainThread(notification, object, QVariantMap(), false);
  });
}

std::optional<Size> QVChatWindowController::windowWillResize(platform::Window*, const Size& size) {
  const Size clamped = clampedSize(size);
  post("chatingWindow_windowWillResize:",
       {{QStringLiteral("meetingView"), QVariant()}, {QStringLiteral("frameSize"), platform::stringFromSize(clamped)}});
  return clamped;
}

std::optional<Rect> QVChatWindowController::windowWillUseStandardFrame(platform::Window*, const Rect& frame) {
  post("chatingWindow_windowWillUseStandardFrame:",
       {{QStringLiteral("meetingView"), QVariant()}, {QStringLiteral("newFrame"), platform::stringFromRect(frame)}});
  return frame;
}

void QVChatWindowController::windowDidChangeScreen(const platform::Notification&) {
  if (window() != nullptr && window()->isVisible()) post("chatingWindow_windowDidChangeScreen:", {});
}

void QVChatWindowController::windowWillEnterFullScreen(const platform::Notification&) {
  // The frame is stored before the change, while it is still the windowed one.
  if (auto* w = qobject_cast<QVEventWindow*>(window())) w->setInitialFrame(w->frame());
  post("chatingWindow_windowWillEnterFullScreen:", {{QStringLiteral("meetingView"), QVariant()}});
}

void QVChatWindowController::windowWillExitFullScreen(const platform::Notification&) {
  post("chatingWindow_windowWillExitFullScreen:", {{QStringLiteral("meetingView"), QVariant()}});
}

// Popovers anchored in the window would stay behind at the old place: a move closes them too.
void QVChatWindowController::windowWillMove(const platform::Notification&) {
  if (window() != nullptr && window()->isVisible()) {
    post("chatingWindow_windowWillMove:", {{QStringLiteral("meetingView"), QVariant()}});
  }
}

std::optional<bool> QVChatWindowController::windowShouldClose(platform::Window*) { return true; }
