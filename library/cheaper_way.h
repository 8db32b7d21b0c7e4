// Where counts() walks the draws and where it takes the closed form: shared with the benchmarks
// that measure both, so that they time the rule the library follows.
#pragma once

#include <bit>
#include <cstdint>

#include "hashspread/linear_hash.hpp"

namespace hashspread::detail {

// A walk costs about a nanosecond a draw here. The closed form joins segments of B counts, about
// one for each bit of n, and several for each bit of the number of wraps W (the ups of its path:
// the values' wraps past 2^w, or the top bits' steps past 2^(w − K)), since each wrap's bit is a
// round of Euclid's algorithm. So the walk is the cheaper while
//   n <= k·(B + 8)·(bits of n + m·bits of W),
// with W's bits from the bits of A and n. bench/crossover measured where the two cross for the
// program's multiplier (W = 0 below 2^32 / 52223) and the golden one (W about 0.6·n), B from 2 to
// 65536 (15-core AMD EPYC, shared, one pinned core, g++ 12 Release build, 2026-12-26):
//   32 bits, h mod B:  B = 10: 91 and 861; 1000: 11585 and 55109; 65536: 2965821 and 8388608
//   64 bits, h mod B:  B = 10: 76 and 861; 1000: 11585 and 46341; 65536: 1048576 and 9975792
//   32 bits, top bits: K = 4: 431 and 2048; 10: 55109 and 110218; 16: 9975792 and 8388608
//   64 bits, top bits: K = 4: 362 and 861; 10: 27554 and 110218; 16: 2493948 and 7053950
// k and m below (in 16ths and 4ths) fit those crossings for each word and map.
struct walk_rule {
  std::uint64_t k_16ths;
  std::uint64_t m_4ths;
};

constexpr walk_rule rule_of(const linear_hash& hash) {
  if (hash.map == bucket_map::remainder) {
    return hash.word == 32 ? walk_rule{13, 12} : walk_rule{12, 10};
  }
  return hash.word == 32 ? walk_rule{19, 8} : walk_rule{27, 5};
}

// True where counts() walks to n.
constexpr bool walks(const linear_hash& hash, std::uint64_t n) {
  const unsigned shift = hash.map == bucket_map::remainder
                             ? hash.word
                             : hash.word - static_cast<unsigned>(std::countr_zero(hash.buckets));
  const unsigned n_bits = static_cast<unsigned>(std::bit_width(n));
  const unsigned product_bits = static_cast<unsigned>(std::bit_width(hash.multiplier)) + n_bits;
  const unsigned wrap_bits = product_bits > shift ? product_bits - shift : 0;
  const walk_rule rule = rule_of(hash);
  // At most 65544 · (4·64 + 12·64) · 27 < 2^31: no overflow.
  const std::uint64_t limit =
      (hash.buckets + 8) * (4 * n_bits + rule.m_4ths * wrap_bits) * rule.k_16ths / 64;
  return n <= limit;
}

}  // namespace hashspread::detail
