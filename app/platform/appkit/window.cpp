// Window: a top-level window over a QWidget; its style, flags and translucency, its level and
// dialog parent, its frame and content geometry, its content view and its ordering on screen.
#include "app/platform/appkit/window.h"

#include "app/platform/appkit/button.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>

#include <cmath>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/screen_fit.h"
#include "app/platform/appkit/view.h"

namespace platform {
namespace {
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
  if (windowHandle() != nullptr && (flags & Qt::WindowType_Mask) == (windowFlags() & Qt::WindowType_Mask)) {
    // Only the hints change: the native window takes them as it is. Through setWindowFlags it
    // would be hidden and made anew, and a window shown again before the window manager has
    // mapped the first one can stay unmapped.
    overrideWindowFlags(flags);
    windowHandle()->setFlags(flags);
    return;
  }
  // A new kind of window hides a shown one: it comes back where it was.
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
  if (delegate_ == nullptr && screen_fit_ == nullptr) return content;
  // The delegate speaks frame sizes.
  const Rect proposed = frameRectForContentRect(Rect(0, 0, content.width, content.height));
  std::optional<Size> wanted;
  if (delegate_ != nullptr) wanted = delegate_->windowWillResize(const_cast<Window*>(this), proposed.size);
  // A window kept inside its screen is never made larger than the screen, whatever its
  // delegate asks (a fixed-size panel answers its own size).
  if (screen_fit_ != nullptr) wanted = screen_fit_->withinScreen(wanted.value_or(proposed.size));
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
  if (moved) {
    tell("NSWindowDidMoveNotification", &WindowDelegate::windowDidMove);
    fitAfter(&ScreenFit::windowDidMove);
  }
  if (target.size != old) {
    tell("NSWindowDidResizeNotification", &WindowDelegate::windowDidResize);
    fitAfter(&ScreenFit::windowDidResize);
  }
}

void Window::keepInsideScreen(const Size& least) {
  if (screen_fit_ == nullptr) {
    screen_fit_ = new ScreenFit(this, least);
  } else {
    screen_fit_->setLeastContentSize(least);
  }
}

void Window::fitAfter(void (ScreenFit::*step)()) {
  if (screen_fit_ != nullptr) (screen_fit_.data()->*step)();
}

void Window::setFrameOrigin(const Point& origin) { setContentRect(Rect(origin, content_rect_.size)); }
void Window::setContentSize(const Size& size) { setContentRect(Rect(content_rect_.origin, size)); }

void Window::setContentView(View* view) {
  if (view == content_view_) return;
  if (content_view_ != nullptr) {
    content_view_->viewWillMoveToWindow(nullptr);
    content_view_->hide();  // gone from the window now, though deleted later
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

}  // namespace platform
