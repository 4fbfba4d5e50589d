// DESManager: the DES texts of launch links, as instance operations with an output area sized to
// the input (no length limit). Ciphertext is written by ConverUtil::base64Encoding (with its
// spaces) and read back skipping every character outside the Base64 alphabet. Cipher, key and
// vector as in des_utility.h. Holds no state; any thread.
#pragma once

#include <QtCore/QString>

#include <optional>

class DESManager {
 public:
  std::optional<QString> encryptUseDES(const QString& plain_text, const QString& key) const;
  std::optional<QString> decryptUseDES(const QString& cipher_text, const QString& key) const;
};
