/*
 * Encrypts text with DES and writes it as spaced Base64, and reverses both steps. Each direction
 * derives the key first, gives up when it is too short, and then runs one pass of the shared
 * cipher routine with an output area computed from the input. Each failed step ends the call with
 * std::nullopt.
 */
#include "app/util/des_manager.h"

#include "app/util/conver_util.h"
#include "app/util/des_utility.h"

namespace {

// The exact PKCS7 output length: 0 bytes give 8, 7 give 8, 8 give 16.
qsizetype OutputArea(qsizetype length) { return (length + 8) / 8 * 8; }

// '=' counts as part of the alphabet so that the padding survives the filter.
bool InAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
         c == '=';
}

}  // namespace

std::optional<QString> DESManager::encryptUseDES(const QString& plain_text, const QString& key) const {
  const QByteArray des_key = peltrix_util::DesKey(key);
  if (des_key.isEmpty()) return std::nullopt;
  const QByteArray plain = plain_text.toUtf8();
  const std::optional<QByteArray> cipher = peltrix_util::DesCbc(true, des_key, peltrix_util::DesInitializationVector(),
                                                                plain, OutputArea(plain.size()));
  if (!cipher) return std::nullopt;
  return ConverUtil::base64Encoding(*cipher);
}

std::optional<QString> DESManager::decryptUseDES(const QString& cipher_text, const QString& key) const {
  const QByteArray des_key = peltrix_util::DesKey(key);
  if (des_key.isEmpty()) return std::nullopt;
  QByteArray base64;
  // The encoder's spaces must go first, because the strict decoding below stops at a character
  // outside the alphabet.
  for (const char c : cipher_text.toUtf8()) {
    if (InAlphabet(c)) base64.append(c);
  }
  const QByteArray::FromBase64Result decoded =
      QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  // Decryption needs an area of the input's own size, which OutputArea always exceeds.
  const std::optional<QByteArray> plain = peltrix_util::DesCbc(
      false, des_key, peltrix_util::DesInitializationVector(), *decoded, OutputArea(decoded.decoded.size()));
  if (!plain) return std::nullopt;
  return peltrix_util::Utf8Text(*plain);
}
