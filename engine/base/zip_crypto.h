// CZipCrypto: the traditional PKWARE encryption of zip entries, the one Info-ZIP's tools
// and most readers understand. It is weak by today's measure; it is what the archive format
// offers without AES. One object per entry and direction; one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CZipCrypto {
 public:
  static constexpr size_t kHeaderBytes = 12;

  explicit CZipCrypto(const std::string& password);

  void Encrypt(unsigned char* data, size_t length);
  void Decrypt(unsigned char* data, size_t length);
  // The encrypted header that starts an entry's data: ten random bytes, then the two high
  // bytes of the entry's CRC, of which readers check the last. False without randomness.
  bool MakeHeader(uint32_t crc, unsigned char (&header)[kHeaderBytes]);
  // Decrypts a header in place; its last byte is what readers compare with their check byte.
  unsigned char ReadHeader(unsigned char (&header)[kHeaderBytes]);

 private:
  void Update(unsigned char plain);
  unsigned char KeyByte() const;

  uint32_t m_keys[3];
};
