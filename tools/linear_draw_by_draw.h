// The draws of any linear hash h(i) = (A·i + C) mod M, M = 2^w or a modulus P, one after another,
// each counted in its bucket: the reference that hashspread-check holds the library's closed form
// to. Its own plain arithmetic, none of the library's (whose walk answers counts() and the
// records), so that the library is never checked against itself; a division a draw, or a few
// shifts and additions, which is cheap beside the closed form checked at each n.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "hashspread/linear_hash.hpp"

// (x + y) mod p for x and y below p, without passing 64 bits.
inline std::uint64_t add_below(std::uint64_t x, std::uint64_t y, std::uint64_t p) {
  return x >= p - y ? x - (p - y) : x + y;
}

// (a·n) mod p for a below p, doubling and adding over the bits of n: no product passes 64 bits.
inline std::uint64_t multiply_below(std::uint64_t a, std::uint64_t n, std::uint64_t p) {
  std::uint64_t product = 0;
  for (int bit = 63; bit >= 0; --bit) {
    product = add_below(product, product, p);
    if (((n >> bit) & 1U) != 0) {
      product = add_below(product, a, p);
    }
  }
  return product;
}

// ⌊h·B / 2^w⌋ for h below 2^w and B at most 2^16: h·B = hi·B·2^32 + lo·B, whose floor by 2^32 is
// hi·B + ⌊lo·B / 2^32⌋, below 2^49; that one's floor by 2^32 again is the bucket.
inline std::uint64_t range_of_word(std::uint64_t h, std::uint64_t buckets, unsigned word) {
  const std::uint64_t low = (h & 0xffffffffU) * buckets;
  if (word == 32) {
    return low >> 32;
  }
  return ((h >> 32) * buckets + (low >> 32)) >> 32;
}

// ⌊h·B / p⌋ for h below p and B at most 2^16, over the 17 bits of B from the top: with q and r the
// quotient and remainder of h·b by p for b the bits so far, h·(2b + bit) = 2(q·p + r) + bit·h, and
// 2r + bit·h is below 3p: each step doubles q and adds the carries of two additions below p.
inline std::uint64_t range_of_modulus(std::uint64_t h, std::uint64_t buckets, std::uint64_t p) {
  std::uint64_t quotient = 0;
  std::uint64_t remainder = 0;
  for (int bit = 16; bit >= 0; --bit) {
    quotient = 2 * quotient + (remainder >= p - remainder ? 1 : 0);
    remainder = add_below(remainder, remainder, p);
    if (((buckets >> bit) & 1U) != 0) {
      quotient += remainder >= p - h ? 1 : 0;
      remainder = add_below(remainder, h, p);
    }
  }
  return quotient;
}

struct linear_draw_by_draw {
  // Before draw 0.
  explicit linear_draw_by_draw(const hashspread::linear_hash& walked)
      : multiplier(walked.multiplier),
        mask(walked.word == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << 32) - 1),
        modulus(walked.modulus),
        buckets(walked.buckets),
        map(walked.map),
        word(walked.word),
        shift(walked.map == hashspread::bucket_map::window
                  ? walked.shift
                  : walked.word - static_cast<unsigned>(std::countr_zero(walked.buckets))),
        value(walked.addend & mask),
        counts(walked.buckets, 0) {}

  // After the draws 0 … n−1, whose counts are `counts_then`: where a walk past the reach of one
  // from draw 0 starts. Without a modulus the product wraps modulo 2^64, which 2^w divides.
  linear_draw_by_draw(const hashspread::linear_hash& walked, std::uint64_t n,
                      std::vector<std::uint64_t> counts_then)
      : linear_draw_by_draw(walked) {
    draws = n;
    value = modulus == 0
                ? (walked.multiplier * n + walked.addend) & mask
                : add_below(multiply_below(walked.multiplier, n, modulus), walked.addend, modulus);
    counts = std::move(counts_then);
  }

  // h mod B; the top K bits h >> (w − K); the range ⌊h·B / M⌋; or the window (h >> S) mod 2^K.
  // One bucket for K = 0, as a shift by the whole word is not defined.
  std::uint64_t bucket_of(std::uint64_t drawn) const {
    switch (map) {
      case hashspread::bucket_map::top_bits:
        return buckets == 1 ? 0 : drawn >> shift;
      case hashspread::bucket_map::window:
        return buckets == 1 ? 0 : (drawn >> shift) & (buckets - 1);
      case hashspread::bucket_map::range:
        return modulus == 0 ? range_of_word(drawn, buckets, word)
                            : range_of_modulus(drawn, buckets, modulus);
      case hashspread::bucket_map::remainder:
        break;
    }
    return drawn % buckets;
  }

  // h(i + 1) from h(i): plus A, kept to the word's bits or below the modulus.
  std::uint64_t next(std::uint64_t drawn) const {
    return modulus == 0 ? (drawn + multiplier) & mask : add_below(drawn, multiplier, modulus);
  }

  // Makes the draws up to, not including, index `end`. A 32-bit word's remainders are taken in
  // 32-bit numbers, which most processors divide faster.
  void walk_to(std::uint64_t end) {
    if (mask == std::numeric_limits<std::uint32_t>::max() && modulus == 0 &&
        map == hashspread::bucket_map::remainder) {
      const auto divisor = static_cast<std::uint32_t>(buckets);
      for (; draws < end; ++draws) {
        ++counts[static_cast<std::uint32_t>(value) % divisor];
        value = (value + multiplier) & mask;
      }
      return;
    }
    for (; draws < end; ++draws) {
      ++counts[bucket_of(value)];
      value = next(value);
    }
  }

  std::uint64_t multiplier = 0;
  std::uint64_t mask = 0;     // the word's bits
  std::uint64_t modulus = 0;  // P, or 0 for 2^w
  std::uint64_t buckets = 1;
  hashspread::bucket_map map = hashspread::bucket_map::remainder;
  unsigned word = 32;
  unsigned shift = 0;       // for the top bits w − K, for a window S
  std::uint64_t draws = 0;  // made so far
  std::uint64_t value = 0;  // of the next draw, h(draws)
  std::vector<std::uint64_t> counts{};
};
