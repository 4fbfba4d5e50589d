// platform::Window: NSWindow over a top-level QWidget. Its content rectangle is in Cocoa screen
// space; its content view is a platform::View filling it. Key and main state are the
// application's (platform::Application), the delegate hears the window-delegate messages,
// raised from Qt's events, and the default centre gets the matching notifications with the
// window as object. Made by platform::make<Window>(contentRect) or new + initWithContentRect.
// Main thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

#include "app/platform/appkit/event.h"
#include "app/platform/appkit/screen.h"
#include "app/platform/foundation/geometry.h"
#include "app/platform/foundation/notification_center.h"

namespace platform {

class View;
class Window;

enum WindowStyleMask : quint64 {
  kWindowStyleMaskBorderless = 0,
  kWindowStyleMaskTitled = 1,
  kWindowStyleMaskClosable = 2,
  kWindowStyleMaskMiniaturizable = 4,
  kWindowStyleMaskResizable = 8,
  kWindowStyleMaskUtilityWindow = 16,
  kWindowStyleMaskFullScreen = 16384,
  kWindowStyleMaskFullSizeContentView = 32768,
};

// NSWindowDelegate. Every message is optional: the defaults answer "not implemented" (nullopt
// for the messages with a result), which the window reads as AppKit's default.
class WindowDelegate {
 public:
  virtual ~WindowDelegate() = default;
  virtual void windowWillMove(const Notification&) {}
  virtual void windowDidMove(const Notification&) {}
  virtual void windowDidBecomeKey(const Notification&) {}
  virtual void windowDidResignKey(const Notification&) {}
  virtual void windowDidBecomeMain(const Notification&) {}
  virtual void windowDidResignMain(const Notification&) {}
  virtual std::optional<bool> windowShouldClose(Window*) { return std::nullopt; }
  virtual void windowWillClose(const Notification&) {}
  virtual std::optional<bool> windowShouldZoom(Window*, const Rect&) { return std::nullopt; }
  virtual void windowDidResize(const Notification&) {}
  virtual std::optional<Size> windowWillResize(Window*, const Size&) { return std::nullopt; }
  virtual void windowDidExpose(const Notification&) {}
  virtual std::optional<Rect> windowWillUseStandardFrame(Window*, const Rect&) { return std::nullopt; }
  virtual void windowWillMiniaturize(const Notification&) {}
  virtual void windowDidMiniaturize(const Notification&) {}
  virtual void windowDidDeminiaturize(const Notification&) {}
  virtual std::optional<Rect> windowWillPositionSheet(Window*, Window*, const Rect&) { return std::nullopt; }
  virtual std::optional<bool> windowShouldPopUpDocumentPathMenu(Window*, QObject*) { return std::nullopt; }
  virtual void windowDidUpdate(const Notification&) {}
  virtual void windowDidChangeScreen(const Notification&) {}
  virtual void windowDidChangeScreenProfile(const Notification&) {}
  virtual void windowDidChangeBackingProperties(const Notification&) {}
  virtual void windowWillEnterFullScreen(const Notification&) {}
  virtual std::optional<Size> windowWillUseFullScreenContentSize(Window*, const Size&) { return std::nullopt; }
  virtual std::optional<quint64> windowWillUseFullScreenPresentationOptions(Window*, quint64) { return std::nullopt; }
  virtual void windowDidEnterFullScreen(const Notification&) {}
  virtual void windowDidFailToEnterFullScreen(const Notification&) {}
  virtual void windowWillExitFullScreen(const Notification&) {}
  virtual void windowDidExitFullScreen(const Notification&) {}
  virtual void windowDidFailToExitFullScreen(const Notification&) {}
};

class Window : public QWidget, public Responder {
  Q_OBJECT
 public:
  Window();
  ~Window() override;

  virtual void initWithContentRect(const Rect& content, quint64 style_mask);
  // make<Window>(frame): a titled, closable, resizable window.
  virtual void initWithFrame(const Rect& content);
  QString className() const { return class_name_; }
  void setClassName(const QString& name) { class_name_ = name; }

  Rect contentRect() const { return content_rect_; }  // Cocoa screen space
  Rect frame() const;  // with the window manager's frame where known
  void setContentRect(const Rect& content);
  void setFrameOrigin(const Point& origin);
  void setContentSize(const Size& size);
  quint64 styleMask() const { return style_mask_; }
  void setStyleMask(quint64 mask);
  QString title() const { return windowTitle(); }
  void setTitle(const QString& title) { setWindowTitle(title); }

  View* contentView() const { return content_view_; }
  void setContentView(View* view);  // the window owns it

  void makeKeyAndOrderFront();
  void orderFront();
  void orderOut();
  void performClose();  // asks the delegate, like the close button
  void closeWindow();   // NSWindow close: no question
  bool isVisible() const { return QWidget::isVisible(); }
  bool isKeyWindow() const;
  bool isMainWindow() const;
  virtual bool canBecomeKeyWindow() const { return true; }
  virtual bool canBecomeMainWindow() const { return !isPanel(); }
  virtual bool isPanel() const { return false; }
  bool acceptsMouseMovedEvents() const { return accepts_mouse_moved_; }
  void setAcceptsMouseMovedEvents(bool on) { accepts_mouse_moved_ = on; }

  Responder* firstResponder() const;
  // NSWindow performKeyEquivalent: offers a key-down event to the shown buttons of the view tree
  // (depth first); true when one took it as its key equivalent.
  bool performKeyEquivalent(const Event* e);
  bool makeFirstResponder(Responder* responder);

  WindowDelegate* delegate() const { return delegate_; }
  void setDelegate(WindowDelegate* delegate) { delegate_ = delegate; }  // not owned

  std::optional<Screen> screen() const;
  double backingScaleFactor() const;
  Point convertPointToScreen(const Point& p) const;
  Point convertPointFromScreen(const Point& p) const;
  Rect convertRectToScreen(const Rect& r) const;
  Rect convertRectFromScreen(const Rect& r) const;

  // Called by the application when key or main state changes.
  void becameKey(bool key);
  void becameMain(bool main);
  // The notification for a delegate message ("NSWindowDidMoveNotification" ...), posted too.
  Notification notify(const char* name);

 protected:
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;

 private:
  void applyQtGeometry();
  void syncFromQt();

  QString class_name_ = QStringLiteral("Window");
  Rect content_rect_;
  quint64 style_mask_ = 0;
  View* content_view_ = nullptr;
  Responder* first_responder_ = nullptr;
  QPointer<QObject> first_responder_object_;
  quint64 first_responder_generation_ = 0;  // counts the makeFirstResponder calls that reach a becomeFirstResponder
  WindowDelegate* delegate_ = nullptr;
  bool accepts_mouse_moved_ = false;
  bool applying_ = false;
  bool moving_ = false;
  bool closing_by_request_ = false;
  int last_screen_ = -1;
  double last_ratio_ = 0;
};

// NSPanel: a window that counts as active while the application is active.
class Panel : public Window {
  Q_OBJECT
 public:
  bool isPanel() const override { return true; }
};

}  // namespace platform
