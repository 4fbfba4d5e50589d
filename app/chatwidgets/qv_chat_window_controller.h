// QVChatWindowController: the one detached chat window of the process (registry key
// "MyChatWindowControllerKey"), 560 x 640 at least, holding the one chat panel as content view;
// closing only orders it out, so reopening shows the same panel. While shown it posts its
// resizes, zooms, screen and full-screen changes as "chatingWindow_" notifications (queued to the
// main run loop), which close popovers anchored in it. The panel comes from a factory the chat
// panel installs (the panel's layer is above this one). QVChatViewController holds the panel as
// its view. Main thread only; the controller is destroyed with the registry, before QApplication.
#pragma once

#include <QtCore/QPointer>

#include <functional>

#include "app/viewkit/windows/core_controllers.h"
#include "app/viewkit/windows/my_meeting_window_controller.h"

class QVChatViewController : public QVCoreViewController {
  Q_OBJECT
 public:
  QVView* chatView() const { return chat_view_.data(); }
  void setChatView(QVView* view) { chat_view_ = view; }

 private:
  QPointer<QVView> chat_view_;
};

class QVChatWindowController : public MyMeetingWindowController {
  Q_OBJECT
  // The registry reads the view controller by this name.
  Q_PROPERTY(QObject* viewController READ viewControllerObject)
 public:
  using PanelFactory = std::function<QVView*(const platform::Rect& frame)>;
  static void setPanelFactory(PanelFactory factory);
  // Registers the controller's factory for "MyChatWindowControllerKey".
  static void registerWithCoordinator();
  static platform::Rect defualtRect() { return platform::Rect(0, 0, 560, 640); }

  ~QVChatWindowController() override;
  bool initWithWindowClass(const QString& windowClassName, const platform::Rect& frame);
  void awakeFromNib(platform::Window* window);
  QObject* viewControllerObject() const { return viewController(); }

  // The smallest frame size, the screen's visible size as the largest.
  platform::Size clampedSize(const platform::Size& proposed) const;

  std::optional<platform::Size> windowWillResize(platform::Window* w, const platform::Size& size) override;
  std::optional<platform::Rect> windowWillUseStandardFrame(platform::Window* w, const platform::Rect& frame) override;
  std::optional<bool> windowShouldZoom(platform::Window*, const platform::Rect&) override { return true; }
  void windowDidChangeScreen(const platform::Notification& n) override;
  void windowWillEnterFullScreen(const platform::Notification& n) override;
  void windowWillExitFullScreen(const platform::Notification& n) override;
  void windowWillMove(const platform::Notification& n) override;
  std::optional<bool> windowShouldClose(platform::Window* w) override;

 private:
  void post(const char* name, QVariantMap object) const;
};
