// The tool bar's presses of the audio, video and hand items and their pending requests, each
// closed by the room's confirmation or by its 8.0 s time-out with a red message at the item.
#include "app/bridge/qv_meeting_manager.h"
#include "app/platform/foundation/clock.h"
#include "app/platform/foundation/log.h"
#include "app/platform/foundation/run_loop.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meeting/state/qv_user_session.h"
#include "app/toolbar/qv_left_tool_bar_info.h"
#include "app/toolbar/qv_left_tool_bar_item_view.h"
#include "app/toolbar/qv_left_tool_bar_view.h"
#include "app/util/value_conversions.h"
#include "app/viewkit/views/base_button.h"
#include "app/viewkit/views/flash_light_view.h"
#include "app/viewkit/windows/dismiss_popover_controller.h"

using platform::Color;

namespace {

constexpr quint64 kArrow = 1;
constexpr double kMessageSeconds = 3.0;

// The order has to follow the numeric values of Kind, as does kTexts in timeOut, and no range
// check is made: a new kind needs an entry in both arrays.
const char* word(int kind) {
  static const char* const kWords[] = {"HandUp", "Camera", "Micphone"};
  return kWords[kind];
}

// Builds the statusInfo key of a pending request: key(1, "WantToOpenToolBar") is
// "CameraWantToOpenToolBar".
QString key(int kind, const char* suffix) { return QString::fromLatin1(word(kind)) + QString::fromLatin1(suffix); }

// Why a press cannot act: said at the item rather than ignored.
const char* const kNoAudioSession = "本次会议没有音频会话，无法打开麦克风";
// Told apart from kNoAudioSession by moduleAnsweredAudio(): the audio module answered but is not
// initialised, against no answer at all.
const char* const kAudioEngineDown = "音频引擎未能启动，无法打开麦克风";
const char* const kNoMicrophone = "未检测到麦克风，无法打开";
const char* const kVideoOff = "本次会议未开启视频，无法打开摄像头";
const char* const kNoCamera = "未检测到摄像头，无法打开";
const char* const kCameraNotAllowed = "主持人尚未允许您打开摄像头";
// The share item is greyed for whoever is neither host nor presenter.
const char* const kShareNeedsPresenter = "需要主讲人权限，本次操作取消";

QVUserSessionPtr localSession() {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  return center->getUserSessionByID(center->myUserID());
}

// The host's grant of the camera, which the attendee list keeps in the local session.
bool cameraGranted(const QVUserSessionPtr& session) {
  // The entry must be there and its text must differ from "NO"; a missing entry means no grant.
  // The local variable key hides the key() helper inside this function.
  if (!session) return false;
  const QString key = QStringLiteral("cameraButton");
  const QVariantMap& status = session->statusInfo();
  return status.contains(key) && status.value(key).toString() != QStringLiteral("NO");
}

}  // namespace

// startAnimating, stopAnimating and timeOut use the result without a null test, so the three items
// have to exist before a request starts.
QVLeftToolBarItemView* QVLeftToolBarView::itemOfKind(Kind kind) const {
  switch (kind) {
    case Kind::HandUp: return tool_hand_up_;
    case Kind::Camera: return tool_video_;
    case Kind::Micphone: return tool_audio_;
  }
  return nullptr;
}

// True lets the press go on. On false the reason has already been shown at the item, so the caller
// just returns.
bool QVLeftToolBarView::checkIsInternetConnectionReachability(QVLeftToolBarItemView* item) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (center->isMeetingReach()) return true;
  if (item != nullptr) item->showDismissPopoverErrorsMessage(center->reachabilityStringInfo(), kArrow);
  return false;
}

// Knows nothing of roles: leftItemButtonTouchUpInside lets the organizer and the lecturer past
// before it asks here.
bool QVLeftToolBarView::checkIsUIAppDelegateIsNotAllMuteState(QVLeftToolBarItemView* item) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (!center->isAllMuteState()) return true;
  if (item != nullptr) item->showDismissPopoverForciblyMessage(center->UIAppAllMuteStateStringInfo(), kArrow);
  return false;
}

