// How the closed form moves residues to buckets for a hash: shared by the counts
// (linear_hash.cpp) and the worst spread's pair tables (worst_spread.cpp), which walk the same
// path and must move its residues alike.
#pragma once

#include <bit>
#include <cstdint>

#include "hashspread/linear_hash.hpp"
#include "wide_word.h"

namespace hashspread::detail {

// 2^bits mod m, for bits up to 64.
inline std::uint64_t power_of_two_mod(unsigned bits, std::uint64_t m) {
  return bits < 64 ? (std::uint64_t{1} << bits) % m : (~std::uint64_t{0} % m + 1) % m;
}

// The bits of h below a window's, or below the top bits: S, the window's own, or w − K.
inline unsigned bits_below(const linear_hash& hash) {
  return hash.map == bucket_map::window
             ? hash.shift
             : hash.word - static_cast<unsigned>(std::countr_zero(hash.buckets));
}

// x·B split by the hash's modulus M (P, or 2^w): x·B = quotient·M + rest, for the range. With x
// below M the quotient is below B; 128 bits hold x·B, as x < 2^64 and B <= 2^16.
struct scaled_by_buckets {
  std::uint64_t quotient = 0;
  std::uint64_t rest = 0;
};

inline scaled_by_buckets scaled_of(std::uint64_t x, std::uint64_t buckets, unsigned word,
                                   std::uint64_t modulus) {
  const uint128 product = uint128{x} * uint128{buckets};
  // M = 2^w where the modulus is 0.
  const uint128 whole = modulus != 0 ? uint128{modulus}
                        : word == 64 ? uint128{~std::uint64_t{0}} + uint128{1}
                                     : uint128{std::uint64_t{1} << 32};
  return {static_cast<std::uint64_t>(product / whole), static_cast<std::uint64_t>(product % whole)};
}

inline scaled_by_buckets scaled_of(const linear_hash& hash, std::uint64_t x) {
  return scaled_of(x, hash.buckets, hash.word, hash.modulus);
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
    // Draw i's value is A·i + C − M·⌊(A·i + C) / M⌋: a right adds A to the residue after it, an
    // up −M (mod B), and the residue of draw i's right is its bucket less A + C.
    const std::uint64_t wrap =
        hash.modulus == 0 ? power_of_two_mod(hash.word, buckets) : hash.modulus % buckets;
    return {a % buckets, (buckets - wrap) % buckets, (a % buckets + c % buckets) % buckets,
            c % buckets};
  }
  if (hash.map == bucket_map::range) {
    // ⌊h·B / M⌋ = ⌊(A·B·i + C·B) / M⌋ mod B, as h·B / M is (A·i + C)·B / M less B times the wraps.
    // With A·B = m·M + a' and C·B = c1·M + c0 that is m·i + c1 + ⌊(a'·i + c0) / M⌋: the path of
    // the line (a', M, c0), whose rights add m and whose ups add 1.
    const scaled_by_buckets step = scaled_of(hash, a);
    const std::uint64_t c_high = scaled_of(hash, c).quotient;
    return {step.quotient, 1 % buckets, (step.quotient + c_high) % buckets, c_high};
  }
  // A window of the value is ⌊(A·i + C) / 2^S⌋ mod 2^K, as S + K <= w (the top K bits are
  // S = w − K): the ups of the path of that line, counted mod 2^K. With C = c_high·2^S + c_low,
  // the line is c_high more than the one through c_low, and a right moves nothing.
  const unsigned low_bits = bits_below(hash);
  const std::uint64_t c_high = low_bits < 64 ? (c >> low_bits) % buckets : 0;
  return {0, 1 % buckets, c_high, c_high};
}

}  // namespace hashspread::detail
