/*
 * Turns loosely typed variants into numbers in two steps: the QV...Value functions sort a variant
 * with IsText and IsNumber, then pass a text to the matching QVText...Value scanner and a number
 * to NumberAs or to Qt's own conversion. What is neither falls through to 0 or false, so a caller
 * cannot tell a failed reading from a real zero. The user-ID functions compare IDs as decimal text
 * and change the caller's list in place. The string bridges check the encoding before they
 * convert. The one shared state is the C locale object, made at first use.
 */
#include "app/util/value_conversions.h"

#include <QtCore/QStringList>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace peltrix_util {

// Decodes one sequence per round: the lead byte gives the number of continuation bytes, its own
// payload bits and the least code that length may carry. For C3 A9 the lead gives 3, and (3 << 6)
// | 0x29 is 0xE9, which is at least 0x80 and passes. C0 80 decodes to 0, below 0x80, and fails as
// overlong. A length of 0 is valid.
bool IsValidUtf8(const char* bytes, size_t length) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes);
  size_t i = 0;
  while (i < length) {
    const unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t extra = 0;
    uint32_t code = 0;
    uint32_t least = 0;
    if ((c & 0xE0) == 0xC0) {
      extra = 1, code = c & 0x1F, least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, code = c & 0x0F, least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, code = c & 0x07, least = 0x10000;
    } else {
      return false;
    }
    // A sequence cut off by the end fails here, before its missing bytes are read. i is below
    // length, so the unsigned subtraction cannot wrap.
    if (length - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      code = (code << 6) | (s[i + k] & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

bool IsText(const QVariant& value) { return value.typeId() == QMetaType::QString; }

// Bool and the character types count as numbers, so a true variant reads as 1 through the integer
// readings.
bool IsNumber(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
      return true;
    default:
      return false;
  }
}

}  // namespace peltrix_util

namespace {

using peltrix_util::IsNumber;
using peltrix_util::IsText;

bool IsWhite(QChar c) { return c.isSpace(); }

qsizetype SkipWhite(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && IsWhite(text[i])) ++i;
  return i;
}

// Optional sign and decimal digits, saturating at the given limits.
template <typename T>
T ReadInteger(const QString& text) {
  qsizetype i = SkipWhite(text);
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  // Accumulate as a negative number, whose range is the larger one.
  T value = 0;
  bool saturated = false;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    const T digit = static_cast<T>(text[i].unicode() - u'0');
    if (saturated) continue;
    // Tests before multiplying, since signed overflow is undefined. For int32_t with value
    // -214748364, digit 8 gives the bound -214748364 and is taken, reaching exactly the minimum;
    // digit 9 gives -214748363 and saturates.
    if (value < (std::numeric_limits<T>::min() + digit) / 10) {
      saturated = true;
      continue;
    }
    value = static_cast<T>(value * 10 - digit);
  }
  if (saturated) return negative ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
  if (negative) return value;
  // The minimum has no positive counterpart, so "2147483648" read as int32_t gives 2147483647
  // instead of overflowing in the negation.
  return value == std::numeric_limits<T>::min() ? std::numeric_limits<T>::max() : static_cast<T>(-value);
}

