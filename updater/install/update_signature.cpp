/*
 * Computes SHA-256 digests piece by piece and checks detached Ed25519 signatures over them. A
 * caller hashes the file with UpdateDigest, takes the keys from trustedKeys() and gives both to
 * verifyFile(), which reads the signature and leaves the decision to verify(). The signature
 * covers signedMessage(), a fixed prefix plus the digest, not the file's own bytes, so a signer
 * must build exactly the same message. Between keysFromPem() and verify() a key travels as a
 * string of 32 raw bytes.
 */
#include "updater/install/update_signature.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

// Generated from the build setting PELTRIX_UPDATE_PUBLIC_KEYS: kCompiledUpdateKeys, PEM text.
#include "peltrix_update_keys.h"

namespace update_install {

struct UpdateDigest::Context {
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  ~Context() { EVP_MD_CTX_free(md); }
};

UpdateDigest::UpdateDigest() : context_(std::make_unique<Context>()) { reset(); }
// Defaulted here, where Context is complete, because unique_ptr must be able to delete it.
UpdateDigest::~UpdateDigest() = default;

void UpdateDigest::reset() { EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr); }

void UpdateDigest::update(const void* data, size_t length) {
  // ofFile() passes 0 bytes when a read hits the end at once.
  if (length > 0) EVP_DigestUpdate(context_->md, data, length);
}

Sha256 UpdateDigest::finish() {
  Sha256 digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_->md, digest.data(), &length);
  // A finalized context takes no more data until it is initialized again; this leaves the object
  // ready for the next hash.
  reset();
  return digest;
}

// Finishes a copy of the running state, so the caller can go on adding data to this object as if
// nothing had been asked.
Sha256 UpdateDigest::peek(const void* tail, size_t length) const {
  UpdateDigest copy;
  EVP_MD_CTX_copy_ex(copy.context_->md, context_->md);
  copy.update(tail, length);
  return copy.finish();
}

// A negative length hashes the whole file, otherwise exactly the first length bytes; 0 gives the
// digest of empty input. The digest is written only on success.
bool UpdateDigest::ofFile(const std::string& path, int64_t length, Sha256& digest) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  UpdateDigest hash;
  std::vector<char> buffer(1 << 20);
  int64_t left = length;
  bool ok = true;
  while (length < 0 || left > 0) {
    // With length 2500000 the reads ask for 1048576, 1048576 and 402848 bytes.
    const size_t want = length < 0 ? buffer.size() : static_cast<size_t>(std::min<int64_t>(left, buffer.size()));
    const size_t got = std::fread(buffer.data(), 1, want, file);
    hash.update(buffer.data(), got);
    left -= static_cast<int64_t>(got);
    if (got < want) {
      // A short read is the normal end of a whole file unless ferror() reports an error. With a
      // given length it means the file is too short.
      ok = length < 0 && !std::ferror(file);
      break;
    }
  }
  std::fclose(file);
  if (ok) digest = hash.finish();
  return ok;
}

std::vector<std::string> UpdateSignature::keysFromPem(const std::string& pem) {
  std::vector<std::string> keys;
  // The BIO reads straight from pem without copying, so pem must outlive it.
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (bio == nullptr) return keys;
  while (EVP_PKEY* key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr)) {
    if (EVP_PKEY_get_base_id(key) == EVP_PKEY_ED25519) {
      unsigned char raw[32];
      size_t length = sizeof(raw);
      // length goes in as the buffer's capacity and comes back as the bytes written.
      if (EVP_PKEY_get_raw_public_key(key, raw, &length) == 1 && length == sizeof(raw)) {
        keys.emplace_back(reinterpret_cast<const char*>(raw), length);
      }
    }
    EVP_PKEY_free(key);
  }
  BIO_free(bio);
  return keys;
}

std::vector<std::string> UpdateSignature::trustedKeys() {
  std::vector<std::string> keys = keysFromPem(kCompiledUpdateKeys);
  const char* extra = std::getenv("PELTRIX_UPDATE_EXTRA_KEY_FILE");
  // Unset and empty both mean no extra file; one that cannot be read yields empty text and so no
  // keys.
  if (extra != nullptr && *extra != '\0') {
    std::ifstream in(extra, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    for (std::string& key : keysFromPem(text.str())) keys.push_back(std::move(key));
  }
  return keys;
}

std::string UpdateSignature::signedMessage(const Sha256& digest) {
  static constexpr char kPrefix[] = "PeltrixUpdate\0v1\0";
  // The prefix contains NULs, so its size is given: 13 + 1 + 2 + 1 = 17 bytes without the
  // literal's own terminator. With the digest the message is 49 bytes.
  std::string message(kPrefix, sizeof(kPrefix) - 1);
  message.append(reinterpret_cast<const char*>(digest.data()), digest.size());
  return message;
}

bool UpdateSignature::verify(const Sha256& digest, const std::string& signature,
                             const std::vector<std::string>& keys) {
  if (signature.size() != kSignatureLength) return false;
  const std::string message = signedMessage(digest);
  for (const std::string& raw : keys) {
    EVP_PKEY* key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
    // A key that OpenSSL does not take is passed over, and the remaining ones are still tried.
    if (key == nullptr) continue;
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    // No digest is named because Ed25519 does its own hashing, which also calls for the one-shot
    // EVP_DigestVerify(). Errors can be negative, so only 1 counts as success.
    const bool good = md != nullptr && EVP_DigestVerifyInit(md, nullptr, nullptr, nullptr, key) == 1 &&
                      EVP_DigestVerify(md, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
    EVP_MD_CTX_free(md);
    EVP_PKEY_free(key);
    if (good) return true;
  }
  return false;
}

bool UpdateSignature::verifyFile(const Sha256& digest, const std::string& signature_path,
                                 const std::vector<std::string>& keys, std::string& reason) {
  if (keys.empty()) {
    reason = "no trusted update key is configured";
    return false;
  }
  std::ifstream in(signature_path, std::ios::binary);
  if (!in) {
    reason = "no signature";
    return false;
  }
  std::string signature;
  // One byte more than a signature, so that a longer file gives 65 bytes and is refused instead of
  // passing as its first 64.
  char buffer[kSignatureLength + 1];
  in.read(buffer, sizeof(buffer));
  // Reading a 64-byte file into 65 bytes sets the stream's fail state, so gcount() is used, not
  // the state.
  signature.assign(buffer, static_cast<size_t>(in.gcount()));
  if (signature.size() != kSignatureLength) {
    reason = "the signature is not 64 bytes";
    return false;
  }
  if (!verify(digest, signature, keys)) {
    reason = "the signature does not verify";
    return false;
  }
  return true;
}

}  // namespace update_install
