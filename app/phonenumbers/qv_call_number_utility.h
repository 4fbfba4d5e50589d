// QVCallNumberUtility: whether a text typed into a telephone field is a number the meeting's
// telephone service can dial, and the two transient banners (a blue notice, a red warning) the
// dialogs show over their title strip for 3 s.
//
// Each test matches its pattern against the whole, unchanged text: hyphens are not removed
// first, and a trailing line break is not forgiven. Digits are ASCII digits only. The patterns
// are compiled once, on first use. No state; main thread only.
#pragma once

#include <QtCore/QString>

#include "app/platform/drawing/color.h"

namespace platform {
class View;
}

class QVCallNumberUtility {
 public:
  using Color = platform::Color;

  // Any of the five tests below, asked in this order; false for a null or empty text.
  static bool validateCallNumber(const QString& number);

  // The service's own numbers: the build's service prefix, then exactly six digits.
  static bool numberIsOrvel(const QString& number);
  // 11 digits beginning 13, 14, 15, 17 or 18, optionally after a 0; no hyphen.
  static bool numberIsMobile(const QString& number);
  // 0, an area code, an optional hyphen, then 7 or 8 digits.
  static bool numberIsTelphone(const QString& number);
  // Looser landline forms: 0 and 2–4 digits, an optional hyphen, then 6–20 digits, or digits, a
  // hyphen and an extension.
  static bool numberIsTelphone2(const QString& number);
  // "00", 1–4 digits, then 6–20 digits; no hyphen.
  static bool numberIsInterPhone(const QString& number);

  // The prefix numberIsOrvel accepts (PELTRIX_CALL_SERVICE_PREFIX of the build).
  static QString servicePrefix();

  // Banners in the middle of `controlView`; nothing without a control view or with no text.
  static void showDismissAlertView(const QString& text, platform::View* controlView);
  static void showDismissWarningView(const QString& text, platform::View* controlView);
  static void showDismissAlertView(const QString& text, const Color& textColor, const Color& backColor,
                                   platform::View* controlView);

  static Color bannerTextColor();
  static Color noticeBackColor();
  static Color warningBackColor();
};
