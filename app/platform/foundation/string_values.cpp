/*
 * Reads numbers and truth values leniently from text and variants: leading space is skipped, the
 * longest usable prefix counts, and anything else gives 0 or false. The variant functions convert
 * numeric types directly and send text through the string parsers.
 */
#include "app/platform/foundation/string_values.h"

#include <limits>

namespace platform {
namespace {

int skipSpace(const QString& t, int i) {
  while (i < t.size() && t.at(i).isSpace()) ++i;
  return i;
}

bool isNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Bool: case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float: case QMetaType::Long:
    case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
      return true;
    default:
      return false;
  }
}

}  // namespace

qint64 stringLongLongValue(const QString& text) {
  int i = skipSpace(text, 0);
  bool negative = false;
  if (i < text.size() && (text.at(i) == '-' || text.at(i) == '+')) negative = text.at(i++) == '-';
  qint64 value = 0;
  for (; i < text.size() && text.at(i) >= '0' && text.at(i) <= '9'; ++i) {
    const int digit = text.at(i).unicode() - '0';
    // Tests before multiplying, so the product cannot overflow. With 922337203685477580 read so
    // far, a 7 still fits and gives the maximum, while an 8 saturates; after a minus sign that
    // same 8 gives exactly the minimum.
    if (value > (std::numeric_limits<qint64>::max() - digit) / 10) {
      return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    }
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

double stringDoubleValue(const QString& text) {
  const int start = skipSpace(text, 0);
  int end = start;
  if (end < text.size() && (text.at(end) == '-' || text.at(end) == '+')) ++end;
  while (end < text.size() && text.at(end).isDigit()) ++end;
  if (end < text.size() && text.at(end) == '.') {
    ++end;
    while (end < text.size() && text.at(end).isDigit()) ++end;
  }
  if (end < text.size() && (text.at(end) == 'e' || text.at(end) == 'E')) {
    int e = end + 1;
    if (e < text.size() && (text.at(e) == '-' || text.at(e) == '+')) ++e;
    // An exponent counts only with a digit in it, so "1.5e" and "1.5e+" both give 1.5.
    if (e < text.size() && text.at(e).isDigit()) {
      while (e < text.size() && text.at(e).isDigit()) ++e;
      end = e;
    }
  }
  bool ok = false;
  const double v = text.mid(start, end - start).toDouble(&ok);
  // A lone sign or point and a value too large for a double fail to convert and give 0.
  return ok ? v : 0.0;
}

bool stringBoolValue(const QString& text) {
  int i = skipSpace(text, 0);
  if (i < text.size() && (text.at(i) == '-' || text.at(i) == '+')) ++i;
  while (i < text.size() && text.at(i) == '0') ++i;
  if (i >= text.size()) return false;
  const QChar c = text.at(i);
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

qint64 variantLongLongValue(const QVariant& value) {
  // The cast cuts a double towards zero, where QVariant's own conversion rounds: 2.7 gives 2, not
  // 3.
  if (isNumber(value)) return value.typeId() == QMetaType::Double ? static_cast<qint64>(value.toDouble()) : value.toLongLong();
  if (value.typeId() == QMetaType::QString) return stringLongLongValue(value.toString());
  if (value.typeId() == QMetaType::QByteArray) return stringLongLongValue(QString::fromUtf8(value.toByteArray()));
  return 0;
}

double variantDoubleValue(const QVariant& value) {
  if (isNumber(value)) return value.toDouble();
  if (value.typeId() == QMetaType::QString) return stringDoubleValue(value.toString());
  return 0.0;
}

bool variantBoolValue(const QVariant& value) {
  // Compared as a double so that fractions count: the number 0.5 is true, unlike the text "0.5".
  if (isNumber(value)) return value.toDouble() != 0.0;
  if (value.typeId() == QMetaType::QString) return stringBoolValue(value.toString());
  return false;
}

}  // namespace platform
