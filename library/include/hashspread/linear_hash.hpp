// hashspread: how a linear hash h(i) = (multiplier·i + addend) mod 2^32, with the bucket
// h mod buckets, spreads the draws 0 … n−1 over its buckets, exactly and in closed form.
#pragma once

#include <cstdint>
#include <vector>

namespace hashspread {

// A hash the library answers for has a multiplier and an addend below 2^32 and 1 to 65536
// buckets; anything else is refused with std::invalid_argument.
struct linear_hash {
  std::uint64_t multiplier = 0;
  std::uint64_t addend = 0;
  std::uint64_t buckets = 0;

  friend bool operator==(const linear_hash&, const linear_hash&) = default;
};

inline constexpr std::uint64_t most_buckets = 65536;
// The values repeat after 2^32 draws: n goes up to this one, the whole period.
inline constexpr std::uint64_t period = std::uint64_t{1} << 32;

// Throws std::invalid_argument, naming what is out of range, unless the library answers for
// `hash`.
void check_hash(const linear_hash& hash);

// How many of the draws 0 … n−1 land in each bucket: `buckets` counts, in bucket order, for n
// from 0 to 2^32 (std::invalid_argument past it). In closed form, or by walking the draws where
// they are so few that the walk costs less.
std::vector<std::uint64_t> counts(const linear_hash& hash, std::uint64_t n);

// The fullest bucket's count minus the emptiest's after the draws 0 … n−1.
std::uint64_t spread(const linear_hash& hash, std::uint64_t n);

// The same counts by each of the two ways that counts() chooses between: for tests and
// benchmarks that take one of them on its own.
std::vector<std::uint64_t> closed_form_counts(const linear_hash& hash, std::uint64_t n);
std::vector<std::uint64_t> walked_counts(const linear_hash& hash, std::uint64_t n);

}  // namespace hashspread
