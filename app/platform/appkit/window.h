// platform::Window: NSWindow over a top-level QWidget. Its content rectangle is in Cocoa screen
// space; its content view is a platform::View filling it. Key and main state are the
// application's (platform::Application), the delegate hears the window-delegate messages,
// raised from Qt's events, and the default centre gets the matching notifications with the
// window as object (the delegate first, as AppKit registers it first). X11 announces nothing
// ahead: moves, resizes, miniaturising and full-screen toggles the application makes itself get
// their will message before they happen, those the window manager makes get will and did
// together, and a window-manager resize takes the answer of windowWillResize after the fact
// (except in full screen, whose size is the screen's).
//
// The style mask becomes Qt's window flags (titled, closable 2, miniaturizable 4, resizable 8;
// borderless 0 is frameless); a window that is not resizable keeps a fixed size. A titled
// window has the five standard buttons, each with an enabled flag: a disabled close button
// takes the close hint away and refuses the window manager's close (close() still closes), the
// other two hints follow miniaturise and zoom. Levels 1 and 2 make the window transient for
// the main window; level 1 and above keep it above the application's normal windows (the floating
// level 3 and above with no transient parent, so iconifying the main window leaves it shown).
// Sheets: a window-modal window placed centred under the parent's top edge; the parent takes no
// input while it is up. Made by platform::make<Window>(contentRect) or new +
// initWithContentRect. Main thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/platform/appkit/event.h"
#include "app/platform/appkit/screen.h"
#include "app/platform/appkit/screen_fit.h"
#include "app/platform/drawing/color.h"
#include "app/platform/foundation/geometry.h"
#include "app/platform/foundation/notification_center.h"

namespace platform {

class View;
class Window;

// NSWindowButton.
enum WindowButtonType : int {
  kWindowCloseButton = 0,
  kWindowMiniaturizeButton = 1,
  kWindowZoomButton = 2,
  kWindowToolbarButton = 3,
  kWindowFullScreenButton = 7,
};

inline constexpr qint64 kNormalWindowLevel = 0;
inline constexpr char kWindowWillCloseNotification[] = "NSWindowWillCloseNotification";

// One standard title-bar button: its enabled flag is the window's to apply.
class WindowButton {
 public:
  WindowButton(Window* window, int type, bool enabled) : window_(window), type_(type), enabled_(enabled) {}
  int type() const { return type_; }
  Window* window() const { return window_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);

 private:
  Window* window_;
  int type_;
  bool enabled_;
};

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
  // The window manager asked to close a window whose close button is disabled (some draw the
  // button all the same): the window stays; the delegate may act on the wish instead.
  virtual void windowCloseWasRefused(Window*) {}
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
  // windowWillReturnFieldEditor:toObject: — the delegate's own field editor for a client, or
  // nullptr (not implemented) for the window's.
  virtual View* windowWillReturnFieldEditor(Window*, QObject* client) {
    (void)client;
    return nullptr;
  }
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
  // With the window manager's frame extents as last seen (none without a window manager).
  Rect frameRectForContentRect(const Rect& content) const;
  Rect contentRectForFrameRect(const Rect& frame) const;
  // setFrame:display: — the frame in Cocoa screen space (the display flag changes nothing here).
  void setFrame(const Rect& frame, bool display);
  // Centred on its screen: exactly across, a little above the middle.
  void center();
  // From now on the whole frame, title bar included, is kept inside the work area of the screen
  // the window is on (screen_fit.h); `least` is the content size below which only a smaller
  // screen makes it. Called again, it sets a new least size.
  void keepInsideScreen(const Size& least = {});
  ScreenFit* screenFit() const { return screen_fit_.data(); }
  quint64 styleMask() const { return style_mask_; }
  void setStyleMask(quint64 mask);
  QString title() const { return windowTitle(); }
  void setTitle(const QString& title) { setWindowTitle(title); }

