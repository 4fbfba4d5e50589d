// platform::ViewController and WindowController: NSViewController and NSWindowController.
// A view controller holds its view (deleting it at the end unless a superview has taken it);
// setView calls viewDidLoad hooks as the subclass decides. A window controller owns its window,
// shows and closes it. Main thread only.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <memory>

#include "app/platform/appkit/event.h"

namespace platform {

class View;
class Window;

class ViewController : public QObject, public Responder {
  Q_OBJECT
 public:
  ViewController() = default;
  ~ViewController() override;
  QString className() const;

  View* view() const { return view_; }
  virtual void setView(View* view);
  virtual void viewDidLoad() {}

 private:
  QPointer<View> view_;
};

class WindowController : public QObject, public Responder {
  Q_OBJECT
 public:
  WindowController() = default;
  ~WindowController() override;
  QString className() const;

  // Takes ownership of the window (nullptr for none).
  virtual void initWithWindow(Window* window);
  Window* window() const { return window_; }
  virtual void windowDidLoad() {}
  void showWindow(const QVariant& sender = {});
  void close();

 private:
  QPointer<Window> window_;
};

}  // namespace platform
