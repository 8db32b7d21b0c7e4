// Where counts() walks the draws and where it takes the closed form: shared with the benchmarks
// that measure both, so that they time the rule the library follows.
#pragma once

#include <bit>
#include <cstdint>

#include "hashspread/linear_hash.hpp"

namespace hashspread::detail {

// A walk costs about a nanosecond a draw here. The closed form joins segments of B counts: about
// two for each bit of n, and for each bit of the number of wraps W (the ups of its path: the
// values' wraps past 2^w, or the top bits' steps past 2^(w − K)) a round of Euclid's algorithm
// of several joins and divisions. So the walk is the cheaper while
//   n <= (k·(B + 8)·(bits of n) + m·(B + b)·(bits of W)) / 16,
// with W's bits from the bits of A and n. bench/crossover measured where the two cross for the
// program's multiplier (W = 0 below 2^32 / 52223) and the golden one (W about 0.6·n), B from 2 to
// 65536 (15-core AMD EPYC, shared, one pinned core, g++ 12 Release build, 2026-12-26); the first
// n from which the closed form stayed the faster, for the program's A and the golden:
//   32 bits, h mod B:  B = 10: 91 and 861; 1000: 11585 and 55109; 65536: 2965821 and 8388608
//   64 bits, h mod B:  B = 10: 76 and 861; 1000: 11585 and 46341; 65536: 1048576 and 9975792
//   32 bits, top bits: K = 4: 431 and 2048; 10: 55109 and 110218; 16: 9975792 and 8388608
//   64 bits, top bits: K = 4: 362 and 861; 10: 27554 and 110218; 16: 2493948 and 7053950
// k, m and b below are the least-squares fit (of the logarithms) to the crossings of their word
// and map: within a factor of 1.2 to 1.4 of them on the mean, 1.5 to 2.4 at worst, where the
// model is rough and the machine noisy.
struct walk_rule {
  std::uint64_t k;
  std::uint64_t m;
  std::uint64_t b;
};

constexpr walk_rule rule_of(const linear_hash& hash) {
  if (hash.map == bucket_map::remainder) {
    return hash.word == 32 ? walk_rule{10, 47, 16} : walk_rule{11, 40, 16};
  }
  return hash.word == 32 ? walk_rule{22, 45, 8} : walk_rule{25, 31, 16};
}

// True where counts() walks to n.
constexpr bool walks(const linear_hash& hash, std::uint64_t n) {
  const unsigned shift = hash.map == bucket_map::remainder
                             ? hash.word
                             : hash.word - static_cast<unsigned>(std::countr_zero(hash.buckets));
  const auto n_bits = static_cast<std::uint64_t>(std::bit_width(n));
  const auto product_bits = static_cast<std::uint64_t>(std::bit_width(hash.multiplier)) + n_bits;
  const std::uint64_t wrap_bits = product_bits > shift ? product_bits - shift : 0;
  const walk_rule rule = rule_of(hash);
  // At most 25·65544·64 + 47·65552·64 < 2^29: no overflow.
  const std::uint64_t limit =
      (rule.k * (hash.buckets + 8) * n_bits + rule.m * (hash.buckets + rule.b) * wrap_bits) / 16;
  return n <= limit;
}

// The last n that counts() walks to, by bisection (the rule grows with n): for the benchmarks
// that time both ways around it.
constexpr std::uint64_t last_walked(const linear_hash& hash) {
  std::uint64_t low = 0;
  std::uint64_t high = period;
  while (low < high) {
    const std::uint64_t middle = low + (high - low + 1) / 2;
    if (walks(hash, middle)) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

}  // namespace hashspread::detail
