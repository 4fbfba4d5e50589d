// Both DES decryptions on arbitrary Base64 text and key: nil or text, never a crash, and what
// decrypts re-encrypts to a text that decrypts to the same plain text.
#include <cstddef>
#include <cstdint>

#include <QtCore/QString>

#include "app/util/des_manager.h"
#include "app/util/des_utility.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 8192) return 0;
  // The first byte splits the input into key and ciphertext.
  const size_t key_length = data[0] % 16;
  if (size - 1 < key_length) return 0;
  const QString key = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(key_length));
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1 + key_length),
                                         static_cast<qsizetype>(size - 1 - key_length));
  const DESManager manager;
  const std::optional<QString> strict = QVDesUtility::decryptUseDES(text, key);
  const std::optional<QString> lenient = manager.decryptUseDES(text, key);
  if (strict) {
    Check(strict->toUtf8().size() < 1024);
    Check(lenient == strict);  // what strict Base64 accepts, the lenient reading accepts too
    const std::optional<QString> again = QVDesUtility::encryptUseDES(*strict, key);
    Check(again && QVDesUtility::decryptUseDES(*again, key) == strict);
  }
  if (lenient) {
    const std::optional<QString> again = manager.encryptUseDES(*lenient, key);
    Check(again && manager.decryptUseDES(*again, key) == lenient);
  }
  return 0;
}
