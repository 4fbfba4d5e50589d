#include "app/platform/appkit/application.h"

#include <QtCore/QEventLoop>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <functional>
#include <memory>

#include "app/platform/appkit/cursor.h"
#include "app/platform/appkit/view.h"
#include "app/platform/appkit/window.h"
#include "app/platform/appkit/x11_input.h"
#include "app/platform/foundation/clock.h"
#include "app/platform/foundation/notification_center.h"
#include "app/platform/foundation/run_loop.h"

namespace platform {
namespace {

Application* g_app = nullptr;

EventType pressType(Qt::MouseButton b) {
  return b == Qt::LeftButton ? EventType::LeftMouseDown : b == Qt::RightButton ? EventType::RightMouseDown : EventType::OtherMouseDown;
}
EventType releaseType(Qt::MouseButton b) {
  return b == Qt::LeftButton ? EventType::LeftMouseUp : b == Qt::RightButton ? EventType::RightMouseUp : EventType::OtherMouseUp;
}
EventType dragType(Qt::MouseButtons b) {
  if (b & Qt::LeftButton) return EventType::LeftMouseDragged;
  if (b & Qt::RightButton) return EventType::RightMouseDragged;
  return b ? EventType::OtherMouseDragged : EventType::MouseMoved;
}

EventType typeOf(const QMouseEvent* e) {
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      return pressType(e->button());
    case QEvent::MouseButtonRelease:
      return releaseType(e->button());
    default:
      return dragType(e->buttons());
  }
}

Window* windowOf(QObject* o) {
  if (!o->isWidgetType()) return nullptr;
  return qobject_cast<Window*>(static_cast<QWidget*>(o)->window());
}

void collectViews(View* v, std::vector<QPointer<View>>* out) {
  if (v == nullptr || v->isHidden()) return;
  out->push_back(v);
  for (View* child : v->subviews()) collectViews(child, out);
}

bool isModifierKey(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
         key == Qt::Key_CapsLock || key == Qt::Key_AltGr;
}

// Keeps the current event while it is dispatched (nested dispatch restores the outer one).
struct CurrentEvent {
  CurrentEvent(const Event** slot, const Event* e) : slot_(slot), previous_(*slot) { *slot = e; }
  ~CurrentEvent() { *slot_ = previous_; }
  const Event** slot_;
  const Event* previous_;
};

}  // namespace

Application::~Application() {
  // qApp deletes its children before the process ends: windows that outlive it must not reach
  // this object through existing().
  if (g_app == this) g_app = nullptr;
}

Application::Application() {
  qApp->installEventFilter(this);
  announced_active_ = isActive();
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { announceActiveState(); });
}

void Application::setActiveOverride(std::optional<bool> active) {
  active_override_ = active;
  announceActiveState();
}

void Application::announceActiveState() {
  const bool active = isActive();
  if (active == announced_active_) return;
  announced_active_ = active;
  NotificationCenter::defaultCenter().postNotificationName(
      QString::fromLatin1(active ? kApplicationDidBecomeActiveNotification : kApplicationDidResignActiveNotification),
      QVariant::fromValue<QObject*>(this));
}

Application* Application::shared() {
  if (g_app == nullptr) {
    g_app = new Application();  // lives to the end of the process
    g_app->setParent(qApp);
  }
  return g_app;
}

Application* Application::existing() { return g_app; }

Window* Application::keyWindow() const { return key_window_.data(); }
Window* Application::mainWindow() const { return main_window_.data(); }

std::vector<Window*> Application::windows() const {
  std::vector<Window*> list;
  for (const auto& w : windows_) {
    if (w) list.push_back(w.data());
  }
  return list;
}

void Application::windowCreated(Window* window) { windows_.push_back(window); }

void Application::windowGone(Window* window) {
  windows_.erase(std::remove_if(windows_.begin(), windows_.end(),
                                [&](const QPointer<Window>& w) { return w.isNull() || w.data() == window; }),
                 windows_.end());
  if (key_window_ == window) key_window_ = nullptr;
  if (main_window_ == window) main_window_ = nullptr;
}

void Application::viewGone(View* view) {
  if (swallowed_ == view) swallowed_ = nullptr;
}

