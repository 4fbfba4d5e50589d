// QVFixedPanelWindowController: what the small fixed-size windows around one panel share (the
// video settings, the new-whiteboard dialog, the sharing chooser and preview windows). It builds
// a "QVMeetingWindow" of the panel's default size (titled, closable and miniaturisable unless a
// window says otherwise; buffered, deferred; not opaque, alpha 1; level 1 unless said otherwise),
// puts the panel in it as content view with its view controller and the panel's colour, runs
// windowDidLoad on the main thread (waiting) before centring, records the title-bar buttons,
// answers every resize with the default size, and, a main-loop turn after its window closed,
// takes its key out of the coordinator's registry, so the next request builds a fresh window.
// The controller owns its window, view and view controller; the buttons are the window's.
// Main thread only.
#pragma once

#include <QtCore/QString>

#include <memory>
#include <optional>

#include "app/viewkit/views/qv_view.h"
#include "app/viewkit/windows/core_controllers.h"
#include "app/viewkit/windows/my_meeting_window_controller.h"

class QVFixedPanelWindowController : public MyMeetingWindowController {
  Q_OBJECT
  // The coordinator's viewControllerWithKey reads this property.
  Q_PROPERTY(QObject* viewController READ viewControllerObject)
 public:
  ~QVFixedPanelWindowController() override;

  // Builds window and panel; false (nothing built) for an unknown window class. An empty frame
  // is the default one.
  bool initWithWindowClass(const QString& windowClassName, const platform::Rect& frame);
  void awakeFromNib(platform::Window* window);
  void windowDidLoad() override;
  std::optional<bool> windowShouldClose(platform::Window* sender) override;
  void windowWillClose(const platform::Notification& n) override;
  void callSuperWillClose(const platform::Notification& n) { MyMeetingWindowController::windowWillClose(n); }
  // Any size asked for is the default content's frame.
  std::optional<platform::Size> windowWillResize(platform::Window* w, const platform::Size& size) override;

  QObject* viewControllerObject() const { return viewController(); }
  const platform::TitleBarButtons& titleBarButtons() const { return buttons_; }
  // The key the coordinator's registry holds this controller under.
  virtual QString registryKey() const = 0;
  virtual platform::Rect defaultRect() const = 0;

 protected:
  // The panel a window holds, its view controller and the colour the window takes from it.
  struct Panel {
    QVView* view = nullptr;
    QVCoreViewController* controller = nullptr;
    platform::Color colour;
  };
  virtual Panel makePanel(const platform::Rect& frame) = 0;
  virtual quint64 windowStyle() const;
  virtual int windowLevel() const { return 1; }
  // Whether the panel is the first responder from the start (Return and Escape reach it).
  virtual bool panelTakesKeys() const { return true; }
  // After the buttons are recorded: a window may take some away.
  virtual void adjustTitleBarButtons() {}
  // First thing when the window closes; the controller may be gone afterwards.
  virtual void panelWillClose() {}

  // A new controller of that class built on the default frame; nullptr when that fails.
  template <class Controller>
  static std::shared_ptr<Controller> create() {
    auto controller = std::make_shared<Controller>();
    if (!controller->initWithWindowClass(QStringLiteral("QVMeetingWindow"), platform::Rect())) return nullptr;
    return controller;
  }

 private:
  platform::TitleBarButtons buttons_;
};
