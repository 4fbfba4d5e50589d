/*
 * Turns bytes into Base64 or hexadecimal text and hexadecimal text back into bytes, keeping
 * nothing between calls. The two hex writers settle the byte count and then share one helper,
 * differing in the digit table they pass. The Base64 writer computes the exact output length first
 * and then fills the string through a raw pointer, so the length formula and the writing code must
 * change together.
 */
#include "app/util/conver_util.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Counted in groups of three input bytes, so a space follows each full 45 bytes of input.
constexpr int kGroupsPerSpace = 15;

QString Hex(const unsigned char* bytes, size_t count, const char* digits) {
  QString text(static_cast<qsizetype>(count * 2), Qt::Uninitialized);
  for (size_t i = 0; i < count; ++i) {
    // High half first: byte 0x3A becomes '3' and then the digit for 10.
    text[static_cast<qsizetype>(2 * i)] = QLatin1Char(digits[bytes[i] >> 4]);
    text[static_cast<qsizetype>(2 * i + 1)] = QLatin1Char(digits[bytes[i] & 0x0F]);
  }
  return text;
}

// '0'-'9' and 'A'-'F' as hex digits; every other character as its code minus 87, so that 'a'-'f'
// give 10 to 15.
unsigned HexValue(QChar c) {
  const unsigned code = c.unicode();
  if (c >= u'0' && c <= u'9') return code - 48;
  if (c >= u'A' && c <= u'F') return code - 55;
  return code - 87;
}

}  // namespace

QString ConverUtil::base64Encoding(const QByteArray& data) {
  if (data.isEmpty()) return QString("");
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
  const qsizetype size = data.size();
  const qsizetype full = size / 3;
  // 46 bytes make 15 full groups and one left over: 60 characters, 1 space and 4 for the padded
  // tail, 65 in all.
  QString text(full * 4 + full / kGroupsPerSpace + (size % 3 != 0 ? 4 : 0), Qt::Uninitialized);
  QChar* out = text.data();
  qsizetype i = 0;
  for (qsizetype group = 1; group <= full; ++group, i += 3) {
    const uint32_t value = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    *out++ = QLatin1Char(kAlphabet[(value >> 18) & 63]);
    *out++ = QLatin1Char(kAlphabet[(value >> 12) & 63]);
    *out++ = QLatin1Char(kAlphabet[(value >> 6) & 63]);
    *out++ = QLatin1Char(kAlphabet[value & 63]);
    // The space also follows a last group whose number divides by 15, so 45 bytes give 61
    // characters.
    if (group % kGroupsPerSpace == 0) *out++ = QLatin1Char(' ');
  }
  // Here i is full * 3, which leaves 0, 1 or 2 bytes.
  if (size - i == 2) {
    const uint32_t value = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8);
    *out++ = QLatin1Char(kAlphabet[(value >> 18) & 63]);
    *out++ = QLatin1Char(kAlphabet[(value >> 12) & 63]);
    *out++ = QLatin1Char(kAlphabet[(value >> 6) & 63]);
    *out++ = QLatin1Char('=');
  } else if (size - i == 1) {
    // Eight bits fill two characters, the second padded with zero bits: 0xFF gives "/w==".
    const uint32_t value = uint32_t{bytes[i]} << 16;
    *out++ = QLatin1Char(kAlphabet[(value >> 18) & 63]);
    *out++ = QLatin1Char(kAlphabet[(value >> 12) & 63]);
    *out++ = QLatin1Char('=');
    *out++ = QLatin1Char('=');
  }
  return text;
}

QString ConverUtil::parseByte2HexString(const char* bytes) {
  if (bytes == nullptr) return QString("");
  return Hex(reinterpret_cast<const unsigned char*>(bytes), std::char_traits<char>::length(bytes), "0123456789abcdef");
}

QString ConverUtil::parseByteArray2HexString(const unsigned char* bytes, int32_t count) {
  if (bytes == nullptr || count <= 0) return QString("");
  return Hex(bytes, static_cast<size_t>(count), "0123456789ABCDEF");
}

QByteArray ConverUtil::parseHexToByteArray(const QString& text) {
  QByteArray bytes(text.size() / 2, '\0');
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<char>((HexValue(text[2 * i]) * 16 + HexValue(text[2 * i + 1])) & 0xFF);
  }
  return bytes;
}