void Application::setKeyWindow(Window* window) {
  if (window == key_window_) return;
  QPointer<Window> old = key_window_;
  key_window_ = window;
  if (old) old->becameKey(false);
  if (window != nullptr) window->becameKey(true);
  if (window != nullptr && window->canBecomeMainWindow() && main_window_ != window) {
    QPointer<Window> old_main = main_window_;
    main_window_ = window;
    if (old_main) old_main->becameMain(false);
    window->becameMain(true);
  }
  if (window != nullptr && window->level() <= kNormalWindowLevel) raiseLeveledWindows();
}

void Application::raiseLeveledWindows() {
  if (!isActive()) return;
  for (const auto& w : windows_) {
    if (w && w->isVisible() && w->level() > kNormalWindowLevel) w->raise();
  }
}

bool Application::isActive() const {
  if (active_override_) return *active_override_;
  return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

qint64 Application::runModalForWindow(Window* window) {
  if (window == nullptr) return kModalResponseAbort;
  QPointer<Window> guard(window);
  const bool was_visible = window->isVisible();
  const Qt::WindowModality old = window->windowModality();
  // The window it stands over: the key window, else the main window.
  Window* over = keyWindow() != window && keyWindow() != nullptr ? keyWindow() : mainWindow();
  if (over == window) over = nullptr;
  const bool was_dialog = window->dialogParent() != nullptr;
  if (old != Qt::ApplicationModal || (over != nullptr && !was_dialog)) {
    if (was_visible) window->hide();  // modality and type change only while hidden
    window->setWindowModality(Qt::ApplicationModal);
    if (!was_dialog) window->setDialogParent(over);
  }
  // A window not on screen yet comes up centred.
  if (!was_visible) window->center();
  window->makeKeyAndOrderFront();
  RunLoop::ModeScope modal(QString::fromLatin1(kModalPanelRunLoopMode), RunLoop::main());
  QEventLoop loop;
  const size_t index = modals_.size();
  modals_.push_back(Modal{window, &loop, false});
  // A run whose window goes away ends as aborted.
  QMetaObject::Connection gone = connect(window, &QObject::destroyed, &loop, [&loop] { loop.exit(0); });
  const int exited = loop.exec();
  disconnect(gone);
  const bool stopped = modals_[index].stopped;
  modals_.pop_back();
  if (guard != nullptr && !guard->isVisible()) {
    guard->setWindowModality(old);
    if (!was_dialog) guard->setDialogParent(nullptr);
  }
  return stopped ? static_cast<qint64>(exited) : kModalResponseAbort;
}

void Application::stopModalWithCode(qint64 code) {
  if (modals_.empty()) return;
  // exit() returns from the loop once the event being handled is done.
  modals_.back().stopped = true;
  modals_.back().loop->exit(static_cast<int>(code));
}

Window* Application::modalWindow() const { return modals_.empty() ? nullptr : modals_.back().window.data(); }

bool Application::beginSheet(Window* sheet, Window* modalForWindow, QObject* modalDelegate, const char* didEndSelector,
                             const QVariant& contextInfo) {
  if (sheet == nullptr || modalForWindow == nullptr) return false;
  QPointer<QObject> delegate(modalDelegate);
  QPointer<Window> sheet_window(sheet);
  const QByteArray name = QByteArray(didEndSelector != nullptr ? didEndSelector : "").split(':').first();
  return modalForWindow->beginSheet(sheet, [delegate, sheet_window, name, contextInfo](qint64 code) {
    if (delegate.isNull() || name.isEmpty()) return;
    QMetaObject::invokeMethod(delegate.data(), name.constData(), Qt::DirectConnection,
                              Q_ARG(platform::Window*, sheet_window.data()), Q_ARG(qint64, code),
                              Q_ARG(QVariant, contextInfo));
  });
}

void Application::endSheet(Window* sheet, qint64 returnCode) {
  if (sheet != nullptr && sheet->sheetParent() != nullptr) sheet->sheetParent()->endSheet(sheet, returnCode);
}

int Application::addLocalMonitorForEventsMatchingMask(quint64 mask, LocalHandler handler) {
  const int id = next_monitor_++;
  monitors_[id] = Monitor{mask, std::move(handler), nullptr};
  return id;
}

int Application::addGlobalMonitorForEventsMatchingMask(quint64 mask, GlobalHandler handler) {
  const int id = next_monitor_++;
  monitors_[id] = Monitor{mask, nullptr, std::move(handler)};
  if (!global_input_) global_input_ = X11GlobalInput::open([this](const Event& e) { runGlobalMonitors(e); });
  return id;
}

void Application::removeMonitor(int id) {
  monitors_.erase(id);
  const bool any_global = std::any_of(monitors_.begin(), monitors_.end(), [](const auto& m) { return m.second.global != nullptr; });
  // Later: a global handler may remove its monitor while the source is handing out events.
  if (!any_global && global_input_) global_input_.release()->deleteLater();
}

void Application::runGlobalMonitors(const Event& e) {
  const quint64 bit = eventMaskFromType(e.type);
  std::vector<GlobalHandler> handlers;
  for (const auto& [id, m] : monitors_) {
    if (m.global && (m.mask & bit)) handlers.push_back(m.global);
  }
  for (const GlobalHandler& h : handlers) h(&e);
}

bool Application::runLocalMonitors(const Event& e) {
  if (monitors_.empty()) return true;
  const quint64 bit = eventMaskFromType(e.type);
  std::vector<LocalHandler> handlers;
  for (const auto& [id, m] : monitors_) {
    if (m.local && (m.mask & bit)) handlers.push_back(m.local);
  }
  CurrentEvent current(&current_event_, &e);
  const Event* passing = &e;
  for (const LocalHandler& h : handlers) {
    passing = h(passing);
    if (passing == nullptr) return false;
  }
  return true;
}

Event Application::mouseEvent(View* target, QMouseEvent* e, EventType type) const {
  Event ev;
  ev.type = type;
  ev.locationInWindow = target->windowLocation(e->position());
  ev.modifierFlags = modifierFlagsForQt(e->modifiers());
  ev.clickCount = e->type() == QEvent::MouseButtonDblClick ? 2 : (type == EventType::MouseMoved ? 0 : 1);
  ev.buttonNumber = e->button() == Qt::LeftButton ? 0 : e->button() == Qt::RightButton ? 1 : 2;
  ev.timestamp = Clock::steadySeconds();
  ev.window = target->window();
  return ev;
}

void Application::send(Window* window, const Event& e) {
  CurrentEvent current(&current_event_, &e);
  if (window != nullptr) {
    window->sendEvent(&e);
  } else {
    dispatchStandard(nullptr, e);
  }
}

void Application::dispatchMouse(View* target, QMouseEvent* e) {
  const EventType type = typeOf(e);
  if (type == EventType::MouseMoved) return;  // motion goes to tracking areas and the window
  Event ev = mouseEvent(target, e, type);
  ev.hitView = target;
  send(target->window(), ev);
}

void Application::dispatchStandard(Window* window, const Event& ev) {
  QPointer<View> target = ev.hitView;
  switch (ev.type) {
    case EventType::KeyDown:
    case EventType::KeyUp:
    case EventType::FlagsChanged: {
      Responder* responder = window != nullptr ? window->firstResponder() : static_cast<Responder*>(target.data());
      if (responder == nullptr) return;
      if (ev.type == EventType::FlagsChanged) {
        responder->flagsChanged(&ev);
      } else if (ev.type == EventType::KeyDown && window != nullptr && window->performKeyEquivalent(&ev)) {
        return;
      } else if (ev.type == EventType::KeyDown) {
        responder->keyDown(&ev);
      } else {
        responder->keyUp(&ev);
      }
      return;
    }
    default:
      break;
  }
  if (target == nullptr) {
    // Motion and presses nobody under the pointer took go to the window itself.
    if (window == nullptr) return;
    if (ev.type == EventType::MouseMoved) window->mouseMoved(&ev);
    if (ev.type == EventType::LeftMouseDown) window->mouseDown(&ev);
    return;
  }
  const EventType type = ev.type;
  const bool press = type == EventType::LeftMouseDown || type == EventType::RightMouseDown || type == EventType::OtherMouseDown;
  const bool release = type == EventType::LeftMouseUp || type == EventType::RightMouseUp || type == EventType::OtherMouseUp;
  const bool drag = type == EventType::LeftMouseDragged || type == EventType::RightMouseDragged ||
                    type == EventType::OtherMouseDragged;
  if (press) {
    swallowed_ = nullptr;
    Window* w = target->window();
    if (w != nullptr && !w->isKeyWindow() && w->canBecomeKeyWindow()) {
      const bool first_mouse = target->acceptsFirstMouse(&ev);
      w->makeKeyAndOrderFront();
      if (!first_mouse) {
        swallowed_ = target.data();  // this click only activates the window
        return;
      }
    }
  } else if ((release || drag) && swallowed_ == target) {
    if (release) swallowed_ = nullptr;
    return;
  }
  if (target == nullptr) return;
  switch (type) {
    case EventType::LeftMouseDown: target->mouseDown(&ev); break;
    case EventType::LeftMouseUp: target->mouseUp(&ev); break;
    case EventType::RightMouseDown: target->rightMouseDown(&ev); break;
    case EventType::RightMouseUp: target->rightMouseUp(&ev); break;
    case EventType::OtherMouseDown: target->otherMouseDown(&ev); break;
    case EventType::OtherMouseUp: target->otherMouseUp(&ev); break;
    case EventType::LeftMouseDragged:
    case EventType::RightMouseDragged:
    case EventType::OtherMouseDragged: target->mouseDragged(&ev); break;
    case EventType::ScrollWheel: target->scrollWheel(&ev); break;
    case EventType::MouseEntered: target->mouseEntered(&ev); break;
    case EventType::MouseExited: target->mouseExited(&ev); break;
    case EventType::MouseMoved: target->mouseMoved(&ev); break;
    default: break;
  }
}

void Application::dispatchWheel(View* target, QWheelEvent* e) {
  Event ev;
  ev.type = EventType::ScrollWheel;
  ev.locationInWindow = target->windowLocation(e->position());
  ev.modifierFlags = modifierFlagsForQt(e->modifiers());
  ev.deltaX = e->angleDelta().x() / 120.0;
  ev.deltaY = e->angleDelta().y() / 120.0;
  ev.timestamp = Clock::steadySeconds();
  ev.window = target->window();
  ev.hitView = target;
  send(ev.window, ev);
}

void Application::dispatchKey(View* target, QKeyEvent* e, bool down, Window* window) {
  Window* w = window != nullptr ? window : (target != nullptr ? target->window() : nullptr);
  Event ev = Event::fromKey(*e, down, w);
  if (isModifierKey(e->key())) ev.type = EventType::FlagsChanged;
  ev.hitView = target;
  send(w, ev);
}

namespace {

struct TrackingCall {
  QPointer<View> view;
  std::shared_ptr<TrackingArea> area;
  EventType type;
};

// The entered, exited and moved events that the pointer at `location` (the views' window space)
// brings to the tracking areas of `views`, each area's inside flag brought up to date.
std::vector<TrackingCall> trackingCalls(const std::vector<QPointer<View>>& views, const Point& location,
                                        const std::function<bool(unsigned)>& active) {
  std::vector<TrackingCall> calls;
  for (const QPointer<View>& view : views) {
    for (const auto& area : view->trackingAreas()) {
      const unsigned options = area->options();
      if (!active(options)) continue;
      const Rect r = view->convertRectToView((options & kTrackingInVisibleRect) ? view->visibleRect() : area->rect(), nullptr);
      const bool inside = pointInRect(location, r);
      if (inside != area->inside) {
        area->inside = inside;
        if (options & kTrackingMouseEnteredAndExited) {
          calls.push_back({view, area, inside ? EventType::MouseEntered : EventType::MouseExited});
        }
      }
      if (inside && (options & kTrackingMouseMoved)) calls.push_back({view, area, EventType::MouseMoved});
    }
  }
  return calls;
}

Event trackingEvent(const TrackingCall& c, const Point& location, Window* window) {
  Event ev;
  ev.type = c.type;
  ev.locationInWindow = location;
  ev.window = window;
  ev.trackingArea = c.area.get();
  ev.userData = c.area->userInfo();
  ev.timestamp = Clock::steadySeconds();
  ev.hitView = c.view.data();
  return ev;
}

}  // namespace

void Application::trackMotion(Window* window, const QPointF& global) {
  const QPointF local = window->mapFromGlobal(global);
  const Point location{local.x(), window->contentRect().size.height - local.y()};
  std::vector<QPointer<View>> views;
  collectViews(window->contentView(), &views);
  const std::vector<TrackingCall> calls = trackingCalls(views, location, [&](unsigned options) {
    return (options & kTrackingActiveAlways) || window->isKeyWindow() ||
           ((options & kTrackingActiveInActiveApp) && isActive());
  });
  QPointer<Window> alive(window);
  for (const TrackingCall& c : calls) {
    if (!alive) return;  // a handler closed it
    if (!c.view) continue;
    send(window, trackingEvent(c, location, window));
  }
  if (alive && window->acceptsMouseMovedEvents()) {
    Event ev;
    ev.type = EventType::MouseMoved;
    ev.locationInWindow = location;
    ev.window = window;
    ev.timestamp = Clock::steadySeconds();
    send(window, ev);
  }
}

void Application::trackMotionOutsideWindows(QWidget* top, const QPointF& global) {
  // Each root view has a window space of its own (View::windowLocation). An open menu holds the
  // input, so its views' areas are all active.
  std::vector<std::pair<QPointer<View>, Point>> roots;
  for (View* root : top->findChildren<View*>()) {
    if (root->superview() != nullptr || root->isHidden()) continue;
    roots.emplace_back(root, root->windowLocation(root->mapFromGlobal(global)));
  }
  for (const auto& [root, location] : roots) {
    if (!root) continue;
    std::vector<QPointer<View>> views;
    collectViews(root, &views);
    for (const TrackingCall& c : trackingCalls(views, location, [](unsigned) { return true; })) {
      if (c.view) send(nullptr, trackingEvent(c, location, nullptr));
    }
  }
}

void Application::leaveWindow(Window* window) {
  // Leaving the window is motion out of every area in it.
  trackMotion(window, window->mapToGlobal(QPointF(-100000, -100000)));
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
      if (!watched->isWidgetType()) break;
      auto* mouse = static_cast<QMouseEvent*>(event);
      auto* widget = static_cast<QWidget*>(watched);
      Window* window = windowOf(watched);
      Event ev;
      ev.type = typeOf(mouse);
      const QPointF in_top = widget->mapTo(widget->window(), mouse->position());
      const double height = window != nullptr ? window->contentRect().size.height : widget->window()->height();
      ev.locationInWindow = Point{in_top.x(), height - in_top.y()};
      if (window == nullptr) {  // a menu's custom view: the space of the view's own root
        for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
          if (auto* view = qobject_cast<View*>(w)) {
            ev.locationInWindow = view->windowLocation(view->mapFrom(widget, mouse->position()));
            break;
          }
        }
      }
      ev.modifierFlags = modifierFlagsForQt(mouse->modifiers());
      ev.clickCount = event->type() == QEvent::MouseButtonDblClick ? 2 : 1;
      ev.window = window;
      ev.timestamp = Clock::steadySeconds();
      if (!runLocalMonitors(ev)) return true;
      if (event->type() == QEvent::MouseMove) Cursor::pointerMoved();
      if (event->type() == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
        if (window != nullptr) {
          trackMotion(window, mouse->globalPosition());
        } else if (qobject_cast<QMenu*>(widget->window()) != nullptr) {
          trackMotionOutsideWindows(widget->window(), mouse->globalPosition());
        }
      }
      break;
    }
    case QEvent::Leave:
      if (auto* window = qobject_cast<Window*>(watched)) leaveWindow(window);
      if (auto* menu = qobject_cast<QMenu*>(watched)) trackMotionOutsideWindows(menu, menu->mapToGlobal(QPointF(-100000, -100000)));
      break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      if (!watched->isWidgetType()) break;
      auto* key = static_cast<QKeyEvent*>(event);
      Event ev = Event::fromKey(*key, event->type() == QEvent::KeyPress, windowOf(watched));
      if (isModifierKey(key->key())) ev.type = EventType::FlagsChanged;
      if (!runLocalMonitors(ev)) return true;
      break;
    }
    case QEvent::Show:
      if (qobject_cast<QMenu*>(watched) != nullptr) {
        ++menus_open_;
        RunLoop::main()->pushMode(QString::fromLatin1(kEventTrackingRunLoopMode));
      }
      break;
    case QEvent::Hide:
      if (qobject_cast<QMenu*>(watched) != nullptr && menus_open_ > 0) {
        --menus_open_;
        RunLoop::main()->popMode();
      }
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace platform
