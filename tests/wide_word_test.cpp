// The 128-bit numbers in 64-bit halves, which the closed form of a 64-bit word uses where the
// compiler has no unsigned __int128: each operation on operands chosen at the edges of the halves
// and at random, against the compiler's own 128-bit arithmetic where it has it, and everywhere
// against what division must satisfy.
#include "wide_word.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using hashspread::detail::portable_uint128;
constexpr std::uint64_t all_ones = ~std::uint64_t{0};

// Halves at the edges: 0, 1, around 2^32, the top bit, all ones; then random ones of every size.
std::vector<portable_uint128> operands() {
  const std::vector<std::uint64_t> edges = {
      0, 1, 2, 0xffffffff, 0x100000000, 0x100000001, 1ULL << 63, all_ones - 1, all_ones};
  std::vector<portable_uint128> values;
  for (const std::uint64_t high : edges) {
    for (const std::uint64_t low : edges) {
      values.push_back(portable_uint128::of_halves(high, low));
    }
  }
  std::mt19937_64 random(128);
  for (int k = 0; k < 300; ++k) {
    const unsigned high_bits = static_cast<unsigned>(k % 65);
    const unsigned low_bits = static_cast<unsigned>((k * 7) % 65);
    const auto cut = [&](unsigned bits) { return bits == 0 ? 0 : random() >> (64 - bits); };
    values.push_back(portable_uint128::of_halves(cut(high_bits), cut(low_bits)));
  }
  return values;
}

#ifdef __SIZEOF_INT128__
__extension__ typedef unsigned __int128 native;  // NOLINT(modernize-use-using)

native as_native(const portable_uint128& value) {
  return (native{value.high()} << 64) | value.low();
}

TEST(portable_uint128, computes_what_unsigned_int128_computes) {
  const std::vector<portable_uint128> values = operands();
  for (const portable_uint128& a : values) {
    for (const portable_uint128& b : values) {
      const native x = as_native(a);
      const native y = as_native(b);
      ASSERT_EQ(as_native(a + b), x + y);
      ASSERT_EQ(as_native(a - b), x - y);
      ASSERT_EQ(as_native(a * b), x * y);
      ASSERT_EQ(a < b, x < y);
      ASSERT_EQ(a == b, x == y);
      if (y != 0) {
        ASSERT_EQ(as_native(a / b), x / y)
            << a.high() << ':' << a.low() << " / " << b.high() << ':' << b.low();
        ASSERT_EQ(as_native(a % b), x % y)
            << a.high() << ':' << a.low() << " % " << b.high() << ':' << b.low();
      }
    }
  }
}
#endif

// Where there is no __int128 to compare with: the quotient and the remainder give back the
// dividend, and the remainder is below the divisor.
TEST(portable_uint128, divides_as_division_must) {
  const std::vector<portable_uint128> values = operands();
  for (const portable_uint128& a : values) {
    for (const portable_uint128& b : values) {
      if (b == portable_uint128{0}) {
        continue;
      }
      const portable_uint128 q = a / b;
      const portable_uint128 r = a % b;
      ASSERT_EQ(q * b + r, a) << a.high() << ':' << a.low() << " / " << b.high() << ':' << b.low();
      ASSERT_LT(r, b);
    }
  }
}

TEST(portable_uint128, multiplies_the_halves_in_full) {
  // (2^64 − 1)² = 2^128 − 2^65 + 1.
  const portable_uint128 square = portable_uint128{all_ones} * portable_uint128{all_ones};
  EXPECT_EQ(square.high(), all_ones - 1);
  EXPECT_EQ(square.low(), 1U);
  // 2^64 / 3 and its remainder: 0x5555…5555 r 1.
  const portable_uint128 word = portable_uint128::of_halves(1, 0);
  EXPECT_EQ(static_cast<std::uint64_t>(word / portable_uint128{3}), 0x5555555555555555U);
  EXPECT_EQ(static_cast<std::uint64_t>(word % portable_uint128{3}), 1U);
}

}  // namespace
