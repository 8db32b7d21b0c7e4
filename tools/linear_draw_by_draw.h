// The draws of any linear hash h(i) = (A·i + C) mod 2^w one after another, each counted in its
// bucket: the reference that hashspread-check holds the library's closed form to. Its own plain
// arithmetic, none of the library's (whose walk answers counts() and the records), so that the
// library is never checked against itself; a division a draw, which is cheap beside the closed
// form checked at each n.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "hashspread/linear_hash.hpp"

struct linear_draw_by_draw {
  // Before draw 0.
  explicit linear_draw_by_draw(const hashspread::linear_hash& walked)
      : multiplier(walked.multiplier),
        mask(walked.word == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << 32) - 1),
        buckets(walked.buckets),
        top_bits(walked.map == hashspread::bucket_map::top_bits),
        shift(walked.word - static_cast<unsigned>(std::countr_zero(walked.buckets))),
        value(walked.addend & mask),
        counts(walked.buckets, 0) {}

  // After the draws 0 … n−1, whose counts are `counts_then`: where a walk past the reach of one
  // from draw 0 starts. The product wraps modulo 2^64, which 2^w divides.
  linear_draw_by_draw(const hashspread::linear_hash& walked, std::uint64_t n,
                      std::vector<std::uint64_t> counts_then)
      : linear_draw_by_draw(walked) {
    draws = n;
    value = (walked.multiplier * n + walked.addend) & mask;
    counts = std::move(counts_then);
  }

  // h mod B, or the top K bits h >> (w − K); for K = 0 the one bucket, as a shift by the whole
  // word is not defined.
  std::uint64_t bucket_of(std::uint64_t drawn) const {
    if (top_bits) {
      return buckets == 1 ? 0 : drawn >> shift;
    }
    return drawn % buckets;
  }

  // Makes the draws up to, not including, index `end`. A 32-bit word's remainders are taken in
  // 32-bit numbers, which most processors divide faster.
  void walk_to(std::uint64_t end) {
    if (mask == std::numeric_limits<std::uint32_t>::max() && !top_bits) {
      const auto divisor = static_cast<std::uint32_t>(buckets);
      for (; draws < end; ++draws) {
        ++counts[static_cast<std::uint32_t>(value) % divisor];
        value = (value + multiplier) & mask;
      }
      return;
    }
    for (; draws < end; ++draws) {
      ++counts[bucket_of(value)];
      value = (value + multiplier) & mask;
    }
  }

  std::uint64_t multiplier = 0;
  std::uint64_t mask = 0;  // the word's bits
  std::uint64_t buckets = 1;
  bool top_bits = false;
  unsigned shift = 0;       // for the top bits: w − K
  std::uint64_t draws = 0;  // made so far
  std::uint64_t value = 0;  // of the next draw, h(draws)
  std::vector<std::uint64_t> counts{};
};
