#include "updater/qv_range_info.h"

QVRangeInfo QVRangeInfo::rangeWith(qint64 first, qint64 last) {
  QVRangeInfo range;
  range.first_ = first;
  range.last_ = last;
  return range;
}

QString QVRangeInfo::string() const {
  return isValid() ? QStringLiteral("%1-%2").arg(first_).arg(last_) : QStringLiteral("0-");
}
