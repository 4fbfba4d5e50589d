// The video settings window: QVCameraWindowController builds one fixed 460 x 638 "QVMeetingWindow"
// (titled, closable, miniaturisable, level 1) around the settings panel, which its view
// controller QVCameraViewController holds. The coordinator's registry creates it on the first
// request for "MyCameraWindowControllerKey"; when the window closes, the controller stops the
// preview, runs the panel's Cancel unless the panel closed the window itself, and takes its
// key out on a later main-loop turn, so the next opening builds a new window and panel.
// Main thread only.
#pragma once

#include <memory>

#include "app/camera/qv_meeting_camera_view.h"
#include "app/viewkit/windows/core_controllers.h"
#include "app/viewkit/windows/my_meeting_window_controller.h"

inline constexpr char kCameraWindowControllerKey[] = "MyCameraWindowControllerKey";

class QVCameraViewController : public QVCoreViewController {
  Q_OBJECT
 public:
  ~QVCameraViewController() override;  // stops the panel's preview
};

class QVCameraWindowController : public MyMeetingWindowController {
  Q_OBJECT
  // The coordinator's viewControllerWithKey reads this property.
  Q_PROPERTY(QObject* viewController READ viewControllerObject)
 public:
  static platform::Rect defualtRect() { return platform::Rect(0, 0, 460, 638); }
  // A new controller, neither registered nor shown; nullptr when no window could be made.
  static std::shared_ptr<QVCameraWindowController> createCameraWindowController();
  // Registers the factory of "MyCameraWindowControllerKey" with the coordinator.
  static void registerFactory();

  ~QVCameraWindowController() override;
  bool initWithWindowClass(const QString& windowClassName, const platform::Rect& frame);
  void awakeFromNib(platform::Window* window);
  void windowDidLoad() override;

  std::optional<bool> windowShouldClose(platform::Window* sender) override { (void)sender; return true; }
  void windowWillClose(const platform::Notification& n) override;
  void callSuperWillClose(const platform::Notification& n) { MyMeetingWindowController::windowWillClose(n); }
  std::optional<platform::Size> windowWillResize(platform::Window* w, const platform::Size& size) override;
  std::optional<bool> windowShouldZoom(platform::Window*, const platform::Rect&) override { return true; }

  QObject* viewControllerObject() const { return viewController(); }
  QVMeetingCameraView* panel() const { return qobject_cast<QVMeetingCameraView*>(contentView()); }
  const platform::TitleBarButtons& titleBarButtons() const { return buttons_; }

 private:
  platform::TitleBarButtons buttons_;
};
