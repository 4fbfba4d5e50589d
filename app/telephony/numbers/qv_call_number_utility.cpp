#include "app/telephony/numbers/qv_call_number_utility.h"

#include <QtCore/QRegularExpression>

#include "app/viewkit/resources/base_font.h"
#include "app/viewkit/windows/dismiss_alert_controller.h"

#ifndef PELTRIX_CALL_SERVICE_PREFIX
#error "PELTRIX_CALL_SERVICE_PREFIX comes from the build"
#endif

namespace {

constexpr int kBannerAlpha = 191;
constexpr double kBannerSeconds = 3.0;
constexpr float kBannerVerticalAt = 0.5f;

// Whole-text matching: \A…\z around the pattern, so "$" cannot match before a final line break.
// Without UseUnicodePropertiesOption PCRE2's \d is 0–9 alone.
QRegularExpression compiled(const QString& pattern) {
  QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
  re.optimize();
  return re;
}

bool matches(const QRegularExpression& re, const QString& number) {
  return !number.isEmpty() && re.match(number).hasMatch();
}

}  // namespace

QString QVCallNumberUtility::servicePrefix() { return QStringLiteral(PELTRIX_CALL_SERVICE_PREFIX); }

bool QVCallNumberUtility::validateCallNumber(const QString& number) {
  if (number.isEmpty()) return false;
  return numberIsOrvel(number) || numberIsMobile(number) || numberIsTelphone(number) || numberIsTelphone2(number) ||
         numberIsInterPhone(number);
}

bool QVCallNumberUtility::numberIsOrvel(const QString& number) {
  static const QRegularExpression re =
      compiled(QStringLiteral("^") + QRegularExpression::escape(servicePrefix()) + QStringLiteral("\\d{6}$"));
  return matches(re, number);
}

bool QVCallNumberUtility::numberIsMobile(const QString& number) {
  static const QRegularExpression re = compiled(QStringLiteral("^0?1(3[0-9]|4[0-9]|5[0-9]|7[0-9]|8[0-9])\\d{8}$"));
  return matches(re, number);
}

bool QVCallNumberUtility::numberIsTelphone(const QString& number) {
  static const QRegularExpression re = compiled(QStringLiteral("^0(10|2[0-5789]|\\d{3})[-]?\\d{7,8}$"));
  return matches(re, number);
}

bool QVCallNumberUtility::numberIsTelphone2(const QString& number) {
  static const QRegularExpression plain = compiled(QStringLiteral(
      "^0\\d\\d\\d?\\d?[-]?\\d\\d\\d\\d\\d\\d\\d?\\d?\\d?\\d?\\d?\\d?\\d?\\d?\\d?\\d?\\d?\\d?\\d?\\d?$"));
  static const QRegularExpression extension = compiled(QStringLiteral("^0\\d\\d\\d?\\d?[-]?\\d+[-]\\d+$"));
  return matches(plain, number) || matches(extension, number);
}

bool QVCallNumberUtility::numberIsInterPhone(const QString& number) {
  static const QRegularExpression re = compiled(QStringLiteral(
      "^00\\d\\d?\\d?\\d?\\d\\d\\d\\d\\d\\d\\d?\\d?\\d?\\d?\\d?\\d?\\d?\\d?\\d?\\d?\\d?\\d?\\d?\\d?$"));
  return matches(re, number);
}

platform::Color QVCallNumberUtility::bannerTextColor() {
  return Color::colorWithDeviceBytes(237, 237, 237, kBannerAlpha);
}
platform::Color QVCallNumberUtility::noticeBackColor() { return Color::colorWithDeviceBytes(92, 139, 237, kBannerAlpha); }
platform::Color QVCallNumberUtility::warningBackColor() {
  return Color::colorWithDeviceBytes(236, 43, 61, kBannerAlpha);
}

void QVCallNumberUtility::showDismissAlertView(const QString& text, platform::View* controlView) {
  showDismissAlertView(text, bannerTextColor(), noticeBackColor(), controlView);
}

void QVCallNumberUtility::showDismissWarningView(const QString& text, platform::View* controlView) {
  showDismissAlertView(text, bannerTextColor(), warningBackColor(), controlView);
}

void QVCallNumberUtility::showDismissAlertView(const QString& text, const Color& textColor, const Color& backColor,
                                               platform::View* controlView) {
  if (controlView == nullptr) return;
  QVDismissAlertController::showDismissAlertMessage(text, QVBaseFont::systemFontOfSize(13), textColor, backColor,
                                                    controlView, kBannerVerticalAt, kBannerSeconds);
}
