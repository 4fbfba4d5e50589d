#include "app/platform/appkit/window.h"

#include "app/platform/appkit/button.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QMoveEvent>
#include <QtGui/QResizeEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>

#include <cmath>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/view.h"

namespace platform {
namespace {
QVariant windowObject(Window* w) { return QVariant::fromValue<QObject*>(w); }
}  // namespace

Window::Window() : QWidget(nullptr) {
  setAttribute(Qt::WA_QuitOnClose, false);
  Application::shared()->windowCreated(this);
}

Window::~Window() {
  if (Application* app = Application::existing()) app->windowGone(this);
}

void Window::initWithContentRect(const Rect& content, quint64 style_mask) {
  style_mask_ = style_mask;
  setStyleMask(style_mask);
  setContentView(make<View>(Rect(0, 0, content.size.width, content.size.height)));
  setContentRect(content);
}

void Window::initWithFrame(const Rect& content) {
  initWithContentRect(content, kWindowStyleMaskTitled | kWindowStyleMaskClosable | kWindowStyleMaskResizable);
}

void Window::setStyleMask(quint64 mask) {
  style_mask_ = mask;
  Qt::WindowFlags flags = isPanel() ? Qt::Tool : Qt::Window;
  if (mask == kWindowStyleMaskBorderless) flags |= Qt::FramelessWindowHint;
  setWindowFlags(flags);
}

Rect Window::frame() const {
  const QRect f = frameGeometry();
  const QRect g = geometry();
  if (!isVisible() || f == g) return content_rect_;
  const double left = g.x() - f.x();
  const double top = g.y() - f.y();
  const double right = f.right() - g.right();
  const double bottom = f.bottom() - g.bottom();
  return Rect(content_rect_.origin.x - left, content_rect_.origin.y - bottom, content_rect_.size.width + left + right,
              content_rect_.size.height + top + bottom);
}

void Window::applyQtGeometry() {
  double x = 0;
  double y = 0;
  Screen::toQtGlobal(content_rect_, &x, &y);
  applying_ = true;
  setGeometry(static_cast<int>(std::floor(x + 0.5)), static_cast<int>(std::floor(y + 0.5)),
              static_cast<int>(std::floor(content_rect_.size.width + 0.5)),
              static_cast<int>(std::floor(content_rect_.size.height + 0.5)));
  applying_ = false;
}

void Window::setContentRect(const Rect& content) {
  const Size old = content_rect_.size;
  content_rect_ = content;
  applyQtGeometry();
  if (content_view_ != nullptr && old != content.size) {
    content_view_->setFrame(Rect(0, 0, content.size.width, content.size.height));
  }
}

void Window::setFrameOrigin(const Point& origin) { setContentRect(Rect(origin, content_rect_.size)); }
void Window::setContentSize(const Size& size) { setContentRect(Rect(content_rect_.origin, size)); }

void Window::setContentView(View* view) {
  if (view == content_view_) return;
  if (content_view_ != nullptr) {
    content_view_->viewWillMoveToWindow(nullptr);
    content_view_->deleteLater();
  }
  content_view_ = view;
  if (view != nullptr) {
    view->viewWillMoveToWindow(this);
    view->setParent(this);
    view->setFrame(Rect(0, 0, content_rect_.size.width, content_rect_.size.height));
    view->setAutoresizingMask(kViewWidthSizable | kViewHeightSizable);
    view->updateQtGeometry();
    view->show();
    view->viewDidMoveToWindow();
    for (View* child : view->subviews()) child->viewDidMoveToWindow();
  }
}

void Window::makeKeyAndOrderFront() {
  orderFront();
  activateWindow();
  if (canBecomeKeyWindow()) Application::shared()->setKeyWindow(this);
}

void Window::orderFront() {
  applyQtGeometry();
  show();
  raise();
}

void Window::orderOut() {
  hide();
  if (isKeyWindow()) Application::shared()->setKeyWindow(nullptr);
}

void Window::performClose() {
  if (delegate_ != nullptr && delegate_->windowShouldClose(this).value_or(true) == false) return;
  closeWindow();
}

void Window::closeWindow() {
  closing_by_request_ = true;
  close();
  closing_by_request_ = false;
}

bool Window::isKeyWindow() const { return Application::shared()->keyWindow() == this; }
bool Window::isMainWindow() const { return Application::shared()->mainWindow() == this; }

namespace {

bool offerKeyEquivalent(View* view, const Event* e) {
  if (view == nullptr || view->isHidden()) return false;
  if (auto* button = qobject_cast<Button*>(view); button != nullptr && button->performKeyEquivalent(e)) return true;
  for (View* sub : view->subviews()) {
    if (offerKeyEquivalent(sub, e)) return true;
  }
  return false;
}

}  // namespace

bool Window::performKeyEquivalent(const Event* e) {
  return e != nullptr && e->type == EventType::KeyDown && offerKeyEquivalent(content_view_, e);
}

Responder* Window::firstResponder() const {
  if (first_responder_ != nullptr && first_responder_object_.isNull()) return const_cast<Window*>(this);
  return first_responder_ != nullptr ? first_responder_ : const_cast<Window*>(this);
}

bool Window::makeFirstResponder(Responder* responder) {
  Responder* current = firstResponder();
  if (current == responder) return true;
  if (current != this && !current->resignFirstResponder()) return false;
  first_responder_ = nullptr;
  first_responder_object_ = nullptr;
  if (responder == nullptr || responder == this) {
    first_responder_ = nullptr;
    first_responder_object_ = nullptr;
    setFocus();
    return true;
  }
  if (!responder->acceptsFirstResponder()) return false;
  const quint64 generation = ++first_responder_generation_;
  if (!responder->becomeFirstResponder()) return false;
  // A responder that handed first responder on while becoming it (a text field to its field
  // editor) keeps that choice.
  if (generation != first_responder_generation_) return true;
  first_responder_ = responder;
  View* view = dynamic_cast<View*>(responder);
  first_responder_object_ = view;
  if (view != nullptr) view->setFocus(Qt::OtherFocusReason);
  return true;
}

std::optional<Screen> Window::screen() const {
  const QList<Screen> all = Screen::screens();
  const Point centre{midX(content_rect_), midY(content_rect_)};
  for (const Screen& s : all) {
    if (pointInRect(centre, s.frame())) return s;
  }
  for (const Screen& s : all) {
    if (!isEmptyRect(intersectionRect(s.frame(), content_rect_))) return s;
  }
  return std::nullopt;
}

double Window::backingScaleFactor() const {
  const auto s = screen();
  return s ? s->backingScaleFactor() : devicePixelRatioF();
}

Point Window::convertPointToScreen(const Point& p) const {
  return Point{p.x + content_rect_.origin.x, p.y + content_rect_.origin.y};
}
Point Window::convertPointFromScreen(const Point& p) const {
  return Point{p.x - content_rect_.origin.x, p.y - content_rect_.origin.y};
}
Rect Window::convertRectToScreen(const Rect& r) const { return Rect(convertPointToScreen(r.origin), r.size); }
Rect Window::convertRectFromScreen(const Rect& r) const { return Rect(convertPointFromScreen(r.origin), r.size); }

Notification Window::notify(const char* name) {
  Notification n{QString::fromLatin1(name), windowObject(this), {}};
  NotificationCenter::defaultCenter().post(n);
  return n;
}

void Window::becameKey(bool key) {
  if (delegate_ != nullptr) {
    key ? delegate_->windowDidBecomeKey(notify("NSWindowDidBecomeKeyNotification"))
        : delegate_->windowDidResignKey(notify("NSWindowDidResignKeyNotification"));
  } else {
    notify(key ? "NSWindowDidBecomeKeyNotification" : "NSWindowDidResignKeyNotification");
  }
}

void Window::becameMain(bool main) {
  if (delegate_ != nullptr) {
    main ? delegate_->windowDidBecomeMain(notify("NSWindowDidBecomeMainNotification"))
         : delegate_->windowDidResignMain(notify("NSWindowDidResignMainNotification"));
  } else {
    notify(main ? "NSWindowDidBecomeMainNotification" : "NSWindowDidResignMainNotification");
  }
}

void Window::syncFromQt() {
  const QRect g = geometry();
  content_rect_.origin = Screen::fromQtGlobal(g.x(), g.y(), g.width(), g.height()).origin;
}

void Window::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  if (applying_) return;
  const QRect g = geometry();
  const Rect moved = Screen::fromQtGlobal(g.x(), g.y(), content_rect_.size.width, content_rect_.size.height);
  if (moved.origin == content_rect_.origin) return;
  // X11 announces no move before it happens: the will-move message comes just before did-move.
  Notification will = notify("NSWindowWillMoveNotification");
  if (delegate_ != nullptr) delegate_->windowWillMove(will);
  content_rect_.origin = moved.origin;
  Notification did = notify("NSWindowDidMoveNotification");
  if (delegate_ != nullptr) delegate_->windowDidMove(did);
}

