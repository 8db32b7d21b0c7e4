// The worst spread of a linear hash: the largest that the fullest bucket's count minus the
// emptiest's gets while the draws 0 … n−1 go in, and the first n at which it gets there.
// A header of its own beside linear_hash.hpp, whose counts it builds on: a caller of the counts
// alone includes nothing more.
#pragma once

#include <cstdint>

#include "linear_hash.hpp"

namespace hashspread {

// The largest spread after any of the draws 0 … m−1, m from 0 to n, and the least such m.
// Both from one call, as they come from the same search (a second call would repeat it): spread
// 0 with first_n 0 where the spread has stayed 0 (n = 0, or one bucket).
struct worst_spread_found {
  std::uint64_t spread = 0;
  std::uint64_t first_n = 0;

  friend bool operator==(const worst_spread_found&, const worst_spread_found&) = default;
};

// The buckets up to which the worst spread is taken from the pair tables (B² numbers a segment
// of the path); past them it walks the draws, at whatever n.
inline constexpr std::uint64_t most_tabled_buckets = 1024;

// The largest spread after any of the draws 0 … m−1 for m from 0 to n (0 for n = 0), for n from
// 0 to most_draws(hash); std::invalid_argument for a hash or an n that counts() refuses. From the
// pair tables where they cost less than a walk of the draws, by the walk otherwise.
std::uint64_t worst_spread(const linear_hash& hash, std::uint64_t n);

// The worst spread with the first n at which it is reached. Up to 256 buckets the pair tables
// also keep where each pair's largest difference first comes (twice the memory, about the time);
// past them the first n is found by bisection on worst_spread, which only grows with n: about
// log2(n) more queries.
worst_spread_found worst_spread_reached(const linear_hash& hash, std::uint64_t n);

// Each of the two ways worst_spread chooses between, whatever it costs: for a test that checks
// one against the other, or a benchmark that times one. The tables refuse more than
// most_tabled_buckets buckets with std::invalid_argument.
std::uint64_t tabled_worst_spread(const linear_hash& hash, std::uint64_t n);
worst_spread_found walked_worst_spread(const linear_hash& hash, std::uint64_t n);

}  // namespace hashspread
