// QVMeetingViewController: the controller of the meeting window's live layout. The coordinator
// calls it from its delegate-queue blocks with converted engine events (remote video, media
// items, desktop shares, documents, network level); it hands each to the view that shows it and
// decides whether the engine bridge shall deliver that user's stream (displayVideo: and
// undisplayVideo: of the centre's broadcastManager). The video play modes re-decide the streams
// when the layout or the reachability changes.
//
// It also runs the leave from the meeting window: a QVBaseLeaveHelper of the entry does the
// leaving and reports back here (QVLoginEventViewDelegate); the leaving overlay covers the
// window, the title-bar buttons are disabled, and 0.5 s after a completed leave the overlay fades
// and the application terminates. A leave request while one is loading is ignored.
//
// Made by the meeting window controller, which gives it the view and lives for the process.
// Observers are registered when it gets its view, removed at destruction. Main thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <cstdint>
#include <memory>

#include "app/meeting/coordinator/meeting_view_events.h"
#include "app/entry/qv_base_login_event.h"
#include "app/meetingwindow/meeting_region_views.h"
#include "app/platform/foundation/notification_center.h"
#include "app/viewkit/windows/core_controllers.h"

class QVMeetingWindowView2;
class QVMeetingWindowController;
class QVBaseLeaveHelper;
class QVMeetingViewController : public QVCoreViewController,
                                public QVMeetingViewEvents,
                                public QVLoginEventViewDelegate {
  Q_OBJECT
 public:
  // The coordinator's delay before resetVideoItemPlayMode after a video join or quit.
  static constexpr double kPlayModeResetDelay_s = 0.05;

  QVMeetingViewController() = default;
  ~QVMeetingViewController() override;
  void viewDidLoad() override;
  void installNotification();
  void uninstallNotification();

  QVMeetingWindowView2* meetingView() const;
  // The tile region of the video panel (nullptr until the layout is built).
  platform::View* videoView() const;

  QVBaseLeaveHelper* leaveHelper() const { return leave_helper_.get(); }
  void setLeaveHelper(std::shared_ptr<QVBaseLeaveHelper> helper) { leave_helper_ = std::move(helper); }

  // ---- Leaving -------------------------------------------------------------------------------
  // The overlay's fade-in and fade-out, and the delay from a completed leave to the overlay's
  // fade-out and the application's termination.
  static constexpr double kLeaveingShowDuration_s = 0.3;
  static constexpr double kLeaveingHideDuration_s = 0.5;
  static constexpr double kLeftTerminateDelay_s = 0.5;
  // Starts leaving (`terminate`: end the meeting for all), shows the overlay and disables the
  // window's title-bar buttons. Ignored while an earlier leave is loading.
  void leaveButtonDidPressed(const QVariant& sender, bool terminate);
  bool fastLeaveButtonPress(const QVariant& sender, bool terminate);
  void showUserLeaveingView(const QVariant& sender);
  void hideUserLeaveingView(const QVariant& sender);
  std::optional<bool> loginEventViewShowWindowStateLabel(QVBaseLoginEvent* event, const QString& text,
                                                         int64_t stateType) override;
  std::optional<bool> loginEventViewFailedHideJoinMeetingView(QVBaseLoginEvent* event, const QVariant& sender) override;
  std::optional<bool> loginEventViewSuccessHideJoinMeetingView(QVBaseLoginEvent* event, const QVariant& sender) override;
  std::optional<bool> loginEventViewDidSelfLeaveBroadcastFor(QVBaseLoginEvent* event,
                                                             const platform::Notification& n) override;

  // ---- Routed events (called by the coordinator) --------------------------------------------
  void networkStatus(uint8_t level) override;
  void bytesSend(uint32_t bytesSend, uint32_t bytesRecv) override;
  void didUserJoinVideo(int64_t userID) override;
  void didUserQuitVideo(int64_t userID) override;
  void didSetVideo(int64_t userID, bool active) override;
  void didRenderVideo(int64_t userID, const YWVideoFramePtr& frame) override;
  void didRenderVideoRGB(int64_t userID, const YWASStreamFramePtr& frame);
  void didUserJoinLodVideo(int64_t userID) override;
  void didUserQuitLodVideo(int64_t userID) override;
  void didRenderLodVideo(int64_t userID, const YWVideoFramePtr& frame) override;
  void didRenderLodVideoRGB(int64_t userID, const YWASStreamFramePtr& frame);
  void didUserLodPlay(const YWLiveodItemPtr& item) override;
  void didUserLodPause(const YWLiveodItemPtr& item) override;
  void didUserLodStop(const YWLiveodItemPtr& item) override;
  void didActivateDesktopShare(int64_t userID) override;
  void didInactivateDesktopShare(int64_t userID) override;
  // The share renderer's picture and frames.
  void didRenderDesktopShareImage(int64_t userID, const YWASStreamFramePtr& image) override;
  void didRenderDesktopShareFrame(int64_t userID, const YWASStreamFramePtr& frame) override;
  void didRenderDesktopShareFrameRGB(int64_t userID, const YWASStreamFramePtr& frame) override;
  void resetDocumentViewStateByVideoJoin(int64_t userID) override;
  void resetDocumentViewStateByVideoQuit(int64_t userID);
  // The document interface: nothing calls these, and they do nothing.
  void didCloseDocument(uint32_t docID);
  void didSlideToPage(uint32_t pageID, uint32_t docID);
  void didSlideToPage(uint32_t pageID, uint32_t docID, int32_t step);
  void didRemoveAnno(int64_t annoID, uint32_t pageID, uint32_t docID);
  void showTheMultiMediaDocumentView();
  void hideTheMultiMediaDocumentView();
  void reloadDocumentListData();

  // ---- Video play modes ---------------------------------------------------------------------
  Q_INVOKABLE void resetVideoItemPlayMode() override;
  void resetVideoItemPlayModeByViewStateChange();
  void resetVideoItemPlayModeByReachabilityChanged();

  // ---- Observers ----------------------------------------------------------------------------
  void reachabilityChanged(const platform::Notification& n);
  void showRightContainerView(const platform::Notification& n);
  void hideRightContainerView(const platform::Notification& n);
  void showRightContainerVideoView(const platform::Notification& n);
  void hideRightContainerVideoView(const platform::Notification& n);
  void receiveBroadcastJoinSuccess(const platform::Notification& n);
  // The local user has left: out of view full screen (and out of window full screen).
  void leaveBroadcastClearMySelf(const platform::Notification& n);
  // The join check failed after joining: leave without ending the meeting.
  void checkMeetingCanJoinOperationError(const platform::Notification& n);
  // The full-screen buttons of the document title bar and the video region, and Escape: each
  // sets the layout's full-screen region, switches view full screen through the window
  // controller's zoom toggle and re-decides the play modes.
  void documentFullScreenButtonDidPress(const platform::Notification& n);
  void meetingExitFullScreenButtonDidPress(const platform::Notification& n);
  void videoEnterFullScreenButtonDidPress(const platform::Notification& n);
  void videoExitFullScreenButtonDidPress(const platform::Notification& n);

 private:
  // Posts "notification.rightcontainer.videoview.show"/".hidden" from a delegate-queue block.
  void queueVideoViewState(bool shown);
  // resetVideoItemPlayMode of the tile region on the next turn of the main run loop.
  void resetRegionPlayModeLater();
  void display(int64_t userID);
  void undisplay(int64_t userID);

  // The coordinator's meeting view and window controller, else this controller's own.
  QVMeetingWindowView2* fullScreenView() const;
  QVMeetingWindowController* fullScreenOwner() const;
  void toggleViewFullScreen();
  void toggleWindowFullScreen(QVMeetingWindowView2* view);
  // State 0, 1 (the multimedia container) or 2 (the video panel), with its region and the panel's flag.
  void setFullScreenRegion(QVMeetingWindowView2* view, int64_t state);
  void resetPlayModesAfterPress();

  // Lets go of the kept helper, cutting its links back first.
  void releaseLeaveHelper();
  void fadeLeaveingView(bool show);
  void enableTitleButtons(bool on);

  std::shared_ptr<QVBaseLeaveHelper> leave_helper_;
  bool observing_ = false;
};