// Each branch checks first, then sends the request, then starts the animation that marks it as
// pending. The order of the checks decides which message a user sees when several reasons hold. A
// tag without a branch has no effect.
void QVLeftToolBarView::leftItemButtonTouchUpInside(QVLeftToolBarItemView* item) {
  if (item == nullptr) return;
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const int64_t me = center->myUserID();
  if (me == 0) {
    item->showDismissPopoverErrorsMessage(QStringLiteral("用户标识不能为空，请先确认用户是否已经入会"), kArrow);
    return;
  }
  const int64_t tag = item->itemTag();
  const bool presenter = center->isMyUserRoleOrganizer() || center->isMyUserRoleLecturer();
  const QVUserSessionPtr session = center->getUserSessionByID(me);
  const YWUserInfo* record = session ? session->userInfo().get() : nullptr;
  QVMeetingManager* manager = center->broadcastManager();

  if (tag == QVLeftToolBarItemTagHandUp) {
    if (!checkIsInternetConnectionReachability(item)) return;
    // Without a record the hand counts as lowered, so the press raises it. The same value goes to
    // startHandUpAnimating as the state to wait for.
    const bool up = record == nullptr || !record->isHandup();
    if (manager != nullptr) {
      if (up) {
        manager->handUp(QString());
      } else {
        manager->handDown();
      }
    }
    startHandUpAnimating(up);
    return;
  }
  if (tag == QVLeftToolBarItemTagVideo) {
    const bool granted = cameraGranted(session);
    // Whoever opened it, the user may always stop the own camera; opening it needs the grant.
    const bool open = record != nullptr && (record->isCameraOpen() || record->isVideoActivated());
    if (!granted && !presenter && !open) return refusePress(item, kCameraNotAllowed);
    if (!checkIsInternetConnectionReachability(item)) return;
    // Only opening needs the video module; a running camera gets past this test.
    if (!open && !center->moduleInitVideo()) return refusePress(item, kVideoOff);
    if (record == nullptr || !record->hasCamera()) return refusePress(item, kNoCamera);
    if (open) {
      center->closeUserCamera(me);
      startCameraAnimating(false);
    } else {
      center->openUserCamera(me);
      startCameraAnimating(true);
    }
    return;
  }
  if (tag == QVLeftToolBarItemTagAudio || tag == QVLeftToolBarItemTagPhone) {
    if (!checkIsInternetConnectionReachability(item)) return;
    // State 1 is taken as an open microphone: the press asks to close it, and the module, mute and
    // microphone tests below are skipped.
    if (item->itemState() == 1) {
      if (center->managerUserAudioTouchUpInside(false, me)) startMicphoneAnimating(false);
      return;
    }
    // A telephone line opens through the gateway, not the computer's audio.
    const bool line = session && (session->isUserTypeTelephone() || session->userPhoneID() != 0);
    if (!line && !center->moduleInitAudio())
      return refusePress(item, center->moduleAnsweredAudio() ? kAudioEngineDown : kNoAudioSession);
    // The order of the three tests matters: the last one shows a message as a side effect and is
    // reached only by an ordinary attendee while everyone is muted. It then returns false and the
    // press ends there.
    if (presenter || !center->isAllMuteState() || checkIsUIAppDelegateIsNotAllMuteState(item)) {
      // A missing record does not block the press here, unlike the camera branch, where it counts
      // as having no camera.
      if (!line && record != nullptr && !record->hasMicrophone()) return refusePress(item, kNoMicrophone);
      // The animation and its time-out start only if this call returns true.
      if (center->managerUserAudioTouchUpInside(true, me)) startMicphoneAnimating(true);
    }
  }
}

// The message appears at every press, the log line once per text. The text alone is the key, so
// the same reason at the phone item after the audio item is not logged again.
void QVLeftToolBarView::refusePress(QVLeftToolBarItemView* item, const char* why) {
  const QString text = QString::fromUtf8(why);
  item->showDismissPopoverErrorsMessage(text, kArrow);
  // Once per reason: a user who presses again and again fills no log.
  if (logged_refusals_.contains(text)) return;
  logged_refusals_.insert(text);
  platform::log(QStringLiteral("tool bar item %1 cannot act: %2").arg(item->itemTag()).arg(text));
}

// Null means that no reason is known, and greyedPress then goes on. A triangle press on the video
// item skips only the grant test: an attendee with a camera and a running video module but no
// grant gets kCameraNotAllowed for the button and null for the triangle.
const char* QVLeftToolBarView::greyedReason(const QVLeftToolBarItemView* item, bool triangle) const {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (item == nullptr || center->myUserID() == 0) return nullptr;
  const QVUserSessionPtr session = localSession();
  const YWUserInfo* record = session ? session->userInfo().get() : nullptr;
  if (record == nullptr) return nullptr;
  const bool presenter = center->isMyUserRoleOrganizer() || center->isMyUserRoleLecturer();
  // The device bits of the record are the engine's report, which it makes only once the media
  // session runs: without the session, the session is what is missing (the computer's devices
  // may well be there).
  switch (item->itemTag()) {
    case QVLeftToolBarItemTagShare:
      return presenter ? nullptr : kShareNeedsPresenter;
    case QVLeftToolBarItemTagVideo:
      if (!center->moduleInitVideo()) return kVideoOff;
      if (!record->hasCamera()) return kNoCamera;
      return !triangle && !presenter && !cameraGranted(session) ? kCameraNotAllowed : nullptr;
    case QVLeftToolBarItemTagAudio:
      if (triangle) return nullptr;
      if (!center->moduleInitAudio()) return center->moduleAnsweredAudio() ? kAudioEngineDown : kNoAudioSession;
      return !record->hasMicrophone() ? kNoMicrophone : nullptr;
    default:
      return nullptr;
  }
}

