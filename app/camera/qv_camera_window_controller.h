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
#include "app/panelwindow/qv_fixed_panel_window_controller.h"
#include "app/viewkit/windows/core_controllers.h"

inline constexpr char kCameraWindowControllerKey[] = "MyCameraWindowControllerKey";

class QVCameraViewController : public QVCoreViewController {
  Q_OBJECT
 public:
  ~QVCameraViewController() override;  // stops the panel's preview
};

class QVCameraWindowController : public QVFixedPanelWindowController {
  Q_OBJECT
 public:
  static platform::Rect defualtRect() { return platform::Rect(0, 0, 460, 638); }
  // A new controller, neither registered nor shown; nullptr when no window could be made.
  static std::shared_ptr<QVCameraWindowController> createCameraWindowController();
  // Registers the factory of "MyCameraWindowControllerKey" with the coordinator.
  static void registerFactory();

  ~QVCameraWindowController() override;
  std::optional<bool> windowShouldZoom(platform::Window*, const platform::Rect&) override { return true; }
  QString registryKey() const override { return QString::fromLatin1(kCameraWindowControllerKey); }
  platform::Rect defaultRect() const override { return defualtRect(); }

  QVMeetingCameraView* panel() const { return qobject_cast<QVMeetingCameraView*>(contentView()); }

 protected:
  Panel makePanel(const platform::Rect& frame) override;
  // Stops the preview and, unless the panel closed the window itself, runs its Cancel.
  void panelWillClose() override;
};
