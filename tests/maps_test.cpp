// The range ⌊h·B / M⌋, a window (h >> S) mod 2^K and a modulus P other than 2^w, against this
// test's own walk: every value (A·i + C) mod M made by adding A, and its bucket by the map's
// definition, at every n of a slice at the start and around the first wrap, for the edges of the
// closed form and random hashes from a fixed seed; the counts, the worst spread and the records
// all held to it. Then identities that need no walk, up to n = 2^64 − 1, and the refusals. Built
// twice: against the library as built and against the one whose 128-bit numbers are 64-bit halves.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "hashspread/linear_hash.hpp"
#include "hashspread/records.hpp"
#include "hashspread/walk.hpp"
#include "hashspread/worst_spread.hpp"
#include "record_descent.h"
#include "worst_spread.h"

namespace hashspread {
// Found by the tests' messages beside linear_hash itself.
inline void PrintTo(const linear_hash& hash, std::ostream* out) {
  const char* const maps[] = {"remainder", "top bits", "range", "window"};
  *out << "w = " << hash.word << ", A = " << hash.multiplier << ", C = " << hash.addend
       << ", B = " << hash.buckets << ", " << maps[static_cast<unsigned>(hash.map) & 3]
       << ", S = " << hash.shift << ", P = " << hash.modulus;
}
}  // namespace hashspread

namespace {

using hashspread::bucket_map;
using hashspread::linear_hash;
using hashspread::record;
using hashspread::worst_spread_found;

constexpr std::uint64_t all_ones = ~std::uint64_t{0};
constexpr std::uint64_t golden_32 = 2654435769U;
constexpr std::uint64_t golden_64 = 11400714819323198485U;
constexpr std::uint64_t mersenne_61 = (std::uint64_t{1} << 61) - 1;
constexpr std::uint64_t largest_prime_64 = 18446744073709551557U;  // 2^64 − 59
constexpr std::uint64_t largest_prime_32 = 4294967291U;            // 2^32 − 5

#ifdef HASHSPREAD_EMULATED
constexpr std::uint64_t start_slice = 40;  // every n from 0, up to 16 buckets
constexpr std::uint64_t wrap_margin = 20;  // every n this far either side of the first wrap
constexpr unsigned random_count = 30;
constexpr unsigned identity_rounds = 8;  // random hashes of each identity, for each word
#else
constexpr std::uint64_t start_slice = 200;
constexpr std::uint64_t wrap_margin = 60;
constexpr unsigned random_count = 200;
constexpr unsigned identity_rounds = 40;
#endif
// The first wrap is looked at where the walk to it takes at most this many draws.
constexpr std::uint64_t reachable_wrap = 100000;

// The largest value the hash's h takes: M − 1.
std::uint64_t largest_value(const linear_hash& hash) {
  if (hash.modulus != 0) {
    return hash.modulus - 1;
  }
  return hash.word == 64 ? all_ones : (std::uint64_t{1} << 32) - 1;
}

// h + a mod M, both below M: where the sum passes 2^64 or reaches M, it is M too much, and the
// 64-bit difference is then exact.
std::uint64_t add_mod(std::uint64_t h, std::uint64_t a, const linear_hash& hash) {
  const std::uint64_t sum = h + a;
  const bool passed_2_64 = sum < h;
  if (hash.modulus == 0) {
    return hash.word == 64 ? sum : sum & largest_value(hash);
  }
  return passed_2_64 || sum >= hash.modulus ? sum - hash.modulus : sum;
}

// ⌊h·B / M⌋ for h < M, B <= 2^16.
std::uint64_t range_of(std::uint64_t h, const linear_hash& hash) {
#if defined(__SIZEOF_INT128__) && !defined(MAPS_TEST_LONG_DIVISION)
  __extension__ using wide = unsigned __int128;
  const wide whole = hash.modulus != 0 ? wide{hash.modulus} : wide{largest_value(hash)} + 1;
  return static_cast<std::uint64_t>(wide{h} * hash.buckets / whole);
#else
  // Where the compiler has no 128-bit numbers (and in the build against the 64-bit halves, so
  // that this way is checked too).
  const std::uint64_t whole_less_one = largest_value(hash);
  std::uint64_t quotient = 0;
  std::uint64_t rest = 0;  // below M
  // h·B by Horner's rule over B's bits, as quotient·M + rest: doubled, then h added where the
  // bit is set, M taken off the rest wherever it reaches M.
  for (int j = 16; j >= 0; --j) {
    const bool carry_rest = rest > whole_less_one - rest;
    quotient = 2 * quotient + (carry_rest ? 1 : 0);
    rest = carry_rest ? rest - (whole_less_one - rest) - 1 : 2 * rest;
    if (((hash.buckets >> j) & 1) != 0) {
      const bool carry = rest > whole_less_one - h;
      quotient += carry ? 1 : 0;
      rest = carry ? rest - (whole_less_one - h) - 1 : rest + h;
    }
  }
  return quotient;
#endif
}

// The bucket of the value h, by the map's definition.
std::uint64_t bucket_of(std::uint64_t h, const linear_hash& hash) {
  const auto k = static_cast<unsigned>(std::countr_zero(hash.buckets));
  switch (hash.map) {
    case bucket_map::remainder:
      return h % hash.buckets;
    case bucket_map::top_bits:
      return k == 0 ? 0 : h >> (hash.word - k);
    case bucket_map::range:
      return range_of(h, hash);
    case bucket_map::window:
      return hash.shift >= 64 ? 0 : (h >> hash.shift) & (hash.buckets - 1);
  }
  return 0;
}

// The test's own walk: the counts after each draw, the spread, the worst spread with where it
// first came, and the records.
struct own_walk {
  linear_hash hash{};
  std::uint64_t value = 0;  // of the next draw
  std::uint64_t n = 0;
  std::vector<std::uint64_t> tally{};
  std::uint64_t fullest = 0;
  std::uint64_t least = 0;
  std::uint64_t at_least = 0;  // buckets holding `least`
  worst_spread_found worst{};
  std::vector<record> records{};