// The reason is worked out anew at the press, since the state may have changed after the item was
// greyed.
void QVLeftToolBarView::greyedPress(QVLeftToolBarItemView* item, bool triangle) {
  if (item == nullptr) return;
  if (const char* why = greyedReason(item, triangle)) return refusePress(item, why);
  const int64_t tag = item->itemTag();
  const bool checked_press = tag == QVLeftToolBarItemTagAudio || tag == QVLeftToolBarItemTagPhone ||
                             tag == QVLeftToolBarItemTagVideo;
  // Nothing stands in the way any more: the press goes through the usual checks and acts.
  if (!triangle && checked_press) leftItemButtonTouchUpInside(item);
}

void QVLeftToolBarView::startHandUpAnimating(bool up) { startAnimating(Kind::HandUp, up); }
void QVLeftToolBarView::startCameraAnimating(bool open) { startAnimating(Kind::Camera, open); }
void QVLeftToolBarView::startMicphoneAnimating(bool open) { startAnimating(Kind::Micphone, open); }
// These three do not read their argument: a report of either state ends the wait.
void QVLeftToolBarView::stopHandUpAnimating(bool) { stopAnimating(Kind::HandUp); }
void QVLeftToolBarView::stopCameraAnimating(bool) { stopAnimating(Kind::Camera); }
void QVLeftToolBarView::stopMicphoneAnimating(bool) { stopAnimating(Kind::Micphone); }
void QVLeftToolBarView::handUpTimeOut(platform::Timer& timer) { timeOut(Kind::HandUp, timer); }
void QVLeftToolBarView::cameraTimeOut(platform::Timer& timer) { timeOut(Kind::Camera, timer); }
void QVLeftToolBarView::micphoneTimeOut(platform::Timer& timer) { timeOut(Kind::Micphone, timer); }

// The WantToOpenToolBar entry in the session marks a pending request. While it is there, another
// press only starts the animation again: after presses at 0 s and 5 s, the time-out still falls at
// 8 s and compares with the first wish.
void QVLeftToolBarView::startAnimating(Kind kind, bool wanted) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const int64_t me = center->myUserID();
  if (me == 0) return;
  const int k = static_cast<int>(kind);
  const QVUserSessionPtr session = localSession();
  const bool unrecorded_pending = !session && unrecorded_time_outs_[k] && unrecorded_time_outs_[k]->isValid();
  if (!unrecorded_pending && (!session || !session->statusInfo().contains(key(k, "WantToOpenToolBar")))) {
    // The guarded pointer covers a timer that outlives the view. The user ID travels with the
    // timer as text, so timeOut looks up the user who made the request and not whoever is current
    // by then.
    QPointer<QVLeftToolBarView> self(this);
    auto timer = platform::Timer::timer(
        kPendingTimeOut_s, false,
        [self, kind](platform::Timer& t) {
          if (self) self->timeOut(kind, t);
        },
        QVCoreUtility::stringForLongLong(me));
    platform::RunLoop* loop = platform::RunLoop::current();
    // One timer goes into three modes, so that it also fires while a modal panel runs.
    loop->addTimer(timer, QString::fromLatin1(platform::kDefaultRunLoopMode));
    loop->addTimer(timer, QString::fromLatin1(platform::kRunLoopCommonModes));
    loop->addTimer(timer, QString::fromLatin1(platform::kModalPanelRunLoopMode));
    // Without a session nothing is stored; the view keeps the timer so the wheel still ends.
    if (!session) unrecorded_time_outs_[k] = timer;
    if (session) {
      QVariantMap& status = session->statusInfo();
      status.insert(key(k, "WorkDateToolBar"), platform::Clock::timeIntervalSinceReferenceDate());
      status.insert(key(k, "WantToOpenToolBar"), wanted ? QStringLiteral("1") : QStringLiteral("0"));
      status.insert(key(k, "DoTimeOutToolBar"), QVariant::fromValue(timer));
      status.insert(key(k, "RunLoopToolBar"), QVariant::fromValue(reinterpret_cast<quintptr>(loop)));
    }
  }
  itemOfKind(kind)->startAnimation();
}

