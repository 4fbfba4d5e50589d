#include "app/telephony/qv_invite_user_view_controller.h"

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/foundation/log.h"
#include "app/telephony/qv_meeting_invite_user_view.h"

QVInviteUserViewController::~QVInviteUserViewController() {
  platform::log(QStringLiteral("%1 is dealloc").arg(className()));
}

QVMeetingInviteUserView* QVInviteUserViewController::inviteView() const {
  return qobject_cast<QVMeetingInviteUserView*>(view());
}

void QVInviteUserViewController::resetMeetingInviteInfoViewStrings() {
  QVMeetingInviteUserView* panel = inviteView();
  QVMeetingInviteInfoView* info = panel != nullptr ? panel->meetingNameInfo() : nullptr;
  if (info == nullptr) return;
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (center->meetingShortUrl().isNull() || !center->loginInfoDictionary().contains(QStringLiteral("shortUrl"))) {
    resetMeetingInviteInfoViewShortUrl();
  }
  auto shown = [](const QString& text) { return text.isNull() ? QStringLiteral("") : text; };
  info->textMeetingName()->setText(shown(center->meetingName()));
  info->textMeetingPassword()->setText(shown(center->meetingGPcode()));
  const QString shortUrl = center->meetingShortUrl();
  info->textMeetingJoinUrl()->setText(shown(shortUrl.isNull() ? center->meetingJoinWebUrl() : shortUrl));
  info->textMeetingJoinUrl()->setNeedsDisplay(true);
}

void QVInviteUserViewController::resetMeetingInviteInfoViewShortUrl() {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  const QString known = center->loginInfoDictionary().value(QStringLiteral("shortUrl")).toString();
  if (!known.isEmpty()) {
    center->setMeetingShortUrl(known);
    return;
  }
  QVMeetingDelegate::sharedInstance()->updateJoinWebUrlWithInfo(center->loginInfoDictionary());
}
