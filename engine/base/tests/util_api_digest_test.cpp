// MD5, SHA-1, HMAC-SHA1 and Base64 against the published vectors and against python3's
// hashlib, hmac and base64 over random inputs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/sha1.h"
#include "engine/base/util_api.h"
#include "tests/support/python_script.h"

namespace {

const BYTE* BytesOf(const std::string& s) {
  return reinterpret_cast<const BYTE*>(s.data());
}

// Two lower-case digits per byte, high half first, to match the form of the published digests. The
// unsigned type matters: a negative char shifted right would index outside the digit table.
std::string Hex(const unsigned char* p, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t k = 0; k < n; ++k) {
    out += kDigits[p[k] >> 4];
    out += kDigits[p[k] & 15];
  }
  return out;
}

// Turns each pair of digits into one byte, so "0b" becomes the byte 11. An odd last digit is
// dropped, and a pair that does not start with a hex digit makes stoi throw.
std::string FromHex(const std::string& hex) {
  std::string out;
  for (size_t k = 0; k + 1 < hex.size(); k += 2)
    out += static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16));
  return out;
}

// Passes its own array for the digest, so the buffer that MD5 uses for a null pointer is not
// touched by this helper.
std::string Md5Hex(const std::string& s) {
  unsigned char d[16];
  CUtilAPI::MD5(BytesOf(s), static_cast<unsigned>(s.size()), d);
  return Hex(d, 16);
}

std::string Sha1Hex(const std::string& s) {
  unsigned char d[20];
  sha1(BytesOf(s), s.size(), d);
  return Hex(d, 20);
}

std::string HmacHex(const std::string& key, const std::string& data) {
  unsigned char d[20];
  sha1_hmac(BytesOf(key), key.size(), BytesOf(data), data.size(), d);
  return Hex(d, 20);
}

std::string B64(const std::string& s) {
  // The old text shows whether the encoder replaces its output: appending to it, or returning
  // early on empty input, would leave "stale" in the result. UnB64 does the same for the decoder.
  std::string out = "stale";
  CUtilAPI::Base64Encoder(BytesOf(s), static_cast<DWORD>(s.size()), out);
  return out;
}

std::string UnB64(const char* text) {
  std::string out = "stale";
  CUtilAPI::Base64Decoder(text, out);
  return out;
}

// RFC 1321 appendix A.5.
const std::pair<const char*, const char*> kMd5Suite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

}  // namespace

TEST(Md5, Rfc1321SuiteInOneCallInPiecesAndAsHex) {
  std::mt19937 rng(1321);
  for (const auto& [text, digest] : kMd5Suite) {
    std::string msg = text;
    EXPECT_EQ(Md5Hex(msg), digest) << msg;
    std::string hex = "stale";
    CUtilAPI::HexMD5(BytesOf(msg), static_cast<DWORD>(msg.size()), hex);
    EXPECT_EQ(hex, digest);
    // Streamed in random pieces, the digest is read from the record.
    CUtilAPI::MD5_CTX ctx;
    CUtilAPI::MD5Init(&ctx);
    for (size_t at = 0; at < msg.size();) {
      // Pieces are 0 to 8 bytes long, so empty updates occur too and must change nothing. The
      // 80-byte text also crosses the 64-byte block boundary in the middle of the stream.
      size_t n = std::min<size_t>(rng() % 9, msg.size() - at);
      CUtilAPI::MD5Update(&ctx, BytesOf(msg) + at, static_cast<unsigned>(n));
      at += n;
    }
    CUtilAPI::MD5Final(&ctx);
    EXPECT_EQ(Hex(ctx.digest, 16), digest);
  }
}

// A null output pointer makes MD5 return a buffer that it reuses: the second such call gives the
// same address with new content. A caller must copy the digest before its next call, or pass its
// own array, which is then returned.
TEST(Md5, OwnBufferLeavesThreadBufferAloneAndSecondCallReplacesFirst) {
  const std::string a = "a", b = "abc";
  unsigned char* first = CUtilAPI::MD5(BytesOf(a), 1, nullptr);
  std::string before = Hex(first, 16);
  EXPECT_EQ(before, "0cc175b9c0f1b6a831c399e269772661");
  unsigned char own[16];
  EXPECT_EQ(CUtilAPI::MD5(BytesOf(b), 3, own), own);
  EXPECT_EQ(Hex(first, 16), before);
  unsigned char* second = CUtilAPI::MD5(BytesOf(b), 3, nullptr);
  EXPECT_EQ(second, first);
  EXPECT_EQ(Hex(first, 16), "900150983cd24fb0d6963f7d28e17f72");
}

