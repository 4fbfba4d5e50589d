// The new-whiteboard dialog's controllers. The coordinator's registry makes the window controller
// on the first request for "MyWhiteboardWindowControllerKey": a fixed-size "QVMeetingWindow" of
// 460 x 215 (titled, closable, miniaturisable, level 1) holding QVMeetingWhiteboardView; a turn
// after its window closed it leaves the registry, so the next request builds a fresh dialog. The
// controller owns its window, view and view controller. Main thread only.
#pragma once

#include <memory>

#include "app/panelwindow/qv_fixed_panel_window_controller.h"
#include "app/viewkit/windows/core_controllers.h"

inline constexpr char kWhiteboardWindowControllerKey[] = "MyWhiteboardWindowControllerKey";

class QVWhiteboardViewController : public QVCoreViewController {
  Q_OBJECT
 public:
  ~QVWhiteboardViewController() override;
};

class QVWhiteboardWindowController : public QVFixedPanelWindowController {
  Q_OBJECT
 public:
  static platform::Rect defualtRect() { return platform::Rect(0, 0, 460, 215); }
  static std::shared_ptr<QVWhiteboardWindowController> createWhiteboardWindowController();
  // Registers the factory with the coordinator.
  static void registerFactory();

  ~QVWhiteboardWindowController() override;
  QString registryKey() const override { return QString::fromLatin1(kWhiteboardWindowControllerKey); }
  platform::Rect defaultRect() const override { return defualtRect(); }

 protected:
  Panel makePanel(const platform::Rect& frame) override;
};
