// Consent before someone else opens the local microphone or camera: the host's (or presenter's)
// request reaches the user as a question, and nothing goes live until the user allows it; a
// refusal goes back to the requester, who reads it in a banner. Closing needs no consent.
#include "app/meeting/coordinator/media_consent.h"

#include "app/meeting/coordinator/callback_support.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/foundation/log.h"

namespace {

constexpr int64_t kMicrophone = 1;
constexpr int64_t kCamera = 3;
constexpr qint64 kAllowed = -1000;  // the alert's default button

bool knownKind(int64_t kind) { return kind == kMicrophone || kind == kCamera; }

QString userNameOf(int64_t userID) {
  const QVUserSessionPtr session = QVMeetingCenter::sharedInstance()->getUserSessionByID(userID);
  const QString name = session && session->userInfo() ? session->userInfo()->userName : QString();
  return name.isEmpty() ? QStringLiteral("参会人") : name;
}

}  // namespace

bool QVMeetingDelegate::askBeforeOpeningMedia(QVMeetingManager*, int64_t kind, int64_t requester) {
  if (!knownKind(kind)) return false;
  queue([this, kind, requester] { mediaConsent_.askToOpenMedia(kind, requester); });
  return true;
}

void MediaConsent::askToOpenMedia(int64_t kind, int64_t requester) {
  const int64_t bit = int64_t{1} << kind;
  if ((mediaAsking_ & bit) != 0) return;
  // Already live: there is nothing to consent to.
  const QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (kind == kCamera ? center->myCameraIsActivate() : center->myMicrophoneIsActivate()) return;
  mediaAsking_ |= bit;
  if (mediaQuestionShown_) {
    mediaWaiting_.emplace_back(kind, requester);
    return;
  }
  showMediaQuestion(kind, requester);
}

void MediaConsent::showMediaQuestion(int64_t kind, int64_t requester) {
  mediaQuestionShown_ = true;
  const bool camera = kind == kCamera;
  const QString message = camera ? QStringLiteral("主持人请求打开您的摄像头") : QStringLiteral("主持人请求打开您的麦克风");
  // The consent lives as long as its coordinator.
  QPointer<QVMeetingDelegate> owner(&coordinator_);
  coordinator_.showMainWindowAlertSheetMessage(
      message, QString(), {QStringLiteral("允许"), QStringLiteral("拒绝")}, [owner, this, kind, requester](qint64 code) {
        if (owner) answered(kind, requester, code == kAllowed);
      });
}

void MediaConsent::answered(int64_t kind, int64_t requester, bool allowed) {
  mediaAsking_ &= ~(int64_t{1} << kind);
  mediaQuestionShown_ = false;
  platform::log(QStringLiteral("media request from %1, kind %2: %3")
                    .arg(requester)
                    .arg(kind)
                    .arg(allowed ? QStringLiteral("allowed") : QStringLiteral("refused")));
  if (QVMeetingManager* manager = QVMeetingCenter::sharedInstance()->broadcastManager()) {
    if (allowed && kind == kCamera) {
      manager->activateCamera();
    } else if (allowed) {
      manager->activateMicrophone();
    } else if (requester != 0) {
      // Refused, or closed without an answer: the device stays closed and the requester hears so.
      manager->refuseUserMedia(requester, kind);
    }
  }
  if (mediaWaiting_.empty()) return;
  const auto [nextKind, nextRequester] = mediaWaiting_.front();
  mediaWaiting_.erase(mediaWaiting_.begin());
  showMediaQuestion(nextKind, nextRequester);
}

void QVMeetingDelegate::didRefuseMedia(QVMeetingManager*, int64_t userID, int64_t kind) {
  if (!knownKind(kind)) return;
  queue([this, userID, kind] {
    const QString what = kind == kCamera ? QStringLiteral("摄像头") : QStringLiteral("麦克风");
    const QString message = QStringLiteral("%1拒绝打开%2").arg(userNameOf(userID), what);
    platform::log(QStringLiteral("media refused by %1, kind %2").arg(userID).arg(kind));
    later([message](QVMeetingDelegate& self) { self.showMainWindowAlertWarningNew(message); });
  });
}
