// The worst spread and the first n that reaches it, against this test's own walk of the draws:
// at every n of a slice at the start and around the first wrap, for the edges of the closed form
// and for random hashes from a fixed seed; past any walk, what the closed-form spread itself
// says of the answer (the spread at first_n is the worst, one draw before it is less, and no n
// has a spread above the worst). Built twice: against the library as built and against the one
// whose 128-bit numbers are 64-bit halves.
#include "hashspread/worst_spread.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <ostream>
#include <random>
#include <stdexcept>
#include <vector>

#include "hashspread/linear_hash.hpp"
#include "pair_table_hashes.h"
#include "worst_spread.h"

namespace {

using hashspread::bucket_map;
using hashspread::linear_hash;
using hashspread::worst_spread_found;

using hashspread::test::all_ones;
using hashspread::test::edge_table;
using hashspread::test::random_hashes;

#ifdef HASHSPREAD_EMULATED
constexpr std::uint64_t start_slice = 60;        // every n from 0
constexpr std::uint64_t wrap_margin = 30;        // every n this far either side of the first wrap
constexpr std::uint64_t walk_budget = 1U << 20;  // draws times buckets the walk may take
#else
constexpr std::uint64_t start_slice = 300;
constexpr std::uint64_t wrap_margin = 150;
constexpr std::uint64_t walk_budget = 1U << 24;
#endif

std::uint64_t word_mask(const linear_hash& hash) {
  return hash.word == 64 ? all_ones : (std::uint64_t{1} << 32) - 1;
}

// The walk, this test's own: each value A·i + C masked to the word, put in its bucket by % or
// by its top bits, and the largest max − min of the counts so far, with the n it first came at.
std::vector<worst_spread_found> walked_worst(const linear_hash& hash, std::uint64_t last) {
  const auto k = static_cast<unsigned>(std::countr_zero(hash.buckets));
  std::vector<std::uint64_t> tally(hash.buckets, 0);
  std::vector<worst_spread_found> worst(1);
  std::uint64_t value = hash.addend;
  for (std::uint64_t n = 1; n <= last; ++n) {
    const std::uint64_t bucket = hash.map == bucket_map::remainder ? value % hash.buckets
                                 : k == 0                          ? 0
                                                                   : value >> (hash.word - k);
    ++tally[bucket];
    value = (value + hash.multiplier) & word_mask(hash);
    const auto [least, most] = std::minmax_element(tally.begin(), tally.end());
    worst.push_back(*most - *least > worst.back().spread ? worst_spread_found{*most - *least, n}
                                                         : worst.back());
  }
  return worst;
}

// The first draw whose value has wrapped, ⌊(2^w − 1 − C) / A⌋ + 1; 0 where A = 0.
std::uint64_t first_wrap(const linear_hash& hash) {
  return hash.multiplier == 0 ? 0 : (word_mask(hash) - hash.addend) / hash.multiplier + 1;
}

// The n this test checks: every n of the start, and around the first wrap where the walk can
// reach it, or else around the last n the walk can reach.
std::vector<std::uint64_t> checked_n(const linear_hash& hash, std::uint64_t slice,
                                     std::uint64_t margin) {
  std::vector<std::uint64_t> each;
  for (std::uint64_t n = 0; n <= slice; ++n) {
    each.push_back(n);
  }
  const std::uint64_t reach = walk_budget / hash.buckets;
  const std::uint64_t wrap = first_wrap(hash);
  const std::uint64_t middle =
      wrap > slice + margin && wrap + margin <= reach ? wrap : reach - margin;
  for (std::uint64_t n = std::max(middle - margin, slice + 1); n <= middle + margin; ++n) {
    each.push_back(n);
  }
  return each;
}

// Checks the tables and the chosen way at each n; the first n, found by bisection over the
// tables, at fewer n where the buckets are many, as each bisection takes many calls.
void expect_walked(const linear_hash& hash) {
  const bool many = hash.buckets > 16;
  const std::vector<std::uint64_t> each =
      checked_n(hash, many ? start_slice / 6 : start_slice, many ? wrap_margin / 6 : wrap_margin);
  const std::vector<worst_spread_found> walked = walked_worst(hash, each.back());
  for (std::size_t at = 0; at < each.size(); ++at) {
    const std::uint64_t n = each[at];
    if (hash.buckets <= hashspread::most_tabled_buckets) {
      ASSERT_EQ(hashspread::tabled_worst_spread(hash, n), walked[n].spread) << "n = " << n;
    }
    ASSERT_EQ(hashspread::worst_spread(hash, n), walked[n].spread) << "n = " << n;
    if (!many || at % 8 == 0) {
      if (hash.buckets <= 256) {
        const hashspread::detail::tabled_worst tabled =
            hashspread::detail::tabled_worst_of(hash, n, true);
        ASSERT_EQ(tabled.spread, walked[n].spread) << "n = " << n;
        ASSERT_EQ(tabled.first_n, walked[n].first_n) << "n = " << n;
      }
      const worst_spread_found found = hashspread::worst_spread_reached(hash, n);
      ASSERT_EQ(found.spread, walked[n].spread) << "n = " << n;
      ASSERT_EQ(found.first_n, walked[n].first_n) << "n = " << n;
    }
  }
  ASSERT_EQ(hashspread::walked_worst_spread(hash, each.back()), walked.back());
}

class worst_spread_of : public testing::TestWithParam<linear_hash> {};

TEST_P(worst_spread_of, is_the_walks_at_every_n_of_its_slices) { expect_walked(GetParam()); }

INSTANTIATE_TEST_SUITE_P(edges, worst_spread_of, testing::ValuesIn(edge_table()));
#ifdef HASHSPREAD_EMULATED
INSTANTIATE_TEST_SUITE_P(random, worst_spread_of, testing::ValuesIn(random_hashes(16)));
#else
INSTANTIATE_TEST_SUITE_P(random, worst_spread_of, testing::ValuesIn(random_hashes(120)));
#endif

// Past any walk: the spread at first_n is the worst and one draw before it the worst spread is
// less, the worst is at least the spread at n and does not fall as n grows, up to 2^64 − 1.
void expect_consistent_far_out(const linear_hash& hash) {
  std::mt19937_64 random(hash.multiplier ^ hash.buckets);
  std::vector<std::uint64_t> far;
  for (unsigned bits = 20; bits < 64 && (std::uint64_t{1} << bits) <= hashspread::most_draws(hash);
       bits += 11) {
    far.push_back((std::uint64_t{1} << bits) + random() % (std::uint64_t{1} << bits));
  }
  far.push_back(hashspread::most_draws(hash));
  std::sort(far.begin(), far.end());
  std::uint64_t before = 0;
  for (const std::uint64_t n : far) {
    const worst_spread_found found = hashspread::worst_spread_reached(hash, n);
    ASSERT_EQ(found.spread, hashspread::worst_spread(hash, n)) << "n = " << n;
    ASSERT_GE(found.spread, hashspread::spread(hash, n)) << "n = " << n;
    ASSERT_GE(found.spread, before) << "n = " << n;
    ASSERT_LE(found.first_n, n);
    ASSERT_EQ(hashspread::spread(hash, found.first_n), found.spread) << "n = " << n;
    ASSERT_LT(hashspread::worst_spread(hash, found.first_n - 1), found.spread) << "n = " << n;
    before = found.spread;
  }
}

TEST(worst_spread, is_reached_where_the_spread_says_up_to_the_last_n) {
  for (const linear_hash& hash : edge_table()) {
    if (hash.buckets > 1 && hash.buckets <= 16) {
      expect_consistent_far_out(hash);
    }
  }
}

// Known answers at the last n: A = 0 piles every draw in one bucket, A = 1 fills the buckets in
// turn; the 64-bit golden hash's figures are what its records reach, each confirmed by the
// closed-form spread at first_n and first_n − 1 in the test above.
TEST(worst_spread, holds_the_known_answers_at_the_last_n) {
  EXPECT_EQ(hashspread::worst_spread({0, 5, 10, 64}, all_ones), all_ones);
  EXPECT_EQ(hashspread::worst_spread({0, 5, 10, 32}, std::uint64_t{1} << 32),
            std::uint64_t{1} << 32);
  EXPECT_EQ(hashspread::worst_spread({1, 0, 1000, 64}, all_ones), 1U);
  EXPECT_EQ(hashspread::worst_spread({1, 3, 7, 32}, std::uint64_t{1} << 32), 1U);
  EXPECT_EQ(hashspread::worst_spread_reached({1, 3, 7, 32}, std::uint64_t{1} << 32),
            (worst_spread_found{1, 1}));
  EXPECT_EQ(hashspread::worst_spread({12345, 6, 1, 64}, all_ones), 0U);
  EXPECT_EQ(hashspread::worst_spread_reached({12345, 6, 1, 64}, all_ones), worst_spread_found{});
}

// The tables alive at once, B + B² numbers each, stay within what the documents state: 72, so
// that 1024 buckets take at most 605 MB and 64 buckets 2.4 MB.
TEST(worst_spread, keeps_at_most_72_tables_alive) {
  std::vector<linear_hash> hashes = edge_table();
  const std::vector<linear_hash> more = random_hashes(400);
  hashes.insert(hashes.end(), more.begin(), more.end());
  for (const linear_hash& hash : hashes) {
    if (hash.buckets <= 16) {
      const linear_hash two{hash.multiplier, hash.addend, 2, hash.word, hash.map};
      EXPECT_LE(hashspread::detail::tabled_worst_of(two, hashspread::most_draws(two)).most_tables,
                72U)
          << testing::PrintToString(two);
    }
  }
}

TEST(worst_spread, refuses_what_counts_refuses) {
  EXPECT_THROW(static_cast<void>(hashspread::worst_spread({1, 0, 0, 32}, 5)),
               std::invalid_argument);
  EXPECT_THROW(static_cast<void>(hashspread::worst_spread({1, 0, 10, 48}, 5)),
               std::invalid_argument);
  EXPECT_THROW(
      static_cast<void>(hashspread::worst_spread({1, 0, 10, 32}, (std::uint64_t{1} << 32) + 1)),
      std::invalid_argument);
  EXPECT_THROW(static_cast<void>(hashspread::worst_spread_reached({1, 0, 65537, 64}, 5)),
               std::invalid_argument);
  EXPECT_THROW(static_cast<void>(hashspread::tabled_worst_spread({1, 0, 2048, 64}, 5)),
               std::invalid_argument);
  // Past the tables' buckets, the walk answers.
  EXPECT_EQ(hashspread::worst_spread({1, 0, 2048, 64}, 100000), 1U);
}

}  // namespace
