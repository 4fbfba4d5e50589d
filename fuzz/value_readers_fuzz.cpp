// The text readings of numbers on arbitrary UTF-8: they agree with each other and clamp.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include <QtCore/QString>

#include "app/util/value_conversions.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QVariant value(text);
  const int64_t wide = QVLongLongValue(value);
  const int32_t narrow = QVIntValue(value);
  // The 32-bit reading is the 64-bit one clamped.
  const int64_t clamped = wide > INT32_MAX ? INT32_MAX : (wide < INT32_MIN ? INT32_MIN : wide);
  Check(narrow == clamped);
  Check(QVIntegerValue(value) == wide);
  Check(QVLongLongValue(QVStringFromLongLong(wide)) == wide);
  const double real = QVDoubleValue(value);
  Check(!std::isnan(real));
  if (wide != 0) Check(std::signbit(real) == (wide < 0));  // an exponent may underflow to 0
  const bool truth = QVBoolValue(value);
  if (wide != 0) Check(truth);
  (void)QVFloatValue(value);
  const std::string bytes = QVStdStringFromNSString(value);
  Check(QVNSStringFromStdString(bytes) == text.left(text.indexOf(QChar(0)) < 0 ? text.size() : text.indexOf(QChar(0))));
  return 0;
}
