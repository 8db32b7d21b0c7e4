// How the closed form moves residues to buckets for a hash: shared by the counts
// (linear_hash.cpp) and the worst spread's pair tables (worst_spread.cpp), which walk the same
// path and must move its residues alike.
#pragma once

#include <bit>
#include <cstdint>

#include "hashspread/linear_hash.hpp"

namespace hashspread::detail {

// 2^bits mod m, for bits up to 64.
inline std::uint64_t power_of_two_mod(unsigned bits, std::uint64_t m) {
  return bits < 64 ? (std::uint64_t{1} << bits) % m : (~std::uint64_t{0} % m + 1) % m;
}

// What a right and an up of the path add to the residue after them (mod B), what moves the
// rights' residues to their buckets, and the bucket of draw 0, before any wrap.
struct bucket_shifts {
  std::uint64_t right = 0;
  std::uint64_t up = 0;
  std::uint64_t offset = 0;
  std::uint64_t first_bucket = 0;
};

inline bucket_shifts bucket_shifts_of(const linear_hash& hash) {
  const std::uint64_t buckets = hash.buckets;
  const std::uint64_t a = hash.multiplier;
  const std::uint64_t c = hash.addend;
  if (hash.map == bucket_map::remainder) {
    // Draw i's value is A·i + C − 2^w·⌊(A·i + C) / 2^w⌋: a right adds A to the residue after
    // it, an up −2^w (mod B), and the residue of draw i's right is its bucket less A + C.
    return {a % buckets, (buckets - power_of_two_mod(hash.word, buckets)) % buckets,
            (a % buckets + c % buckets) % buckets, c % buckets};
  }
  // The top K bits of the value are ⌊(A·i + C) / 2^(w−K)⌋ mod 2^K: the ups of the path of that
  // line, counted mod 2^K. With C = c_high·2^(w−K) + c_low, the line is c_high more than the one
  // through c_low, and a right moves nothing.
  const unsigned low_bits = hash.word - static_cast<unsigned>(std::countr_zero(buckets));
  const std::uint64_t c_high = low_bits < 64 ? (c >> low_bits) % buckets : 0;
  return {0, 1 % buckets, c_high, c_high};
}

}  // namespace hashspread::detail
