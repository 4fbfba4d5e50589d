// QVCoreWindowController and QVCoreViewController: window and view controllers built from class
// names. The window controller makes a window of a registered class (style 15, buffered,
// deferred), is its delegate and passes each of the thirty window-delegate messages on to an
// optional forward delegate, answering AppKit's neutral default when that delegate does not
// implement it. The view controller makes its view from a registered class or takes one, and
// runs viewDidLoad exactly once, on the main thread, as soon as it first has a view.
// Main thread only; the forward delegate is weak (it must clear itself if not a QObject).
#pragma once

#include <QtCore/QPointer>

#include "app/platform/appkit/view_controller.h"
#include "app/platform/appkit/window.h"

class QVCoreWindowController : public platform::WindowController, public platform::WindowDelegate {
  Q_OBJECT
 public:
  static platform::Rect defaultContentRect() { return platform::Rect(0, 0, 640, 480); }

  ~QVCoreWindowController() override;
  void initWithWindow(platform::Window* window) override;
  void initWithWindow(platform::Window* window, platform::WindowDelegate* delegate);
  void initWithClass(const QString& windowClassName);
  void initWithClass(const QString& windowClassName, const platform::Rect& contentRect);
  void initWithClass(const QString& windowClassName, const platform::Rect& contentRect,
                     platform::WindowDelegate* delegate);
  void windowDidLoad() override { platform::WindowController::windowDidLoad(); }

  platform::WindowDelegate* windowDelegate() const;
  void setWindowDelegate(platform::WindowDelegate* delegate);
  QString windowClassName() const { return window_class_name_; }
  void setWindowClassName(const QString& name) { window_class_name_ = name; }

  // The thirty forwarded messages, in their declaration order.
  void windowWillMove(const platform::Notification& n) override;
  void windowDidMove(const platform::Notification& n) override;
  void windowDidBecomeKey(const platform::Notification& n) override;
  void windowDidResignKey(const platform::Notification& n) override;
  void windowDidBecomeMain(const platform::Notification& n) override;
  void windowDidResignMain(const platform::Notification& n) override;
  std::optional<bool> windowShouldClose(platform::Window* sender) override;
  void windowWillClose(const platform::Notification& n) override;
  std::optional<bool> windowShouldZoom(platform::Window* w, const platform::Rect& frame) override;
  void windowDidResize(const platform::Notification& n) override;
  std::optional<platform::Size> windowWillResize(platform::Window* w, const platform::Size& size) override;
  void windowDidExpose(const platform::Notification& n) override;
  std::optional<platform::Rect> windowWillUseStandardFrame(platform::Window* w, const platform::Rect& frame) override;
  void windowWillMiniaturize(const platform::Notification& n) override;
  void windowDidMiniaturize(const platform::Notification& n) override;
  void windowDidDeminiaturize(const platform::Notification& n) override;
  std::optional<platform::Rect> windowWillPositionSheet(platform::Window* w, platform::Window* sheet,
                                                        const platform::Rect& rect) override;
  std::optional<bool> windowShouldPopUpDocumentPathMenu(platform::Window* w, QObject* menu) override;
  void windowDidUpdate(const platform::Notification& n) override;
  void windowDidChangeScreen(const platform::Notification& n) override;
  void windowDidChangeScreenProfile(const platform::Notification& n) override;
  void windowDidChangeBackingProperties(const platform::Notification& n) override;
  void windowWillEnterFullScreen(const platform::Notification& n) override;
  std::optional<platform::Size> windowWillUseFullScreenContentSize(platform::Window* w,
                                                                   const platform::Size& size) override;
  std::optional<quint64> windowWillUseFullScreenPresentationOptions(platform::Window* w, quint64 options) override;
  void windowDidEnterFullScreen(const platform::Notification& n) override;
  void windowDidFailToEnterFullScreen(const platform::Notification& n) override;
  void windowWillExitFullScreen(const platform::Notification& n) override;
  void windowDidExitFullScreen(const platform::Notification& n) override;
  void windowDidFailToExitFullScreen(const platform::Notification& n) override;

 private:
  platform::WindowDelegate* window_delegate_ = nullptr;
  QPointer<QObject> window_delegate_object_;
  bool window_delegate_is_object_ = false;
  QString window_class_name_;
};

class QVCoreViewController : public platform::ViewController {
  Q_OBJECT
 public:
  static platform::Rect defaultViewFrame() { return platform::Rect(0, 0, 320, 240); }

  ~QVCoreViewController() override;
  // The controller of a view (nullptr allowed); runs viewDidLoad once.
  void initWithView(platform::View* view);
  void initWithClass(const QString& viewClassName);
  void initWithClass(const QString& viewClassName, const platform::Rect& frame);
  void setView(platform::View* view) override;
  void viewDidLoad() override;

  bool isCallViewDidLoad() const { return is_call_view_did_load_; }
  QString viewClassName() const { return view_class_name_; }
  void setViewClassName(const QString& name) { view_class_name_ = name; }
  platform::WindowController* windowController() const { return window_controller_; }
  void setWindowController(platform::WindowController* c) { window_controller_ = c; }

 private:
  void loadViewIfNeeded();
  bool is_call_view_did_load_ = false;
  QString view_class_name_;
  QPointer<platform::WindowController> window_controller_;
};
