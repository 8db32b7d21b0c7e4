// Where counts() walks the draws and where it takes the closed form: shared with the benchmarks
// that measure both, so that they time the rule the library follows.
#pragma once

#include <cstdint>

#include "hashspread/linear_hash.hpp"

namespace hashspread::detail {

// The largest n that counts() walks to.
constexpr std::uint64_t most_walked(const linear_hash& hash) {
  constexpr std::uint64_t joins = 256;
  return joins * hash.buckets;
}

}  // namespace hashspread::detail
