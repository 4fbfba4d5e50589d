// CLogDigits: the decimal and hexadecimal digits of log record numbers, as printf's %llu and
// %llx write them, made with little arithmetic per digit: a user ID took a fifth of its
// record's time through std::to_chars. Each writes at most 20 characters and returns the end.
#pragma once

#include <cstdint>
#include <cstring>

// "000102...feff", made when the program is compiled.
struct CLogHexPairs {
  constexpr CLogHexPairs() {
    for (int i = 0; i < 256; ++i) {
      text[2 * i] = "0123456789abcdef"[i >> 4];
      text[2 * i + 1] = "0123456789abcdef"[i & 15];
    }
  }
  char text[512] = {};
};

class CLogDigits {
 public:
  static char* Decimal(char* out, unsigned long long value) {
    if (value < kEightDigits) return Short(out, static_cast<uint32_t>(value));
    const unsigned long long high = value / kEightDigits;
    const uint32_t low = static_cast<uint32_t>(value % kEightDigits);
    if (high < kEightDigits) {
      out = Short(out, static_cast<uint32_t>(high));
    } else {
      out = Short(out, static_cast<uint32_t>(high / kEightDigits));
      Eight(out, static_cast<uint32_t>(high % kEightDigits));
      out += 8;
    }
    Eight(out, low);
    return out + 8;
  }
  static char* Decimal(char* out, long long value) {
    if (value >= 0) return Decimal(out, static_cast<unsigned long long>(value));
    *out = '-';
    return Decimal(out + 1, 0ULL - static_cast<unsigned long long>(value));
  }
  // Two digits a step, from the last.
  static char* Hex(char* out, unsigned long long value) {
    char* const end = out + (value ? (64 - __builtin_clzll(value) + 3) / 4 : 1);
    char* at = end;
    for (; at - out >= 2; value >>= 8) {
      at -= 2;
      memcpy(at, kHexPairs.text + 2 * (value & 0xff), 2);
    }
    if (at > out) *out = kHexPairs.text[2 * (value & 15) + 1];
    return end;
  }

 private:
  static constexpr CLogHexPairs kHexPairs{};
  static constexpr uint32_t kEightDigits = 100000000;
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";

  // A value below 10^8 as exactly eight digits; the four pairs do not wait on each other.
  static void Eight(char* out, uint32_t value) {
    const uint32_t high = value / 10000, low = value % 10000;
    memcpy(out, kPairs + 2 * (high / 100), 2);
    memcpy(out + 2, kPairs + 2 * (high % 100), 2);
    memcpy(out + 4, kPairs + 2 * (low / 100), 2);
    memcpy(out + 6, kPairs + 2 * (low % 100), 2);
  }
  // A value below 10^8 without leading zeros; one or two digits (the head of most large
  // values) without the eight-digit pass.
  static char* Short(char* out, uint32_t value) {
    if (value < 100) {
      if (value < 10) {
        *out = static_cast<char>('0' + value);
        return out + 1;
      }
      memcpy(out, kPairs + 2 * value, 2);
      return out + 2;
    }
    char eight[8];
    Eight(eight, value);
    int count = 1;
    for (uint32_t bound = 10; count < 8 && value >= bound; bound *= 10) ++count;
    memcpy(out, eight + 8 - count, static_cast<size_t>(count));
    return out + count;
  }
};
