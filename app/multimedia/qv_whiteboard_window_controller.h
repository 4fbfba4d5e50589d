// The new-whiteboard dialog's controllers. The coordinator's registry makes the window controller
// on the first request for "MyWhiteboardWindowControllerKey": a fixed-size "QVMeetingWindow" of
// 460 x 215 (titled, closable, miniaturisable, level 1) holding QVMeetingWhiteboardView; a turn
// after its window closed it leaves the registry, so the next request builds a fresh dialog. The
// controller owns its window, view and view controller. Main thread only.
#pragma once

#include <memory>

#include "app/viewkit/windows/core_controllers.h"
#include "app/viewkit/windows/my_meeting_window_controller.h"

inline constexpr char kWhiteboardWindowControllerKey[] = "MyWhiteboardWindowControllerKey";

class QVWhiteboardViewController : public QVCoreViewController {
  Q_OBJECT
 public:
  ~QVWhiteboardViewController() override;
};

class QVWhiteboardWindowController : public MyMeetingWindowController {
  Q_OBJECT
  // The coordinator's viewControllerWithKey reads this property.
  Q_PROPERTY(QObject* viewController READ viewControllerObject)
 public:
  static platform::Rect defualtRect() { return platform::Rect(0, 0, 460, 215); }
  static std::shared_ptr<QVWhiteboardWindowController> createWhiteboardWindowController();
  // Registers the factory with the coordinator.
  static void registerFactory();

  ~QVWhiteboardWindowController() override;
  // An empty frame is the default one.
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

 private:
  platform::TitleBarButtons buttons_;
};
