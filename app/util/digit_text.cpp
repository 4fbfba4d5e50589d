/*
 * Tests a text for ASCII digits and filters them out of it.
 */
#include "app/util/digit_text.h"

#include <QtCore/QRegularExpression>

namespace digit_text {

bool isAllDigits(const QString& text) {
  if (text.isEmpty()) return false;
  static const QRegularExpression digit(QStringLiteral("[0-9]"));
  if (!digit.isValid()) return false;
  qsizetype count = 0;
  // Each match is one character: "12a" gives 2 matches against a length of 3, so the answer is
  // false.
  for (auto it = digit.globalMatch(text); it.hasNext(); it.next()) ++count;
  return count == text.size();
}

QString digitsOnly(const QString& text) {
  QString digits;
  for (const QChar c : text) {
    if (c.unicode() >= '0' && c.unicode() <= '9') digits.append(c);
  }
  return digits;
}

}  // namespace digit_text