  explicit own_walk(const linear_hash& of)
      : hash(of), value(of.addend), tally(of.buckets, 0), at_least(of.buckets) {}

  void draw() {
    const std::uint64_t count = ++tally[bucket_of(value, hash)];
    value = add_mod(value, hash.multiplier, hash);
    ++n;
    fullest = std::max(fullest, count);
    if (count - 1 == least && --at_least == 0) {
      ++least;
      at_least = static_cast<std::uint64_t>(std::count(tally.begin(), tally.end(), least));
    }
    if (fullest - least > worst.spread) {
      worst = {fullest - least, n};
      records.push_back({n, worst.spread});
    }
  }
};

// The first draw whose value has wrapped past M, ⌊(M − 1 − C) / A⌋ + 1; 0 where A = 0.
std::uint64_t first_wrap(const linear_hash& hash) {
  return hash.multiplier == 0 ? 0 : (largest_value(hash) - hash.addend) / hash.multiplier + 1;
}

// The n a hash is checked at: every n of the start, and around the first wrap where the walk
// reaches it; fewer where the buckets make each closed form dear.
std::vector<std::uint64_t> checked_n(const linear_hash& hash) {
  const std::uint64_t divide = hash.buckets > 1000 ? 20 : hash.buckets > 16 ? 4 : 1;
  const std::uint64_t slice = start_slice / divide;
  const std::uint64_t margin = wrap_margin / divide;
  std::vector<std::uint64_t> each;
  for (std::uint64_t n = 0; n <= slice; ++n) {
    each.push_back(n);
  }
  const std::uint64_t wrap = first_wrap(hash);
  if (wrap > slice + margin && wrap <= reachable_wrap) {
    for (std::uint64_t n = wrap - margin; n <= wrap + margin; ++n) {
      each.push_back(n);
    }
  }
  return each;
}

// Every check of one hash against the own walk: the counts each way at each n, the worst spread
// from the tables and the chosen way, and the records up to the last n, walked and descended.
void expect_the_own_walks(const linear_hash& hash) {
  SCOPED_TRACE(testing::PrintToString(hash));
  const std::vector<std::uint64_t> each = checked_n(hash);
  own_walk own(hash);
  hashspread::walk one_by_one(hash);
  const bool tabled = hash.buckets <= hashspread::most_tabled_buckets;
  for (std::size_t at = 0; at < each.size(); ++at) {
    const std::uint64_t n = each[at];
    while (own.n < n) {
      ASSERT_EQ(one_by_one.next_bucket(), bucket_of(own.value, hash)) << "draw " << own.n;
      ASSERT_EQ(one_by_one.draw(), bucket_of(own.value, hash)) << "draw " << own.n;
      own.draw();
    }
    ASSERT_EQ(one_by_one.counts(), own.tally) << "n = " << n;
    ASSERT_EQ(hashspread::closed_form_counts(hash, n), own.tally) << "n = " << n;
    ASSERT_EQ(hashspread::counts(hash, n), own.tally) << "n = " << n;
    if (at % 16 == 0) {
      ASSERT_EQ(hashspread::walked_counts(hash, n), own.tally) << "n = " << n;
      ASSERT_EQ(hashspread::worst_spread_reached(hash, n), own.worst) << "n = " << n;
    }
    // Past 16 buckets a table is B² numbers a segment: fewer n.
    const bool few = hash.buckets <= 16;
    if (tabled && (few || at % 24 == 0)) {
      ASSERT_EQ(hashspread::tabled_worst_spread(hash, n), own.worst.spread) << "n = " << n;
    }
    if (hash.buckets <= 256 && n > 0 && (few ? at % 4 : at % 24) == 0) {
      const hashspread::detail::tabled_worst firsts =
          hashspread::detail::tabled_worst_of(hash, n, true);
      ASSERT_EQ(firsts.spread, own.worst.spread) << "n = " << n;
      ASSERT_EQ(firsts.first_n, own.worst.first_n) << "n = " << n;
    }
  }
  const std::uint64_t last = each.back();
  // From the closed form's counts at n on, draw by draw and by the fast loop.
  const std::uint64_t middle = last / 2;
  hashspread::walk from_middle(hash, middle);
  hashspread::walk to_last(hash, middle);
  to_last.walk_to(last);
  own_walk again(hash);
  while (again.n < last) {
    if (again.n >= middle) {
      ASSERT_EQ(from_middle.draw(), bucket_of(again.value, hash)) << "draw " << again.n;
    }
    again.draw();
  }
  ASSERT_EQ(from_middle.counts(), own.tally);
  ASSERT_EQ(to_last.counts(), own.tally);
  ASSERT_EQ(to_last.next_bucket(), bucket_of(own.value, hash));
  if (last == 0) {
    return;
  }
  std::vector<record> found;
  const auto keep = [&found](const record& r) {
    found.push_back(r);
    return true;
  };
  ASSERT_TRUE(hashspread::for_each_record(hash, last, keep));
  ASSERT_EQ(found, own.records) << "last = " << last;
  // The descent through the tree of the same path, made to go all the way.
  if (hash.buckets >= 2 && hash.buckets <= 16) {
    found.clear();
    ASSERT_EQ(hashspread::detail::records_by_descent(hash, last, keep, {}, true),
              hashspread::detail::descent_result::whole);
    ASSERT_EQ(found, own.records) << "last = " << last;
  }
}

// The multipliers and addends at the edges, for a hash of modulus M: 0, 1, the golden ones, an
// even one, the program's, M − 1 (each taken mod M, so below it).
std::vector<std::uint64_t> edge_multipliers(std::uint64_t largest) {
  std::vector<std::uint64_t> each;
  for (const std::uint64_t a : {std::uint64_t{0}, std::uint64_t{1}, golden_32, golden_64,
                                golden_32 - 1, std::uint64_t{52223}, largest}) {
    const std::uint64_t below = largest == all_ones ? a : a % (largest + 1);
    if (std::find(each.begin(), each.end(), below) == each.end()) {
      each.push_back(below);
    }
  }
  return each;
}

constexpr std::uint64_t edge_buckets[] = {1, 2, 3, 7, 10, 1000, 65536};

// The maps a table is made for: a map, a modulus, and for a window its K and shift.
struct map_case {
  unsigned word = 32;
  bucket_map map = bucket_map::range;
  std::uint64_t modulus = 0;
};

void PrintTo(const map_case& of, std::ostream* out) {
  *out << "w = " << of.word << ", map " << static_cast<unsigned>(of.map) << ", P = " << of.modulus;
}

std::vector<std::uint64_t> moduli(unsigned word) {
  if (word == 32) {
    return {2, 10007, largest_prime_32};
  }
  return {2, 10007, largest_prime_32, mersenne_61, largest_prime_64};
}

std::vector<map_case> map_cases() {
  std::vector<map_case> each;
  for (const unsigned word : {32U, 64U}) {
    each.push_back({word, bucket_map::range, 0});
    each.push_back({word, bucket_map::window, 0});
    for (const std::uint64_t p : moduli(word)) {
      each.push_back({word, bucket_map::remainder, p});
      each.push_back({word, bucket_map::range, p});
    }
  }
  return each;
}

// The hashes of a map's edge table: every edge multiplier with both edge addends and every edge
// number of buckets; for a window, every K of 0, 1, 4, 16 at the shifts 0, 1, the middle, and
// the last, w − K.
std::vector<linear_hash> edge_hashes(const map_case& of) {
  std::vector<linear_hash> each;
  const linear_hash sized{0, 0, 1, of.word, bucket_map::remainder, 0, of.modulus};
  const std::uint64_t largest = largest_value(sized);
  for (const std::uint64_t a : edge_multipliers(largest)) {
    for (const std::uint64_t c : {std::uint64_t{0}, largest}) {
      if (of.map == bucket_map::window) {
        for (const unsigned k : {0U, 1U, 4U, 16U}) {
          for (const unsigned s : {0U, 1U, (of.word - k) / 2, of.word - k}) {
            each.push_back(hashspread::window_hash(a, c, s, k, of.word));
          }
        }
        continue;
      }
      for (const std::uint64_t b : edge_buckets) {
        each.push_back({a, c, b, of.word, of.map, 0, of.modulus});
      }
    }
  }
  return each;
}

// Random hashes of the map, from a seed of its own: buckets mostly few, where the walk is cheap.
std::vector<linear_hash> random_hashes(const map_case& of, unsigned count) {
  std::mt19937_64 random(of.word * 131 + static_cast<unsigned>(of.map) * 7 + of.modulus);
  const linear_hash sized{0, 0, 1, of.word, bucket_map::remainder, 0, of.modulus};
  const std::uint64_t largest = largest_value(sized);
  std::vector<linear_hash> each;
  for (unsigned i = 0; i < count; ++i) {
    const std::uint64_t a = largest == all_ones ? random() : random() % (largest + 1);
    const std::uint64_t c = largest == all_ones ? random() : random() % (largest + 1);
    if (of.map == bucket_map::window) {
      const auto k = static_cast<unsigned>(random() % 9);
      const auto s = static_cast<unsigned>(random() % (of.word - k + 1));
      each.push_back(hashspread::window_hash(a, c, s, k, of.word));
    } else {
      const std::uint64_t b = i % 10 == 0 ? 2 + random() % 1100 : 2 + random() % 15;
      each.push_back({a, c, b, of.word, of.map, 0, of.modulus});
    }
  }
  return each;
}

class new_map : public testing::TestWithParam<map_case> {};

TEST_P(new_map, edge_table_is_the_own_walks_at_every_n_of_its_slices) {
  for (const linear_hash& hash : edge_hashes(GetParam())) {
    ASSERT_NO_FATAL_FAILURE(expect_the_own_walks(hash));
  }
}

TEST_P(new_map, random_hashes_are_the_own_walks_at_every_n_of_their_slices) {
  for (const linear_hash& hash : random_hashes(GetParam(), random_count)) {
    ASSERT_NO_FATAL_FAILURE(expect_the_own_walks(hash));
  }
}

// Far enough that the descent's tree holds segments too long to walk (past B² + 64 draws), which
// it tests and passes over: its records, and for_each_record's, are the own walk's.
TEST_P(new_map, records_descend_past_segments_too_long_to_walk) {
  std::vector<linear_hash> hashes = edge_hashes(GetParam());
  const std::vector<linear_hash> more = random_hashes(GetParam(), random_count / 4);
  hashes.insert(hashes.end(), more.begin(), more.end());
  for (const linear_hash& hash : hashes) {
    if (hash.buckets < 2 || hash.buckets > 16) {
      continue;
    }
    SCOPED_TRACE(testing::PrintToString(hash));
    const std::uint64_t last =
        std::max<std::uint64_t>(6 * (hash.buckets * hash.buckets + 64), 5000);
    own_walk own(hash);
    while (own.n < last) {
      own.draw();
    }
    std::vector<record> found;
    const auto keep = [&found](const record& r) {
      found.push_back(r);
      return true;
    };
    ASSERT_EQ(hashspread::detail::records_by_descent(hash, last, keep, {}, true),
              hashspread::detail::descent_result::whole);
    ASSERT_EQ(found, own.records);
    found.clear();
    ASSERT_TRUE(hashspread::for_each_record(hash, last, keep));
    ASSERT_EQ(found, own.records);
  }
}

INSTANTIATE_TEST_SUITE_P(maps, new_map, testing::ValuesIn(map_cases()));

// n from 0 to the last, spread over the bits, with the last itself.
// cppcheck-suppress constParameter ; engine() advances it: cppcheck misreads the call
// cppcheck-suppress constParameterReference ; (cppcheck 2.17's name)
std::vector<std::uint64_t> far_n(unsigned word, std::mt19937_64& engine) {
  const std::uint64_t last = word == 64 ? all_ones : std::uint64_t{1} << 32;
  std::vector<std::uint64_t> each{0, 1, last};
  for (unsigned bits = 3; bits < word; bits += 7) {
    each.push_back((std::uint64_t{1} << bits) + engine() % (std::uint64_t{1} << bits));
  }
  return each;
}

// The first records up to `last`, at most `most` of them.
std::vector<record> first_records(const linear_hash& hash, std::uint64_t last, std::size_t most) {
  std::vector<record> found;
  hashspread::for_each_record(hash, last, [&found, most](const record& r) {
    found.push_back(r);
    return found.size() < most;
  });
  return found;
}

// Two hashes whose buckets are the same at every draw: the same counts, worst spreads and first
// records at every n.
void expect_alike(const linear_hash& one, const linear_hash& other, std::uint64_t n) {
  SCOPED_TRACE(testing::PrintToString(one) + " and " + testing::PrintToString(other) +
               ", n = " + std::to_string(n));
  ASSERT_EQ(hashspread::counts(one, n), hashspread::counts(other, n));
  if (one.buckets <= 16 && n != 0) {
    ASSERT_EQ(hashspread::worst_spread_reached(one, n), hashspread::worst_spread_reached(other, n));
    ASSERT_EQ(first_records(one, n, 40), first_records(other, n, 40));
  }
}

TEST(identity, the_range_of_2_to_the_k_buckets_is_the_top_k_bits) {
  std::mt19937_64 random(1);
  for (const unsigned word : {32U, 64U}) {
    const std::uint64_t mask = word == 64 ? all_ones : (std::uint64_t{1} << 32) - 1;
    for (unsigned round = 0; round < identity_rounds; ++round) {
      const std::uint64_t a = random() & mask;
      const std::uint64_t c = random() & mask;
      const auto k = static_cast<unsigned>(round * 5 % 17);
      for (const std::uint64_t n : far_n(word, random)) {
        ASSERT_NO_FATAL_FAILURE(
            expect_alike(hashspread::range_hash(a, c, std::uint64_t{1} << k, word),
                         hashspread::top_bits_hash(a, c, k, word), n));
      }
    }
  }
}

TEST(identity, a_window_at_the_top_is_the_top_bits_and_at_the_bottom_the_remainder) {
  std::mt19937_64 random(2);
  for (const unsigned word : {32U, 64U}) {
    const std::uint64_t mask = word == 64 ? all_ones : (std::uint64_t{1} << 32) - 1;
    for (unsigned round = 0; round < identity_rounds; ++round) {
      const std::uint64_t a = random() & mask;
      const std::uint64_t c = random() & mask;
      const auto k = static_cast<unsigned>(round * 5 % 17);
      const std::uint64_t b = std::uint64_t{1} << k;
      for (const std::uint64_t n : far_n(word, random)) {
        ASSERT_NO_FATAL_FAILURE(expect_alike(hashspread::window_hash(a, c, word - k, k, word),
                                             hashspread::top_bits_hash(a, c, k, word), n));
        ASSERT_NO_FATAL_FAILURE(
            expect_alike(hashspread::window_hash(a, c, 0, k, word), linear_hash{a, c, b, word}, n));
      }
    }
  }
}

// A 64-bit word with the modulus 2^32 is the 32-bit word, whose modulus is its own 2^32; and a
// modulus of 0 is the default's.
TEST(identity, the_modulus_of_the_word_is_the_default) {
  std::mt19937_64 random(3);
  const std::uint64_t two_32 = std::uint64_t{1} << 32;
  for (unsigned round = 0; round < identity_rounds; ++round) {
    const std::uint64_t a = random() % two_32;
    const std::uint64_t c = random() % two_32;
    const std::uint64_t b = round % 4 == 0 ? 1 + random() % 65536 : 1 + random() % 16;
    for (const bucket_map map : {bucket_map::remainder, bucket_map::range}) {
      const linear_hash default_32{a, c, b, 32, map};
      const linear_hash zero_modulus{a, c, b, 32, map, 0, 0};
      // 2^32 is a modulus only in the 64-bit word: the same values, below 2^32.
      const linear_hash wide{a, c, b, 64, map, 0, two_32};
      for (const std::uint64_t n : far_n(32, random)) {
        ASSERT_NO_FATAL_FAILURE(expect_alike(default_32, zero_modulus, n));
        ASSERT_NO_FATAL_FAILURE(expect_alike(default_32, wide, n));
      }
    }
  }
}

// A hash of every map, from the random numbers: its modulus, when it has one, 2 up to the word.
// cppcheck-suppress constParameter ; engine() advances it: cppcheck misreads the call
// cppcheck-suppress constParameterReference ; (cppcheck 2.17's name)
linear_hash random_hash(std::mt19937_64& engine, unsigned word, bucket_map map) {
  const std::uint64_t word_most = word == 64 ? all_ones : (std::uint64_t{1} << 32) - 1;
  std::uint64_t modulus = 0;
  if ((map == bucket_map::remainder || map == bucket_map::range) && engine() % 2 == 0) {
    modulus = 2 + engine() % (word_most - 1);
  }
  const std::uint64_t most = modulus == 0 ? word_most : modulus - 1;
  const std::uint64_t a = most == all_ones ? engine() : engine() % (most + 1);
  const std::uint64_t c = most == all_ones ? engine() : engine() % (most + 1);
  if (map == bucket_map::window) {
    const auto k = static_cast<unsigned>(engine() % 17);
    return hashspread::window_hash(a, c, static_cast<unsigned>(engine() % (word - k + 1)), k, word);
  }
  return {a, c, 1 + engine() % 65536, word, map, 0, modulus};
}

TEST(identity, the_counts_add_up_to_n) {
  std::mt19937_64 random(4);
  for (const unsigned word : {32U, 64U}) {
    for (const bucket_map map : {bucket_map::remainder, bucket_map::range, bucket_map::window}) {
      for (unsigned round = 0; round < identity_rounds; ++round) {
        const linear_hash hash = random_hash(random, word, map);
        for (const std::uint64_t n : far_n(word, random)) {
          std::uint64_t sum = 0;
          for (const std::uint64_t count : hashspread::counts(hash, n)) {
            sum += count;
          }
          ASSERT_EQ(sum, n) << testing::PrintToString(hash);
        }
      }
    }
  }
}

// Over whole periods of an A prime to P, each value below P comes once a period: the counts are
// those of the values 0 … P − 1, times the periods, whatever C.
TEST(identity, every_value_below_a_prime_comes_once_a_period) {
  std::mt19937_64 random(5);
  struct prime_in_word {
    std::uint64_t p = 0;
    unsigned word = 32;
  };
  for (const prime_in_word of :
       {prime_in_word{10007, 32}, prime_in_word{10007, 64}, prime_in_word{largest_prime_32, 32},
        prime_in_word{largest_prime_32, 64}, prime_in_word{mersenne_61, 64},
        prime_in_word{largest_prime_64, 64}}) {
    const std::uint64_t last = of.word == 64 ? all_ones : std::uint64_t{1} << 32;
    for (unsigned round = 0; round < 6; ++round) {
      const std::uint64_t a = 1 + random() % (of.p - 1);
      const std::uint64_t c = random() % of.p;
      const std::uint64_t b = round % 2 == 0 ? 1 + random() % 16 : 1 + random() % 65536;
      const std::uint64_t periods = round < 3 ? 1 : 1 + random() % (last / of.p);
      // The values v < P with v mod B = r, and with ⌊v·B / P⌋ = r: from ⌈r·P / B⌉ on, where
      // r·P = r·⌊P / B⌋·B + r·(P mod B) keeps every product in 64 bits.
      std::vector<std::uint64_t> remainders(b, 0);
      std::vector<std::uint64_t> ranges(b, 0);
      const auto range_start = [&of, b](std::uint64_t r) {
        return r * (of.p / b) + (r * (of.p % b) + b - 1) / b;
      };
      for (std::uint64_t r = 0; r < b; ++r) {
        remainders[r] = r < of.p ? ((of.p - 1 - r) / b + 1) * periods : 0;
        ranges[r] = (range_start(r + 1) - range_start(r)) * periods;
      }
      const std::uint64_t n = of.p * periods;
      const linear_hash remainder{a, c, b, of.word, bucket_map::remainder, 0, of.p};
      const linear_hash range{a, c, b, of.word, bucket_map::range, 0, of.p};
      ASSERT_EQ(hashspread::counts(remainder, n), remainders) << testing::PrintToString(remainder);
      ASSERT_EQ(hashspread::counts(range, n), ranges) << testing::PrintToString(range);
    }
  }
}

// Each refusal names what it refuses and the value, through every call that takes a hash.
TEST(refused, each_bad_combination_by_name) {
  struct refusal {
    linear_hash hash{};
    std::string message;
  };
  const refusal refusals[] = {
      {{1, 0, 10, 32, bucket_map::remainder, 0, 1}, "the modulus is not from 2 to 4294967295: 1"},
      {{1, 0, 10, 32, bucket_map::range, 0, std::uint64_t{1} << 32},
       "the modulus is not from 2 to 4294967295: 4294967296"},
      {{1, 0, 10, 64, bucket_map::range, 0, 1},
       "the modulus is not from 2 to 18446744073709551615: 1"},
      {{10007, 0, 10, 32, bucket_map::remainder, 0, 10007},
       "the multiplier is not from 0 to 10006: 10007"},
      {{1, 10008, 10, 64, bucket_map::range, 0, 10007}, "the addend is not from 0 to 10006: 10008"},
      {{1, 0, 16, 32, bucket_map::top_bits, 0, 10007},
       "the top bits take no modulus but 0, for 2^w: 10007"},
      {{1, 0, 16, 64, bucket_map::window, 4, 10007},
       "a window takes no modulus but 0, for 2^w: 10007"},
      {{1, 0, 12, 32, bucket_map::window, 4}, "the buckets of a window are not a power of two: 12"},
      {{1, 0, 16, 32, bucket_map::window, 29}, "the window's shift is not from 0 to 28: 29"},
      {{1, 0, 65536, 64, bucket_map::window, 49}, "the window's shift is not from 0 to 48: 49"},
      {{1, 0, 1, 32, bucket_map::window, 33}, "the window's shift is not from 0 to 32: 33"},
      {{1, 0, 10, 32, bucket_map::remainder, 3},
       "the shift is not 0, and the map is not a window: 3"},
      {{1, 0, 16, 32, bucket_map::top_bits, 1},
       "the shift is not 0, and the map is not a window: 1"},
      {{1, 0, 10, 64, bucket_map::range, 5}, "the shift is not 0, and the map is not a window: 5"},
      {{1, 0, 65537, 64, bucket_map::range}, "the buckets are not from 1 to 65536: 65537"},
      {{1, 0, 0, 32, bucket_map::range, 0, 7}, "the buckets are not from 1 to 65536: 0"},
      // NOLINTNEXTLINE(clang-analyzer-optin.core.EnumCastOutOfRange): a map it must refuse
      {{1, 0, 10, 32, bucket_map{4}},
       "the bucket map is not the remainder, the top bits, the range or a window: 4"},
  };
  const auto every = [](const record&) { return true; };
  for (const refusal& each : refusals) {
    SCOPED_TRACE(testing::PrintToString(each.hash));
    const std::string expected = "hashspread: " + each.message;
    try {
      hashspread::check_hash(each.hash);
      ADD_FAILURE() << "not refused";
    } catch (const std::invalid_argument& refused) {
      EXPECT_EQ(refused.what(), expected);
    }
    EXPECT_THROW(static_cast<void>(hashspread::counts(each.hash, 5)), std::invalid_argument);
    EXPECT_THROW(static_cast<void>(hashspread::closed_form_counts(each.hash, 5)),
                 std::invalid_argument);
    EXPECT_THROW(static_cast<void>(hashspread::walked_counts(each.hash, 5)), std::invalid_argument);
    EXPECT_THROW(static_cast<void>(hashspread::worst_spread(each.hash, 5)), std::invalid_argument);
    EXPECT_THROW(static_cast<void>(hashspread::worst_spread_reached(each.hash, 5)),
                 std::invalid_argument);
    EXPECT_THROW(hashspread::for_each_record(each.hash, 5, every), std::invalid_argument);
  }
}

TEST(refused, by_the_helpers_naming_the_value) {
  const auto message = [](const auto& make) -> std::string {
    try {
      static_cast<void>(make());
    } catch (const std::invalid_argument& refused) {
      return refused.what();
    }
    return "nothing refused";
  };
  EXPECT_EQ(message([] { return hashspread::range_hash(1, 0, 0); }),
            "hashspread: the buckets are not from 1 to 65536: 0");
  EXPECT_EQ(message([] { return hashspread::range_hash(1, 0, 65537, 64, 10007); }),
            "hashspread: the buckets are not from 1 to 65536: 65537");
  EXPECT_EQ(message([] { return hashspread::window_hash(1, 0, 0, 17); }),
            "hashspread: the window's bits are not from 0 to 16: 17");
  EXPECT_EQ(message([] { return hashspread::window_hash(1, 0, 17, 16); }),
            "hashspread: the window's shift plus its bits pass the word: 17");
  EXPECT_EQ(message([] { return hashspread::window_hash(1, 0, 65, 0, 64); }),
            "hashspread: the window's shift plus its bits pass the word: 65");
  // The largest each takes.
  EXPECT_EQ(hashspread::range_hash(1, 2, 65536, 64, largest_prime_64),
            (linear_hash{1, 2, 65536, 64, bucket_map::range, 0, largest_prime_64}));
  EXPECT_EQ(hashspread::window_hash(1, 2, 48, 16, 64),
            (linear_hash{1, 2, 65536, 64, bucket_map::window, 48, 0}));
  EXPECT_NO_THROW(hashspread::check_hash(hashspread::window_hash(1, 2, 48, 16, 64)));
  EXPECT_NO_THROW(hashspread::check_hash(hashspread::window_hash(1, 2, 32, 0, 32)));
  EXPECT_NO_THROW(hashspread::check_hash(
      {all_ones - 1, all_ones - 1, 7, 64, bucket_map::remainder, 0, all_ones}));
}

}  // namespace
