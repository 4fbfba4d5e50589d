// Consent before the local microphone or camera opens other than by the user's own press: the
// host's (or presenter's) request, or the local user being made presenter, reaches the user as a
// question that names its cause, and nothing goes live until the user allows it; a refused
// request goes back to the requester, who reads it in a banner. Closing needs no consent.
#include "app/meeting/coordinator/media_consent.h"

#include "app/meeting/coordinator/callback_support.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/platform/foundation/log.h"

namespace {

constexpr int64_t kMicrophone = 1;
constexpr int64_t kCamera = 3;
constexpr qint64 kAllowed = -1000;  // the alert's default button

bool knownKind(int64_t kind) { return kind == kMicrophone || kind == kCamera; }
int64_t bitOf(int64_t kind) { return int64_t{1} << kind; }

QString userNameOf(int64_t userID) {
  const QVUserSessionPtr session = QVMeetingCenter::sharedInstance()->getUserSessionByID(userID);
  const QString name = session && session->userInfo() ? session->userInfo()->userName : QString();
  return name.isEmpty() ? QStringLiteral("参会人") : name;
}

bool isLive(int64_t kind) {
  const QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  return kind == kCamera ? center->myCameraIsActivate() : center->myMicrophoneIsActivate();
}

}  // namespace

bool QVMeetingDelegate::askBeforeOpeningMedia(QVMeetingManager*, int64_t kind, int64_t requester) {
  if (!knownKind(kind)) return false;
  queue([this, kind, requester] { mediaConsent_.askToOpenMedia(kind, requester); });
  return true;
}

void QVMeetingDelegate::askAsNewPresenter(bool microphone, bool camera) {
  // Not inside the roster's handler: the question waits for its answer.
  later([microphone, camera](QVMeetingDelegate& self) { self.mediaConsent_.askAsNewPresenter(microphone, camera); });
}

QString MediaConsent::devicesText(bool microphone, bool camera) {
  if (microphone && camera) return QStringLiteral("麦克风和摄像头");
  return microphone ? QStringLiteral("麦克风") : QStringLiteral("摄像头");
}

QString MediaConsent::requestText(int64_t kind, int64_t requester) {
  // The host is named as such only when the host asked.
  const QString who = QVMeetingCenter::sharedInstance()->isUserRoleOrganizerByID(requester) ? QStringLiteral("主持人")
                                                                                            : userNameOf(requester);
  return QStringLiteral("%1请求打开您的%2").arg(who, devicesText(kind == kMicrophone, kind == kCamera));
}

QString MediaConsent::presenterText(bool microphone, bool camera) {
  return QStringLiteral("您已被设为主讲人，是否打开%1？").arg(devicesText(microphone, camera));
}

void MediaConsent::askToOpenMedia(int64_t kind, int64_t requester) {
  // Already live: there is nothing to consent to.
  if ((mediaAsking_ & bitOf(kind)) != 0 || isLive(kind)) return;
  ask({bitOf(kind), requester});
}

void MediaConsent::askAsNewPresenter(bool microphone, bool camera) {
  Question question;
  for (const auto& [wanted, kind] : {std::pair{microphone, kMicrophone}, std::pair{camera, kCamera}}) {
    if (wanted && (mediaAsking_ & bitOf(kind)) == 0 && !isLive(kind)) question.kinds |= bitOf(kind);
  }
  if (question.kinds != 0) ask(question);
}

void MediaConsent::ask(const Question& question) {
  mediaAsking_ |= question.kinds;
  if (mediaQuestionShown_) {
    mediaWaiting_.push_back(question);
    return;
  }
  show(question);
}

void MediaConsent::show(const Question& question) {
  mediaQuestionShown_ = true;
  const bool microphone = (question.kinds & bitOf(kMicrophone)) != 0;
  const bool camera = (question.kinds & bitOf(kCamera)) != 0;
  const bool presenter = question.requester == 0;
  const QString message = presenter ? presenterText(microphone, camera)
                                    : requestText(camera ? kCamera : kMicrophone, question.requester);
  const QStringList buttons = presenter ? QStringList{QStringLiteral("打开"), QStringLiteral("暂不打开")}
                                        : QStringList{QStringLiteral("允许"), QStringLiteral("拒绝")};
  platform::log(QStringLiteral("media question: %1").arg(message));
  // The consent lives as long as its coordinator.
  QPointer<QVMeetingDelegate> owner(&coordinator_);
  coordinator_.showMainWindowAlertSheetMessage(message, QString(), buttons, [owner, this, question](qint64 code) {
    if (owner) answered(question, code == kAllowed);
  });
}

void MediaConsent::answered(const Question& question, bool allowed) {
  mediaAsking_ &= ~question.kinds;
  mediaQuestionShown_ = false;
  QVMeetingManager* manager = QVMeetingCenter::sharedInstance()->broadcastManager();
  for (const int64_t kind : {kMicrophone, kCamera}) {
    if ((question.kinds & bitOf(kind)) == 0) continue;
    platform::log(QStringLiteral("media request from %1, kind %2: %3")
                      .arg(question.requester)
                      .arg(kind)
                      .arg(allowed ? QStringLiteral("allowed") : QStringLiteral("refused")));
    if (manager == nullptr) continue;
    if (allowed && kind == kCamera) {
      openCameraWithinLimit(*manager);
    } else if (allowed) {
      manager->activateMicrophone();
    } else if (question.requester != 0) {
      // Refused, or closed without an answer: the device stays closed and the requester hears so.
      manager->refuseUserMedia(question.requester, kind);
    }
  }
  if (mediaWaiting_.empty()) return;
  const Question next = mediaWaiting_.front();
  mediaWaiting_.erase(mediaWaiting_.begin());
  show(next);
}

// Others' cameras may have opened while the question waited: an answer that would pass the
// meeting's limit opens nothing, and the user reads why.
void MediaConsent::openCameraWithinLimit(QVMeetingManager& manager) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (!center->isVideoMaxCountReachedByOpenCameras(center->myUserID())) {
    manager.activateCamera();
    return;
  }
  const QString message = center->maxVideosStringInfo();
  platform::log(QStringLiteral("camera not opened: %1").arg(message));
  coordinator_.showMainWindowAlertWarningNew(message);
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