// HexMD5 used to go through one buffer for the whole process, so threads read each other's
// digests.
TEST(Md5, HexMd5OnManyThreadsGivesEachItsOwnDigest) {
  constexpr int kThreads = 8;
  std::vector<std::string> inputs, expected;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread gets a different letter and length (1000, 1037, 1074 and so on), so a digest
    // taken from another thread cannot match by chance. The expected values are computed before
    // the threads start.
    inputs.push_back(std::string(1000 + t * 37, static_cast<char>('a' + t)));
    expected.push_back(Md5Hex(inputs.back()));
  }
  // Each thread counts in its own element, so no lock is needed. The element type matters:
  // std::vector<bool> packs its elements into shared storage, where such writes would race.
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value, since the loop changes it while the threads run; the vectors are
    // captured by reference and must outlive the join below.
    threads.emplace_back([&, t] {
      std::string hex;
      for (int k = 0; k < 3000; ++k) {
        CUtilAPI::HexMD5(BytesOf(inputs[t]), static_cast<DWORD>(inputs[t].size()), hex);
        if (hex != expected[t]) ++wrong[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

TEST(Sha1, Fips180Vectors) {
  EXPECT_EQ(Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Sha1Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
  EXPECT_EQ(Sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  // The million "a" once in one call and once in uneven pieces.
  const std::string million(1000000, 'a');
  EXPECT_EQ(Sha1Hex(million), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
  sha1_state ctx;
  sha1_starts(&ctx);
  // The steps run 1, 4, 13, 40, 121, 364, 93 and on, staying between 1 and 1000, so updates start
  // at many offsets within a block. The offset moves by the old step before the step changes, and
  // min trims the last piece. The counter read afterwards is in bytes.
  for (size_t at = 0, step = 1; at < million.size(); at += step, step = step * 3 % 1000 + 1) {
    sha1_update(&ctx, BytesOf(million) + at, std::min(step, million.size() - at));
  }
  EXPECT_EQ(ctx.total[0], 1000000u);
  EXPECT_EQ(ctx.total[1], 0u);
  unsigned char d[20];
  sha1_finish(&ctx, d);
  EXPECT_EQ(Hex(d, 20), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

// Sets the low counter near its limit rather than hashing gigabytes. SHA-1 counts bytes:
// 0xFFFFFFC0 + 64 wraps to 0 and carries 1, and the second block makes 64. MD5 counts bits, so a
// block adds 512: 0xFFFFFE00 + 512 wraps in the same way and the second block leaves 512.
TEST(Digests, LengthCountersCarryIntoTheHighWord) {
  unsigned char block[64] = {};
  sha1_state s;
  sha1_starts(&s);
  s.total[0] = 0xFFFFFFC0u;  // as after 4 GiB less 64 bytes
  sha1_update(&s, block, 64);
  sha1_update(&s, block, 64);
  EXPECT_EQ(s.total[0], 64u);
  EXPECT_EQ(s.total[1], 1u);
  CUtilAPI::MD5_CTX m;
  CUtilAPI::MD5Init(&m);
  m.i[0] = 0xFFFFFE00u;  // bits: 64 bytes short of the carry
  CUtilAPI::MD5Update(&m, block, 64);
  CUtilAPI::MD5Update(&m, block, 64);
  EXPECT_EQ(m.i[0], 512u);
  EXPECT_EQ(m.i[1], 1u);
}

TEST(Sha1, FileDigestAndItsFailures) {
  char dir[] = "/tmp/corvane-sha1-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/f.bin";
  std::string content;
  for (int k = 0; k < 5000; ++k) content += static_cast<char>(k * 7);
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(content.data(), 1, content.size(), f);
  std::fclose(f);

  unsigned char d[20] = {};
  EXPECT_EQ(sha1_file(path.c_str(), d), 0);
  EXPECT_EQ(Hex(d, 20), Sha1Hex(content));

  unsigned char untouched[20];
  // The filler proves that a file which cannot be opened leaves the caller's array as it was.
  std::fill(untouched, untouched + 20, 0xEE);
  EXPECT_EQ(sha1_file((std::string(dir) + "/missing").c_str(), untouched), -1);
  EXPECT_EQ(Hex(untouched, 20), std::string(40, 'e'));
  // A folder opens but cannot be read: the read error is reported.
  EXPECT_EQ(sha1_file(dir, d), -1);
  // After a read error the array does hold a well-formed digest, that of the zero bytes read so
  // far. Only the -1 tells it apart from the digest of an empty file.
  EXPECT_EQ(Hex(d, 20), Sha1Hex(""));

  unlink(path.c_str());
  rmdir(dir);
}

// RFC 2202 section 3, all seven cases (6 and 7 with an 80-byte key).
TEST(HmacSha1, Rfc2202Cases) {
  struct Case {
    std::string key, data, mac;
  } cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {FromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::string(50, '\xcd'),
       "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
      {std::string(20, '\x0c'), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
       "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
  };
  // The full 20-byte codes are compared, also for the truncation case. The two 80-byte keys exceed
  // the 64-byte block and so go through the key hashing step.
  for (const auto& c : cases) EXPECT_EQ(HmacHex(c.key, c.data), c.mac) << c.data;
}

// Pins the boundary on both sides: a 65-byte key acts like its own 20-byte SHA-1 digest, while a
// 64-byte key is used as it is and must not match its hashed form.
TEST(HmacSha1, KeyOver64BytesIsHashedAndResetReusesTheKey) {
  const std::string key64(64, 'k'), key65(65, 'k'), msg = "message";
  unsigned char hashed[20];
  sha1(BytesOf(key65), key65.size(), hashed);
  const std::string hashedKey(reinterpret_cast<char*>(hashed), 20);
  EXPECT_EQ(HmacHex(key65, msg), HmacHex(hashedKey, msg));
  unsigned char hashed64[20];
  sha1(BytesOf(key64), key64.size(), hashed64);
  EXPECT_NE(HmacHex(key64, msg), HmacHex(std::string(reinterpret_cast<char*>(hashed64), 20), msg));

  // The pads hold the key; the plain SHA-1 functions leave them alone.
  sha1_state ctx;
  sha1_hmac_starts(&ctx, BytesOf(key64), key64.size());
  // The pads are the key XORed with a constant in every byte: 'k' is 0x6B, so ipad holds 0x6B ^
  // 0x36 = 0x5D and opad 0x6B ^ 0x5C = 0x37. Index 63 checks the last byte of the block.
  EXPECT_EQ(ctx.ipad[0], 'k' ^ 0x36);
  EXPECT_EQ(ctx.opad[63], 'k' ^ 0x5C);
  sha1_hmac_update(&ctx, BytesOf(std::string("first")), 5);
  unsigned char mac[20];
  sha1_hmac_finish(&ctx, mac);
  EXPECT_EQ(Hex(mac, 20), HmacHex(key64, "first"));
  // Starts a new message from the stored pads, so the key is not passed again. Without it the
  // second code would continue from the finished state of the first.
  sha1_hmac_reset(&ctx);
  sha1_hmac_update(&ctx, BytesOf(msg), msg.size());
  sha1_hmac_finish(&ctx, mac);
  EXPECT_EQ(Hex(mac, 20), HmacHex(key64, msg));
}

TEST(Base64, Rfc4648VectorsAndWebSocketAcceptKey) {
  const std::pair<std::string, std::string> vectors[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"}};
  // The seven lengths cover each remainder modulo 3 and so each padding form. For the empty text
  // the vector's data pointer may be null, and the encoder must still clear the output.
  for (const auto& [plain, coded] : vectors) {
    // Copied into an exact-size buffer, so that reading past the input shows under ASan.
    std::vector<BYTE> exact(plain.begin(), plain.end());
    std::string out = "stale";
    CUtilAPI::Base64Encoder(exact.data(), static_cast<DWORD>(exact.size()), out);
    EXPECT_EQ(out, coded);
    EXPECT_EQ(UnB64(coded.c_str()), plain);
  }
  // RFC 6455 section 1.3.
  std::string key = std::string("dGhlIHNhbXBsZSBub25jZQ==") + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[20];
  // The raw 20 digest bytes are encoded, not their hex text. Six groups of three and one of two
  // bytes give 7 * 4 = 28 characters, with a single "=" at the end.
  sha1(BytesOf(key), key.size(), digest);
  EXPECT_EQ(B64(std::string(reinterpret_cast<char*>(digest), 20)), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

TEST(Base64, DecoderStopsAtTheFirstByteOutsideTheAlphabet) {
  const std::pair<const char*, std::string> cases[] = {
      {" \t Zm9vYmFy", "foobar"},  // leading blanks and tabs are skipped
      {"Zm9v\nYmFy", "foo"},       // a line break ends the text
      {"Zm9v YmFy", "foo"},
      {"Zm9vYg", "foob"},  // without padding, as with it
      {"Zm9vYmE", "fooba"},
      {"Zm9vY", "foo"},  // a lone last character gives nothing
      {"=Zm9v", ""},
      {"", ""},
      {"Zm9v\x80YmFy", "foo"},  // bytes of 0x80 and above end it too
      {"Zm9v\xffYmFy", "foo"},
      {"Zm8=Zm9v", "fo"},  // text after the padding is ignored
  };
  // A group cut short still gives its whole bytes: two characters carry 12 bits and yield one
  // byte, three carry 18 and yield two, but a lone one has only 6 bits and yields none.
  for (const auto& [text, plain] : cases) EXPECT_EQ(UnB64(text), plain) << text;
  // The table maps alphabet characters to 0 through 63 and marks others with 64. Padding and the
  // terminating zero carry that mark as well, so both end the decoding by the same test as a stray
  // byte.
  EXPECT_EQ(CUtilAPI::pr2six['='], 64);
  EXPECT_EQ(CUtilAPI::pr2six['/'], 63);
  EXPECT_EQ(CUtilAPI::pr2six[0], 64);
}

// python3's hashlib, hmac and base64 over random inputs of random lengths, with the lengths
// around the block boundaries always among them.
TEST(Digests, AgreeWithPythonOverRandomInputs) {
  std::mt19937 rng(20240611);
  std::vector<std::string> data, keys;
  // With 55 bytes the 0x80 marker and the 8-byte length just fit into one 64-byte block; 56 needs
  // a second block. 119 and 120 repeat this one block later, and 0 to 3 cover the Base64
  // remainders.
  std::vector<size_t> lengths = {0, 1, 2, 3, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000};
  for (int k = 0; k < 150; ++k) lengths.push_back(rng() % 5000);
  for (size_t n : lengths) {
    // Keys of 0 to 149 bytes fall on both sides of the 64-byte limit.
    std::string d(n, '\0'), key(rng() % 150, '\0');
    for (auto& c : d) c = static_cast<char>(rng());
    for (auto& c : key) c = static_cast<char>(rng());
    data.push_back(d);
    keys.push_back(key);
  }
  std::string input;
  for (size_t k = 0; k < data.size(); ++k) {
    // Key and data alternate, and the script pairs the frames in that order. Framing is needed
    // because random bytes may contain line breaks or zeros, so no separator would be reliable.
    corvane_test::AppendFramed(input, keys[k]);
    corvane_test::AppendFramed(input, data[k]);
  }
  // Empty Base64 text is printed as "-", since reading by words would skip an empty field and take
  // the next line's first word in its place.
  std::string script =
      std::string(corvane_test::PythonFramedReader()) +
      "import hashlib, hmac, base64\n"
      "f = list(frames())\n"
      "for key, d in zip(f[0::2], f[1::2]):\n"
      "    print(hashlib.md5(d).hexdigest(), hashlib.sha1(d).hexdigest(),\n"
      "          hmac.new(key, d, hashlib.sha1).hexdigest(), base64.b64encode(d).decode() or '-')\n";
  std::string output;
  if (!corvane_test::RunPythonScript(script, input, output)) GTEST_SKIP() << "python3 is not available";
  std::istringstream lines(output);
  size_t k = 0;
  for (std::string md5, sha, mac, b64; lines >> md5 >> sha >> mac >> b64; ++k) {
    // Stops before data[k] could be indexed out of range if the script printed too many lines.
    ASSERT_LT(k, data.size());
    const std::string& d = data[k];
    std::string hex;
    CUtilAPI::HexMD5(BytesOf(d), static_cast<DWORD>(d.size()), hex);
    EXPECT_EQ(hex, md5) << "length " << d.size();
    EXPECT_EQ(Sha1Hex(d), sha) << "length " << d.size();
    EXPECT_EQ(HmacHex(keys[k], d), mac) << "key " << keys[k].size() << ", length " << d.size();
    std::string coded = B64(d);
    EXPECT_EQ(coded.empty() ? "-" : coded, b64);
    EXPECT_EQ(UnB64(coded.c_str()), d);
  }
  // A script that broke off early would pass every comparison made so far, so the number of lines
  // is checked as well.
  EXPECT_EQ(k, data.size());
}