void Window::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Size size{static_cast<double>(e->size().width()), static_cast<double>(e->size().height())};
  if (std::lround(size.width) == std::lround(content_rect_.size.width) &&
      std::lround(size.height) == std::lround(content_rect_.size.height)) {
    return;  // our own setContentRect
  }
  if (delegate_ != nullptr) {
    if (auto wanted = delegate_->windowWillResize(this, size)) size = *wanted;
  }
  const double top = content_rect_.origin.y + content_rect_.size.height;  // the top edge stays
  content_rect_ = Rect(content_rect_.origin.x, top - size.height, size.width, size.height);
  syncFromQt();
  if (content_view_ != nullptr) content_view_->setFrame(Rect(0, 0, size.width, size.height));
  if (e->size() != QSize(static_cast<int>(size.width), static_cast<int>(size.height))) applyQtGeometry();
  Notification did = notify("NSWindowDidResizeNotification");
  if (delegate_ != nullptr) delegate_->windowDidResize(did);
}

void Window::closeEvent(QCloseEvent* e) {
  if (!closing_by_request_ && delegate_ != nullptr && delegate_->windowShouldClose(this).value_or(true) == false) {
    e->ignore();
    return;
  }
  Notification will = notify("NSWindowWillCloseNotification");
  if (delegate_ != nullptr) delegate_->windowWillClose(will);
  if (isKeyWindow()) Application::shared()->setKeyWindow(nullptr);
  e->accept();
}

