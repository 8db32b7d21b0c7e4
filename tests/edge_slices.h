// The slices of n that the closed form's tables of edge hashes are checked on, against a walk:
// the first draws, and those around the first wrap where the walk to it stays cheap. The 32-bit
// table (linear_hash_test) and the wide one (wide_hash_test) take the same slices.
#pragma once

#include <cstdint>

#include "hashspread/linear_hash.hpp"

// Many buckets make each closed form dearer: their slices are shorter.
inline std::uint64_t slice_for(const hashspread::linear_hash& hash) {
  return hash.buckets > 1000 ? 20 : 300;
}

// check(first, last) for the slice at the start and the one around `wrap`, the first n whose
// value wraps (0 where none does), where the walk to it stays cheap.
template <typename check_type>
void check_start_and_first_wrap(const hashspread::linear_hash& hash, std::uint64_t wrap,
                                const check_type& check) {
  const std::uint64_t slice = slice_for(hash);
  check(std::uint64_t{0}, slice);
  if (wrap != 0 && wrap < 5000000) {
    check(wrap > slice ? wrap - slice : 0, wrap + slice);
  }
}
