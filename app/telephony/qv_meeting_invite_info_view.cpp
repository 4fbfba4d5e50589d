// corvane: own unit (its file-local names are also those of another unit in its library)
#include "app/telephony/qv_meeting_invite_info_view.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include "app/meeting/coordinator/qv_meeting_delegate.h"
#include "app/meeting/state/qv_meeting_center.h"
#include "app/platform/appkit/window.h"
#include "app/phonenumbers/qv_call_number_utility.h"
#include "app/telephony/qv_telephony_texts.h"
#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/resources/my_common_view.h"
#include "app/viewkit/resources/text_string_drawing.h"

using platform::Color;
using platform::Rect;

namespace {

constexpr char kShortUrlNotification[] = "broadcastManager:upgradedMeetingShortUrl:";
constexpr double kMargin = 30;
constexpr double kRowPitch = 32;  // a 24-point caption and 8 points of gap
constexpr double kButtonWidth = 168;
const Color kCaptionGrey = Color::colorWithDeviceBytes(153, 153, 153);

const char* const kCaptions[3] = {"会议名称：", "会议密码：", "会议地址："};

double captionWidth() {
  return QVAlertTextHelper::textSizeWithAttrFont(QVBaseFont::systemFontOfSize(13)->NSFont(), QString::fromUtf8(kCaptions[2]))
             .width() +
         4;
}

QString text(const QVariantMap& info, const char* key) {
  const QVariant v = info.value(QString::fromLatin1(key));
  return v.isValid() && !v.isNull() ? v.toString() : QStringLiteral("");
}

}  // namespace

QVMeetingInviteInfoView::~QVMeetingInviteInfoView() { uninstallNotification(); }

void QVMeetingInviteInfoView::initWithFrame(const Rect& frame) {
  QVView::initWithFrame(frame);
  initVariable();
  setWantsLayer(true);
  layer()->setBackgroundColor(Color::colorWithCalibratedWhite(254 / 255.0, 1.0).toQColor());
  installAllSubviews();
  installNotification();
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (!center->loginInfoDictionary().contains(QStringLiteral("shortUrl")) || center->meetingShortUrl().isNull()) {
    QVMeetingDelegate::sharedInstance()->updateJoinWebUrlWithInfo(center->loginInfoDictionary());
  }
}

void QVMeetingInviteInfoView::installAllSubviews() {
  if (isInit()) return;
  QVView::installAllSubviews();
  setIsInit(true);
  installWorkSubviews();
  layoutAllSubviews();
}

void QVMeetingInviteInfoView::layoutAllSubviews() {
  QVView::layoutAllSubviews();
  layoutWorkSubviews();
}

void QVMeetingInviteInfoView::installWorkSubviews() {
  QVBaseLabel* heading = MyCommonView::subTitleLabelWithRect(Rect(), viewTitleString());
  heading->setTextColor(kCaptionGrey);
  addSubview(heading);
  label_info_title_ = heading;
  for (int i = 0; i < 3; ++i) {
    QVBaseLabel* caption = MyCommonView::stringLabelWithRect(Rect(), QString::fromUtf8(kCaptions[i]));
    caption->setFont(QVBaseFont::systemFontOfSize(13));
    caption->setTextColor(kCaptionGrey);
    addSubview(caption);
    captions_[i] = caption;
    QVBaseTextField* value = MyCommonView::selectLabelWithRect(Rect(0, 0, 0, 26), QString());
    value->setText(QStringLiteral(""));
    addSubview(value);
    values_[i] = value;
  }
  MyStateButton* copy = MyCommonView::callPhoneButtonWithRect(Rect(0, 0, kButtonWidth, 26), QStringLiteral("复制会议地址"));
  copy->setTarget(this);
  copy->setAction("shareInfoButtonDidPressed");
  addSubview(copy);
  button_copy_string_ = copy;
}

void QVMeetingInviteInfoView::layoutWorkSubviews() {
  if (button_copy_string_.isNull()) return;  // before the build
  const double w = bounds().size.width, h = bounds().size.height;
  const double lw = captionWidth();
  label_info_title_->setFrame(Rect(kMargin, h - 43, w - 2 * kMargin, 26));
  for (int i = 0; i < 3; ++i) {
    const double top = h - 60 - kRowPitch * i;
    captions_[i]->setFrame(Rect(kMargin, top - 24, lw, 24));
    values_[i]->setFrame(Rect(kMargin + lw, top - 26, w - 2 * kMargin - lw, 26));
  }
  button_copy_string_->setFrame(Rect((w - kButtonWidth) / 2, 45, kButtonWidth, 26));
}

void QVMeetingInviteInfoView::installNotification() {
  platform::NotificationCenter::defaultCenter().addObserver(this, &QVMeetingInviteInfoView::upgradedMeetingShortUrl,
                                                            QString::fromLatin1(kShortUrlNotification));
}

void QVMeetingInviteInfoView::uninstallNotification() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void QVMeetingInviteInfoView::upgradedMeetingShortUrl(const platform::Notification& n) {
  textMeetingJoinUrl()->setText(text(n.object.toMap(), "shortUrl"));
  textMeetingJoinUrl()->setNeedsDisplay(true);
}

QString QVMeetingInviteInfoView::invitationText(const QVariantMap& info) {
  const QString password = info.contains(QStringLiteral("gPcode")) ? text(info, "gPcode") : text(info, "pcode");
  const QString shortUrl = text(info, "shortUrl");
  const QString address = shortUrl.isEmpty() ? text(info, "joinWebUrl") : shortUrl;
  return QStringLiteral("会议名称:%1\n会议密码:%2\n会议地址:%3\n").arg(text(info, "confName"), password, address);
}

void QVMeetingInviteInfoView::shareInfoButtonDidPressed(const QVariant&) {
  const QString invitation = invitationText(QVMeetingCenter::sharedInstance()->loginInfoDictionary());
  QClipboard* clipboard = QGuiApplication::clipboard();
  bool copied = false;
  if (clipboard != nullptr) {
    clipboard->clear(QClipboard::Clipboard);
    clipboard->setText(invitation, QClipboard::Clipboard);
    copied = clipboard->text(QClipboard::Clipboard) == invitation;
  }
  if (copied) {
    showDismissNormalMessage(QStringLiteral("复制会议链接成功"));
  } else {
    showDismissWarningMessage(QStringLiteral("复制会议链接失败"));
  }
}

void QVMeetingInviteInfoView::showDismissNormalMessage(const QString& message) {
  QVCallNumberUtility::showDismissAlertView(message, title_container_.data());
}

void QVMeetingInviteInfoView::showDismissWarningMessage(const QString& message) {
  QVCallNumberUtility::showDismissWarningView(message, title_container_.data());
}

void QVMeetingInviteInfoView::enterButtonDidPressed(const QVariant&) {
  QVMeetingCenter* center = QVMeetingCenter::sharedInstance();
  if (!center->checkIsInternetConnectionReachability(QVariant())) {
    showDismissWarningMessage(center->reachabilityStringInfo());
    return;
  }
  if (center->myUserID() == 0) {
    showDismissWarningMessage(QString::fromUtf8(telephony_texts::kNoUserID));
    return;
  }
  if (platform::Window* w = window()) w->closeWindow();
}

void QVMeetingInviteInfoView::cancelButtonDidPressed(const QVariant&) {
  if (platform::Window* w = window()) w->closeWindow();
}