void Window::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::WindowStateChange) {
    auto* change = static_cast<QWindowStateChangeEvent*>(e);
    const Qt::WindowStates was = change->oldState();
    const Qt::WindowStates now = windowState();
    if (!(was & Qt::WindowMinimized) && (now & Qt::WindowMinimized)) {
      if (delegate_) delegate_->windowWillMiniaturize(notify("NSWindowWillMiniaturizeNotification"));
      if (delegate_) delegate_->windowDidMiniaturize(notify("NSWindowDidMiniaturizeNotification"));
    } else if ((was & Qt::WindowMinimized) && !(now & Qt::WindowMinimized)) {
      if (delegate_) delegate_->windowDidDeminiaturize(notify("NSWindowDidDeminiaturizeNotification"));
    }
    if (!(was & Qt::WindowFullScreen) && (now & Qt::WindowFullScreen)) {
      if (delegate_) delegate_->windowWillEnterFullScreen(notify("NSWindowWillEnterFullScreenNotification"));
      if (delegate_) delegate_->windowDidEnterFullScreen(notify("NSWindowDidEnterFullScreenNotification"));
    } else if ((was & Qt::WindowFullScreen) && !(now & Qt::WindowFullScreen)) {
      if (delegate_) delegate_->windowWillExitFullScreen(notify("NSWindowWillExitFullScreenNotification"));
      if (delegate_) delegate_->windowDidExitFullScreen(notify("NSWindowDidExitFullScreenNotification"));
    }
  } else if (e->type() == QEvent::ActivationChange) {
    if (isActiveWindow() && canBecomeKeyWindow()) Application::shared()->setKeyWindow(this);
  }
}

bool Window::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::Expose:
      if (delegate_) delegate_->windowDidExpose(notify("NSWindowDidExposeNotification"));
      break;
    case QEvent::UpdateRequest:
      if (delegate_) delegate_->windowDidUpdate(notify("NSWindowDidUpdateNotification"));
      break;
    case QEvent::ScreenChangeInternal: {
      const auto s = screen();
      const int index = s ? s->index() : -1;
      if (index != last_screen_) {
        last_screen_ = index;
        if (delegate_) delegate_->windowDidChangeScreen(notify("NSWindowDidChangeScreenNotification"));
      }
      if (devicePixelRatioF() != last_ratio_) {
        last_ratio_ = devicePixelRatioF();
        if (delegate_) {
          delegate_->windowDidChangeBackingProperties(notify("NSWindowDidChangeBackingPropertiesNotification"));
        }
      }
      break;
    }
    default:
      break;
  }
  return QWidget::event(e);
}

void Window::keyPressEvent(QKeyEvent* e) {
  e->accept();
  Application::shared()->dispatchKey(nullptr, e, true, this);
}

void Window::keyReleaseEvent(QKeyEvent* e) {
  e->accept();
  Application::shared()->dispatchKey(nullptr, e, false, this);
}

}  // namespace platform