// strtod follows the process locale, where the decimal sign may be a comma; a fixed C locale keeps
// "1.5" reading as 1.5. The static is initialised once, even with several threads, and is kept for
// the life of the process.
locale_t CLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// Integers from a number variant: a floating-point value drops its fraction, saturating (NaN 0).
template <typename T>
T NumberAs(const QVariant& value) {
  const int type = value.typeId();
  if (type == QMetaType::Double || type == QMetaType::Float) {
    const double d = value.toDouble();
    // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(d)) return 0;
    // For int64_t the maximum rounds up to 2^63 as a double. With >= that value is caught too;
    // with > it would reach the cast out of range.
    if (d >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    if (d <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    return static_cast<T>(d);
  }
  // Integer variants are narrowed by a cast, not clamped as the floating-point ones are: a 64-bit
  // value read as int32_t keeps its low 32 bits.
  if (type == QMetaType::ULongLong || type == QMetaType::ULong) return static_cast<T>(value.toULongLong());
  return static_cast<T>(value.toLongLong());
}

}  // namespace

int32_t QVTextIntValue(const QString& text) { return ReadInteger<int32_t>(text); }
int64_t QVTextLongLongValue(const QString& text) { return ReadInteger<int64_t>(text); }

double QVTextDoubleValue(const QString& text) {
  // The longest prefix of the form [sign] digits [. digits] [e [sign] digits], in ASCII.
  qsizetype i = SkipWhite(text);
  std::string number;
  auto digit = [&](qsizetype k) { return k < text.size() && text[k] >= u'0' && text[k] <= u'9'; };
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) number += static_cast<char>(text[i++].unicode());
  size_t digits = 0;
  while (digit(i)) number += static_cast<char>(text[i++].unicode()), ++digits;
  if (i < text.size() && text[i] == u'.') {
    number += '.';
    ++i;
    while (digit(i)) number += static_cast<char>(text[i++].unicode()), ++digits;
  }
  // A sign or a point without a digit is no number. ".5" and "5." both pass, as digits on either
  // side of the point are counted together.
  if (digits == 0) return 0.0;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    qsizetype k = i + 1;
    std::string exponent = "e";
    if (k < text.size() && (text[k] == u'+' || text[k] == u'-')) exponent += static_cast<char>(text[k++].unicode());
    // The exponent is collected apart and joined on when it has a digit, so "2e" and "2e+" read as
    // 2 and "2e+3" as 2000.
    if (digit(k)) {
      while (digit(k)) exponent += static_cast<char>(text[k++].unicode());
      number += exponent;
    }
  }
  return strtod_l(number.c_str(), nullptr, CLocale());
}

