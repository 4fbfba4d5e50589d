// platform::Application: NSApp. Keeps the key and main windows, the active state (through a seam
// tests can flip), the current event while one is dispatched, the event monitors and the modal
// sessions. One qApp event filter sees every input event first: local monitors run there before
// normal dispatch, pointer motion feeds the tracking areas, and open menus put the main run loop
// in the event-tracking mode. Main thread only.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/platform/appkit/event.h"

class QEventLoop;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace platform {

class X11GlobalInput;
class View;
class Window;

// Modal responses.
inline constexpr qint64 kModalResponseStop = -1000;
inline constexpr qint64 kModalResponseAbort = -1001;
inline constexpr qint64 kModalResponseContinue = -1002;

// Posted with the application as object when the active state changes (Qt's state or the
// tests' override).
inline constexpr char kApplicationDidBecomeActiveNotification[] = "NSApplicationDidBecomeActiveNotification";
inline constexpr char kApplicationDidResignActiveNotification[] = "NSApplicationDidResignActiveNotification";

class Application : public QObject {
  Q_OBJECT
 public:
  // Made on first use; needs the QApplication.
  static Application* shared();
  // The instance if it exists (for destructors at shutdown).
  static Application* existing();

  Window* keyWindow() const;
  Window* mainWindow() const;
  std::vector<Window*> windows() const;
  void setKeyWindow(Window* window);

  bool isActive() const;
  // Tests set the active state; nullopt reads Qt's application state again.
  void setActiveOverride(std::optional<bool> active);

  // The event being dispatched; nullptr between events.
  const Event* currentEvent() const { return current_event_; }
  // Makes a synthetic event the current one while the scope lives (restoring the previous one).
  class CurrentEventScope {
   public:
    explicit CurrentEventScope(const Event* event) : previous_(shared()->current_event_) { shared()->current_event_ = event; }
    ~CurrentEventScope() { shared()->current_event_ = previous_; }
    CurrentEventScope(const CurrentEventScope&) = delete;
    CurrentEventScope& operator=(const CurrentEventScope&) = delete;

   private:
    const Event* previous_;
  };

  // Modal sessions: runs a nested event loop in the modal-panel mode with the window
  // application-modal until stopModal (-1000), stopModalWithCode or abortModal (-1001); the stop
  // takes effect after the event being handled. Runs nest; a stop ends the innermost. A run
  // that ends otherwise (its window destroyed, the application quitting) answers -1001.
  qint64 runModalForWindow(Window* window);
  void stopModal() { stopModalWithCode(kModalResponseStop); }
  void stopModalWithCode(qint64 code);
  void abortModal() { stopModalWithCode(kModalResponseAbort); }
  Window* modalWindow() const;
  // How many modal runs are on the stack (tests).
  int modalDepth() const { return static_cast<int>(modals_.size()); }

  // Sheets. X11 has none: the sheet is a window-modal window over its parent (Window::beginSheet).
  // The did-end selector is an invokable method of the delegate taking (platform::Window*,
  // qint64, QVariant), named by the selector's first keyword; it is called once at the end.
  bool beginSheet(Window* sheet, Window* modalForWindow, QObject* modalDelegate, const char* didEndSelector,
                  const QVariant& contextInfo);
  void endSheet(Window* sheet, qint64 returnCode);
  void endSheet(Window* sheet) { endSheet(sheet, kModalResponseStop); }

  // Event monitors. A local handler sees matching events bound for our windows before they are
  // dispatched and answers the event to pass on, or nullptr to drop it. A global handler sees
  // the session's input, bound for any client (on X11 the raw input of x11_input.h, read while
  // a global monitor is installed).
  using LocalHandler = std::function<const Event*(const Event*)>;
  using GlobalHandler = std::function<void(const Event*)>;
  int addLocalMonitorForEventsMatchingMask(quint64 mask, LocalHandler handler);
  int addGlobalMonitorForEventsMatchingMask(quint64 mask, GlobalHandler handler);
  void removeMonitor(int id);
  // Whether the session's input reaches the global monitors (XInput2 was found).
  bool hasGlobalInputSource() const { return global_input_ != nullptr; }
  // Hands an event of the session's input to the matching global monitors (the X11 source
  // calls it; tests too).
  void runGlobalMonitors(const Event& e);

  // Dispatch from the views and windows (Qt's propagation is off: the responder chain rules).
  // Each event goes to its window's sendEvent, whose default is dispatchStandard.
  void dispatchMouse(View* target, QMouseEvent* e);
  void dispatchWheel(View* target, QWheelEvent* e);
  void dispatchKey(View* target, QKeyEvent* e, bool down, Window* window = nullptr);
  // The standard dispatch of one event (NSWindow's sendEvent): the activating click, then the
  // event's hitView (or the window), or for keys the key equivalents and the first responder.
  void dispatchStandard(Window* window, const Event& e);

  void windowCreated(Window* window);
  void windowGone(Window* window);
  void viewGone(View* view);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Application();
  ~Application() override;
  Event mouseEvent(View* target, QMouseEvent* e, EventType type) const;
  // Runs the local monitors; false when one dropped the event.
  bool runLocalMonitors(const Event& e);
  void trackMotion(Window* window, const QPointF& global);
  // The same for the views of a top-level widget that is no Window (a menu's custom views).
  void trackMotionOutsideWindows(QWidget* top, const QPointF& global);
  void leaveWindow(Window* window);
  void announceActiveState();
  // Hands the event to its window (or the standard dispatch without one), as the current event.
  void send(Window* window, const Event& e);
  // Keeps the windows of level 1 and above over the others while the application is active.
  void raiseLeveledWindows();

  QPointer<Window> key_window_;
  QPointer<Window> main_window_;
  std::vector<QPointer<Window>> windows_;
  std::optional<bool> active_override_;
  const Event* current_event_ = nullptr;
  struct Modal {
    QPointer<Window> window;
    QEventLoop* loop = nullptr;
    bool stopped = false;
  };
  std::vector<Modal> modals_;
  struct Monitor {
    quint64 mask = 0;
    LocalHandler local;
    GlobalHandler global;
  };
  std::map<int, Monitor> monitors_;
  std::unique_ptr<X11GlobalInput> global_input_;
  int next_monitor_ = 1;
  // The click that activated an inactive window, held back from a view that does not accept
  // first mouse, with its drags and release.
  QPointer<View> swallowed_;
  int menus_open_ = 0;
  bool announced_active_ = false;
};

}  // namespace platform
