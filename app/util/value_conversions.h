// Conversions of loosely typed values (a text, a number or anything else in a QVariant) to
// numbers and back, the user-ID arrays kept as decimal texts, and the bridging between platform
// text and the engine's UTF-8 byte strings. User IDs travel as QVStringFromLongLong texts and
// are read back with QVLongLongValue. Pure functions; any thread.
//
// A QString is a text; the integer, floating-point and bool variants are numbers; lists, maps
// and an invalid variant are neither and read as 0 or NO. Texts are read as NSString reads them:
// leading white space, then the longest leading number (clamped to the type's range).
#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <list>
#include <string>

#include "app/util/byte_string.h"

bool QVBoolValue(const QVariant& value);
QString QVStringFromBool(bool value);
int32_t QVIntValue(const QVariant& value);
QString QVStringFromInt(int32_t value);
int64_t QVIntegerValue(const QVariant& value);
QString QVStringFromInteger(int64_t value);
int64_t QVLongLongValue(const QVariant& value);
QString QVStringFromLongLong(int64_t value);
float QVFloatValue(const QVariant& value);
QString QVStringFromFloat(float value);
double QVDoubleValue(const QVariant& value);
QString QVStringFromDouble(double value);
QVariant QVNullValue();
QString QVEmptyString();

// The text readings themselves (NSString intValue, longLongValue, doubleValue, boolValue).
int32_t QVTextIntValue(const QString& text);
int64_t QVTextLongLongValue(const QString& text);
double QVTextDoubleValue(const QString& text);
bool QVTextBoolValue(const QString& text);

// User-ID arrays: elements are texts, each the "%lld" text of an ID; 0 is never an ID. A null
// array pointer stands for nil.
class QVCoreUtility {
 public:
  static QString stringForLongLong(int64_t value);
  static QVariant numberForLongLong(int64_t value);
  static int64_t longlongForString(const QVariant& value);
  static int64_t longlongForNumber(const QVariant& value);
  static bool hasUserID(int64_t user_id, const QVariantList* array);
  static int32_t indexOfUserID(int64_t user_id, const QVariantList* array);
  // Appends once; YES also when the ID was there already.
  static bool insertUserID(int64_t user_id, QVariantList* array);
  // Removes every equal element; answers NO in every case.
  static bool removeUserID(int64_t user_id, QVariantList* array);
};

// UTF-8 bytes of a text; "" for anything that is not a text, and for a text with no UTF-8 form
// (an unpaired surrogate).
std::string QVStdStringFromNSString(const QVariant& value);
std::string QVStdStringFromNSString(const QString& text);
// The bytes up to the first zero byte as UTF-8; bytes that are not UTF-8 read as Latin-1.
QString QVNSStringFromStdString(const std::string& bytes);
// Elements that are not texts are skipped.
std::list<std::string> QVStdStringListFromArray(const QVariantList& array);
std::list<std::string> QVStdStringListFromArray(const QStringList& array);
// Entries are read as QVNSStringFromStdString reads them.
QVariantList QVArrayFromStdStringList(const std::list<std::string>& list);

namespace peltrix_util {
// Strict UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(const char* bytes, size_t length);
bool IsText(const QVariant& value);
bool IsNumber(const QVariant& value);
}  // namespace peltrix_util
