#include "app/telephony/qv_meeting_room_host_view.h"

#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/services/credential_store.h"
#include "app/telephony/qv_telephony_texts.h"
#include "app/util/digit_text.h"
#include "app/viewkit/resources/my_common_view.h"

using platform::Rect;

namespace {

// Launched from a code, joined, left, or the reserved bit: the login form's password is not this
// meeting's.
constexpr int64_t kLauncherBits =
    QVLauncherStateConnecting | QVLauncherStateJoined | QVLauncherStateReserved | QVLauncherStateLeft;

}  // namespace

QVMeetingRoomHostView::~QVMeetingRoomHostView() {
  uninstallNotification();
  if (!host_password_.isNull()) {
    host_password_->setCallDelegate(nullptr);
    host_password_->setEventDelegate(nullptr);
  }
}

void QVMeetingRoomHostView::initWithFrame(const Rect& frame) {
  QVMeetingBaseView::initWithFrame(frame);
  initAllVariable();
  setPanelLayerBackground();
  installAllSubviews();
  installNotification();
  host_password_->setCallDelegate(this);
  host_password_->setEventDelegate(this);
  resetCachedPassword();
}

void QVMeetingRoomHostView::installAllSubviews() {
  if (isInit()) return;
  QVMeetingBaseView::installAllSubviews();
  setIsInit(true);
  installWorkSubviews();
  layoutAllSubviews();
}

void QVMeetingRoomHostView::layoutAllSubviews() {
  QVMeetingBaseView::layoutAllSubviews();
  layoutWorkSubviews();
}

void QVMeetingRoomHostView::installWorkSubviews() {
  toolsContainer()->setIsDrawFill(false);
  toolsContainer()->setIsDrawLineTop(false);
  setIsToolsAlginTop(true);
  QVBaseTextField* field = MyCommonView::textFieldWithRect(Rect(0, 0, 0, 26), QStringLiteral("请输入主持人密码"));
  field->setSecure(true);
  field->setText(QStringLiteral(""));
  containerView()->addSubview(field);
  host_password_ = field;
}

void QVMeetingRoomHostView::layoutWorkSubviews() {
  if (host_password_.isNull()) return;  // before the build
  host_password_->setFrame(Rect(0, 0, containerView()->frame().size.width, 26));
}

void QVMeetingRoomHostView::resetCachedPassword() {
  const QVariant code = QVMeetingCenter::sharedInstance()->loginInfoDictionary().value(QStringLiteral("hPcode"));
  if (!code.isValid() || code.isNull()) return;
  const QString hostCode = code.toString();
  platform::CredentialStore& store = platform::CredentialStore::shared();
  QStringList names;
  if ((QVMeetingDelegate::sharedInstance()->launcherState() & kLauncherBits) == 0) names << QStringLiteral("loginPassword");
  names << QString::fromLatin1(kHostPasswordSecretName);
  for (const QString& name : names) {
    const std::optional<QString> candidate = store.secret(name);
    if (candidate && *candidate == hostCode) host_password_->setText(hostCode);
  }
}

void QVMeetingRoomHostView::enterButtonDidPressed(const QVariant&) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (center->isMyUserRoleOrganizer()) return;
  if (!center->checkIsInternetConnectionReachability(QVariant())) {
    showDismissWarningMessage(center->reachabilityStringInfo());
    return;
  }
  const QString typed = host_password_->text();
  if (typed.isEmpty()) {
    showDismissWarningMessage(QStringLiteral("主持人密码不能为空，请先输入主持人密码"));
    return;
  }
  const int64_t me = center->myUserID();
  if (me == 0) {
    showDismissWarningMessage(QString::fromUtf8(telephony_texts::kNoUserID));
    return;
  }
  const QString hostCode = center->loginInfoDictionary().value(QStringLiteral("hPcode")).toString();
  if (hostCode.isEmpty()) {
    showDismissWarningMessage(QStringLiteral("主持人密码获取错误，请重新入会并再次偿试"));
    return;
  }
  if (typed != hostCode) {
    showDismissWarningMessage(QStringLiteral("主持人密码输入错误，请重新输入主持人密码"));
    return;
  }
  platform::CredentialStore::shared().setSecret(QString::fromLatin1(kHostPasswordSecretName), typed);
  QVMeetingManager* bridge = center->broadcastManager();
  // A granted role is announced to the room in "room.transfer.host" by the bridge itself, once.
  if (bridge == nullptr || !bridge->changeRoomHostWithUserID(me)) {
    showDismissWarningMessage(QStringLiteral("获取主持人身份失败，请稍后重试"));
    return;
  }
  closePanelWindow();
}

void QVMeetingRoomHostView::cancelButtonDidPressed(const QVariant&) {
  setReturnCode(0);
  closePanelWindow();
}

bool QVMeetingRoomHostView::textFieldDidChange(QVBaseTextField* field) {
  if (field != host_password_.data()) return true;
  const QString text = field->text();
  const QString digits = getStringIsNumber(text);
  if (digits.size() > kMaxPasswordLength) {
    field->setText(digits.left(kMaxPasswordLength));
  } else if (digits.size() < text.size()) {
    field->setText(digits);
  }
  return true;
}

std::optional<bool> QVMeetingRoomHostView::textFieldKeyUp(QVBaseTextField*, const platform::Event* e) {
  // The field ends or keeps its editing on these keys before the panel could see them.
  return !performActionKey(e);
}

QString QVMeetingRoomHostView::getStringIsNumber(const QString& text) { return digit_text::digitsOnly(text); }

bool QVMeetingRoomHostView::stringIsNumber(const QString& text) { return digit_text::isAllDigits(text); }
