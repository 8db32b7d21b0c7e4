// What the pair tables of the worst spread hold at their peak: for the tests that bound it and
// the benchmark that prints it beside the time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hashspread/linear_hash.hpp"

namespace hashspread::detail {

struct tabled_worst {
  std::uint64_t spread = 0;
  std::uint64_t first_n = 0;    // with the firsts: the least n that reaches it; otherwise 0
  std::size_t most_tables = 0;  // segments' tables alive at once, each B + B² numbers
};

// tabled_worst_spread(hash, n) and the peak of its pool; with `firsts`, the first n too, from
// tables of B + 2·B² numbers, up to 256 buckets (std::invalid_argument past them).
tabled_worst tabled_worst_of(const linear_hash& hash, std::uint64_t n, bool firsts = false);

// True where worst_spread walks the draws: past most_tabled_buckets, or where n is so small that
// the walk costs less than the tables' joins.
bool walks_worst(const linear_hash& hash, std::uint64_t n);

}  // namespace hashspread::detail
