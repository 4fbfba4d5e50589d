// DES texts exchanged with the meeting site: single DES in CBC mode with PKCS7 padding, the
// first 8 UTF-8 bytes of the key text as key (a shorter key gives nil), and the initialisation
// vector of the setting "des.iv" (hexadecimal, shared with the meeting service). Ciphertext
// travels as Base64. nil is std::nullopt. Stateless; any thread.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

// Fixed 1024-byte output area, strict Base64: 1024 or more bytes of plain text, ciphertext
// longer than 1024 bytes and malformed Base64 give nil.
class QVDesUtility {
 public:
  static std::optional<QString> encryptUseDES(const QString& plain_text, const QString& key);
  static std::optional<QString> decryptUseDES(const QString& cipher_text, const QString& key);
};

namespace peltrix_util {

inline constexpr char kDesInitializationVectorKey[] = "des.iv";
inline constexpr char kDesDefaultInitializationVector[] = "3A91C40E5BD762F8";
inline constexpr int kDesOutputArea = 1024;

// The 8 bytes of the setting, or of the default when the setting is missing or not 16 hex digits.
QByteArray DesInitializationVector();
// The 8 key bytes of a key text, or empty when its UTF-8 form is shorter.
QByteArray DesKey(const QString& key);
// One CBC pass with PKCS7 padding through a private OpenSSL context with the legacy provider.
// Fails as CCCrypt does: output larger than `output_area`, bad length, bad padding.
std::optional<QByteArray> DesCbc(bool encrypt, const QByteArray& key, const QByteArray& iv, const QByteArray& input,
                                 qsizetype output_area);
// Bytes read as UTF-8, nil when they are not UTF-8.
std::optional<QString> Utf8Text(const QByteArray& bytes);

}  // namespace peltrix_util