// Skips white space, one sign and leading zeros, then judges a single character. "+007" stops at 7
// and is true; "0.5" stops at the point and is false; "no" is false.
bool QVTextBoolValue(const QString& text) {
  qsizetype i = SkipWhite(text);
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
  while (i < text.size() && text[i] == u'0') ++i;
  if (i >= text.size()) return false;
  const QChar c = text[i];
  return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

bool QVBoolValue(const QVariant& value) {
  if (IsText(value)) return QVTextBoolValue(value.toString());
  if (IsNumber(value)) {
    const int type = value.typeId();
    // Compared as a double, because an integer reading would turn 0.5 into false. NaN differs from
    // 0.0 and so reads as true.
    if (type == QMetaType::Double || type == QMetaType::Float) return value.toDouble() != 0.0;
    return value.toULongLong() != 0;
  }
  return false;
}

QString QVStringFromBool(bool value) { return QString::number(value ? 1 : 0); }

int32_t QVIntValue(const QVariant& value) {
  if (IsText(value)) return QVTextIntValue(value.toString());
  if (IsNumber(value)) return NumberAs<int32_t>(value);
  return 0;
}

QString QVStringFromInt(int32_t value) { return QString::number(value); }

int64_t QVIntegerValue(const QVariant& value) { return QVLongLongValue(value); }

QString QVStringFromInteger(int64_t value) { return QString::number(value); }

int64_t QVLongLongValue(const QVariant& value) {
  if (IsText(value)) return QVTextLongLongValue(value.toString());
  if (IsNumber(value)) return NumberAs<int64_t>(value);
  return 0;
}

QString QVStringFromLongLong(int64_t value) { return QString::number(value); }

// Goes through the double reading, so texts and numbers follow the same rules as there. NaN passes
// both comparisons and stays NaN.
float QVFloatValue(const QVariant& value) {
  // Past the float range the reading is an infinity (a plain cast would be undefined).
  const double d = QVDoubleValue(value);
  if (d > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (d < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

QString QVStringFromFloat(float value) {
  return QString::fromStdString(StringFormat("%f", static_cast<double>(value)));
}

double QVDoubleValue(const QVariant& value) {
  if (IsText(value)) return QVTextDoubleValue(value.toString());
  if (IsNumber(value)) return value.toDouble();
  return 0.0;
}

QString QVStringFromDouble(double value) { return QString::fromStdString(StringFormat("%lf", value)); }

// A valid variant holding a null pointer, not an invalid one. It is neither text nor number, so
// the readings above give 0 or false for it, while VersionPrivate::isNil does not take it for nil.
QVariant QVNullValue() { return QVariant::fromValue(nullptr); }

QString QVEmptyString() { return QString(""); }

QString QVCoreUtility::stringForLongLong(int64_t value) { return QVStringFromLongLong(value); }

QVariant QVCoreUtility::numberForLongLong(int64_t value) { return QVariant(static_cast<qlonglong>(value)); }

int64_t QVCoreUtility::longlongForString(const QVariant& value) { return QVLongLongValue(value); }

int64_t QVCoreUtility::longlongForNumber(const QVariant& value) { return QVLongLongValue(value); }

namespace {

// The type is tested first because toString would also turn a number variant into digits: the
// number 7 does not match the ID text "7", and neither does the text "07".
bool IsIdText(const QVariant& element, const QString& id) { return IsText(element) && element.toString() == id; }

}  // namespace

bool QVCoreUtility::hasUserID(int64_t user_id, const QVariantList* array) {
  return indexOfUserID(user_id, array) >= 0;
}

// Finds the first match; -1 stands for not found, for the ID 0 and for a null array alike, which
// is what hasUserID relies on.
int32_t QVCoreUtility::indexOfUserID(int64_t user_id, const QVariantList* array) {
  if (user_id == 0 || array == nullptr) return -1;
  const QString id = QVStringFromLongLong(user_id);
  for (qsizetype i = 0; i < array->size(); ++i) {
    if (IsIdText(array->at(i), id)) return static_cast<int32_t>(i);
  }
  return -1;
}

// False means that nothing could be inserted (ID 0 or a null array), not that the ID was a
// duplicate.
bool QVCoreUtility::insertUserID(int64_t user_id, QVariantList* array) {
  if (user_id == 0 || array == nullptr) return false;
  if (!hasUserID(user_id, array)) array->append(QVStringFromLongLong(user_id));
  return true;
}

bool QVCoreUtility::removeUserID(int64_t user_id, QVariantList* array) {
  if (user_id == 0 || array == nullptr) return false;
  const QString id = QVStringFromLongLong(user_id);
  // The index moves on only when nothing was removed, since a removal shifts the next element into
  // place i. Stepping regardless would miss the second of two neighbouring duplicates.
  for (qsizetype i = 0; i < array->size();) {
    if (IsIdText(array->at(i), id)) {
      array->removeAt(i);
    } else {
      ++i;
    }
  }
  return false;
}

std::string QVStdStringFromNSString(const QVariant& value) {
  return IsText(value) ? QVStdStringFromNSString(value.toString()) : std::string();
}

std::string QVStdStringFromNSString(const QString& text) {
  // An unpaired surrogate has no UTF-8 form, and then no ASCII form either.
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // A proper pair is stepped over as a unit; a surrogate that reaches the next branch has no
    // partner and empties the whole result, not just its own place.
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      ++i;
    } else if (c.isSurrogate()) {
      return std::string();
    }
  }
  const QByteArray utf8 = text.toUtf8();
  // Built with an explicit size, so a zero character inside the text stays in the bytes.
  // QVNSStringFromStdString would stop there on the way back.
  return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

QString QVNSStringFromStdString(const std::string& bytes) {
  if (bytes.empty()) return QVEmptyString();
  const size_t length = std::char_traits<char>::length(bytes.c_str());
  if (peltrix_util::IsValidUtf8(bytes.data(), length)) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(length));
  }
  // Latin-1 gives every byte a character, so this fallback cannot fail. The single byte E9 is not
  // valid UTF-8 and becomes U+00E9.
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(length));
}

// Skipped elements leave no gap, so positions in the list need not match those in the array. A
// text without a UTF-8 form is not skipped: it yields an empty entry.
std::list<std::string> QVStdStringListFromArray(const QVariantList& array) {
  std::list<std::string> list;
  for (const QVariant& element : array) {
    if (IsText(element)) list.push_back(QVStdStringFromNSString(element.toString()));
  }
  return list;
}

std::list<std::string> QVStdStringListFromArray(const QStringList& array) {
  std::list<std::string> list;
  for (const QString& element : array) list.push_back(QVStdStringFromNSString(element));
  return list;
}

QVariantList QVArrayFromStdStringList(const std::list<std::string>& list) {
  QVariantList array;
  for (const std::string& entry : list) array.append(QVNSStringFromStdString(entry));
  return array;
}
