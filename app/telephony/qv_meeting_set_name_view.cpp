#include "app/telephony/qv_meeting_set_name_view.h"

#include "app/bridge/qv_meeting_manager.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/meeting/state/qv_user_session.h"
#include "app/platform/appkit/event.h"
#include "app/platform/foundation/user_defaults.h"
#include "app/telephony/qv_telephony_texts.h"
#include "app/viewkit/resources/my_common_view.h"

using platform::Rect;

QVMeetingSetNameView::~QVMeetingSetNameView() {
  uninstallNotification();
  if (!user_name_.isNull()) {
    user_name_->setCallDelegate(nullptr);
    user_name_->setEventDelegate(nullptr);
  }
}

void QVMeetingSetNameView::initWithFrame(const Rect& frame) {
  QVMeetingBaseView::initWithFrame(frame);
  initAllVariable();
  setPanelLayerBackground();
  installAllSubviews();
  installNotification();
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (const QVUserSessionPtr me = center->getUserSessionByID(center->myUserID())) {
    const QString name = me->userName();
    user_name_->setText(name.isNull() ? QStringLiteral("") : name);
  }
  user_name_->setCallDelegate(this);
  user_name_->setEventDelegate(this);
}

void QVMeetingSetNameView::installAllSubviews() {
  if (isInit()) return;
  QVMeetingBaseView::installAllSubviews();
  setIsInit(true);
  installWorkSubviews();
  layoutAllSubviews();
}

void QVMeetingSetNameView::layoutAllSubviews() {
  QVMeetingBaseView::layoutAllSubviews();
  layoutWorkSubviews();
}

void QVMeetingSetNameView::installWorkSubviews() {
  setIsToolsAlginTop(true);
  toolsContainer()->setIsDrawFill(false);
  toolsContainer()->setIsDrawLineTop(false);
  QVBaseTextField* field = MyCommonView::textFieldWithRect(Rect(0, 0, 0, 26), QStringLiteral("请输入参会人昵称"));
  field->setText(QStringLiteral(""));
  containerView()->addSubview(field);
  user_name_ = field;
  layoutAllSubviews();
}

void QVMeetingSetNameView::layoutWorkSubviews() {
  if (user_name_.isNull()) return;  // before the build
  user_name_->setFrame(Rect(0, 0, containerView()->frame().size.width, 26));
}

bool QVMeetingSetNameView::textFieldDidChange(QVBaseTextField* field) {
  if (field != user_name_.data()) return true;
  const QString text = field->text();
  if (text.size() <= kMaxNameLength) return true;
  // A cut inside a pair of UTF-16 units falls before the character.
  const int cut = text.at(kMaxNameLength - 1).isHighSurrogate() ? kMaxNameLength - 1 : kMaxNameLength;
  field->setText(text.left(cut));
  showDismissWarningMessage(QString::fromUtf8(kNameCutMessage));
  return true;
}

std::optional<bool> QVMeetingSetNameView::textFieldKeyUp(QVBaseTextField*, const platform::Event* e) {
  // Return ends the field's editing and Escape is kept by it before the panel could see them.
  return !performActionKey(e);
}

void QVMeetingSetNameView::enterButtonDidPressed(const QVariant&) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (!center->checkIsInternetConnectionReachability(QVariant())) {
    showDismissWarningMessage(center->reachabilityStringInfo());
    return;
  }
  const QString name = user_name_->text();
  if (name.isEmpty()) {
    showDismissWarningMessage(QStringLiteral("用户昵称不能为空，请先输入用户昵称"));
    return;
  }
  const int64_t me = center->myUserID();
  if (me == 0) {
    showDismissWarningMessage(QString::fromUtf8(telephony_texts::kNoUserID));
    return;
  }
  QVMeetingManager* bridge = center->broadcastManager();
  const QVUserSessionPtr session = center->getUserSessionByID(me);
  bool renamed = false;
  if (bridge != nullptr) {
    const QString number = center->myTelphoneNumber();
    renamed = session && session->userPhoneID() != 0
                  ? bridge->setNameWithUserID(me, name, number.isNull() ? QStringLiteral("") : number)
                  : bridge->setNameWithUserID(me, name);
  }
  if (!renamed) {
    showDismissWarningMessage(QStringLiteral("修改姓名失败，请稍后重试"));
    return;
  }
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  defaults.setObject(name, QStringLiteral("loginUserName"));
  defaults.setObject(name, QStringLiteral("testLoginUserName"));
  defaults.synchronize();
  closePanelWindow();
}

void QVMeetingSetNameView::cancelButtonDidPressed(const QVariant&) { closePanelWindow(); }
