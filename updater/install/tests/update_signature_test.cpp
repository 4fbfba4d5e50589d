/*
 * Checks UpdateDigest against the sha256sum tool, and UpdateSignature against signatures made by
 * the release script. The fixture creates two Ed25519 key pairs, signs one file with "release" and
 * keeps the file's digest and the public key. The tests then change one input at a time: digest,
 * signature or key list. The "other" key signs nothing and serves as the one that must not match.
 */
#include "updater/install/update_signature.h"

#include <cstdlib>

#include "updater/install/tests/install_fixtures.h"

using update_install::Sha256;
using update_install::UpdateDigest;
using update_install::UpdateSignature;

namespace {

class UpdateSignatureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.isValid());
    dir_ = scratch_.path().toStdString();
    ASSERT_TRUE(install_test::makeKey(dir_, "release"));
    ASSERT_TRUE(install_test::makeKey(dir_, "other"));
    file_ = dir_ + "/update.zip";
    // 300003 bytes fit into one read of ofFile(), which asks for 1048576, gets fewer and takes
    // that as the end of the file.
    install_test::writeFile(file_, std::string(300000, 'u') + "end");
    ASSERT_TRUE(install_test::sign(file_, dir_ + "/release.pem"));
    keys_ = UpdateSignature::keysFromPem(install_test::readFile(dir_ + "/release.pub.pem"));
    ASSERT_EQ(keys_.size(), 1u);
    ASSERT_TRUE(UpdateDigest::ofFile(file_, -1, digest_));
  }

  QTemporaryDir scratch_;
  std::string dir_, file_;
  std::vector<std::string> keys_;
  Sha256 digest_{};
};

TEST_F(UpdateSignatureTest, DigestMatchesTheSha256Tool) {
  std::string hex;
  // High half first: 0x3f gives "3f". The comma keeps both appends inside the loop.
  for (unsigned char b : digest_) hex += "0123456789abcdef"[b >> 4], hex += "0123456789abcdef"[b & 15];
  EXPECT_EQ(install_test::output("sha256sum '" + file_ + "' | cut -c1-64"), hex + "\n");
  // In pieces, and of the first bytes only, as a resumed download hashes what it kept.
  UpdateDigest pieces;
  const std::string content = install_test::readFile(file_);
  // 1000 is no multiple of SHA-256's 64-byte block (15 * 64 + 40), so the second piece has to
  // continue a half-filled block.
  pieces.update(content.data(), 1000);
  pieces.update(content.data() + 1000, content.size() - 1000);
  EXPECT_EQ(pieces.finish(), digest_);
  Sha256 head{};
  ASSERT_TRUE(UpdateDigest::ofFile(file_, 1000, head));
  UpdateDigest first;
  first.update(content.data(), 1000);
  EXPECT_EQ(first.finish(), head);
  // One byte more than the file holds: a short file is a failure, not a shorter digest.
  EXPECT_FALSE(UpdateDigest::ofFile(file_, static_cast<int64_t>(content.size()) + 1, head));
}

TEST_F(UpdateSignatureTest, AcceptsOnlyA64ByteSignatureOfATrustedKey) {
  std::string reason;
  EXPECT_TRUE(UpdateSignature::verifyFile(digest_, file_ + ".sig", keys_, reason)) << reason;

  // Another file's digest, another key, and each flipped bit of the signature fail.
  Sha256 other = digest_;
  other[0] ^= 1;
  EXPECT_FALSE(UpdateSignature::verifyFile(other, file_ + ".sig", keys_, reason));
  const auto untrusted = UpdateSignature::keysFromPem(install_test::readFile(dir_ + "/other.pub.pem"));
  EXPECT_FALSE(UpdateSignature::verifyFile(digest_, file_ + ".sig", untrusted, reason));
  EXPECT_FALSE(UpdateSignature::verifyFile(digest_, file_ + ".sig", {}, reason));
  EXPECT_NE(reason.find("no trusted update key"), std::string::npos);
  const std::string good = install_test::readFile(file_ + ".sig");
  ASSERT_EQ(good.size(), 64u);
  // An Ed25519 signature is two halves of 32 bytes; 0 and 31 are the ends of the first, 63 is the
  // last byte of the second. 0x40 flips a single bit.
  for (size_t i : {size_t{0}, size_t{31}, size_t{63}}) {
    std::string bad = good;
    bad[i] = static_cast<char>(bad[i] ^ 0x40);
    EXPECT_FALSE(UpdateSignature::verify(digest_, bad, keys_)) << i;
  }
  // 65, 63 and 0 bytes.
  for (const std::string& wrong : {good + "x", good.substr(0, 63), std::string()}) {
    install_test::writeFile(dir_ + "/wrong.sig", wrong);
    EXPECT_FALSE(UpdateSignature::verifyFile(digest_, dir_ + "/wrong.sig", keys_, reason));
  }
  EXPECT_FALSE(UpdateSignature::verifyFile(digest_, dir_ + "/missing.sig", keys_, reason));
}

TEST_F(UpdateSignatureTest, TrustedKeysAreTheBuiltInOnesPlusTheTestFile) {
  // This build carries no release key.
  unsetenv("PELTRIX_UPDATE_EXTRA_KEY_FILE");
  EXPECT_TRUE(UpdateSignature::trustedKeys().empty());
  // A PEM file may hold several blocks; keys of other kinds are skipped.
  ASSERT_TRUE(install_test::run("cd '" + dir_ + "' && openssl genpkey -algorithm ec -pkeyopt ec_paramgen_curve:P-256 "
                                "-out ec.pem && openssl pkey -in ec.pem -pubout -out ec.pub.pem && "
                                "cat ec.pub.pem other.pub.pem release.pub.pem > keys.pem"));
  setenv("PELTRIX_UPDATE_EXTRA_KEY_FILE", (dir_ + "/keys.pem").c_str(), 1);
  // The variable is read at each call, so it can be unset right afterwards.
  const auto keys = UpdateSignature::trustedKeys();
  unsetenv("PELTRIX_UPDATE_EXTRA_KEY_FILE");
  // Three blocks less the P-256 one; the built-in list adds none.
  EXPECT_EQ(keys.size(), 2u);
  // The release key comes after "other", so verify() must go on past a key that does not match.
  EXPECT_TRUE(UpdateSignature::verify(digest_, install_test::readFile(file_ + ".sig"), keys));
}

}  // namespace
