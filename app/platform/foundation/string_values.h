// The readings of text as numbers and truth values that NSString gives (intValue, boolValue ...):
// leading white space skipped, the longest leading number taken, 0 or NO when there is none.
// Pure functions; any thread.
#pragma once

#include <QtCore/QString>
#include <QtCore/QVariant>

namespace platform {

qint64 stringLongLongValue(const QString& text);  // saturates at the 64-bit limits
double stringDoubleValue(const QString& text);
// YES for a leading "Y", "y", "T", "t" or a digit 1-9 (after white space, signs and zeros).
bool stringBoolValue(const QString& text);

// The same readings of a value: numbers as they are, text as above, anything else 0 or NO.
qint64 variantLongLongValue(const QVariant& value);
double variantDoubleValue(const QVariant& value);
bool variantBoolValue(const QVariant& value);

}  // namespace platform
