// The tally of any linear hash against references that do not share its arithmetic: the draws
// walked one by one, and at the end of the period what the period itself gives. A table of
// hashes chosen for their edges, each at every n of a slice at the start and around its first
// wrap and at the last n of the period; random hashes at n drawn from a fixed seed.
#include "hashspread/linear_hash.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <ostream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "edge_slices.h"
#include "hashspread.h"
#include "hashspread/walk.hpp"

namespace hashspread {
// Found by the tests' messages beside linear_hash itself.
void PrintTo(const linear_hash& hash, std::ostream* out);
void PrintTo(const linear_hash& hash, std::ostream* out) {
  *out << "A = " << hash.multiplier << ", C = " << hash.addend << ", B = " << hash.buckets;
}
}  // namespace hashspread

namespace {

using hashspread::closed_form_counts;
using hashspread::linear_hash;
using hashspread::most_buckets;
constexpr std::uint64_t hash_period = hashspread::period;

using counts = std::vector<std::uint64_t>;

// Compares the closed form with the walk at every n of first … last (the walk moves forward).
void expect_every_n_walked(const linear_hash& hash, std::uint64_t first, std::uint64_t last) {
  hashspread::walk walk(hash);
  for (std::uint64_t n = first; n <= last; ++n) {
    walk.walk_to(n);
    ASSERT_EQ(closed_form_counts(hash, n), walk.counts()) << "n = " << n;
  }
}

// The first draw whose value has wrapped: ⌈(2^32 − C) / A⌉, or none for A = 0.
std::uint64_t first_wrap(const linear_hash& hash) {
  if (hash.multiplier == 0) {
    return hash_period;
  }
  return (hash_period - hash.addend + hash.multiplier - 1) / hash.multiplier;
}

// The counts of the whole period, 2^32 draws, by what the period is: with A = 2^s·u, u odd, the
// values are the 2^(32−s) numbers ≡ C (mod 2^s) below 2^32, each drawn 2^s times.
counts whole_period(const linear_hash& hash) {
  int s = 0;
  while (s < 32 && (hash.multiplier >> s) % 2 == 0) {
    ++s;
  }
  const std::uint64_t spacing = std::uint64_t{1} << s;
  const std::uint64_t buckets = hash.buckets;
  const std::uint64_t repeat = spacing / std::gcd(spacing, buckets) * buckets;  // lcm
  counts period(buckets, 0);
  // The values ≡ C (mod 2^s) repeat their buckets every lcm(2^s, B): the first lcm of them
  // counted one by one, the rest by how many times each comes again below 2^32.
  for (std::uint64_t v = hash.addend % spacing; v < hash_period && v < repeat; v += spacing) {
    period[v % buckets] += spacing * ((hash_period - 1 - v) / repeat + 1);
  }
  return period;
}

// The counts of n = 2^32 − k draws: the whole period less its last k draws, each made directly.
counts last_in_period(const linear_hash& hash, std::uint64_t k) {
  counts left = whole_period(hash);
  for (std::uint64_t i = hash_period - k; i < hash_period; ++i) {
    const auto value = static_cast<std::uint32_t>(hash.multiplier * i + hash.addend);
    --left[value % hash.buckets];
  }
  return left;
}

class edge_hash : public testing::TestWithParam<linear_hash> {};

TEST_P(edge_hash, matches_the_walk_at_the_start_and_around_the_first_wrap) {
  const linear_hash& hash = GetParam();
  check_start_and_first_wrap(hash, first_wrap(hash),
                             [&hash](std::uint64_t first, std::uint64_t last) {
                               expect_every_n_walked(hash, first, last);
                             });
}

TEST_P(edge_hash, matches_the_period_at_its_last_n) {
  const linear_hash& hash = GetParam();
#ifdef HASHSPREAD_EMULATED
  if (hash.buckets > 1000) {
    GTEST_SKIP() << "under an emulator the closed form of many buckets at the end of the period "
                    "takes too long; natively it runs";
  }
#endif
  const std::vector<std::uint64_t> last_k =
      hash.buckets > 1000 ? std::vector<std::uint64_t>{0, 3, 4096}
                          : std::vector<std::uint64_t>{0, 1, 2, 3, 7, 1000, 4096};
  for (const std::uint64_t k : last_k) {
    EXPECT_EQ(closed_form_counts(hash, hash_period - k), last_in_period(hash, k)) << "k = " << k;
  }
  EXPECT_EQ(hashspread::counts(hash, hash_period), whole_period(hash));
}

// Multipliers: none, one, the largest, even ones, the program's, an odd golden-ratio one and a
// prime; addends 0 and the largest; bucket counts 1, 2, 3, 7, 10, 16, 1000, 4093 (a prime),
// 65536 (which divides 2^32) and 6 (which shares only a factor 2 with it).
std::vector<linear_hash> edge_hashes() {
  std::vector<linear_hash> hashes;
  for (const std::uint32_t multiplier :
       {0U, 1U, 4294967295U, 2147483648U, 52222U, 52223U, 2654435769U, 4294967291U}) {
    for (const std::uint32_t addend : {0U, 4294967295U}) {
      for (const std::uint32_t buckets : {1U, 2U, 3U, 7U, 10U, 16U, 1000U, 4093U, 65536U, 6U}) {
        hashes.push_back({multiplier, addend, buckets});
      }
    }
  }
  return hashes;
}

// The test's name: A…_C…_B….
std::string name_of(const testing::TestParamInfo<linear_hash>& info) {
  std::ostringstream name;
  name << 'A' << info.param.multiplier << "_C" << info.param.addend << "_B" << info.param.buckets;
  return name.str();
}

INSTANTIATE_TEST_SUITE_P(table, edge_hash, testing::ValuesIn(edge_hashes()), name_of);

// A multiplier that shares a factor with the number of buckets: 6 with 10 and with 16.
TEST(shared_factor, matches_the_walk) {
  expect_every_n_walked({6, 94399, 10}, 0, 2000);
  expect_every_n_walked({1000, 7, 16}, 4294900, 4295100);
}

// Random hashes and n from a fixed seed: many below a million, where the walk is cheap.
TEST(random_hashes, match_the_walk_at_random_n) {
  std::mt19937_64 random(20261225);
  std::uniform_int_distribution<std::uint32_t> any_word;
  std::uniform_int_distribution<std::uint32_t> any_buckets(1, most_buckets);
  std::uniform_int_distribution<std::uint32_t> few_buckets(1, 40);
  std::uniform_int_distribution<std::uint64_t> below_a_million(0, 999999);
  for (int k = 0; k < 300; ++k) {
    const linear_hash hash{any_word(random), any_word(random),
                           k % 2 == 0 ? few_buckets(random) : any_buckets(random)};
    const std::uint64_t n = below_a_million(random) / (k % 3 == 0 ? 1 : 100);
    hashspread::walk walk(hash);
    walk.walk_to(n);
    ASSERT_EQ(closed_form_counts(hash, n), walk.counts())
        << testing::PrintToString(hash) << ", n = " << n;
    ASSERT_EQ(hashspread::counts(hash, n), walk.counts())
        << testing::PrintToString(hash) << ", n = " << n;
  }
}

// The program's hash is one of them: the general tally agrees with the program's at its n.
TEST(program_hash, agrees_with_the_program_tally) {
  std::mt19937_64 random(52223);
  std::uniform_int_distribution<std::uint64_t> anywhere(0, std::uint64_t{1} << 31);
  for (int k = 0; k < 2000; ++k) {
    const std::uint64_t n = k < 1000 ? static_cast<std::uint64_t>(k) * 97 : anywhere(random);
    const counts general = hashspread::counts({hash_multiplier, hash_addend, bucket_count}, n);
    const bucket_counts program = tally(n);
    for (int b = 0; b < bucket_count; ++b) {
      ASSERT_EQ(static_cast<double>(general[b]), program[b]) << "n = " << n << ", bucket " << b;
    }
  }
}

}  // namespace
