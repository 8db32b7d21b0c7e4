// hashspread: how a linear hash h(i) = (multiplier·i + addend) mod M, M = 2^w in a word of w = 32
// or 64 bits or a modulus P below it, spreads the draws 0 … n−1 over its buckets, exactly and in
// closed form. The bucket is h mod buckets; the top K bits of h, h >> (w − K), for 2^K buckets
// (multiplicative hashing); the range reduction ⌊h·buckets / M⌋; or a window of K bits,
// (h >> S) mod 2^K.
#pragma once

#include <cstdint>
#include <vector>

namespace hashspread {

// How a value is put in its bucket.
enum class bucket_map : std::uint8_t {
  remainder,  // h mod buckets, for any number of buckets
  top_bits,   // h >> (word − K), for buckets = 2^K
  range,      // ⌊h·buckets / M⌋, for any number of buckets: multiply and shift, no division
  window,     // (h >> shift) mod 2^K, for buckets = 2^K: the K bits above the lowest `shift`
};

// A hash the library answers for has a word of 32 or 64 bits; a modulus of 0, for 2^word, or from
// 2 to 2^word − 1 (the remainder and the range only); a multiplier and an addend below the modulus;
// 1 to 65536 buckets, a power of two for the top bits and a window; a window's shift plus its K at
// most the word, and a shift of 0 for the other maps. Anything else is refused with
// std::invalid_argument. {A, C, B} is the 32-bit hash with the bucket h mod B.
struct linear_hash {
  std::uint64_t multiplier = 0;
  std::uint64_t addend = 0;
  std::uint64_t buckets = 0;
  unsigned word = 32;
  bucket_map map = bucket_map::remainder;
  unsigned shift = 0;         // a window's S: the bits of h below it
  std::uint64_t modulus = 0;  // P; 0 is 2^word

  friend bool operator==(const linear_hash&, const linear_hash&) = default;
};

inline constexpr std::uint64_t most_buckets = 65536;
// The most top bits a bucket is taken from: 2^16 = most_buckets.
inline constexpr unsigned most_top_bits = 16;
// The values of a 32-bit word repeat after 2^32 draws: n goes up to this one, the whole period.
inline constexpr std::uint64_t period = std::uint64_t{1} << 32;

// The largest n the library answers for with this hash's word: 2^32 for 32 bits, the whole
// period; 2^64 − 1 for 64 bits, the largest count a 64-bit number holds.
constexpr std::uint64_t most_draws(const linear_hash& hash) {
  return hash.word == 64 ? ~std::uint64_t{0} : period;
}

namespace detail {
// Throws std::invalid_argument("hashspread: " + what + value): the refusals of this header's
// inline functions, made out of line.
[[noreturn]] void refuse(const char* what, std::uint64_t value);
}  // namespace detail

// The hash with 2^top_bits buckets, the top bits of the value; std::invalid_argument, naming
// top_bits, past most_top_bits (whose 2^top_bits would pass most_buckets, and from 64 on be
// no shift at all).
constexpr linear_hash top_bits_hash(std::uint64_t multiplier, std::uint64_t addend,
                                    unsigned top_bits, unsigned word = 32) {
  if (top_bits > most_top_bits) {
    detail::refuse("the top bits are not from 0 to 16: ", top_bits);
  }
  return {multiplier, addend, std::uint64_t{1} << top_bits, word, bucket_map::top_bits};
}

// The hash whose bucket is ⌊h·buckets / M⌋, M the modulus (0: 2^word); std::invalid_argument,
// naming buckets, for buckets not from 1 to most_buckets.
constexpr linear_hash range_hash(std::uint64_t multiplier, std::uint64_t addend,
                                 std::uint64_t buckets, unsigned word = 32,
                                 std::uint64_t modulus = 0) {
  if (buckets == 0 || buckets > most_buckets) {
    detail::refuse("the buckets are not from 1 to 65536: ", buckets);
  }
  return {multiplier, addend, buckets, word, bucket_map::range, 0, modulus};
}

// The hash whose bucket is the window (h >> shift) mod 2^bits, 2^bits buckets;
// std::invalid_argument, naming the value, for bits past most_top_bits or shift + bits past the
// word.
constexpr linear_hash window_hash(std::uint64_t multiplier, std::uint64_t addend, unsigned shift,
                                  unsigned bits, unsigned word = 32) {
  if (bits > most_top_bits) {
    detail::refuse("the window's bits are not from 0 to 16: ", bits);
  }
  if (shift > word || shift + bits > word) {
    detail::refuse("the window's shift plus its bits pass the word: ", shift);
  }
  return {multiplier, addend, std::uint64_t{1} << bits, word, bucket_map::window, shift, 0};
}

// Throws std::invalid_argument, naming what is out of range, unless the library answers for
// `hash`.
void check_hash(const linear_hash& hash);

// How many of the draws 0 … n−1 land in each bucket: `buckets` counts, in bucket order, for n
// from 0 to most_draws(hash) (std::invalid_argument past it). In closed form, or by walking the
// draws where they are so few that the walk costs less.
std::vector<std::uint64_t> counts(const linear_hash& hash, std::uint64_t n);

// The fullest bucket's count minus the emptiest's after the draws 0 … n−1.
std::uint64_t spread(const linear_hash& hash, std::uint64_t n);

// The same counts as counts(), each by one of the two ways it chooses between, whatever either
// costs: kept as part of the interface, for a test that checks one way against the other or a
// benchmark that times one of them.
std::vector<std::uint64_t> closed_form_counts(const linear_hash& hash, std::uint64_t n);
std::vector<std::uint64_t> walked_counts(const linear_hash& hash, std::uint64_t n);

}  // namespace hashspread
