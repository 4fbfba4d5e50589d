// The window and view controllers of the six settings and information panels. Each panel is its
// view (a QVMeetingBaseView), a view controller owning it, and a window controller that builds a
// fixed-size "QVMeetingWindow" (titled, closable, miniaturisable, level 1) around it. The
// coordinator's registry creates a controller on the first request for its key and holds it;
// after the window has closed, the controller takes its key out on the main run loop's next
// default-mode turn (after a modal run has returned, so its caller still reads the view), and the
// next request builds a fresh panel. The controller owns its window, view and view controller;
// the five title-bar button references are the window's. Main thread only.
#pragma once

#include <memory>

#include "app/panelbase/qv_meeting_base_view.h"
#include "app/panelwindow/qv_fixed_panel_window_controller.h"
#include "app/viewkit/windows/core_controllers.h"

inline constexpr char kNetworkWindowControllerKey[] = "MyNetworkWindowControllerKey";
inline constexpr char kAboutWindowControllerKey[] = "MyAboutWindowControllerKey";
inline constexpr char kAddressWindowControllerKey[] = "MyAddressWindowControllerKey";
inline constexpr char kMessageWindowControllerKey[] = "MyMessageWindowControllerKey";
inline constexpr char kTerminateWindowControllerKey[] = "MyTerminateWindowControllerKey";
inline constexpr char kMicphoneWindowControllerKey[] = "MyMicphoneWindowControllerKey";

// The view controllers: nothing of their own but the release log line.
class QVPanelViewController : public QVCoreViewController {
  Q_OBJECT
 public:
  ~QVPanelViewController() override = default;
};

class QVPanelWindowController : public QVFixedPanelWindowController {
  Q_OBJECT
 public:
  std::optional<bool> windowShouldZoom(platform::Window*, const platform::Rect&) override { return true; }

  QVMeetingBaseView* panelView() const { return qobject_cast<QVMeetingBaseView*>(contentView()); }
  platform::WindowButton* windowCloseButton() const { return titleBarButtons().close; }
  platform::WindowButton* windowZoomButton() const { return titleBarButtons().zoom; }
  platform::WindowButton* windowToolbarButton() const { return titleBarButtons().toolbar; }
  platform::WindowButton* windowFullScreenButton() const { return titleBarButtons().fullScreen; }
  platform::WindowButton* windowMiniaturizeButton() const { return titleBarButtons().miniaturize; }

 protected:
  virtual QVMeetingBaseView* makePanelView(const platform::Rect& frame) const = 0;
  virtual QVPanelViewController* makeViewController() const = 0;
  // The window's fill: the title strip's colour unless a panel says otherwise.
  virtual platform::Color windowBackgroundFor(QVMeetingBaseView* view) const;

 private:
  Panel makePanel(const platform::Rect& frame) final;
};

// Registers the factories of the six panels' keys with the coordinator.
void registerPanelWindowControllers();
