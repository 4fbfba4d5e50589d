/*
 * Writes ranges as text and reads Content-Range headers, both readers sharing one pattern so that
 * they accept the same forms.
 */
#include "updater/qv_range_info.h"

#include <QtCore/QRegularExpression>

QVRangeInfo QVRangeInfo::rangeWith(qint64 first, qint64 last) {
  QVRangeInfo range;
  range.first_ = first;
  range.last_ = last;
  return range;
}

QString QVRangeInfo::string() const {
  return isValid() ? QStringLiteral("%1-%2").arg(first_).arg(last_) : QStringLiteral("0-");
}

namespace {
QRegularExpressionMatch contentRange(const QByteArray& header) {
  // At most 18 digits a number, which a qint64 holds, so toLongLong() cannot overflow. "bytes
  // 999-1499/1500" captures 999, 1499 and 1500.
  static const QRegularExpression pattern(QStringLiteral("^\\s*bytes\\s+(\\d{1,18})-(\\d{1,18})/(\\d{1,18}|\\*)\\s*$"));
  return pattern.match(QString::fromLatin1(header));
}
}  // namespace

qint64 QVRangeInfo::contentRangeStart(const QByteArray& header) {
  const QRegularExpressionMatch match = contentRange(header);
  if (!match.hasMatch()) return -1;
  const qint64 first = match.captured(1).toLongLong();
  // "bytes 5-4/10" fits the pattern but runs backwards, and gives -1.
  return match.captured(2).toLongLong() >= first ? first : -1;
}

qint64 QVRangeInfo::contentRangeTotal(const QByteArray& header) {
  const QRegularExpressionMatch match = contentRange(header);
  if (!match.hasMatch() || match.captured(3) == QLatin1String("*")) return -1;
  return match.captured(3).toLongLong();
}
