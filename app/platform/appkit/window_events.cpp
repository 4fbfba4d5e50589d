// Window, what it receives: the responder chain and key equivalents, sheets, its screen and the
// conversions to it, the delegate's notifications, and the Qt events it turns into those.
#include "app/platform/appkit/window.h"

#include "app/platform/appkit/button.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QMoveEvent>
#include <QtGui/QResizeEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>

#include "app/platform/appkit/application.h"
#include "app/platform/appkit/screen_fit.h"
#include "app/platform/appkit/text_field.h"
#include "app/platform/appkit/view.h"

namespace platform {
namespace {
// Turns what Qt and the window manager do to a window into Cocoa-style delegate messages and
// notifications, and routes keys, focus and sheets. The Qt handlers compare the incoming geometry
// or state with what the window has stored, update the stored copy, and announce the difference
// through tell(), which runs the delegate before the notification centre. Changes the application
// made itself are recognised by flags or by matching values, so they are not announced a second
// time. Several handlers then let the screen fit react and move an attached sheet along with its
// parent.
QVariant windowObject(Window* w) { return QVariant::fromValue<QObject*>(w); }
}  // namespace

namespace {

// A hidden view cuts off its whole subtree. The view itself is tried before its subviews and the
// first taker ends the search, so of two buttons with the same key equivalent the one reached
// first wins.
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

// The raw pointer is paired with a QPointer to the same object: once that object is destroyed the
// QPointer reads null, and the window answers for itself instead of returning a dangling pointer.
Responder* Window::firstResponder() const {
  if (first_responder_ != nullptr && first_responder_object_.isNull()) return const_cast<Window*>(this);
  return first_responder_ != nullptr ? first_responder_ : const_cast<Window*>(this);
}

bool Window::makeFirstResponder(Responder* responder) {
  Responder* current = firstResponder();
  if (current == responder) return true;
  // The window is the fallback responder and is not asked to resign. Any other responder can veto
  // the change, and then nothing has been altered.
  if (current != this && !current->resignFirstResponder()) return false;
  // Cleared before the new responder is asked, so a nested makeFirstResponder call sees the window
  // as current and does not ask the old responder to resign again. It also means that a refusal
  // further down leaves the window itself as first responder.
  first_responder_ = nullptr;
  first_responder_object_ = nullptr;
  if (responder == nullptr || responder == this) {
    first_responder_ = nullptr;
    first_responder_object_ = nullptr;
    setFocus();
    return true;
  }
  if (!responder->acceptsFirstResponder()) return false;
  // Detects a nested call made inside becomeFirstResponder. If this call takes number 5 and the
  // nested one takes 6, the comparison below fails and the nested choice stands.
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

// The delegate's editor takes precedence, even for a client that is a TextField; any other client
// without one gets nullptr.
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

// Does nothing until the native window exists, since only its handle can pass the drag to the
// window manager.
void Window::mouseDown(const Event* e) {
  if (!movable_by_background_ || e == nullptr || e->type != EventType::LeftMouseDown) return;
  if (QWindow* handle = windowHandle()) {
    ++background_moves_;
    handle->startSystemMove();
  }
}

bool Window::beginSheet(Window* sheet, std::function<void(qint64)> completion) {
  // Both ends of the link are checked: this window may hold one sheet, and a sheet may hang on one
  // parent.
  if (sheet == nullptr || sheet == this || attached_sheet_ != nullptr || sheet->sheet_parent_ != nullptr) return false;
  attached_sheet_ = sheet;
  sheet_completion_ = std::move(completion);
  // Must be set before placeAsSheet, which returns at once without a parent.
  sheet->sheet_parent_ = this;
  const bool shown = sheet->isVisible();
  if (shown) sheet->hide();  // modality changes only while hidden
  (void)sheet->winId();
  (void)winId();
  // The winId calls above force both native windows into being; without them windowHandle() could
  // still be null here.
  sheet->windowHandle()->setTransientParent(windowHandle());
  sheet->setWindowModality(Qt::WindowModal);
  sheet->placeAsSheet();
  sheet->makeKeyAndOrderFront();
  return true;
}

// Runs when the sheet is put up and again whenever the parent moves or is resized.
void Window::placeAsSheet() {
  Window* parent = sheet_parent_.data();
  if (parent == nullptr) return;
  // Centred across the parent, its frame's top on the parent's content top.
  const Rect p = parent->contentRect();
  const Rect f = frame();
  const double x = p.origin.x + (p.size.width - f.size.width) / 2;
  // Cocoa's y grows upwards, so the origin is the bottom edge. With parent content at (100, 200)
  // sized 800 x 600 and a 400 x 300 sheet frame, x is 100 + 200 = 300 and y is 200 + 600 - 300 =
  // 500, which puts the sheet's top at 800, level with the parent's.
  const double y = p.origin.y + p.size.height - f.size.height;
  setFrame(Rect(std::floor(x), std::floor(y), f.size.width, f.size.height), false);
}

void Window::endSheet(Window* sheet, qint64 code) {
  if (sheet == nullptr || sheet != attached_sheet_.data()) return;
  // The completion is taken out and the link cleared before anything else happens, so a second
  // endSheet for the same sheet returns early and the completion may itself begin a new sheet.
  std::function<void(qint64)> completion = std::move(sheet_completion_);
  sheet_completion_ = nullptr;
  attached_sheet_ = nullptr;
  sheet->sheet_parent_ = nullptr;
  sheet->orderOut();
  sheet->setWindowModality(Qt::NonModal);
  if (sheet->windowHandle() != nullptr) sheet->windowHandle()->setTransientParent(nullptr);
  // Takes key state back only when no other window has it, and does not bring up a parent that is
  // hidden.
  if (Application::shared()->keyWindow() == nullptr && isVisible()) makeKeyAndOrderFront();
  // Comes last, after the final use of this window's members, because the callback may do
  // anything, including closing the window.
  if (completion) completion(code);
}

// The screen holding the centre of the content rectangle wins; failing that, the first in the list
// that overlaps it. A window wholly outside the screens gives nullopt, which callers must handle.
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

// Window coordinates start at the content rectangle's origin, so converting is a plain shift
// without scaling: with content at (100, 200), the point (10, 20) becomes (110, 220).
Point Window::convertPointToScreen(const Point& p) const {
  return Point{p.x + content_rect_.origin.x, p.y + content_rect_.origin.y};
}
Point Window::convertPointFromScreen(const Point& p) const {
  return Point{p.x - content_rect_.origin.x, p.y - content_rect_.origin.y};
}
Rect Window::convertRectToScreen(const Rect& r) const { return Rect(convertPointToScreen(r.origin), r.size); }
Rect Window::convertRectFromScreen(const Rect& r) const { return Rect(convertPointFromScreen(r.origin), r.size); }

// Posts without telling the delegate; tell() does both.
Notification Window::notify(const char* name) {
  Notification n{QString::fromLatin1(name), windowObject(this), {}};
  NotificationCenter::defaultCenter().post(n);
  return n;
}

void Window::tell(const char* name, void (WindowDelegate::*message)(const Notification&)) {
  const Notification n{QString::fromLatin1(name), windowObject(this), {}};
  // The delegate may delete the window while handling the message; the notification, whose object
  // is the window, is then not posted.
  QPointer<Window> alive(this);
  if (delegate_ != nullptr) (delegate_->*message)(n);
  if (alive) NotificationCenter::defaultCenter().post(n);
}

void Window::becameKey(bool key) {
  key ? tell("NSWindowDidBecomeKeyNotification", &WindowDelegate::windowDidBecomeKey)
      : tell("NSWindowDidResignKeyNotification", &WindowDelegate::windowDidResignKey);
  // The screen fit hears only of gaining key state, not of losing it.
  if (key) fitAfter(&ScreenFit::windowDidBecomeKey);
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
  // Comes before the early returns, so the frame extents are refreshed for the application's own
  // moves too.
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
  fitAfter(&ScreenFit::windowDidMove);
}

void Window::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  noteFrameExtents();
  Size size{static_cast<double>(e->size().width()), static_cast<double>(e->size().height())};
  // Compared as whole pixels because content_rect_ may hold fractions: a stored width of 400.4
  // matches Qt's 400.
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
  // Qt still has the window manager's size when the delegate answered with another, so the stored
  // one is pushed back. If they agree, nothing is sent.
  if (e->size() != QSize(static_cast<int>(size.width), static_cast<int>(size.height))) applyQtGeometry();
  if (attached_sheet_) attached_sheet_->placeAsSheet();
  tell("NSWindowDidResizeNotification", &WindowDelegate::windowDidResize);
  fitAfter(&ScreenFit::windowDidResize);
}

void Window::closeEvent(QCloseEvent* e) {
  // A close the application requested skips both the button check and the delegate's question, but
  // still announces windowWillClose.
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
  // The delegate or an observer may have deleted the window, so no member may be touched after
  // this point.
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
    // Old and new states are compared bit by bit, so a change that only maximises the window
    // announces nothing here.
    if (!(was & Qt::WindowMinimized) && (now & Qt::WindowMinimized)) {
      if (!will_miniaturize_sent_) tell("NSWindowWillMiniaturizeNotification", &WindowDelegate::windowWillMiniaturize);
      // Reset after use, so that a later miniaturise by the window manager gets its own will
      // message.
      will_miniaturize_sent_ = false;
      tell("NSWindowDidMiniaturizeNotification", &WindowDelegate::windowDidMiniaturize);
    } else if ((was & Qt::WindowMinimized) && !(now & Qt::WindowMinimized)) {
      tell("NSWindowDidDeminiaturizeNotification", &WindowDelegate::windowDidDeminiaturize);
    }
    if (!(was & Qt::WindowFullScreen) && (now & Qt::WindowFullScreen)) {
      // The mask mirrors the state before any message goes out: 15 becomes 15 + 16384 = 16399, and
      // leaving full screen clears the bit again.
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
    // During a modal run only its window is key: a window beneath it that the window manager
    // activates (one mapped late is given the focus) would make the next click on the modal
    // window an activating click, and lose it.
    const Window* modal = Application::shared()->modalWindow();
    if (isActiveWindow() && canBecomeKeyWindow() && (modal == nullptr || modal == this)) {
      Application::shared()->setKeyWindow(this);
    }
  }
}

bool Window::event(QEvent* e) {
  switch (e->type()) {
    // Every repaint: told only to a delegate.
    case QEvent::Expose:
      // Without a delegate the notification is not posted either, which spares the centre a post
      // per repaint; the screen fit is still told.
      if (delegate_ != nullptr) tell("NSWindowDidExposeNotification", &WindowDelegate::windowDidExpose);
      fitAfter(&ScreenFit::windowDidExpose);
      break;
    case QEvent::UpdateRequest:
      if (delegate_ != nullptr) tell("NSWindowDidUpdateNotification", &WindowDelegate::windowDidUpdate);
      break;
    case QEvent::ScreenChangeInternal: {
      const auto s = screen();
      const int index = s ? s->index() : -1;
      // Screen and pixel ratio are tracked separately, so moving between screens of equal ratio
      // announces only the screen. last_ratio_ starts at 0, so the first such event reports the
      // backing properties.
      if (index != last_screen_) {
        last_screen_ = index;
        tell("NSWindowDidChangeScreenNotification", &WindowDelegate::windowDidChangeScreen);
        fitAfter(&ScreenFit::windowDidChangeScreen);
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
  // Each case ends here, so QWidget still does its own handling, including the calls to the
  // specific event handlers.
  return QWidget::event(e);
}

void Window::keyPressEvent(QKeyEvent* e) {
  // Accepted whatever the dispatch makes of the key, and QWidget's own key handling is not run.
  e->accept();
  Application::shared()->dispatchKey(nullptr, e, true, this);
}

void Window::keyReleaseEvent(QKeyEvent* e) {
  e->accept();
  Application::shared()->dispatchKey(nullptr, e, false, this);
}

}  // namespace platform
