// QVLeftToolBarView: the vertical tool bar in the meeting window's left column. Seven items in
// two stacks: audio (tag 1, or 3 while the local user takes part by telephone), video, share and
// chat from the top edge down; hand, more and network state from the bottom edge up. It keeps
// the items' tags, checked states, enabled buttons and visibility in step with the local user's
// roles and media status (from room notifications and the meeting state), and turns main-button
// presses of the audio, video and hand items, which the meeting window hands it, into requests
// that stay pending, with the item's busy wheel, until the room confirms them or 8.0 s pass.
//
// Pending requests live in the local session's statusInfo: K + "WantToOpenToolBar" ("1" or "0"),
// "WorkDateToolBar", "DoTimeOutToolBar" (the timer) and "RunLoopToolBar", K being "HandUp",
// "Camera" or "Micphone". Unflipped. Main thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <memory>

#include "app/platform/foundation/notification_center.h"
#include "app/viewkit/views/base_view.h"

class QVLeftToolBarItemView;
class QVUserSession;
struct YWEngineUserInfo;
class YWUserInfo;

namespace platform {
class Timer;
}

class QVLeftToolBarView : public QVBaseView {
  Q_OBJECT
 public:
  static constexpr double kPendingTimeOut_s = 8.0;

  ~QVLeftToolBarView() override;
  void initWithFrame(const platform::Rect& frame) override;
  void initAllVariable();
  void installAllSubviews() override;
  void layoutAllSubviews() override;
  void viewDidMoveToSuperview() override;
  bool isFlipped() const override { return false; }

  QVLeftToolBarItemView* toolAudio() const { return tool_audio_; }
  QVLeftToolBarItemView* toolVideo() const { return tool_video_; }
  QVLeftToolBarItemView* toolShare() const { return tool_share_; }
  QVLeftToolBarItemView* toolChatInfo() const { return tool_chat_info_; }
  QVLeftToolBarItemView* toolHandUp() const { return tool_hand_up_; }
  QVLeftToolBarItemView* toolMoreInfo() const { return tool_more_info_; }
  QVLeftToolBarItemView* toolNetState() const { return tool_net_state_; }
  const QList<QVLeftToolBarItemView*>& topItems() const { return top_items_; }
  const QList<QVLeftToolBarItemView*>& bottomItems() const { return bottom_items_; }
  // The items' scale for the screen the tool bar is on: below 1 only on low screens.
  double itemScale() const;

  // Room state.
  void installNotification();
  void uninstallNotification();
  void reloadToolBarContentViewUIState();
  void updateContentViewForUserWork(const YWEngineUserInfo& user);
  void updateContentViewForTelWork(const YWEngineUserInfo& user);
  static bool convertToUserInfo(YWEngineUserInfo* user, const YWUserInfo* info);
  void onlyStopAllUIAnimation();

  void leaveBroadcastClearMySelf(const platform::Notification& n);
  void didLoseMyTelphoneNumberUser(const platform::Notification& n);
  void didReceiveMyTelphoneNumberUser(const platform::Notification& n);
  void roomDidSetRoleLecturer(const platform::Notification& n);
  void roomDidCancelRoleLecturer(const platform::Notification& n);
  void roomDidSetRoleOrganizer(const platform::Notification& n);
  void roomDidCancelRoleOrganizer(const platform::Notification& n);
  void roomDidReceiveOtherUser(const platform::Notification& n);
  void roomDidLoseOtherUser(const platform::Notification& n);
  void roomDidUpdateUserInfo(const platform::Notification& n);
  void roomDidSelfLeaveBroadcastFor(const platform::Notification& n);
  // A reconnect closes the open microphone and camera: the rejoin tells the user at each item.
  void roomWillStartReconnect(const platform::Notification& n);
  void roomDidJoin(const platform::Notification& n);
  void showReconnectNotice();

  // Presses and pending requests.
  void leftItemButtonTouchUpInside(QVLeftToolBarItemView* item);
  bool checkIsInternetConnectionReachability(QVLeftToolBarItemView* item);
  bool checkIsUIAppDelegateIsNotAllMuteState(QVLeftToolBarItemView* item);
  void startHandUpAnimating(bool up);
  void startCameraAnimating(bool open);
  void startMicphoneAnimating(bool open);
  void stopHandUpAnimating(bool ignored);
  void stopCameraAnimating(bool ignored);
  void stopMicphoneAnimating(bool ignored);
  void handUpTimeOut(platform::Timer& timer);
  void cameraTimeOut(platform::Timer& timer);
  void micphoneTimeOut(platform::Timer& timer);

  // Tells at the item, as an error message, why a press cannot act, and logs each reason once.
  void refusePress(QVLeftToolBarItemView* item, const char* why);
  // Why an item's button that the state rules grey out cannot act for the local user now (its
  // tip, and what a press on it says); null when nothing stands in the way.
  const char* greyedReason(const QVLeftToolBarItemView* item, bool triangle) const;
  // A press on a greyed button: says why, or acts when nothing stands in the way any more (a
  // camera the host has since allowed).
  void greyedPress(QVLeftToolBarItemView* item, bool triangle);

 private:
  enum class Kind { HandUp, Camera, Micphone };
  QVLeftToolBarItemView* makeItem(int64_t tag, int64_t state);
  QVLeftToolBarItemView* itemOfKind(Kind kind) const;
  void startAnimating(Kind kind, bool want);
  void stopAnimating(Kind kind);
  void timeOut(Kind kind, platform::Timer& timer);
  // Step 1 of the state rules for one kind: closes a confirmed request or stops a stray wheel.
  void confirmPending(Kind kind, const QVariantMap& status, bool shown_state);
  bool concernsLocalUser(int64_t user_id) const;
  void reloadForRole(const platform::Notification& n, const char* new_key, const char* old_key);
  void showTimeOutMessage(QVLeftToolBarItemView* item, const QString& text);

  QList<QVLeftToolBarItemView*> top_items_;
  QList<QVLeftToolBarItemView*> bottom_items_;
  QVLeftToolBarItemView* tool_audio_ = nullptr;
  QVLeftToolBarItemView* tool_video_ = nullptr;
  QVLeftToolBarItemView* tool_share_ = nullptr;
  QVLeftToolBarItemView* tool_chat_info_ = nullptr;
  QVLeftToolBarItemView* tool_hand_up_ = nullptr;
  QVLeftToolBarItemView* tool_more_info_ = nullptr;
  QVLeftToolBarItemView* tool_net_state_ = nullptr;
  // Per kind, the time-out of a request opened before the local user had a session: nothing in
  // statusInfo records it, so the view keeps it to end the wheel when it fires.
  std::shared_ptr<platform::Timer> unrecorded_time_outs_[3];
  // The reasons refusePress has logged.
  QSet<QString> logged_refusals_;
  // The microphone and the camera that were open when a reconnect began.
  bool closed_by_reconnect_[2] = {false, false};
  // The rejoin succeeded: the notice waits for the local record.
  bool reconnect_notice_due_ = false;
};