  // The look.
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque);
  double alphaValue() const { return alpha_; }
  void setAlphaValue(double alpha) {
    alpha_ = alpha;
    setWindowOpacity(alpha);
  }
  Color backgroundColor() const { return background_; }
  void setBackgroundColor(const Color& color);
  bool hasShadow() const { return has_shadow_; }  // stored: the window manager draws shadows
  void setHasShadow(bool on) { has_shadow_ = on; }
  bool isMovableByWindowBackground() const { return movable_by_background_; }
  void setMovableByWindowBackground(bool on) { movable_by_background_ = on; }
  // How many background presses started the window manager's move (tests).
  int backgroundMovesStarted() const { return background_moves_; }
  qint64 level() const { return level_; }
  void setLevel(qint64 level);

  // nullptr for a button the window lacks (every one of a borderless window).
  WindowButton* standardWindowButton(int type) const;
  // Called by a button whose enabled flag changed.
  void standardButtonChanged();

  View* contentView() const { return content_view_; }
  void setContentView(View* view);  // the window owns it

  void makeKeyAndOrderFront();
  void orderFront();
  void orderOut();
  void performClose();  // asks the delegate, like the close button
  void closeWindow();   // NSWindow close: no question
  void miniaturize();
  void deminiaturize();
  bool isMiniaturized() const { return windowState() & Qt::WindowMinimized; }
  // toggleFullScreen: — showFullScreen or showNormal, told to the delegate before.
  virtual void toggleFullScreen(QObject* sender);
  bool inFullScreen() const { return windowState() & Qt::WindowFullScreen; }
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
  // fieldEditor:forObject: — the delegate's editor for the client when it gives one, else a
  // text field's own editor (every field has one, so `create` changes nothing), else nullptr.
  View* fieldEditor(bool create, QObject* client);

  // The override point of every event the application hands the window (mouse, key, scroll,
  // tracking); the default is the standard dispatch: to the event's hitView, or to the first
  // responder for keys.
  virtual void sendEvent(const Event* e);
  // A press nobody took: moves the window when movable by its background.
  void mouseDown(const Event* e) override;

  // Sheets (the application's beginSheet/endSheet come here too). beginSheet answers false
  // when a sheet is up already or the sheet is this window; endSheet calls the completion once
  // with the code and orders the sheet out (nothing for a window that is not this one's sheet).
  bool beginSheet(Window* sheet, std::function<void(qint64)> completion);
  void endSheet(Window* sheet, qint64 code);
  Window* attachedSheet() const { return attached_sheet_.data(); }
  Window* sheetParent() const { return sheet_parent_.data(); }
  // A modal run's window: typed a dialog for the window manager (no minimise or maximise, kept
  // above) and transient for `parent`; nullptr makes it an ordinary window again.
  void setDialogParent(Window* parent);
  Window* dialogParent() const { return dialog_parent_.data(); }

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
  // Tells the delegate (when it has one) and then posts the notification.
  void tell(const char* name, void (WindowDelegate::*message)(const Notification&));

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
  void applyWindowFlags();
  void applyTransientParent();
  void placeAsSheet();
  void syncFromQt();
  void noteFrameExtents() const;
  Size askWillResize(const Size& content) const;
  // Hands a change on to the screen fit, when the window keeps inside its screen.
  void fitAfter(void (ScreenFit::*step)());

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
  // An alpha channel for the backing store only where the background lets something through.
  void applyTranslucency();
  bool opaque_ = true;
  double alpha_ = 1;
  Color background_;
  bool has_shadow_ = true;
  bool movable_by_background_ = false;
  int background_moves_ = 0;
  qint64 level_ = kNormalWindowLevel;
  std::vector<std::unique_ptr<WindowButton>> buttons_;
  // The window manager's frame extents (left, top, right, bottom) as last seen while shown.
  mutable double extents_[4] = {0, 0, 0, 0};
  // A change the application asked for, whose will message has gone out already.
  bool will_miniaturize_sent_ = false;
  bool will_full_screen_sent_ = false;
  QPointer<ScreenFit> screen_fit_;  // a child of the window
  QPointer<Window> attached_sheet_;
  QPointer<Window> sheet_parent_;
  QPointer<Window> dialog_parent_;
  std::function<void(qint64)> sheet_completion_;
};

// The five standard title-bar buttons of a window, as its controllers keep them: owned by the
// window, nullptr where it has none.
struct TitleBarButtons {
  WindowButton* close = nullptr;
  WindowButton* zoom = nullptr;
  WindowButton* toolbar = nullptr;
  WindowButton* fullScreen = nullptr;
  WindowButton* miniaturize = nullptr;

  static TitleBarButtons of(const Window* w);
};

// NSPanel: a window that counts as active while the application is active.
class Panel : public Window {
  Q_OBJECT
 public:
  bool isPanel() const override { return true; }
};

}  // namespace platform
