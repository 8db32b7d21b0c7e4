// The records by the descent through the pair tables, against this test's own walk of the draws:
// the same records, with the progress between them, and the same stop; and up to 2^64 − 1, where
// no walk reaches, each record held to the closed form's spread just before it and at it.
#include "record_descent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <random>
#include <stdexcept>
#include <vector>

#include "hashspread/linear_hash.hpp"
#include "hashspread/records.hpp"
#include "hashspread/worst_spread.hpp"
#include "pair_table_hashes.h"

namespace {

using hashspread::bucket_map;
using hashspread::linear_hash;
using hashspread::record;
using hashspread::test::all_ones;
using hashspread::test::golden_64;

// A record, or (spread 0) the progress call at n draws.
struct event {
  std::uint64_t n = 0;
  std::uint64_t spread = 0;

  friend bool operator==(const event&, const event&) = default;
};

constexpr std::uint64_t progress_step = 997;

// This test's own walk: each value A·i + C masked to the word, put in its bucket by % or by its
// top bits; the fullest count, and the least with how many buckets hold it. A record where
// fullest − least passes every spread before; a progress call at each multiple of the step,
// after the record of that n.
std::vector<event> walked_events(const linear_hash& hash, std::uint64_t last) {
  const std::uint64_t mask = hash.word == 64 ? all_ones : (std::uint64_t{1} << 32) - 1;
  const auto k = static_cast<unsigned>(std::countr_zero(hash.buckets));
  std::vector<std::uint64_t> tally(hash.buckets, 0);
  std::uint64_t fullest = 0;
  std::uint64_t least = 0;
  std::uint64_t at_least = hash.buckets;
  std::uint64_t best = 0;
  std::vector<event> events;
  std::uint64_t value = hash.addend;
  for (std::uint64_t n = 1; n <= last; ++n) {
    const std::uint64_t bucket = hash.map == bucket_map::remainder ? value % hash.buckets
                                 : k == 0                          ? 0
                                                                   : value >> (hash.word - k);
    value = (value + hash.multiplier) & mask;
    fullest = std::max(fullest, ++tally[bucket]);
    if (tally[bucket] == least + 1 && --at_least == 0) {
      ++least;
      at_least = static_cast<std::uint64_t>(std::count(tally.begin(), tally.end(), least));
    }
    if (fullest - least > best) {
      best = fullest - least;
      events.push_back({n, best});
    }
    if (n % progress_step == 0) {
      events.push_back({n, 0});
    }
  }
  return events;
}

// The records and progress calls of the descent, stopped after `stop_after` records.
std::vector<event> descended_events(const linear_hash& hash, std::uint64_t last,
                                    std::size_t stop_after, bool& whole) {
  std::vector<event> events;
  std::size_t records = 0;
  hashspread::records_options options;
  options.progress = [&](std::uint64_t made) { events.push_back({made, 0}); };
  options.progress_step = progress_step;
  const hashspread::detail::descent_result result = hashspread::detail::records_by_descent(
      hash, last,
      [&](const record& found) {
        events.push_back({found.n, found.spread});
        return ++records < stop_after;
      },
      options, true);
  whole = result == hashspread::detail::descent_result::whole;
  return events;
}

#ifdef HASHSPREAD_EMULATED
constexpr std::uint64_t walk_budget = std::uint64_t{1} << 17;
#else
constexpr std::uint64_t walk_budget = std::uint64_t{1} << 20;
#endif

// The lasts a hash is checked up to: the first draws, and far enough that the tree holds nodes
// too long to walk, which the descent tests and passes over.
std::vector<std::uint64_t> lasts_of(const linear_hash& hash) {
  const std::uint64_t far = std::min<std::uint64_t>(
      walk_budget, std::max<std::uint64_t>(6 * (hash.buckets * hash.buckets + 64), 5000));
  return {1, 2, 3, 77, far};
}

class descent_of : public testing::TestWithParam<linear_hash> {};

TEST_P(descent_of, finds_the_walks_records_and_progress) {
  const linear_hash& hash = GetParam();
  for (const std::uint64_t last : lasts_of(hash)) {
    bool whole = false;
    const std::vector<event> descended = descended_events(hash, last, ~std::size_t{0}, whole);
    ASSERT_EQ(descended, walked_events(hash, last)) << "last = " << last;
    ASSERT_TRUE(whole);
  }
}

// Stopped at its first, a middle and its last record, it hands on nothing more and says so.
TEST_P(descent_of, stops_where_the_callback_says) {
  const linear_hash& hash = GetParam();
  const std::uint64_t last = lasts_of(hash).back();
  const std::vector<event> walked = walked_events(hash, last);
  std::vector<std::size_t> record_at;
  for (std::size_t i = 0; i < walked.size(); ++i) {
    if (walked[i].spread != 0) {
      record_at.push_back(i);
    }
  }
  if (record_at.empty()) {
    return;  // one bucket, or a hash that never spreads
  }
  for (const std::size_t stop : {std::size_t{1}, record_at.size() / 2 + 1, record_at.size()}) {
    bool whole = true;
    const std::vector<event> descended = descended_events(hash, last, stop, whole);
    const std::vector<event> expected(
        walked.begin(), walked.begin() + static_cast<std::ptrdiff_t>(record_at[stop - 1]) + 1);
    ASSERT_EQ(descended, expected) << "stop after " << stop;
    ASSERT_FALSE(whole);
  }
}

INSTANTIATE_TEST_SUITE_P(edges, descent_of, testing::ValuesIn(hashspread::test::edge_table()));
#ifdef HASHSPREAD_EMULATED
INSTANTIATE_TEST_SUITE_P(random, descent_of, testing::ValuesIn(hashspread::test::random_hashes(8)));
#else
INSTANTIATE_TEST_SUITE_P(random, descent_of,
                         testing::ValuesIn(hashspread::test::random_hashes(60)));
#endif

// Up to 2^64 − 1: the records are the spreads 1 … S in turn, S the worst spread, and each is
// where the closed form's spread reaches it, one draw after it was one less.
void expect_records_held_by_the_closed_form(const linear_hash& hash, std::uint64_t last) {
  std::vector<record> found;
  ASSERT_TRUE(hashspread::for_each_record(hash, last, [&](const record& each) {
    found.push_back(each);
    return true;
  }));
  const hashspread::worst_spread_found worst = hashspread::worst_spread_reached(hash, last);
  ASSERT_EQ(found.size(), worst.spread);
  for (std::size_t i = 0; i < found.size(); ++i) {
    ASSERT_EQ(found[i].spread, i + 1);
    ASSERT_EQ(hashspread::spread(hash, found[i].n), found[i].spread) << "n = " << found[i].n;
    ASSERT_EQ(hashspread::worst_spread(hash, found[i].n - 1), found[i].spread - 1)
        << "n = " << found[i].n;
  }
  if (!found.empty()) {
    ASSERT_EQ(found.back().n, worst.first_n);
  }
}

TEST(descent, holds_the_closed_form_up_to_the_last_n) {
  expect_records_held_by_the_closed_form({golden_64, 0, 10, 64}, all_ones);
  expect_records_held_by_the_closed_form(hashspread::top_bits_hash(golden_64, 0, 4, 64), all_ones);
  expect_records_held_by_the_closed_form({2654435769U, 0, 7, 32}, std::uint64_t{1} << 32);
  expect_records_held_by_the_closed_form({52223, 94399, 10, 64}, all_ones);
}

// The known counts of records at the last n: A = 1 fills the buckets in turn (one record); the
// 64-bit golden hash's, each held by the test above.
TEST(descent, finds_the_known_number_of_records) {
  const auto records_of = [](const linear_hash& hash, std::uint64_t last) {
    std::uint64_t count = 0;
    hashspread::for_each_record(hash, last, [&](const record&) {
      ++count;
      return true;
    });
    return count;
  };
  EXPECT_EQ(records_of({golden_64, 0, 10, 64}, all_ones), 30U);
  EXPECT_EQ(records_of(hashspread::top_bits_hash(golden_64, 0, 4, 64), all_ones), 25U);
  EXPECT_EQ(records_of({1, 0, 1000, 64}, all_ones), 1U);
  EXPECT_EQ(records_of({12345, 6, 1, 64}, all_ones), 0U);
}

// Where the records come at almost every draw the descent hands the rest to the walk, on one
// thread or on several, and the records and progress are still the walk's.
TEST(descent, hands_thick_records_to_the_walk) {
#ifdef HASHSPREAD_EMULATED
  const std::uint64_t last = std::uint64_t{1} << 21;
#else
  const std::uint64_t last = std::uint64_t{3} << 20;
#endif
  for (const linear_hash& hash :
       {linear_hash{0, 5, 10, 32}, linear_hash{std::uint64_t{1} << 31, 1, 10, 32},
        hashspread::top_bits_hash(1, 0, 4, 64)}) {
    const std::vector<event> walked = walked_events(hash, last);
#ifdef HASHSPREAD_EMULATED
    // qemu-i386 7.2 here hangs starting a thread in some programs (a two-line one with
    // std::thread too, dynamically linked), so under an emulator the hand-over is to one thread.
    for (const unsigned threads : {1U}) {
#else
    for (const unsigned threads : {1U, 3U}) {
#endif
      std::vector<event> events;
      hashspread::records_options options{.threads = threads};
      options.progress = [&](std::uint64_t made) { events.push_back({made, 0}); };
      options.progress_step = progress_step;
      const auto keep = [&](const record& found) {
        events.push_back({found.n, found.spread});
        return true;
      };
      ASSERT_EQ(hashspread::detail::records_by_descent(hash, last, keep, options, false),
                hashspread::detail::descent_result::walk_rest)
          << testing::PrintToString(hash);
      events.clear();
      ASSERT_TRUE(hashspread::for_each_record(hash, last, keep, options));
      ASSERT_EQ(events, walked) << testing::PrintToString(hash) << ", threads = " << threads;
    }
  }
}

// The tree's memory, from the dry run of its path: up to 64 buckets within 64 MiB at any last,
// and where it would pass 1 GiB the descent is not taken.
TEST(descent, holds_its_tree_within_the_bounds_it_states) {
  std::vector<linear_hash> hashes = hashspread::test::edge_table();
  const std::vector<linear_hash> more = hashspread::test::random_hashes(200);
  hashes.insert(hashes.end(), more.begin(), more.end());
  for (const linear_hash& hash : hashes) {
    if (hash.buckets <= 64) {
      const linear_hash widest{hash.multiplier, hash.addend, 64, hash.word, hash.map};
      EXPECT_LE(
          hashspread::detail::descent_plan_of(widest, hashspread::most_draws(widest), 1).bytes,
          std::size_t{64} << 20)
          << testing::PrintToString(widest);
    }
  }
  const linear_hash thousand{golden_64, 0, 1000, 64};
  EXPECT_GT(hashspread::detail::descent_plan_of(thousand, all_ones, 1).bytes,
            hashspread::detail::most_descent_bytes);
  EXPECT_FALSE(hashspread::detail::may_descend(thousand, all_ones, 1));
  EXPECT_TRUE(hashspread::detail::may_descend({golden_64, 0, 10, 64}, all_ones, 1));
}

TEST(descent, refuses_what_it_cannot_hold) {
  const auto descend = [](const linear_hash& hash, std::uint64_t last) {
    return hashspread::detail::records_by_descent(
        hash, last, [](const record&) { return true; }, {}, true);
  };
  EXPECT_THROW(static_cast<void>(descend({1, 0, 2048, 64}, 100)), std::invalid_argument);
  EXPECT_THROW(static_cast<void>(descend({1, 0, 10, 32}, 0)), std::invalid_argument);
  EXPECT_THROW(static_cast<void>(descend({1, 0, 10, 32}, (std::uint64_t{1} << 32) + 1)),
               std::invalid_argument);
}

}  // namespace
