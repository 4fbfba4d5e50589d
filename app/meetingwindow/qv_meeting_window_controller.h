// QVMeetingWindowController: owns the one meeting window (a "QVEventWindow", style 15, content
// 1290.24 by 756, centred, not shown at creation), puts the live layout into it as content view
// and attaches the meeting view controller. It is the window's delegate, full-screen delegate
// and mouse controller, keeps weak references to the standard title-bar buttons, clamps resizes
// to the minimum content size and the screen's visible frame, and re-posts the window's moves,
// resizes, zooms, miniaturisations and screen changes as "meetingWindow_" notifications: each
// from a block queued on the main run loop (never inside the delegate call), its dictionary as
// object ({"meetingView", "windowController"} and the extra text key), no userInfo.
//
// One per process: +shareMeetingWindowController, called by the coordinator's registry under
// "MyMeetingWindowControllerKey" (registerMeetingWindowControllerFactory installs that). The
// window controller owns its window, which owns the layout. Main thread only.
#pragma once

#include <QtCore/QPointer>

#include <memory>

#include "app/platform/appkit/view_controller.h"
#include "app/platform/appkit/window.h"
#include "app/viewkit/windows/event_window.h"

class QVMeetingWindowView2;
class QVMeetingViewController;

namespace QVMeetingWindowNotifNames {
inline constexpr char windowWillMove[] = "meetingWindow_windowWillMove:";
inline constexpr char windowDidMove[] = "meetingWindow_windowDidMove:";
inline constexpr char windowWillResize[] = "meetingWindow_windowWillResize:";
inline constexpr char windowWillUseStandardFrame[] = "meetingWindow_windowWillUseStandardFrame:";
inline constexpr char windowWillMiniaturize[] = "meetingWindow_windowWillMiniaturize:";
inline constexpr char windowDidDeminiaturize[] = "meetingWindow_windowDidDeminiaturize:";
inline constexpr char windowDidChangeScreen[] = "meetingWindow_windowDidChangeScreen:";
inline constexpr char windowWillEnterFullScreen[] = "meetingWindow_windowWillEnterFullScreen:";
inline constexpr char windowWillExitFullScreen[] = "meetingWindow_windowWillExitFullScreen:";
inline constexpr char viewWillEnterFullScreen[] = "meetingWindow_viewWillEnterFullScreen:";
inline constexpr char viewWillExitFullScreen[] = "meetingWindow_viewWillExitFullScreen:";
inline constexpr char showCursorControls[] = "meetingWindow_showCursorControls:";
inline constexpr char hideCursorControls[] = "meetingWindow_hideCursorControls:";
}  // namespace QVMeetingWindowNotifNames

class QVMeetingWindowController : public platform::WindowController,
                                  public platform::WindowDelegate,
                                  public QVFullScreenWindowDelegate,
                                  public QVMeetingWindowMouseEventDelegate {
  Q_OBJECT
 public:
  static constexpr double kContentWidth = 1290.24;
  static constexpr double kContentHeight = 756;
  static constexpr quint64 kStyleMask = 15;

  // The process-wide controller, made on first call. The registry keeps it; it is never
  // released before the process ends.
  static std::shared_ptr<QVMeetingWindowController> shareMeetingWindowController();
  // Registers the factory of "MyMeetingWindowControllerKey" with the coordinator's registry.
  static bool registerMeetingWindowControllerFactory();
  // Tests: forget the shared controller (the registry keeps its own reference until reset).
  static void resetSharedForTests();

  QVMeetingWindowController();
  ~QVMeetingWindowController() override;
  // false when the window class cannot be made. An empty rectangle means 1280 by 800.
  bool initWithWindowClass(const QString& className, const platform::Rect& contentRect);
  void awakeFromNib(platform::Window* window);
  void windowDidLoad() override;

  QVEventWindow* eventWindow() const;
  QVMeetingWindowView2* contentView() const;
  Q_INVOKABLE QObject* viewController() const;
  QVMeetingViewController* meetingViewController() const { return view_controller_.get(); }

  platform::WindowButton* windowCloseButton() const { return close_button_; }
  platform::WindowButton* windowZoomButton() const { return zoom_button_; }
  platform::WindowButton* windowToolbarButton() const { return toolbar_button_; }
  platform::WindowButton* windowFullScreenButton() const { return full_screen_button_; }
  platform::WindowButton* windowMiniaturizeButton() const { return miniaturize_button_; }

  // The resize clamp: at least the frame of the minimum content, at most the screen's visible
  // frame (which wins); a value that is not a number becomes the minimum.
  platform::Size clampedFrameSize(const platform::Size& proposed) const;

  // The window-delegate messages.
  void windowWillMove(const platform::Notification& n) override;
  void windowDidMove(const platform::Notification& n) override;
  std::optional<platform::Size> windowWillResize(platform::Window* w, const platform::Size& size) override;
  std::optional<platform::Rect> windowWillUseStandardFrame(platform::Window* w, const platform::Rect& frame) override;
  std::optional<bool> windowShouldZoom(platform::Window* w, const platform::Rect& frame) override;
  void windowWillMiniaturize(const platform::Notification& n) override;
  void windowDidDeminiaturize(const platform::Notification& n) override;
  void windowDidChangeScreen(const platform::Notification& n) override;
  std::optional<platform::Size> windowWillUseFullScreenContentSize(platform::Window* w,
                                                                   const platform::Size& size) override;
  std::optional<quint64> windowWillUseFullScreenPresentationOptions(platform::Window* w, quint64 options) override;
  std::optional<platform::Rect> windowWillPositionSheet(platform::Window* w, platform::Window* sheet,
                                                        const platform::Rect& rect) override;
  std::optional<bool> windowShouldPopUpDocumentPathMenu(platform::Window* w, QObject* menu) override;

 private:
  // Queues the posting of `name` with the dictionary (meetingView left out when `withView` is
  // false; `key`/`value` added when the key is set).
  void postLater(const char* name, bool withView, const QString& key = {}, const QString& value = {});
  bool windowVisible() const;

  QPointer<QVMeetingWindowView2> content_view_;
  std::unique_ptr<QVMeetingViewController> view_controller_;
  platform::WindowButton* close_button_ = nullptr;
  platform::WindowButton* zoom_button_ = nullptr;
  platform::WindowButton* toolbar_button_ = nullptr;
  platform::WindowButton* full_screen_button_ = nullptr;
  platform::WindowButton* miniaturize_button_ = nullptr;
};
