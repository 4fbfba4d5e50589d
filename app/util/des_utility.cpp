/*
 * Runs single DES in CBC mode through OpenSSL and builds the text encryption and decryption on top
 * of it. The callers take eight key bytes from the key text and eight vector bytes from the
 * setting or its default, then hand both to one routine that serves both directions. An empty byte
 * array from the key or hex helpers means unusable input, and the callers turn it into
 * std::nullopt or into the default. The fetched cipher is the one object shared between calls.
 */
#include "app/util/des_utility.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <memory>

#include "app/platform/foundation/user_defaults.h"
#include "app/util/value_conversions.h"

namespace peltrix_util {
namespace {

// Single DES lives in OpenSSL's legacy provider; it is loaded into a context of our own so that
// the process's default context keeps its providers. Made once, kept for the process.
struct LegacyDes {
  OSSL_LIB_CTX* context = nullptr;
  EVP_CIPHER* cipher = nullptr;

  LegacyDes() {
    context = OSSL_LIB_CTX_new();
    if (context == nullptr) return;
    // The legacy provider supplies DES-CBC. If either load fails, cipher stays null, and since
    // this object is made once, every later DesCbc call then answers std::nullopt.
    if (OSSL_PROVIDER_load(context, "legacy") == nullptr || OSSL_PROVIDER_load(context, "default") == nullptr) return;
    cipher = EVP_CIPHER_fetch(context, "DES-CBC", nullptr);
  }
};

const EVP_CIPHER* DesCipher() {
  // The language makes the first call build the object once, even when several threads arrive
  // together.
  static LegacyDes* des = new LegacyDes;  // never freed: other threads may still cipher at exit
  return des->cipher;
}

int HexDigit(QChar c) {
  if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
  if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
  return -1;
}

QByteArray HexBytes(const QString& text) {
  if (text.size() != 16) return QByteArray();
  QByteArray bytes(8, '\0');
  for (int i = 0; i < 8; ++i) {
    const int high = HexDigit(text[2 * i]);
    const int low = HexDigit(text[2 * i + 1]);
    // One bad digit discards the whole text, so no partly filled vector gets out.
    if (high < 0 || low < 0) return QByteArray();
    bytes[i] = static_cast<char>(high * 16 + low);
  }
  return bytes;
}

}  // namespace

QByteArray DesInitializationVector() {
  // Asked for on each call and not kept here; an unusable value falls back to the default without
  // a message.
  const QByteArray configured =
      HexBytes(platform::UserDefaults::standardUserDefaults().stringForKey(kDesInitializationVectorKey));
  return configured.isEmpty() ? HexBytes(kDesDefaultInitializationVector) : configured;
}

QByteArray DesKey(const QString& key) {
  // The length counts UTF-8 bytes and not characters: four two-byte characters are enough, and the
  // cut may fall inside a character.
  const QByteArray utf8 = QString(key).toUtf8();
  return utf8.size() < 8 ? QByteArray() : utf8.left(8);
}

std::optional<QByteArray> DesCbc(bool encrypt, const QByteArray& key, const QByteArray& iv, const QByteArray& input,
                                 qsizetype output_area) {
  const EVP_CIPHER* cipher = DesCipher();
  if (cipher == nullptr || key.size() != 8 || iv.size() != 8) return std::nullopt;
  // Padding always adds 1 to 8 bytes: 7 bytes become 8, and 8 become 16. An area of 1024 therefore
  // takes 1023 bytes of plain text, while 1024 would need 1032.
  const qsizetype needed = encrypt ? (input.size() / 8 + 1) * 8 : input.size();
  // The margin of 16 keeps both the int length passed to OpenSSL and the size of the output buffer
  // in range.
  if (needed > output_area || input.size() > INT32_MAX - 16) return std::nullopt;
  // A padded message has at least one block and consists of whole blocks.
  if (!encrypt && (input.isEmpty() || input.size() % 8 != 0)) return std::nullopt;

  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  if (!ctx || EVP_CipherInit_ex2(ctx.get(), cipher, reinterpret_cast<const unsigned char*>(key.constData()),
                                 reinterpret_cast<const unsigned char*>(iv.constData()), encrypt ? 1 : 0,
                                 nullptr) != 1) {
    return std::nullopt;
  }
  // Two spare blocks leave room for the padding block that encryption adds at the end.
  QByteArray output(input.size() + 16, '\0');
  auto* out = reinterpret_cast<unsigned char*>(output.data());
  int written = 0;
  int last = 0;
  // The final step writes after the bytes of the update. When decrypting it also checks the
  // padding, and a failure there discards what was already written.
  if (EVP_CipherUpdate(ctx.get(), out, &written, reinterpret_cast<const unsigned char*>(input.constData()),
                       static_cast<int>(input.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), out + written, &last) != 1) {
    return std::nullopt;
  }
  output.resize(written + last);
  return output;
}

std::optional<QString> Utf8Text(const QByteArray& bytes) {
  if (!IsValidUtf8(bytes.constData(), static_cast<size_t>(bytes.size()))) return std::nullopt;
  // Empty input gives an empty but non-null string, which keeps it apart from a null one.
  return bytes.isEmpty() ? QString("") : QString::fromUtf8(bytes);
}

}  // namespace peltrix_util

std::optional<QString> QVDesUtility::encryptUseDES(const QString& plain_text, const QString& key) {
  const QByteArray des_key = peltrix_util::DesKey(key);
  if (des_key.isEmpty()) return std::nullopt;
  const std::optional<QByteArray> cipher = peltrix_util::DesCbc(
      true, des_key, peltrix_util::DesInitializationVector(), plain_text.toUtf8(), peltrix_util::kDesOutputArea);
  if (!cipher) return std::nullopt;
  return QString::fromLatin1(cipher->toBase64());
}

std::optional<QString> QVDesUtility::decryptUseDES(const QString& cipher_text, const QString& key) {
  const QByteArray des_key = peltrix_util::DesKey(key);
  if (des_key.isEmpty()) return std::nullopt;
  // No filtering happens before the strict decoding, so a space in the text makes the result
  // std::nullopt.
  const QByteArray::FromBase64Result decoded =
      QByteArray::fromBase64Encoding(cipher_text.toUtf8(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  const std::optional<QByteArray> plain = peltrix_util::DesCbc(
      false, des_key, peltrix_util::DesInitializationVector(), *decoded, peltrix_util::kDesOutputArea);
  if (!plain) return std::nullopt;
  return peltrix_util::Utf8Text(*plain);
}
