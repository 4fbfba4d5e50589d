#include "app/platform/appkit/window.h"

#include "app/platform/appkit/button.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QMoveEvent>
#include <QtGui/QResizeEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>

#include <cmath>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/text_field.h"
#include "app/platform/appkit/view.h"

namespace platform {
namespace {
QVariant windowObject(Window* w) { return QVariant::fromValue<QObject*>(w); }

int rounded(double v) { return static_cast<int>(std::floor(v + 0.5)); }

constexpr int kStandardButtons[] = {kWindowCloseButton, kWindowMiniaturizeButton, kWindowZoomButton,
                                    kWindowToolbarButton, kWindowFullScreenButton};
}  // namespace

void WindowButton::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (window_ != nullptr) window_->standardButtonChanged();
}

Window::Window() : QWidget(nullptr) {
  setAttribute(Qt::WA_QuitOnClose, false);
  Application::shared()->windowCreated(this);
}

Window::~Window() {
  // A sheet still up ends as aborted, so that whoever waits for it hears once.
  if (Window* sheet = attached_sheet_.data()) endSheet(sheet, kModalResponseAbort);
  if (Window* parent = sheet_parent_.data()) {
    parent->attached_sheet_ = nullptr;
    parent->sheet_completion_ = nullptr;
  }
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
  buttons_.clear();
  if (mask & kWindowStyleMaskTitled) {
    for (int type : kStandardButtons) {
      bool enabled = true;
      if (type == kWindowCloseButton) enabled = mask & kWindowStyleMaskClosable;
      if (type == kWindowMiniaturizeButton) enabled = mask & kWindowStyleMaskMiniaturizable;
      if (type == kWindowZoomButton || type == kWindowFullScreenButton) enabled = mask & kWindowStyleMaskResizable;
      buttons_.push_back(std::make_unique<WindowButton>(this, type, enabled));
    }
  }
  applyWindowFlags();
}

TitleBarButtons TitleBarButtons::of(const Window* w) {
  if (w == nullptr) return {};
  return {w->standardWindowButton(kWindowCloseButton), w->standardWindowButton(kWindowZoomButton),
          w->standardWindowButton(kWindowToolbarButton), w->standardWindowButton(kWindowFullScreenButton),
          w->standardWindowButton(kWindowMiniaturizeButton)};
}

WindowButton* Window::standardWindowButton(int type) const {
  for (const auto& b : buttons_) {
    if (b->type() == type) return b.get();
  }
  return nullptr;
}

void Window::standardButtonChanged() { applyWindowFlags(); }

void Window::applyWindowFlags() {
  Qt::WindowFlags flags = isPanel() ? Qt::Tool : Qt::Window;
  if (dialog_parent_ != nullptr) flags = Qt::Dialog;
  if (style_mask_ == kWindowStyleMaskBorderless) {
    flags |= Qt::FramelessWindowHint;
  } else {
    // Only customised hints reach the window manager as the allowed functions.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    auto on = [this](int type) {
      WindowButton* b = standardWindowButton(type);
      return b != nullptr && b->isEnabled();
    };
    if (on(kWindowCloseButton)) flags |= Qt::WindowCloseButtonHint;
    if (on(kWindowMiniaturizeButton)) flags |= Qt::WindowMinimizeButtonHint;
    if (on(kWindowZoomButton)) flags |= Qt::WindowMaximizeButtonHint;
  }
  if (level_ > kNormalWindowLevel) flags |= Qt::WindowStaysOnTopHint;
  if (flags == windowFlags()) return;
  // New flags hide a shown window: it comes back where it was.
  const bool shown = isVisible();
  setWindowFlags(flags);
  if (shown) {
    applyQtGeometry();
    show();
  }
}

void Window::setOpaque(bool opaque) {
  opaque_ = opaque;
  applyTranslucency();
}

void Window::setBackgroundColor(const Color& color) {
  background_ = color;
  QPalette p = palette();
  p.setColor(QPalette::Window, color.toQColor());
  setPalette(p);
  setAutoFillBackground(!color.isNull());
  applyTranslucency();
  update();
}

