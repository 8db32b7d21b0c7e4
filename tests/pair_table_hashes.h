// The hashes that the pair tables are held to a walk on, by the worst spread's tests and the
// descent's: the edges of the closed form, and random ones from a fixed seed.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "hashspread/linear_hash.hpp"

namespace hashspread {
// Found by the tests' messages beside linear_hash itself.
inline void PrintTo(const linear_hash& hash, std::ostream* out) {
  *out << "w = " << hash.word << ", A = " << hash.multiplier << ", C = " << hash.addend
       << (hash.map == bucket_map::top_bits ? ", K = " : ", B = ")
       << (hash.map == bucket_map::top_bits
               ? static_cast<std::uint64_t>(std::countr_zero(hash.buckets))
               : hash.buckets);
}
}  // namespace hashspread

namespace hashspread::test {

inline constexpr std::uint64_t all_ones = ~std::uint64_t{0};
inline constexpr std::uint64_t golden_32 = 2654435769U;
inline constexpr std::uint64_t golden_64 = 11400714819323198485U;

inline std::vector<linear_hash> edge_table() {
  std::vector<linear_hash> hashes;
  for (const unsigned word : {32U, 64U}) {
    const std::uint64_t mask = word == 64 ? all_ones : (std::uint64_t{1} << 32) - 1;
    const std::uint64_t golden = word == 64 ? golden_64 : golden_32;
    struct multiplier_and_addend {
      std::uint64_t a = 0;
      std::uint64_t c = 0;
    };
    const multiplier_and_addend pairs[] = {{0, 12345},         {1, 0},          {1, mask - 100},
                                           {mask, 0},          {mask, 77},      {golden, 0},
                                           {golden, mask / 3}, {golden - 1, 5}, {52223, 94399}};
    for (const multiplier_and_addend& pair : pairs) {
      for (const std::uint64_t b : {1U, 2U, 3U, 7U, 10U, 16U, 64U, 256U}) {
        hashes.push_back({pair.a, pair.c, b, word, hashspread::bucket_map::remainder});
      }
      for (const unsigned k : {0U, 1U, 4U, 6U, 8U}) {
        hashes.push_back(hashspread::top_bits_hash(pair.a, pair.c, k, word));
      }
    }
  }
  return hashes;
}

// A few hundred random hashes from a fixed seed, most of a few buckets.
inline std::vector<linear_hash> random_hashes(std::size_t count) {
  std::mt19937_64 random(20270104);
  std::vector<linear_hash> hashes;
  for (std::size_t made = 0; made < count; ++made) {
    const unsigned word = made % 2 == 0 ? 32 : 64;
    const std::uint64_t mask = word == 64 ? all_ones : (std::uint64_t{1} << 32) - 1;
    const std::uint64_t a = random() & mask;
    const std::uint64_t c = random() & mask;
    if (made % 4 < 2) {
      hashes.push_back({a, c, 2 + random() % 30, word, hashspread::bucket_map::remainder});
    } else {
      hashes.push_back(
          hashspread::top_bits_hash(a, c, 1 + static_cast<unsigned>(random() % 5), word));
    }
  }
  return hashes;
}

}  // namespace hashspread::test
