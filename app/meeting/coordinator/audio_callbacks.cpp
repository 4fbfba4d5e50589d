// The audio callbacks. A value the state records is written at once, in the call, and only then
// is the notification queued, so observers never see a notification ahead of the state.
#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/coordinator/callback_support.h"
#include "app/meeting/coordinator/coordinator_notifications.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meeting/state/meeting_services.h"

using qv_callbacks::flag;
using qv_callbacks::post;
using qv_callbacks::text;

namespace {

// The microphone notice goes to the computer-audio item, unless a telephone line carries the
// local user's voice.
void localUserMessage(QVMeetingCenter* center, const QString& message) {
  const QVUserSessionPtr me = center->getUserSessionByID(center->myUserID());
  // Only a non-zero phone ID holds the notice back; while the local user has no session yet, it is
  // shown.
  if (me && me->userPhoneID() != 0) return;
  QVMeetingServices::meetingView().showToolItemMessage(QVMeetingViewHooks::ToolItem::Audio, message, 1);
}

// Whether the local user's own command asked for this change; the answer ends the request.
bool ownMicrophoneRequest(QVMeetingCenter* center, bool open) {
  // A pending request is 1 for opening and -1 for closing. It is cleared even on a mismatch, so
  // that it cannot be credited to a later change: with 1 pending, a closing answers false and
  // leaves 0.
  const bool own = center->myOwnMicrophoneRequest() == (open ? 1 : -1);
  center->setMyOwnMicrophoneRequest(0);
  return own;
}

}  // namespace

void QVMeetingDelegate::didReceiveAudioModuleInitResult(QVMeetingManager*, bool success) {
  // The state keeps two facts: how the start went, and that an answer has come at all, which a
  // bare false would not tell.
  QVMeetingCenter::sharedInstance()->setModuleInitAudio(success);
  QVMeetingCenter::sharedInstance()->setModuleAnsweredAudio(true);
  queue([success] {
    // The speaker command goes out before the post, so observers of the result run after it has
    // been given.
    if (success) QVMeetingManager::sharedInstance()->activateSpeaker();
    post(QVNotif::broadcastManager_didReceiveAudioModuleInitResult_, {{QStringLiteral("result"), flag(success)}});
  });
}

void QVMeetingDelegate::isMicrophoneAvailable(QVMeetingManager*, bool available) {
  QVMeetingCenter::sharedInstance()->setMyMicrophoneIsHas(available);
  // The block holds its own copy of the value, so the notification tells what this call reported
  // even if the state has moved on by then.
  queue([available] {
    post(QVNotif::broadcastManager_isMicrophoneAvailable_, {{QStringLiteral("isAvailabel"), flag(available)}});
  });
}

void QVMeetingDelegate::broadcastManagerDidActivateMicrophone(QVMeetingManager*) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  center->setMyMicrophoneIsActivate(true);
  // The request is looked up when the block runs, after the post, so observers still find it
  // pending. It is also ended when a telephone line keeps the notice from being shown, because the
  // argument is worked out before localUserMessage() is entered.
  queue([center] {
    post(QVNotif::broadcastManagerDidActivateMicrophone_, {});
    // "被" tells of someone else's act: the user's own press is told as the user's.
    localUserMessage(center, ownMicrophoneRequest(center, true) ? QStringLiteral("您已取消静音，请确保麦克风处于正常状态")
                                                                : QStringLiteral("您的语音已被打开，请确保麦克风处于正常状态"));
  });
}

void QVMeetingDelegate::broadcastManagerDidInactivateMicrophone(QVMeetingManager* manager) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  center->setMyMicrophoneIsActivate(false);
  // The block calls back into the delegate, hence the captured this and manager: both must outlive
  // the queue. Without the 0, the last level could stay in the session and in the participants
  // section.
  queue([this, center, manager] {
    post(QVNotif::broadcastManagerDidInactivateMicrophone_, {});
    localUserMessage(center, ownMicrophoneRequest(center, false) ? QStringLiteral("您已静音")
                                                                 : QStringLiteral("您的语音已被关闭"));
    // The local level falls to 0 (one more queued block).
    microphoneAudioWaveValue(manager, 0);
  });
}

