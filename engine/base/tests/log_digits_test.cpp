/*
 * Compares the digits CLogDigits writes with those of std::to_chars for more than 20000 values, in
 * decimal and hexadecimal, and in decimal also as signed numbers.
 */
#include "engine/base/log_digits.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

template <class T>
std::string PrintfDigits(T value, int base) {
  // Room for 64 bits in base 10 or 16, but not in base 2.
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof(text), value, base).ptr);
}

// Every digit count's edges, the types' limits, and a spread of values between.
std::vector<unsigned long long> DigitCases() {
  std::vector<unsigned long long> values = {0, std::numeric_limits<unsigned long long>::max(),
                                            std::numeric_limits<unsigned long long>::max() - 1, uint64_t{1} << 54};
  // The limit keeps p * 10 - 1 from overflowing. For p = 10 the values are 9, 10, 11 and 99.
  for (unsigned long long p = 1; p <= std::numeric_limits<unsigned long long>::max() / 10; p *= 10)
    for (unsigned long long v : {p - 1, p, p + 1, p * 10 - 1}) values.push_back(v);
  for (int bit = 0; bit < 64; ++bit) values.push_back(uint64_t{1} << bit), values.push_back((uint64_t{1} << bit) - 1);
  // A fixed start makes each run test the same values.
  uint64_t x = 88172645463325252ULL;
  for (int i = 0; i < 20000; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    // The growing shift spreads the values over all lengths; unshifted ones would nearly all be
    // long.
    values.push_back(x >> (i % 64));
  }
  return values;
}

}  // namespace

TEST(LogDigits, WriteWhatPrintfWrites) {
  char text[32];
  for (unsigned long long value : DigitCases()) {
    ASSERT_EQ(std::string(text, CLogDigits::Decimal(text, value)), PrintfDigits(value, 10)) << value;
    ASSERT_EQ(std::string(text, CLogDigits::Hex(text, value)), PrintfDigits(value, 16)) << value;
    // Values above the signed maximum turn negative here, so the largest becomes -1.
    const auto signed_value = static_cast<long long>(value);
    ASSERT_EQ(std::string(text, CLogDigits::Decimal(text, signed_value)), PrintfDigits(signed_value, 10)) << signed_value;
  }
  // Its magnitude does not fit in a long long, so plain negation would overflow.
  const long long lowest = std::numeric_limits<long long>::min();
  EXPECT_EQ(std::string(text, CLogDigits::Decimal(text, lowest)), "-9223372036854775808");
}