void Window::applyTranslucency() {
  // A window that is not opaque but fills itself with an opaque colour shows nothing behind it:
  // an alpha channel would only cost clearing every repainted region before it is filled again
  // (for each video frame of a tiled window). Only a window with a see-through background gets
  // one. Decided before the native window is made, as the attribute itself is.
  const bool covered = !background_.isNull() && background_.alphaComponent() >= 1.0;
  const bool translucent = !opaque_ && !covered;
  if (translucent == testAttribute(Qt::WA_TranslucentBackground)) return;
  setAttribute(Qt::WA_TranslucentBackground, translucent);
  // Turning translucency on also took the system background away; it comes back with it off.
  if (!translucent) setAttribute(Qt::WA_NoSystemBackground, false);
}

void Window::setLevel(qint64 level) {
  if (level == level_) return;
  level_ = level;
  applyWindowFlags();
  applyTransientParent();
}

void Window::setDialogParent(Window* parent) {
  if (parent == this) parent = nullptr;
  if (parent == dialog_parent_.data()) return;
  dialog_parent_ = parent;
  applyWindowFlags();
  if (parent != nullptr) {
    (void)winId();
    (void)parent->winId();
    windowHandle()->setTransientParent(parent->windowHandle());
  } else {
    applyTransientParent();
  }
}

void Window::applyTransientParent() {
  if (sheet_parent_ != nullptr) return;  // a sheet belongs to its parent
  if (dialog_parent_ != nullptr) return;  // so does a modal run's window
  Window* main = Application::shared()->mainWindow();
  // The floating level (3) and above stay on top without a transient parent: the window manager
  // would iconify a transient with its main window, and a floating panel must outlive that.
  constexpr qint64 kFloatingLevel = 3;
  const bool transient = level_ > kNormalWindowLevel && level_ < kFloatingLevel;
  QWindow* parent = transient && main != nullptr && main != this ? main->windowHandle() : nullptr;
  if (parent == nullptr && level_ <= kNormalWindowLevel && windowHandle() == nullptr) return;
  (void)winId();  // makes the native window
  windowHandle()->setTransientParent(parent);
}

void Window::noteFrameExtents() const {
  // The offscreen platform makes up frame margins of its own; it has no window manager.
  static const bool offscreen = QGuiApplication::platformName() == QStringLiteral("offscreen");
  if (!isVisible() || offscreen) return;
  const QRect f = frameGeometry();
  const QRect g = geometry();
  extents_[0] = g.x() - f.x();
  extents_[1] = g.y() - f.y();
  extents_[2] = f.right() - g.right();
  extents_[3] = f.bottom() - g.bottom();
}

Rect Window::frameRectForContentRect(const Rect& content) const {
  return Rect(content.origin.x - extents_[0], content.origin.y - extents_[3],
              content.size.width + extents_[0] + extents_[2], content.size.height + extents_[1] + extents_[3]);
}

Rect Window::contentRectForFrameRect(const Rect& frame) const {
  return Rect(frame.origin.x + extents_[0], frame.origin.y + extents_[3],
              std::max(0.0, frame.size.width - extents_[0] - extents_[2]),
              std::max(0.0, frame.size.height - extents_[1] - extents_[3]));
}

Rect Window::frame() const {
  noteFrameExtents();
  return frameRectForContentRect(content_rect_);
}

void Window::setFrame(const Rect& frame, bool) { setContentRect(contentRectForFrameRect(frame)); }

void Window::center() {
  const auto s = screen().has_value() ? screen() : Screen::mainScreen();
  if (!s) return;
  const Rect area = s->visibleFrame();
  const Rect f = frame();
  const double x = area.origin.x + (area.size.width - f.size.width) / 2;
  // A third of the free height above the window, two thirds below it.
  const double y = area.origin.y + (area.size.height - f.size.height) * 2 / 3;
  setFrame(Rect(std::floor(x), std::floor(y), f.size.width, f.size.height), true);
}

