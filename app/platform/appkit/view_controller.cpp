/*
 * Both controllers hold their object through a QPointer, which turns null if it is deleted
 * elsewhere, so the destructors never delete it twice.
 */
#include "app/platform/appkit/view_controller.h"

#include "app/platform/appkit/view.h"
#include "app/platform/appkit/window.h"

namespace platform {

namespace {
QString shortName(const QObject* o) {
  // "platform::ViewController" gives "ViewController"; a name without "::" comes back whole.
  return QString::fromLatin1(o->metaObject()->className()).section(QStringLiteral("::"), -1);
}
}  // namespace

ViewController::~ViewController() {
  // A view that no superview took belongs to its controller.
  if (view_ && view_->parentWidget() == nullptr) delete view_.data();
}

QString ViewController::className() const { return shortName(this); }

void ViewController::setView(View* view) {
  if (view_ == view) return;
  // A replaced view that still has a parent stays alive, left to that parent.
  if (view_ && view_->parentWidget() == nullptr) delete view_.data();
  view_ = view;
}

WindowController::~WindowController() { delete window_.data(); }

QString WindowController::className() const { return shortName(this); }

void WindowController::initWithWindow(Window* window) {
  // Without this return, passing the current window again would delete it and then store it.
  if (window_ == window) return;
  delete window_.data();
  window_ = window;
}

void WindowController::showWindow(const QVariant&) {
  if (window_) window_->makeKeyAndOrderFront();
}

void WindowController::close() {
  if (window_) window_->closeWindow();
}

}  // namespace platform
