// What the pair tables of the worst spread hold at their peak: for the tests that bound it and
// the benchmark that prints it beside the time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hashspread/linear_hash.hpp"

namespace hashspread::detail {

struct tabled_worst {
  std::uint64_t spread = 0;
  std::size_t most_tables = 0;  // segments' tables alive at once, each B + B² numbers
};

// tabled_worst_spread(hash, n) and the peak of its pool.
tabled_worst tabled_worst_of(const linear_hash& hash, std::uint64_t n);

// True where worst_spread walks the draws: past most_tabled_buckets, or where n is so small that
// the walk costs less than the tables' joins.
bool walks_worst(const linear_hash& hash, std::uint64_t n);

}  // namespace hashspread::detail