// The state keeps the number, the dictionary its decimal text: 80 arrives as "80".
void QVMeetingDelegate::didSetMicrophoneVolume(QVMeetingManager*, int64_t volume) {
  QVMeetingCenter::sharedInstance()->setMyMicrophoneVolume(volume);
  queue([volume] { post(QVNotif::broadcastManager_didSetMicrophoneVolume_, {{QStringLiteral("volume"), text(volume)}}); });
}

void QVMeetingDelegate::microphoneAudioWaveValue(QVMeetingManager*, int64_t level) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  // The level is written inside the block, still ahead of the post. The own ID is read there too,
  // and the post goes out even when no session has that ID.
  queue([center, level] {
    const int64_t me = center->myUserID();
    if (const QVUserSessionPtr session = center->getUserSessionByID(me)) session->setSpeakerWaveValue(level);
    post(QVNotif::broadcastManager_microphoneAudioWaveValue_,
         {{QStringLiteral("value"), text(level)}, {QStringLiteral("userID"), text(me)}});
  });
}

void QVMeetingDelegate::isSpeakerAvailable(QVMeetingManager*, bool available) {
  QVMeetingCenter::sharedInstance()->setMySpeakerIsHas(available);
  queue([available] {
    post(QVNotif::broadcastManager_isSpeakerAvailable_, {{QStringLiteral("isAvailable"), flag(available)}});
  });
}

void QVMeetingDelegate::broadcastManagerDidActivateSpeaker(QVMeetingManager*) {
  QVMeetingCenter::sharedInstance()->setMySpeakerIsActivate(true);
  // The speaker pair carries "isActivate", "1" here and "0" on inactivation, where the microphone
  // pair sends an empty dictionary and tells by its name alone.
  queue([] { post(QVNotif::broadcastManagerDidActivateSpeaker_, {{QStringLiteral("isActivate"), flag(true)}}); });
}

void QVMeetingDelegate::broadcastManagerDidInactivateSpeaker(QVMeetingManager*) {
  QVMeetingCenter::sharedInstance()->setMySpeakerIsActivate(false);
  queue([] { post(QVNotif::broadcastManagerDidInactivateSpeaker_, {{QStringLiteral("isActivate"), flag(false)}}); });
}

void QVMeetingDelegate::didSetSpeakerVolume(QVMeetingManager*, int64_t volume) {
  QVMeetingCenter::sharedInstance()->setMySpeakerVolume(volume);
  queue([volume] { post(QVNotif::broadcastManager_didSetSpeakerVolume_, {{QStringLiteral("volume"), text(volume)}}); });
}

// This overload's level has no user and stays in the state; no notification tells of it. The
// overload with a user ID is the one observers hear.
void QVMeetingDelegate::speakerAudioWaveValue(QVMeetingManager*, int64_t level) {
  QVMeetingCenter::sharedInstance()->setMySpeakerWaveValue(level);
  queue([] {});
}

void QVMeetingDelegate::speakerAudioWaveValue(QVMeetingManager*, int64_t level, int64_t userID) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  queue([center, level, userID] {
    if (const QVUserSessionPtr session = center->getUserSessionByID(userID)) {
      QVUserSessionPtr shown = session;
      // A telephone line's level is shown at the attendee who called in by it.
      if (session->isUserTypeTelephone()) {
        const int64_t parent = center->getTelPhoneParentUserID(userID);
        if (parent != 0) shown = center->getUserSessionByID(parent);
      }
      if (shown) shown->setSpeakerWaveValue(level);
    }
    post(QVNotif::broadcastManager_speakerAudioWaveValue_userID_,
         {{QStringLiteral("value"), text(level)}, {QStringLiteral("userID"), text(userID)}});
  });
}

void QVMeetingDelegate::didSetAudioStreamPlayStatus(QVMeetingManager*, int64_t status) {
  // The status is not put into the state here, so an observer that needs it later has to keep it.
  queue([status] {
    post(QVNotif::broadcastManager_didSetAudioStreamPlayStatus_, {{QStringLiteral("status"), text(status)}});
  });
}
