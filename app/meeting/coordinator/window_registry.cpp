// The window-controller registry of QVMeetingDelegate.
#include "app/meeting/coordinator/window_registry.h"

#include "app/meeting/coordinator/object_answer.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/appkit/screen.h"
#include "app/platform/appkit/view_controller.h"
#include "app/platform/appkit/window.h"

namespace {

// Chooses the top right placement in place(), so it must stay equal to the entry in
// registryKeys().
const QString kASStreamKey = QStringLiteral("MyASStreamWindowControllerKey");

// The whole screen, unlike the visible frame that centre() uses; an empty rectangle at the origin
// when there is no main screen.
platform::Rect mainScreenFrame() {
  const std::optional<platform::Screen> screen = platform::Screen::mainScreen();
  return screen ? screen->frame() : platform::Rect{};
}

// NSWindow's center: across the middle of the main screen's visible frame, somewhat above its
// vertical middle (a third of the free height above the window, two thirds below).
void centre(platform::Window* window) {
  const std::optional<platform::Screen> screen = platform::Screen::mainScreen();
  const platform::Rect area = screen ? screen->visibleFrame() : platform::Rect{};
  const platform::Rect frame = window->frame();
  // The origin is the lower left corner and y grows upwards. For an 800 by 600 window in a 1440 by
  // 900 area at 0, 0, x is 640 / 2 = 320 and y is 300 * 2 / 3 = 200, leaving 100 above.
  window->setFrameOrigin({area.origin.x + (area.size.width - frame.size.width) / 2,
                          area.origin.y + (area.size.height - frame.size.height) * 2 / 3});
}

void place(const QString& key, platform::Window* window) {
  if (window == nullptr) return;
  if (key != kASStreamKey) {
    centre(window);
    return;
  }
  const platform::Rect screen = mainScreenFrame();
  const platform::Rect frame = window->frame();
  // Keeps 60 free at the right and 80 at the top: a 400 by 100 window on a 1440 by 900 screen at
  // 0, 0 goes to 980, 720.
  window->setFrameOrigin({screen.origin.x + screen.size.width - frame.size.width - 60,
                          screen.origin.y + screen.size.height - frame.size.height - 80});
}

}  // namespace

const QStringList& WindowRegistry::registryKeys() {
  static const QStringList keys = {
      QStringLiteral("MyChatWindowControllerKey"),      QStringLiteral("MyAboutWindowControllerKey"),
      QStringLiteral("MyLoginWindowControllerKey"),     QStringLiteral("MyMeetingWindowControllerKey"),
      QStringLiteral("MyCameraWindowControllerKey"),    QStringLiteral("MyAddressWindowControllerKey"),
      QStringLiteral("MyNetworkWindowControllerKey"),   QStringLiteral("MyMessageWindowControllerKey"),
      QStringLiteral("MySetNameWindowControllerKey"),   QStringLiteral("MyRoomHostWindowControllerKey"),
      QStringLiteral("MyCallPhoneWindowControllerKey"), QStringLiteral("MyWhiteboardWindowControllerKey"),
      QStringLiteral("MyMicphoneWindowControllerKey"),  QStringLiteral("MyInviteUserWindowControllerKey"),
      QStringLiteral("MyLeaveWindowControllerKey"),     QStringLiteral("MyTerminateWindowControllerKey"),
      QStringLiteral("MyShareAppWindowControllerKey"),  QStringLiteral("MyASStreamWindowControllerKey"),
      QStringLiteral("MyShareDataWindowControllerKey"),
  };
  return keys;
}

// A controller already made for the key is left alone; a new factory takes effect only once that
// controller has been removed.
bool WindowRegistry::registerWindowControllerFactory(const QString& key, Factory factory) {
  if (!registryKeys().contains(key)) return false;
  if (factory) {
    factories_.insert(key, std::move(factory));
  } else {
    factories_.remove(key);
  }
  return true;
}

platform::WindowController* WindowRegistry::getWindowControllerWithKey(const QString& key) {
  if (key.isEmpty()) return nullptr;
  const auto found = windowControllers_.constFind(key);
  // A kept controller is answered without being placed again, so a window that was moved stays
  // where it is.
  if (found != windowControllers_.constEnd()) return found->get();
  for (const QString& listed : registryKeys()) {
    if (listed != key) continue;
    const auto factory = factories_.constFind(listed);
    WindowControllerRef made = factory != factories_.constEnd() ? (*factory)() : nullptr;
    // A missing factory or a null answer is not remembered, so the next ask tries again.
    if (!made) return nullptr;
    // Kept before its window is asked for, so a lookup of the same key during placement would find
    // this controller instead of making a second one.
    windowControllers_.insert(key, made);
    place(key, made->window());
    // The registry keeps the ownership; callers must not delete this pointer or count on it after
    // the key is removed.
    return made.get();
  }
  return nullptr;
}

// Only looks, while the lookups below make a missing controller.
bool WindowRegistry::hasWindowController(const QString& key) const {
  return !key.isEmpty() && windowControllers_.contains(key);
}

void WindowRegistry::removeWindowControllerWithKey(const QString& key) {
  // Drops the registry's reference only; the controller lives on while someone else shares it.
  if (windowControllers_.contains(key)) windowControllers_.remove(key);
}

platform::View* WindowRegistry::viewWithKey(const QString& key) {
  platform::WindowController* controller = getWindowControllerWithKey(key);
  if (controller == nullptr || controller->window() == nullptr) return nullptr;
  return controller->window()->contentView();
}

platform::ViewController* WindowRegistry::viewControllerWithKey(const QString& key) {
  platform::WindowController* controller = getWindowControllerWithKey(key);
  if (controller == nullptr) return nullptr;
  // The cast gives null when the answer is not a view controller.
  return qobject_cast<platform::ViewController*>(objectAnswerOf(controller, "viewController"));
}

void WindowRegistry::showWindowWithKey(const QString& key) {
  platform::WindowController* controller = getWindowControllerWithKey(key);
  if (controller != nullptr && controller->window() != nullptr) controller->window()->makeKeyAndOrderFront();
}

void QVMeetingDelegate::showMeetingWindowViewController(bool) {
  // Uses the delegate's own pointer and not the registry, so nothing is made here: without a
  // meeting window the call does nothing.
  platform::WindowController* controller = meetingWindowController_.data();
  if (controller != nullptr && controller->window() != nullptr) controller->window()->makeKeyAndOrderFront();
}
