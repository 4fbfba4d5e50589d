// The window and view controllers of the six settings and information panels. Each panel is its
// view (a QVMeetingBaseView), a view controller owning it, and a window controller that builds a
// fixed-size "QVMeetingWindow" (titled, closable, miniaturisable, level 1) around it. The
// coordinator's registry creates a controller on the first request for its key and holds it;
// after the window has closed, the controller takes its key out on the main run loop's next
// default-mode turn (after a modal run has returned, so its caller still reads the view), and the
// next request builds a fresh panel. The controller owns its window, view and view controller;
// the five title-bar button references are the window's. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include <memory>

#include "app/panelbase/qv_meeting_base_view.h"
#include "app/viewkit/windows/core_controllers.h"
#include "app/viewkit/windows/my_meeting_window_controller.h"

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

class QVPanelWindowController : public MyMeetingWindowController {
  Q_OBJECT
  // The coordinator's viewControllerWithKey reads this property.
  Q_PROPERTY(QObject* viewController READ viewControllerObject)
 public:
  ~QVPanelWindowController() override;  // each panel's own logs its release

  QObject* viewControllerObject() const { return viewController(); }
  // Builds window and content; false (nothing built) for an unknown window class.
  bool initWithWindowClass(const QString& windowClassName, const platform::Rect& frame);
  void awakeFromNib(platform::Window* window);
  void windowDidLoad() override;

  std::optional<bool> windowShouldClose(platform::Window* sender) override;
  void windowWillClose(const platform::Notification& n) override;
  void callSuperWillClose(const platform::Notification& n);
  // Always the frame of the panel's default content size.
  std::optional<platform::Size> windowWillResize(platform::Window* w, const platform::Size& size) override;
  std::optional<bool> windowShouldZoom(platform::Window*, const platform::Rect&) override { return true; }

  QVMeetingBaseView* panelView() const { return qobject_cast<QVMeetingBaseView*>(contentView()); }
  platform::WindowButton* windowCloseButton() const { return buttons_.close; }
  platform::WindowButton* windowZoomButton() const { return buttons_.zoom; }
  platform::WindowButton* windowToolbarButton() const { return buttons_.toolbar; }
  platform::WindowButton* windowFullScreenButton() const { return buttons_.fullScreen; }
  platform::WindowButton* windowMiniaturizeButton() const { return buttons_.miniaturize; }

  virtual QString registryKey() const = 0;
  virtual platform::Rect defaultRect() const = 0;

 protected:
  virtual QVMeetingBaseView* makePanelView(const platform::Rect& frame) const = 0;
  virtual QVPanelViewController* makeViewController() const = 0;
  // The window's fill: the title strip's colour unless a panel says otherwise.
  virtual platform::Color windowBackgroundFor(QVMeetingBaseView* view) const;
  // After the buttons are recorded: a panel may take some away.
  virtual void adjustTitleBarButtons() {}

  // Builds `controller` as its class's create method does; nullptr when that fails.
  template <class Controller>
  static std::shared_ptr<Controller> create() {
    auto controller = std::make_shared<Controller>();
    if (!controller->initWithWindowClass(QStringLiteral("QVMeetingWindow"), controller->defaultRect())) return nullptr;
    return controller;
  }

 private:
  // Cleared when the window goes; the buttons belong to it.
  platform::TitleBarButtons buttons_;
};

// Registers the factories of the six panels' keys with the coordinator.
void registerPanelWindowControllers();