void Window::applyQtGeometry() {
  double x = 0;
  double y = 0;
  Screen::toQtGlobal(content_rect_, &x, &y);
  applying_ = true;
  const int w = rounded(content_rect_.size.width);
  const int h = rounded(content_rect_.size.height);
  // The window manager cannot resize a window that is not resizable.
  if (!(style_mask_ & kWindowStyleMaskResizable)) {
    setFixedSize(w, h);
  } else if (minimumSize() == maximumSize()) {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  setGeometry(rounded(x), rounded(y), w, h);
  applying_ = false;
}

Size Window::askWillResize(const Size& content) const {
  if (delegate_ == nullptr) return content;
  // The delegate speaks frame sizes.
  const Rect proposed = frameRectForContentRect(Rect(0, 0, content.width, content.height));
  auto wanted = delegate_->windowWillResize(const_cast<Window*>(this), proposed.size);
  if (!wanted) return content;
  return contentRectForFrameRect(Rect(0, 0, wanted->width, wanted->height)).size;
}

void Window::setContentRect(const Rect& content) {
  Rect target = content;
  const bool resized = target.size != content_rect_.size;
  if (resized) {
    // The top edge stays where the caller put it when the delegate changes the size.
    const Size size = askWillResize(target.size);
    target = Rect(target.origin.x, target.origin.y + target.size.height - size.height, size.width, size.height);
  }
  const bool moved = target.origin != content_rect_.origin;
  if (moved) tell("NSWindowWillMoveNotification", &WindowDelegate::windowWillMove);
  const Size old = content_rect_.size;
  content_rect_ = target;
  applyQtGeometry();
  if (content_view_ != nullptr && old != target.size) {
    content_view_->setFrame(Rect(0, 0, target.size.width, target.size.height));
  }
  if (attached_sheet_) attached_sheet_->placeAsSheet();
  if (moved) tell("NSWindowDidMoveNotification", &WindowDelegate::windowDidMove);
  if (target.size != old) tell("NSWindowDidResizeNotification", &WindowDelegate::windowDidResize);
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
  if (level_ > kNormalWindowLevel) applyTransientParent();
  applyQtGeometry();
  show();
  raise();
  noteFrameExtents();
}

void Window::orderOut() {
  hide();
  if (isKeyWindow()) Application::shared()->setKeyWindow(nullptr);
}

void Window::performClose() {
  // As a press of the close button: nothing while it is disabled.
  if (WindowButton* b = standardWindowButton(kWindowCloseButton); b != nullptr && !b->isEnabled()) return;
  if (delegate_ != nullptr && delegate_->windowShouldClose(this).value_or(true) == false) return;
  closeWindow();
}

void Window::closeWindow() {
  closing_by_request_ = true;
  close();
  closing_by_request_ = false;
}

void Window::miniaturize() {
  if (isMiniaturized()) return;
  tell("NSWindowWillMiniaturizeNotification", &WindowDelegate::windowWillMiniaturize);
  will_miniaturize_sent_ = true;
  showMinimized();
}

void Window::deminiaturize() {
  if (isMiniaturized()) showNormal();
}

void Window::toggleFullScreen(QObject*) {
  const bool entering = !inFullScreen();
  if (entering) {
    tell("NSWindowWillEnterFullScreenNotification", &WindowDelegate::windowWillEnterFullScreen);
  } else {
    tell("NSWindowWillExitFullScreenNotification", &WindowDelegate::windowWillExitFullScreen);
  }
  will_full_screen_sent_ = true;
  if (entering) {
    style_mask_ |= kWindowStyleMaskFullScreen;
    showFullScreen();
  } else {
    style_mask_ &= ~quint64{kWindowStyleMaskFullScreen};
    showNormal();
  }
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
  // editor) keeps that choice, and resigns as AppKit's field does when its editor takes over.
  if (generation != first_responder_generation_) {
    responder->resignFirstResponder();
    return true;
  }
  first_responder_ = responder;
  View* view = dynamic_cast<View*>(responder);
  first_responder_object_ = view;
  if (view != nullptr) view->setFocus(Qt::OtherFocusReason);
  return true;
}

View* Window::fieldEditor(bool, QObject* client) {
  if (delegate_ != nullptr) {
    if (View* own = delegate_->windowWillReturnFieldEditor(this, client)) return own;
  }
  if (auto* field = qobject_cast<TextField*>(client)) return field->fieldEditor();
  return nullptr;
}

void Window::sendEvent(const Event* e) {
  if (e != nullptr) Application::shared()->dispatchStandard(this, *e);
}

void Window::mouseDown(const Event* e) {
  if (!movable_by_background_ || e == nullptr || e->type != EventType::LeftMouseDown) return;
  if (QWindow* handle = windowHandle()) {
    ++background_moves_;
    handle->startSystemMove();
  }
}

bool Window::beginSheet(Window* sheet, std::function<void(qint64)> completion) {
  if (sheet == nullptr || sheet == this || attached_sheet_ != nullptr || sheet->sheet_parent_ != nullptr) return false;
  attached_sheet_ = sheet;
  sheet_completion_ = std::move(completion);
  sheet->sheet_parent_ = this;
  const bool shown = sheet->isVisible();
  if (shown) sheet->hide();  // modality changes only while hidden
  (void)sheet->winId();
  (void)winId();
  sheet->windowHandle()->setTransientParent(windowHandle());
  sheet->setWindowModality(Qt::WindowModal);
  sheet->placeAsSheet();
  sheet->makeKeyAndOrderFront();
  return true;
}

void Window::placeAsSheet() {
  Window* parent = sheet_parent_.data();
  if (parent == nullptr) return;
  // Centred across the parent, its frame's top on the parent's content top.
  const Rect p = parent->contentRect();
  const Rect f = frame();
  const double x = p.origin.x + (p.size.width - f.size.width) / 2;
  const double y = p.origin.y + p.size.height - f.size.height;
  setFrame(Rect(std::floor(x), std::floor(y), f.size.width, f.size.height), false);
}

void Window::endSheet(Window* sheet, qint64 code) {
  if (sheet == nullptr || sheet != attached_sheet_.data()) return;
  std::function<void(qint64)> completion = std::move(sheet_completion_);
  sheet_completion_ = nullptr;
  attached_sheet_ = nullptr;
  sheet->sheet_parent_ = nullptr;
  sheet->orderOut();
  sheet->setWindowModality(Qt::NonModal);
  if (sheet->windowHandle() != nullptr) sheet->windowHandle()->setTransientParent(nullptr);
  if (Application::shared()->keyWindow() == nullptr && isVisible()) makeKeyAndOrderFront();
  if (completion) completion(code);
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

void Window::tell(const char* name, void (WindowDelegate::*message)(const Notification&)) {
  const Notification n{QString::fromLatin1(name), windowObject(this), {}};
  QPointer<Window> alive(this);
  if (delegate_ != nullptr) (delegate_->*message)(n);
  if (alive) NotificationCenter::defaultCenter().post(n);
}

void Window::becameKey(bool key) {
  key ? tell("NSWindowDidBecomeKeyNotification", &WindowDelegate::windowDidBecomeKey)
      : tell("NSWindowDidResignKeyNotification", &WindowDelegate::windowDidResignKey);
}

void Window::becameMain(bool main) {
  main ? tell("NSWindowDidBecomeMainNotification", &WindowDelegate::windowDidBecomeMain)
       : tell("NSWindowDidResignMainNotification", &WindowDelegate::windowDidResignMain);
}

void Window::syncFromQt() {
  const QRect g = geometry();
  content_rect_.origin = Screen::fromQtGlobal(g.x(), g.y(), g.width(), g.height()).origin;
}

void Window::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  noteFrameExtents();
  if (applying_) return;
  const QRect g = geometry();
  const Rect moved = Screen::fromQtGlobal(g.x(), g.y(), content_rect_.size.width, content_rect_.size.height);
  if (moved.origin == content_rect_.origin) return;
  // The window manager moved it: will and did together.
  tell("NSWindowWillMoveNotification", &WindowDelegate::windowWillMove);
  content_rect_.origin = moved.origin;
  if (attached_sheet_) attached_sheet_->placeAsSheet();
  tell("NSWindowDidMoveNotification", &WindowDelegate::windowDidMove);
}

void Window::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  noteFrameExtents();
  Size size{static_cast<double>(e->size().width()), static_cast<double>(e->size().height())};
  if (std::lround(size.width) == std::lround(content_rect_.size.width) &&
      std::lround(size.height) == std::lround(content_rect_.size.height)) {
    return;  // our own setContentRect
  }
  // The window manager resized it: the delegate's answer applies after the fact. A full-screen
  // size is the screen's and is taken as it comes: putting another size back would drop Qt's
  // full-screen state without a word while the window manager keeps the window full screen.
  if (!inFullScreen()) size = askWillResize(size);
  const double top = content_rect_.origin.y + content_rect_.size.height;  // the top edge stays
  content_rect_ = Rect(content_rect_.origin.x, top - size.height, size.width, size.height);
  syncFromQt();
  if (content_view_ != nullptr) content_view_->setFrame(Rect(0, 0, size.width, size.height));
  if (e->size() != QSize(static_cast<int>(size.width), static_cast<int>(size.height))) applyQtGeometry();
  if (attached_sheet_) attached_sheet_->placeAsSheet();
  tell("NSWindowDidResizeNotification", &WindowDelegate::windowDidResize);
}

