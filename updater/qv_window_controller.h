// QVWindowController: makes the updater's one window (a "QVAppWindow" of 560 × 260, titled,
// closable, miniaturisable, not resizable, floating one level above normal windows) with its
// status view and view controller, once per process. Closing the window only hides it; its size
// never drops below the content's 560 × 260 nor grows past the screen's visible frame.
// Main thread only; the shared controller lives until the process ends.
#pragma once

#include <QtCore/QPointer>

#include "app/platform/appkit/view_controller.h"
#include "app/platform/appkit/window.h"

class QVUpdaterView;
class QVViewController;

class QVWindowController : public platform::WindowController, public platform::WindowDelegate {
  Q_OBJECT
 public:
  static QVWindowController* shareWindowController();
  static platform::Rect defualtRect() { return platform::Rect(0, 0, 560, 260); }
  // The window of the registered class with its content; false when none could be made.
  bool initWithWindowClass(const QString& window_class, const platform::Rect& frame);
  void awakeFromNib(platform::Window* window);
  void windowDidLoad() override;

  std::optional<bool> windowShouldClose(platform::Window* window) override;
  std::optional<platform::Size> windowWillResize(platform::Window* window, const platform::Size& size) override;
  std::optional<bool> windowShouldZoom(platform::Window*, const platform::Rect&) override { return true; }

  QVUpdaterView* contentView() const { return content_view_; }
  QVViewController* viewController() const { return view_controller_; }
  platform::TitleBarButtons buttons() const { return buttons_; }

 private:
  QPointer<QVUpdaterView> content_view_;
  QVViewController* view_controller_ = nullptr;
  platform::TitleBarButtons buttons_;
};
