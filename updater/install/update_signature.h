// UpdateSignature: whether a downloaded update was signed by a key we trust, decided before
// anything in it is read. The signature is a detached, raw 64-byte Ed25519 signature over
// "PeltrixUpdate\0v1\0" followed by the 32-byte SHA-256 of the archive; the digest is taken while
// the archive is written (UpdateDigest) or, for bytes kept from an earlier attempt, read again.
//
// The trusted keys are the PEM Ed25519 public keys compiled in from the build setting
// PELTRIX_UPDATE_PUBLIC_KEYS, plus those of the file named by PELTRIX_UPDATE_EXTRA_KEY_FILE (for
// tests, as PELTRIX_EXTRA_CA_FILE adds CAs). With no key at all every update is refused.
//
// Stateless apart from the digest's context; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace update_install {

using Sha256 = std::array<unsigned char, 32>;

// SHA-256 over bytes given in pieces; reset() starts again.
class UpdateDigest {
 public:
  UpdateDigest();
  ~UpdateDigest();
  UpdateDigest(const UpdateDigest&) = delete;
  UpdateDigest& operator=(const UpdateDigest&) = delete;
  void reset();
  void update(const void* data, size_t length);
  Sha256 finish();
  // The digest of the bytes so far with `tail` appended, leaving this digest as it was.
  Sha256 peek(const void* tail, size_t length) const;
  // The digest of the first `length` bytes of a file (all of it for -1); false when it cannot be
  // read that far.
  static bool ofFile(const std::string& path, int64_t length, Sha256& digest);

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

class UpdateSignature {
 public:
  static constexpr size_t kSignatureLength = 64;

  // The keys of a PEM text: every "PUBLIC KEY" block that holds an Ed25519 key (DER bytes kept);
  // other blocks are skipped.
  static std::vector<std::string> keysFromPem(const std::string& pem);
  // The compiled-in keys plus those of PELTRIX_UPDATE_EXTRA_KEY_FILE.
  static std::vector<std::string> trustedKeys();
  // The bytes that are signed.
  static std::string signedMessage(const Sha256& digest);
  // True when `signature` is 64 bytes and one of the keys verifies it over the digest.
  static bool verify(const Sha256& digest, const std::string& signature, const std::vector<std::string>& keys);
  // Reads the signature file (refused unless exactly 64 bytes) and verifies it over the digest;
  // `reason` says why not.
  static bool verifyFile(const Sha256& digest, const std::string& signature_path,
                         const std::vector<std::string>& keys, std::string& reason);
};

}  // namespace update_install