void Window::closeEvent(QCloseEvent* e) {
  if (!closing_by_request_) {
    // The window manager's close: refused while the close button is disabled, then asked.
    WindowButton* close_button = standardWindowButton(kWindowCloseButton);
    if (close_button != nullptr && !close_button->isEnabled()) {
      e->ignore();
      if (delegate_ != nullptr) delegate_->windowCloseWasRefused(this);
      return;
    }
    if (delegate_ != nullptr && delegate_->windowShouldClose(this).value_or(true) == false) {
      e->ignore();
      return;
    }
  }
  QPointer<Window> alive(this);
  tell(kWindowWillCloseNotification, &WindowDelegate::windowWillClose);
  if (!alive) return;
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
      if (!will_miniaturize_sent_) tell("NSWindowWillMiniaturizeNotification", &WindowDelegate::windowWillMiniaturize);
      will_miniaturize_sent_ = false;
      tell("NSWindowDidMiniaturizeNotification", &WindowDelegate::windowDidMiniaturize);
    } else if ((was & Qt::WindowMinimized) && !(now & Qt::WindowMinimized)) {
      tell("NSWindowDidDeminiaturizeNotification", &WindowDelegate::windowDidDeminiaturize);
    }
    if (!(was & Qt::WindowFullScreen) && (now & Qt::WindowFullScreen)) {
      style_mask_ |= kWindowStyleMaskFullScreen;
      if (!will_full_screen_sent_) {
        tell("NSWindowWillEnterFullScreenNotification", &WindowDelegate::windowWillEnterFullScreen);
      }
      will_full_screen_sent_ = false;
      tell("NSWindowDidEnterFullScreenNotification", &WindowDelegate::windowDidEnterFullScreen);
    } else if ((was & Qt::WindowFullScreen) && !(now & Qt::WindowFullScreen)) {
      style_mask_ &= ~quint64{kWindowStyleMaskFullScreen};
      if (!will_full_screen_sent_) {
        tell("NSWindowWillExitFullScreenNotification", &WindowDelegate::windowWillExitFullScreen);
      }
      will_full_screen_sent_ = false;
      tell("NSWindowDidExitFullScreenNotification", &WindowDelegate::windowDidExitFullScreen);
    }
  } else if (e->type() == QEvent::ActivationChange) {
    if (isActiveWindow() && canBecomeKeyWindow()) Application::shared()->setKeyWindow(this);
  }
}

bool Window::event(QEvent* e) {
  switch (e->type()) {
    // Every repaint: told only to a delegate.
    case QEvent::Expose:
      if (delegate_ != nullptr) tell("NSWindowDidExposeNotification", &WindowDelegate::windowDidExpose);
      break;
    case QEvent::UpdateRequest:
      if (delegate_ != nullptr) tell("NSWindowDidUpdateNotification", &WindowDelegate::windowDidUpdate);
      break;
    case QEvent::ScreenChangeInternal: {
      const auto s = screen();
      const int index = s ? s->index() : -1;
      if (index != last_screen_) {
        last_screen_ = index;
        tell("NSWindowDidChangeScreenNotification", &WindowDelegate::windowDidChangeScreen);
      }
      if (devicePixelRatioF() != last_ratio_) {
        last_ratio_ = devicePixelRatioF();
        tell("NSWindowDidChangeBackingPropertiesNotification", &WindowDelegate::windowDidChangeBackingProperties);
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
