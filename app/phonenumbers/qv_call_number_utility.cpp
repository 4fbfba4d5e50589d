#include "app/phonenumbers/qv_call_number_utility.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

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
// Without UseUnicodePropertiesOption PCRE2's \d is 0–9 alone. Runs of optional digits are written
// as counted repeats (\d\d\d?\d? as \d{2,4}): the same numbers, without a backtracking point per
// digit that made a refused text cost thousands of steps.
QRegularExpression compiled(const QString& pattern) {
  QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
  re.optimize();
  return re;
}

bool matches(const QRegularExpression& re, const QString& number) {
  return !number.isEmpty() && re.match(number).hasMatch();
}

// The patterns of the five tests (the landline-2 test has two), each anchored at both ends.
QString orvelPattern() {
  return QStringLiteral("^") + QRegularExpression::escape(QStringLiteral(PELTRIX_CALL_SERVICE_PREFIX)) +
         QStringLiteral("\\d{6}$");
}
const QString kMobile = QStringLiteral("^0?1(3[0-9]|4[0-9]|5[0-9]|7[0-9]|8[0-9])\\d{8}$");
const QString kTelphone = QStringLiteral("^0(10|2[0-5789]|\\d{3})[-]?\\d{7,8}$");
const QString kTelphone2 = QStringLiteral("^0\\d{2,4}[-]?\\d{6,20}$");
const QString kTelphone2Extension = QStringLiteral("^0\\d{2,4}[-]?\\d+[-]\\d+$");
const QString kInterPhone = QStringLiteral("^00\\d{1,4}\\d{6,20}$");

}  // namespace

QString QVCallNumberUtility::servicePrefix() { return QStringLiteral(PELTRIX_CALL_SERVICE_PREFIX); }

// The OR of the five tests as one match: the answer is the same, the work one pass.
bool QVCallNumberUtility::validateCallNumber(const QString& number) {
  static const QRegularExpression any = compiled(
      QStringList{orvelPattern(), kMobile, kTelphone, kTelphone2, kTelphone2Extension, kInterPhone}
          .replaceInStrings(QRegularExpression(QStringLiteral("^\\^(.*)\\$$")), QStringLiteral("(?:\\1)"))
          .join(QLatin1Char('|')));
  return matches(any, number);
}

bool QVCallNumberUtility::numberIsOrvel(const QString& number) {
  static const QRegularExpression re = compiled(orvelPattern());
  return matches(re, number);
}

bool QVCallNumberUtility::numberIsMobile(const QString& number) {
  static const QRegularExpression re = compiled(kMobile);
  return matches(re, number);
}

bool QVCallNumberUtility::numberIsTelphone(const QString& number) {
  static const QRegularExpression re = compiled(kTelphone);
  return matches(re, number);
}

bool QVCallNumberUtility::numberIsTelphone2(const QString& number) {
  static const QRegularExpression plain = compiled(kTelphone2);
  static const QRegularExpression extension = compiled(kTelphone2Extension);
  return matches(plain, number) || matches(extension, number);
}

bool QVCallNumberUtility::numberIsInterPhone(const QString& number) {
  static const QRegularExpression re = compiled(kInterPhone);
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
