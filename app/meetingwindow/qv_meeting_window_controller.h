// QVMeetingWindowController: owns the one meeting window (a "QVEventWindow", style 15, content
// 1290.24 by 756, centred, not shown at creation), puts the live layout into it as content view
// and attaches the meeting view controller. It is the window's delegate, full-screen delegate
// and mouse controller, keeps weak references to the standard title-bar buttons, clamps resizes
// to the minimum content size and the screen's visible frame, and re-posts the window's moves,
// resizes, zooms, miniaturisations and screen changes as "meetingWindow_" notifications: each
// from a block queued on the main run loop (never inside the delegate call), its dictionary as
// object ({"meetingView", "windowController"} and the extra text key), no userInfo.
//
// Closing: outside a meeting the window closes and the application terminates 1.0 s later; in a
// meeting the leave panel (the organiser: the end-meeting panel) runs modally over the window,
// and a confirmed answer starts the leave through the meeting view controller. Ending for all
// needs the server; leaving without it terminates the application 2.0 s later whatever the leave
// has reached.
//
// Idle hiding: every pointer motion, in this application (an application-wide local monitor) or
// in any other (the global monitor over XInput2; where that is missing the pointer is polled
// every 100 ms while the window is visible), posts "meetingWindow_showCursorControls:" and arms
// hideControls 2.0 s later, which arms hideMouseCursor another 2.0 s later; in view full screen
// of the multimedia area or the video panel that hides the cursor until the next motion and
// posts "meetingWindow_hideCursorControls:".
//
// Full screen: the window's own (toggleFullScreen:, by the window manager too) marks
// isFullScreenMode on the layout, relays it out and posts "meetingWindow_windowWillEnterFullScreen:"
// or "...Exit..."; a toggle the application makes first clears the view full-screen region and
// re-decides the video play modes. myCallWidowSetNeedsZoom switches the layout's view full screen
// (one region alone on the main screen): off when it is on, also taking the window out of window
// full screen, else on, posting "meetingWindow_viewWillEnterFullScreen:" or "...Exit..."; a
// region that cannot be shown leaves the mode off and posts nothing.
//
// One per process: +shareMeetingWindowController, called by the coordinator's registry under
// "MyMeetingWindowControllerKey" (registerMeetingWindowControllerFactory installs that). The
// window controller owns its window, which owns the layout. Main thread only.
#pragma once

#include <QtCore/QPoint>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>

#include "app/platform/appkit/event.h"
#include "app/platform/appkit/event_monitor_pair.h"
#include "app/platform/foundation/run_loop.h"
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
  // Run before leaving when the organiser ends the meeting for all (the documents' deletion).
  static void setTerminateAllHook(std::function<void()> hook);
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

  platform::WindowButton* windowCloseButton() const { return buttons_.close; }
  platform::WindowButton* windowZoomButton() const { return buttons_.zoom; }
  platform::WindowButton* windowToolbarButton() const { return buttons_.toolbar; }
  platform::WindowButton* windowFullScreenButton() const { return buttons_.fullScreen; }
  platform::WindowButton* windowMiniaturizeButton() const { return buttons_.miniaturize; }

  // The resize clamp: at least the frame of the minimum content, at most the screen's visible
  // frame (which wins); a value that is not a number becomes the minimum. The window keeps its
  // whole frame inside the screen's work area itself (platform::ScreenFit), from this minimum.
  platform::Size clampedFrameSize(const platform::Size& proposed) const;

  // ---- Idle hiding ---------------------------------------------------------------------------
  static constexpr double kIdleStep_s = 2.0;
  static constexpr double kPointerPoll_s = 0.1;
  // Replaces both mouse-moved monitors (and the pointer poll where the global one gets no input).
  Q_INVOKABLE void insertMonitorForMouseEvent(const QVariant& sender = {});
  Q_INVOKABLE void removeMonitorForMouseEvent(const QVariant& sender = {});
  void monitorForEventsMatching(const platform::Event* event);
  Q_INVOKABLE void showControls();
  Q_INVOKABLE void hideControls();
  Q_INVOKABLE void hideMouseCursor();
  bool hasGlobalMonitor() const { return monitors_.globalMonitor() != 0; }
  bool hasLocalMonitor() const { return monitors_.localMonitor() != 0; }
  bool isPollingPointer() const { return pointer_poll_ != nullptr; }
  bool isCursorHidden() const { return cursor_hidden_; }

  // ---- Full screen ---------------------------------------------------------------------------
  // toggleFullScreen:window: — the window's full-screen delegate, before its own toggle.
  bool toggleFullScreen(QObject* sender, platform::Window* window) override;
  void windowWillEnterFullScreen(const platform::Notification& n) override;
  void windowWillExitFullScreen(const platform::Notification& n) override;
  // The zoom toggle of view full screen (the sender, the zoom button, is not used).
  Q_INVOKABLE void myCallWidowSetNeedsZoom(const QVariant& sender = {});

  static constexpr double kNoMeetingTerminateDelay_s = 1.0;
  static constexpr double kUnreachableTerminateDelay_s = 2.0;

  // The window-delegate messages.
  std::optional<bool> windowShouldClose(platform::Window* sender) override;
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
  // The coordinator's meeting view and view controller once this window is registered, else
  // this window's own.
  QVMeetingWindowView2* meetingView() const;
  QVMeetingViewController* playModeController() const;

  void pollPointer();
  void unhideCursor();

  bool cursor_hidden_ = false;
  platform::EventMonitorPair monitors_;
  std::shared_ptr<platform::Timer> pointer_poll_;
  std::optional<platform::Point> polled_location_;
  QPointer<QVMeetingWindowView2> content_view_;
  std::unique_ptr<QVMeetingViewController> view_controller_;
  platform::TitleBarButtons buttons_;
};