// Stops the animation before anything that may return early, so the wheel ends even without a user
// or a session. It may be called with nothing pending: absent entries are passed over.
void QVLeftToolBarView::stopAnimating(Kind kind) {
  QVLeftToolBarItemView* item = itemOfKind(kind);
  item->stopAnimation();
  if (auto& unrecorded = unrecorded_time_outs_[static_cast<int>(kind)]) {
    unrecorded->invalidate();
    unrecorded.reset();
  }
  if (QVMeetingCenter::sharedInstance()->myUserID() == 0) return;
  const QVUserSessionPtr session = localSession();
  if (!session) return;
  const int k = static_cast<int>(kind);
  QVariantMap& status = session->statusInfo();
  if (status.contains(key(k, "WantToOpenToolBar"))) {
    status.remove(key(k, "WantToOpenToolBar"));
    status.remove(key(k, "WorkDateToolBar"));
  }
  const auto timer = status.value(key(k, "DoTimeOutToolBar")).value<std::shared_ptr<platform::Timer>>();
  if (timer) {
    // Invalidating takes the timer out of every mode it was added to.
    timer->invalidate();
    status.remove(key(k, "DoTimeOutToolBar"));
    status.remove(key(k, "RunLoopToolBar"));
  }
  item->stopAnimation();
}

void QVLeftToolBarView::timeOut(Kind kind, platform::Timer& timer) {
  static const char* const kTexts[] = {"您的举手广播操作超时", "您的视频广播操作超时", "您的音频广播操作超时"};
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const int k = static_cast<int>(kind);
  const QString want_key = key(k, "WantToOpenToolBar");
  const int64_t user_id = QVCoreUtility::longlongForString(timer.userInfo());
  const QVUserSessionPtr session = center->getUserSessionByID(user_id);
  // Tested before the session, because such a request left no entry there and the test below would
  // return without stopping the animation.
  if (unrecorded_time_outs_[k].get() == &timer) {
    // A request with no record of its own cannot be confirmed: it ends here, unanswered.
    unrecorded_time_outs_[k].reset();
    showTimeOutMessage(itemOfKind(kind), QString::fromUtf8(kTexts[k]));
    itemOfKind(kind)->stopAnimation();
    return;
  }
  // stopAnimating removes this entry, so its absence means that the request has already ended.
  if (!session || !session->statusInfo().contains(want_key)) return;
  const bool wanted = QVBoolValue(session->statusInfo().value(want_key));

  // The wish is compared with the current state, not with a reply: if opening was wanted and the
  // record shows the camera open, the request ends without a message. No record means unconfirmed.
  bool confirmed = false;
  if (const YWUserInfo* record = session->userInfo().get()) {
    switch (kind) {
      case Kind::HandUp: confirmed = record->isHandup() == wanted; break;
      case Kind::Camera: confirmed = record->isCameraOpen() == wanted; break;
      case Kind::Micphone:
        // A telephone user's microphone state is read from the session of the linked line, found
        // by userPhoneID; without that session the request stays unconfirmed.
        if (!session->isUserTypeTelephone()) {
          confirmed = record->isMicrophoneOpen() == wanted;
        } else if (const QVUserSessionPtr line = center->getUserSessionByID(session->userPhoneID())) {
          // The == binds before the &&, so a line without user info is unconfirmed even when
          // closing was wanted.
          confirmed = line->userInfo() && line->userInfo()->isMicrophoneOpen() == wanted;
        }
        break;
    }
  }
  if (!confirmed) showTimeOutMessage(itemOfKind(kind), QString::fromUtf8(kTexts[k]));
  stopAnimating(kind);
  if (session->statusInfo().contains(want_key)) stopAnimating(kind);
}

// One red serves both colour arguments and the controller the item adopts; 236 / 255.0 is about
// 0.93, where an integer division would give 0.
void QVLeftToolBarView::showTimeOutMessage(QVLeftToolBarItemView* item, const QString& text) {
  const Color red = Color::colorWithDeviceRed(236 / 255.0, 43 / 255.0, 61 / 255.0, 239 / 255.0);
  QVDismissPopoverController* shown = QVDismissPopoverController::showDismissPopoverMessage(
      text, red, red, item->leftBaseButton(), kArrow, true, kMessageSeconds);
  item->adoptPopoverController(shown, red);
}
