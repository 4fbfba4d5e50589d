// ConverUtil: a Base64 encoder that puts a space after every 60 characters of full groups, and
// hexadecimal conversions. Stateless; any thread.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

class ConverUtil {
 public:
  static QString base64Encoding(const QByteArray& data);
  // Lower-case hex of the bytes before the first zero byte; "" for a null pointer.
  static QString parseByte2HexString(const char* bytes);
  // Upper-case hex of exactly `count` bytes; "" for a null pointer or a count of 0 or less.
  static QString parseByteArray2HexString(const unsigned char* bytes, int32_t count);
  // Pairs of characters to bytes; rejects nothing (see the rule in the source), a lone last
  // character contributes nothing.
  static QByteArray parseHexToByteArray(const QString& text);
};
