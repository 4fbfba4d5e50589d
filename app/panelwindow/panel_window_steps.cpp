#include "app/panelwindow/panel_window_steps.h"

#include <QtCore/QPointer>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/windowbase/qv_meeting_window.h"
#include "app/platform/appkit/class_registry.h"
#include "app/platform/foundation/run_loop.h"
#include "app/util/qv_dispatch_thread_help.h"

namespace panel_windows {

platform::Window* makeWindow(const QString& className, const platform::Rect& frame, const platform::Rect& fallback,
                             quint64 style) {
  const platform::Rect content = frame.size.width <= 0 || frame.size.height <= 0 ? fallback : frame;
  platform::Window* w =
      platform::ClassRegistry::makeWindow(className, content, style, platform::kBackingStoreBuffered, true);
  if (w == nullptr) return nullptr;
  w->setOpaque(false);
  w->setAlphaValue(1.0);
  // Its fixed size gives way to a smaller screen: the title bar and every control stay on it.
  w->keepInsideScreen();
  return w;
}

platform::Window* makePanelWindow(const QString& className, const platform::Rect& frame,
                                  const platform::Rect& fallback) {
  platform::Window* w = makeWindow(className, frame, fallback);
  if (w == nullptr) return nullptr;
  w->setLevel(1);
  setPanelBackground(w, platform::Color::whiteColor());
  return w;
}

void setPanelBackground(platform::Window* w, const platform::Color& colour) {
  if (auto* panel = qobject_cast<QVMeetingWindow*>(w)) {
    panel->setBackgroundColor(colour);
  } else {
    w->setBackgroundColor(colour);
  }
}

void finishSetUp(MyMeetingWindowController* controller) {
  QVDispatchThreadHelp::callInMainThread([controller] { controller->windowDidLoad(); }, true);
  if (controller->window() != nullptr) controller->window()->center();
}

void removeFromRegistryLater(MyMeetingWindowController* controller, const QString& key) {
  QPointer<MyMeetingWindowController> self(controller);
  // The default mode only: a modal run of the panel returns first, so that its caller still finds
  // the content view it holds when it reads the answer.
  auto cleanUp = [self, key](platform::Timer&) {
    if (self.isNull()) return;
    if (platform::Window* w = self->window()) w->setDelegate(nullptr);
    QVMeetingDelegate* coordinator = QVMeetingDelegate::sharedInstance();
    // Only the registered controller takes its entry out (and with it itself).
    if (coordinator->hasWindowController(key) && coordinator->getWindowControllerWithKey(key) == self.data()) {
      coordinator->removeWindowControllerWithKey(key);
    }
  };
  platform::RunLoop::main()->addTimer(platform::Timer::timer(0, false, cleanUp),
                                      QString::fromLatin1(platform::kDefaultRunLoopMode));
}

}  // namespace panel_windows
