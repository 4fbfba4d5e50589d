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

// The record of the local user's bound telephone line while it is present, else null.
YWUserInfoPtr myLine() {
  const QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  return center->boundLineInfo(center->getUserSessionByID(center->myUserID()));
}

bool isLive(int64_t kind) {
  const QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (kind == kCamera) return center->myCameraIsActivate();
  const YWUserInfoPtr line = myLine();
  return line ? line->isMicrophoneOpen() : center->myMicrophoneIsActivate();
}

}  // namespace

bool QVMeetingDelegate::askBeforeOpeningMedia(QVMeetingManager*, int64_t kind, int64_t requester) {
  if (!knownKind(kind)) return false;
  queue([this, kind, requester] { mediaConsent_.askToOpenMedia(kind, requester); });
  return true;
}

void QVMeetingDelegate::askAsNewPresenter(bool audio, bool camera) {
  // Held here, shown after the roster's handler: the question waits for its answer.
  if (mediaConsent_.askAsNewPresenter(audio, camera))
    later([](QVMeetingDelegate& self) { self.mediaConsent_.showNext(); });
}

void QVMeetingDelegate::withdrawPresenterQuestion() { mediaConsent_.withdrawPresenterQuestion(); }

QString MediaConsent::devicesText(bool audio, bool camera, bool telephone) {
  const QString sound = telephone ? QStringLiteral("电话语音") : QStringLiteral("麦克风");
  if (audio && camera) return sound + QStringLiteral("和摄像头");
  return audio ? sound : QStringLiteral("摄像头");
}

QString MediaConsent::requestText(int64_t kind, int64_t requester, bool telephone) {
  // The host is named as such only when the host asked.
  const QString who = QVMeetingCenter::sharedInstance()->isUserRoleOrganizerByID(requester) ? QStringLiteral("主持人")
                                                                                            : userNameOf(requester);
  return QStringLiteral("%1请求打开您的%2").arg(who, devicesText(kind == kMicrophone, kind == kCamera, telephone));
}

QString MediaConsent::presenterText(bool audio, bool camera, bool telephone) {
  return QStringLiteral("您已被设为主讲人，是否打开%1？").arg(devicesText(audio, camera, telephone));
}

void MediaConsent::askToOpenMedia(int64_t kind, int64_t requester) {
  // Already live: there is nothing to consent to.
  if ((mediaAsking_ & bitOf(kind)) != 0 || isLive(kind)) return;
  ask({bitOf(kind), requester});
}

bool MediaConsent::askAsNewPresenter(bool audio, bool camera) {
  Question question;
  for (const auto& [wanted, kind] : {std::pair{audio, kMicrophone}, std::pair{camera, kCamera}}) {
    if (wanted && (mediaAsking_ & bitOf(kind)) == 0 && !isLive(kind)) question.kinds |= bitOf(kind);
  }
  if (question.kinds == 0) return false;
  mediaAsking_ |= question.kinds;
  mediaWaiting_.push_back(question);
  return !shown_;
}

void MediaConsent::withdrawPresenterQuestion() {
  std::erase_if(mediaWaiting_, [this](const Question& question) {
    if (question.requester != 0) return false;
    mediaAsking_ &= ~question.kinds;
    return true;
  });
  if (!shown_ || shown_->requester != 0 || shown_->kinds == 0) return;
  mediaAsking_ &= ~shown_->kinds;
  // Whenever its answer comes, it opens nothing now.
  shown_->kinds = 0;
  platform::log(QStringLiteral("media question withdrawn: %1").arg(shownText_));
  coordinator_.closeMainWindowAlerts(shownText_);
}

void MediaConsent::ask(const Question& question) {
  mediaAsking_ |= question.kinds;
  mediaWaiting_.push_back(question);
  showNext();
}

void MediaConsent::showNext() {
  if (shown_ || mediaWaiting_.empty()) return;
  const Question next = mediaWaiting_.front();
  mediaWaiting_.erase(mediaWaiting_.begin());
  show(next);
}

void MediaConsent::show(const Question& question) {
  shown_ = question;
  const bool microphone = (question.kinds & bitOf(kMicrophone)) != 0;
  const bool camera = (question.kinds & bitOf(kCamera)) != 0;
  const bool presenter = question.requester == 0;
  const bool telephone = myLine() != nullptr;
  shownText_ = presenter ? presenterText(microphone, camera, telephone)
                         : requestText(camera ? kCamera : kMicrophone, question.requester, telephone);
  const QStringList buttons = presenter ? QStringList{QStringLiteral("打开"), QStringLiteral("暂不打开")}
                                        : QStringList{QStringLiteral("允许"), QStringLiteral("拒绝")};
  platform::log(QStringLiteral("media question: %1").arg(shownText_));
  // The consent lives as long as its coordinator.
  QPointer<QVMeetingDelegate> owner(&coordinator_);
  coordinator_.showMainWindowAlertSheetMessage(shownText_, QString(), buttons, [owner, this](qint64 code) {
    if (owner) answered(code == kAllowed);
  });
}

void MediaConsent::answered(bool allowed) {
  if (!shown_) return;
  const Question question = *shown_;
  shown_.reset();
  mediaAsking_ &= ~question.kinds;
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  QVMeetingManager* manager = center->broadcastManager();
  const QVUserSessionPtr me = center->getUserSessionByID(center->myUserID());
  const bool onLine = center->boundLineInfo(me) != nullptr;
  for (const int64_t kind : {kMicrophone, kCamera}) {
    if ((question.kinds & bitOf(kind)) == 0) continue;
    platform::log(QStringLiteral("media request from %1, kind %2: %3")
                      .arg(question.requester)
                      .arg(kind)
                      .arg(allowed ? QStringLiteral("allowed") : QStringLiteral("refused")));
    if (manager == nullptr) continue;
    if (allowed && kind == kCamera) {
      openCameraWithinLimit(*manager);
    } else if (allowed && onLine) {
      // The line carries the audio; the computer's microphone stays muted.
      center->openUserMicrophone(me->userPhoneID());
    } else if (allowed) {
      manager->activateMicrophone();
    } else if (question.requester != 0) {
      // Refused, or closed without an answer: the device stays closed and the requester hears so.
      manager->refuseUserMedia(question.requester, kind);
    }
  }
  showNext();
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
