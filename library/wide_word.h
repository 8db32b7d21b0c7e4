// The 128-bit unsigned numbers that the closed form of a 64-bit word needs (A·n + C passes 2^64):
// the compiler's unsigned __int128 where it has one, and otherwise a pair of 64-bit halves with
// just the arithmetic the closed form uses. Standard C++ has no 128-bit type, and i386 and
// 32-bit MinGW compilers have no __int128; building with HASHSPREAD_PORTABLE_WIDE_WORD takes the
// halves everywhere, so that the suite checks both.
#pragma once

#include <bit>
#include <compare>
#include <cstdint>

namespace hashspread::detail {

class portable_uint128 {
 public:
  constexpr portable_uint128() = default;
  // A 64-bit number is one of these, as for __int128.
  // NOLINTBEGIN(google-explicit-constructor)
  // cppcheck-suppress noExplicitConstructor
  constexpr portable_uint128(std::uint64_t value) : low_(value) {}
  // NOLINTEND(google-explicit-constructor)
  static constexpr portable_uint128 of_halves(std::uint64_t high, std::uint64_t low) {
    portable_uint128 value;
    value.high_ = high;
    value.low_ = low;
    return value;
  }
  // The low 64 bits, as a cast of unsigned __int128 gives them.
  explicit constexpr operator std::uint64_t() const { return low_; }
  constexpr std::uint64_t high() const { return high_; }
  constexpr std::uint64_t low() const { return low_; }

  friend constexpr bool operator==(const portable_uint128&, const portable_uint128&) = default;
  friend constexpr std::strong_ordering operator<=>(const portable_uint128& a,
                                                    const portable_uint128& b) {
    return a.high_ != b.high_ ? a.high_ <=> b.high_ : a.low_ <=> b.low_;
  }

  friend constexpr portable_uint128 operator+(const portable_uint128& a,
                                              const portable_uint128& b) {
    const std::uint64_t sum = a.low_ + b.low_;
    return of_halves(a.high_ + b.high_ + (sum < a.low_ ? 1 : 0), sum);
  }
  friend constexpr portable_uint128 operator-(const portable_uint128& a,
                                              const portable_uint128& b) {
    return of_halves(a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_);
  }
  // Modulo 2^128, as unsigned arithmetic wraps.
  friend constexpr portable_uint128 operator*(const portable_uint128& a,
                                              const portable_uint128& b) {
    portable_uint128 product = full_product(a.low_, b.low_);
    product.high_ += a.high_ * b.low_ + a.low_ * b.high_;
    return product;
  }
  friend constexpr portable_uint128 operator/(const portable_uint128& a,
                                              const portable_uint128& b) {
    portable_uint128 remainder;
    return divide(a, b, remainder);
  }
  friend constexpr portable_uint128 operator%(const portable_uint128& a,
                                              const portable_uint128& b) {
    portable_uint128 remainder;
    divide(a, b, remainder);
    return remainder;
  }

 private:
  // The whole 128-bit product of two 64-bit numbers, from their 32-bit halves.
  static constexpr portable_uint128 full_product(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t half = 0xffffffff;
    const std::uint64_t low_low = (a & half) * (b & half);
    const std::uint64_t high_low = (a >> 32) * (b & half);
    const std::uint64_t low_high = (a & half) * (b >> 32);
    const std::uint64_t high_high = (a >> 32) * (b >> 32);
    const std::uint64_t middle = (low_low >> 32) + (high_low & half) + (low_high & half);
    return of_halves(high_high + (high_low >> 32) + (low_high >> 32) + (middle >> 32),
                     (middle << 32) | (low_low & half));
  }

  // (high·2^64 + low) / divisor with high < divisor, so that the quotient fits in 64 bits: long
  // division in 32-bit digits after normalising the divisor (Knuth's algorithm D, in the form
  // of Hacker's Delight's divlu).
  static constexpr std::uint64_t divide_by_64(std::uint64_t high, std::uint64_t low,
                                              std::uint64_t divisor, std::uint64_t& remainder) {
    constexpr std::uint64_t base = std::uint64_t{1} << 32;
    const int shift = std::countl_zero(divisor);
    divisor <<= shift;
    const std::uint64_t divisor_high = divisor >> 32;
    const std::uint64_t divisor_low = divisor & (base - 1);
    const std::uint64_t top = shift == 0 ? high : (high << shift) | (low >> (64 - shift));
    const std::uint64_t rest = low << shift;
    const std::uint64_t rest_high = rest >> 32;
    const std::uint64_t rest_low = rest & (base - 1);

    // NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult): normalised, so >= 2^31
    std::uint64_t quotient_high = top / divisor_high;
    std::uint64_t guess_rest = top - quotient_high * divisor_high;
    while (quotient_high >= base || quotient_high * divisor_low > base * guess_rest + rest_high) {
      --quotient_high;
      guess_rest += divisor_high;
      if (guess_rest >= base) {
        break;
      }
    }
    const std::uint64_t middle = top * base + rest_high - quotient_high * divisor;
    std::uint64_t quotient_low = middle / divisor_high;
    guess_rest = middle - quotient_low * divisor_high;
    while (quotient_low >= base || quotient_low * divisor_low > base * guess_rest + rest_low) {
      --quotient_low;
      guess_rest += divisor_high;
      if (guess_rest >= base) {
        break;
      }
    }
    remainder = (middle * base + rest_low - quotient_low * divisor) >> shift;
    return quotient_high * base + quotient_low;
  }

  // a / b, and a mod b in `remainder`.
  static constexpr portable_uint128 divide(const portable_uint128& a, const portable_uint128& b,
                                           portable_uint128& remainder) {
    if (b.high_ == 0) {
      if (a.high_ == 0) {
        remainder = a.low_ % b.low_;
        return a.low_ / b.low_;
      }
      // The high half first, then what is left of it with the low half.
      const std::uint64_t quotient_high = a.high_ / b.low_;
      std::uint64_t rest = 0;
      const std::uint64_t quotient_low = divide_by_64(a.high_ % b.low_, a.low_, b.low_, rest);
      remainder = rest;
      return of_halves(quotient_high, quotient_low);
    }
    // A divisor of 2^64 or more: the quotient has at most 64 bits, found one bit at a time.
    std::uint64_t quotient = 0;
    remainder = a;
    const int shift = std::countl_zero(b.high_) - (a.high_ == 0 ? 64 : std::countl_zero(a.high_));
    for (int bit = shift; bit >= 0; --bit) {
      const portable_uint128 shifted = b.shifted_left(bit);
      if (remainder >= shifted) {
        remainder = remainder - shifted;
        quotient |= std::uint64_t{1} << bit;
      }
    }
    return quotient;
  }

  // For a shift that leaves no bit of the divisor past the top (0 to 63).
  constexpr portable_uint128 shifted_left(int bits) const {
    if (bits == 0) {
      return *this;
    }
    return of_halves((high_ << bits) | (low_ >> (64 - bits)), low_ << bits);
  }

  std::uint64_t high_ = 0;
  std::uint64_t low_ = 0;
};

#if defined(__SIZEOF_INT128__) && !defined(HASHSPREAD_PORTABLE_WIDE_WORD)
// __extension__: the type is not ISO C++, as -Wpedantic would say.
__extension__ typedef unsigned __int128 uint128;  // NOLINT(modernize-use-using)
#else
using uint128 = portable_uint128;
#endif

}  // namespace hashspread::detail
