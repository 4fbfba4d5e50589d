#include "engine/base/zip_crypto.h"

#include <sys/random.h>

#include <cerrno>

namespace {

struct CrcTable {
  uint32_t entries[256];
  CrcTable() {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
  }
};

const CrcTable kCrc;

uint32_t Crc32Byte(uint32_t crc, unsigned char c) {
  return kCrc.entries[(crc ^ c) & 0xFF] ^ (crc >> 8);
}

}  // namespace

CZipCrypto::CZipCrypto(const std::string& password) : m_keys{0x12345678u, 0x23456789u, 0x34567890u} {
  for (char c : password) Update(static_cast<unsigned char>(c));
}

void CZipCrypto::Update(unsigned char plain) {
  m_keys[0] = Crc32Byte(m_keys[0], plain);
  m_keys[1] = (m_keys[1] + (m_keys[0] & 0xFF)) * 134775813u + 1;
  m_keys[2] = Crc32Byte(m_keys[2], static_cast<unsigned char>(m_keys[1] >> 24));
}

unsigned char CZipCrypto::KeyByte() const {
  uint32_t temp = (m_keys[2] & 0xFFFF) | 2;
  return static_cast<unsigned char>((temp * (temp ^ 1)) >> 8);
}

void CZipCrypto::Encrypt(unsigned char* data, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    unsigned char plain = data[i];
    data[i] = plain ^ KeyByte();
    Update(plain);
  }
}

void CZipCrypto::Decrypt(unsigned char* data, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    data[i] ^= KeyByte();
    Update(data[i]);
  }
}

bool CZipCrypto::MakeHeader(uint32_t crc, unsigned char (&header)[kHeaderBytes]) {
  size_t have = 0;
  while (have < kHeaderBytes - 2) {
    ssize_t n = getrandom(header + have, kHeaderBytes - 2 - have, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    have += static_cast<size_t>(n);
  }
  header[kHeaderBytes - 2] = static_cast<unsigned char>(crc >> 16);
  header[kHeaderBytes - 1] = static_cast<unsigned char>(crc >> 24);
  Encrypt(header, kHeaderBytes);
  return true;
}

unsigned char CZipCrypto::ReadHeader(unsigned char (&header)[kHeaderBytes]) {
  Decrypt(header, kHeaderBytes);
  return header[kHeaderBytes - 1];
}
