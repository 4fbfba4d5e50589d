// The three small windows of sharing, made by the coordinator's registry on first access and
// taken out of it a turn after their window closes, so the next access builds a new one: the
// share chooser (QVMeetingShareDataView, 720 x 605, level 1), the application-window chooser
// (QVMeetingShareAppView, the same) and the floating preview with its stop button
// (QVMeetingASStreamView, 211 x 176, the floating level 3, no close button). Each keeps its
// default size. The preview's view controller presses the stop button when the local user
// leaves (and closes the preview), when the presenter role passes from the local user, and when
// the shared window has gone. Main thread only.
#pragma once

#include <memory>

#include "app/panelwindow/qv_fixed_panel_window_controller.h"
#include "app/viewkit/windows/core_controllers.h"

inline constexpr char kShareDataWindowControllerKey[] = "MyShareDataWindowControllerKey";
inline constexpr char kShareAppWindowControllerKey[] = "MyShareAppWindowControllerKey";
inline constexpr char kASStreamWindowControllerKey[] = "MyASStreamWindowControllerKey";

class QVShareDataViewController : public QVCoreViewController {
  Q_OBJECT
 public:
  ~QVShareDataViewController() override;
};

class QVShareAppViewController : public QVCoreViewController {
  Q_OBJECT
 public:
  ~QVShareAppViewController() override;
};

class QVASStreamViewController : public QVCoreViewController {
  Q_OBJECT
 public:
  ~QVASStreamViewController() override;
  void viewDidLoad() override;
  void installNotification();
  void uninstallNotification();
  void leaveBroadcastClearMySelf();
  void roomDidSetRoleLecturer(const QVariant& object);
  void roomDidCancelRoleLecturer(const QVariant& object) { roomDidSetRoleLecturer(object); }
  void cacheWindowFaileByWindowClosed();

 private:
  void pressStopButton();
};

// One member of the family: its key, size, style, level and content.
class QVShareWindowController : public QVFixedPanelWindowController {
  Q_OBJECT
 public:
  enum class Kind { ShareData, ShareApp, ASStream };
  static platform::Rect defualtRect(Kind kind);
  // Registers the three factories with the coordinator.
  static void registerFactories();

  explicit QVShareWindowController(Kind kind) : kind_(kind) {}
  ~QVShareWindowController() override;

  Kind kind() const { return kind_; }
  QString key() const { return registryKey(); }
  QString registryKey() const override;
  platform::Rect defaultRect() const override { return defualtRect(kind_); }

 protected:
  Panel makePanel(const platform::Rect& frame) override;
  // The preview: no close button, the floating level, no keys; it ends through its stop button.
  quint64 windowStyle() const override;
  int windowLevel() const override { return kind_ == Kind::ASStream ? 3 : 1; }
  bool panelTakesKeys() const override { return kind_ != Kind::ASStream; }
  void adjustTitleBarButtons() override;

 private:
  Kind kind_;
};

class QVShareDataWindowController : public QVShareWindowController {
  Q_OBJECT
 public:
  QVShareDataWindowController() : QVShareWindowController(Kind::ShareData) {}
  static std::shared_ptr<QVShareDataWindowController> createShareDataWindowController();
};

class QVShareAppWindowController : public QVShareWindowController {
  Q_OBJECT
 public:
  QVShareAppWindowController() : QVShareWindowController(Kind::ShareApp) {}
  static std::shared_ptr<QVShareAppWindowController> createShareAppWindowController();
};

class QVASStreamWindowController : public QVShareWindowController {
  Q_OBJECT
 public:
  QVASStreamWindowController() : QVShareWindowController(Kind::ASStream) {}
  static std::shared_ptr<QVASStreamWindowController> createASStreamWindowController();
  // The preview has no close of its own; a close from the window manager (its title bar's
  // button, Alt+F4) is taken as a press of "停止共享", so it never does nothing.
  void windowCloseWasRefused(platform::Window* w) override;
};
