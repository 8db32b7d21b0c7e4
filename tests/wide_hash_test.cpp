// The tally of the top bits (h >> (w − K), 2^K buckets) in either word, and of h mod B in a 64-bit
// word, against references that do not share its arithmetic: the draws made one by one by this
// test, at every n of a slice at the start and around the first wrap; at the end of the 32-bit
// period, what the period itself gives; for A = 1 and A = 2^w − 1 at any n, what a run of
// consecutive values gives. Random hashes follow from a fixed seed. Then the edges of the top
// bits and of a walk: K past 16, K = 0, the draw after the last n. This file is built twice:
// against the library as built, and against the one whose 128-bit numbers are 64-bit halves,
// each build checking that its library stands on the 128-bit type it is meant to.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "edge_slices.h"
#include "hashspread/linear_hash.hpp"
#include "hashspread/walk.hpp"
#include "wide_word.h"

namespace hashspread {
// Found by the tests' messages beside linear_hash itself.
void PrintTo(const linear_hash& hash, std::ostream* out);
void PrintTo(const linear_hash& hash, std::ostream* out) {
  *out << "w = " << hash.word << ", A = " << hash.multiplier << ", C = " << hash.addend
       << (hash.map == bucket_map::top_bits ? ", K = " : ", B = ")
       << (hash.map == bucket_map::top_bits ? std::countr_zero(hash.buckets) : hash.buckets);
}
}  // namespace hashspread

namespace {

using hashspread::bucket_map;
using hashspread::closed_form_counts;
using hashspread::linear_hash;
using counts = std::vector<std::uint64_t>;

constexpr std::uint64_t all_ones = ~std::uint64_t{0};
constexpr std::uint64_t golden_32 = 2654435769U;
constexpr std::uint64_t golden_64 = 11400714819323198485U;

std::uint64_t word_mask(const linear_hash& hash) {
  return hash.word == 64 ? all_ones : (std::uint64_t{1} << 32) - 1;
}

unsigned top_bits_of(const linear_hash& hash) {
  return static_cast<unsigned>(std::countr_zero(hash.buckets));
}

// The bucket of a value, written out from the definition.
std::uint64_t bucket_of(const linear_hash& hash, std::uint64_t value) {
  if (hash.map == bucket_map::remainder) {
    return value % hash.buckets;
  }
  const unsigned k = top_bits_of(hash);
  return k == 0 ? 0 : value >> (hash.word - k);
}

// The draws one by one, this test's own: value (A·i + C) mod 2^w.
class reference_walk {
 public:
  explicit reference_walk(const linear_hash& hash)
      : hash_(hash), value_(hash.addend), counts_(hash.buckets, 0) {}
  void walk_to(std::uint64_t n) {
    for (; draws_ < n; ++draws_) {
      ++counts_[bucket_of(hash_, value_)];
      value_ = (value_ + hash_.multiplier) & word_mask(hash_);
    }
  }
  const counts& tally() const { return counts_; }

 private:
  linear_hash hash_;
  std::uint64_t draws_ = 0;
  std::uint64_t value_ = 0;
  counts counts_{};
};

void expect_every_n_walked(const linear_hash& hash, std::uint64_t first, std::uint64_t last) {
  reference_walk walk(hash);
  for (std::uint64_t n = first; n <= last; ++n) {
    walk.walk_to(n);
    ASSERT_EQ(closed_form_counts(hash, n), walk.tally()) << "n = " << n;
  }
}

// The first draw whose value has wrapped, ⌈(2^w − C) / A⌉; 0 for A = 0, which never wraps.
std::uint64_t first_wrap(const linear_hash& hash) {
  if (hash.multiplier == 0) {
    return 0;
  }
  // ⌈(2^w − C) / A⌉ = ⌊(2^w − 1 − C) / A⌋ + 1, which needs no 2^64.
  return (word_mask(hash) - hash.addend) / hash.multiplier + 1;
}

// How many values of [low, high) (high > low, high up to 2^64 as 0) land in each bucket, added
// to `into`: by the buckets' own edges, not by the closed form's path.
void add_run(const linear_hash& hash, std::uint64_t low, std::uint64_t high, counts& into) {
  const std::uint64_t length = high - low;  // wraps to the right length for high = 2^64
  if (hash.map == bucket_map::remainder) {
    const std::uint64_t b = hash.buckets;
    for (std::uint64_t r = 0; r < b; ++r) {
      // The values ≡ r in [low, low + length): from the first of them on, one in every b.
      const std::uint64_t first_offset = (r + b - low % b) % b;
      into[r] += first_offset < length ? (length - first_offset - 1) / b + 1 : 0;
    }
    return;
  }
  const unsigned k = top_bits_of(hash);
  if (k == 0) {
    into[0] += length;
    return;
  }
  const unsigned width = hash.word - k;  // each bucket holds 2^width values
  const std::uint64_t last = low + (length - 1);
  for (std::uint64_t bucket = low >> width; bucket <= (last >> width); ++bucket) {
    const std::uint64_t start = std::max(low, bucket << width);
    const std::uint64_t end = std::min(last, ((bucket + 1) << width) - 1);
    into[bucket] += end - start + 1;
  }
}

// With A = 1 the values C, C + 1, … are a run; with A = 2^w − 1 the run C − n + 1 … C. A run
// that passes 2^w is two.
counts of_a_run(const linear_hash& hash, std::uint64_t n) {
  counts tally(hash.buckets, 0);
  if (n == 0) {
    return tally;
  }
  const std::uint64_t mask = word_mask(hash);
  const std::uint64_t low = hash.multiplier == 1 ? hash.addend : (hash.addend - (n - 1)) & mask;
  const std::uint64_t room = mask - low;  // the values after low up to 2^w − 1
  if (n - 1 > room) {
    add_run(hash, low, mask + 1, tally);  // mask + 1 is 2^64 as 0 in a 64-bit word
    add_run(hash, 0, (n - 1) - room, tally);
  } else {
    add_run(hash, low, low + n, tally);
  }
  return tally;
}

// The whole 32-bit period, 2^32 draws: with A = 2^s·u, u odd, the values are the 2^(32−s)
// numbers ≡ C (mod 2^s) below 2^32, each drawn 2^s times.
counts whole_period(const linear_hash& hash) {
  const int s = hash.multiplier == 0 ? 32 : std::countr_zero(hash.multiplier);
  const std::uint64_t spacing = std::uint64_t{1} << s;
  counts period(hash.buckets, 0);
  if (32 - s > 20) {
    // So many values that every interval of 2^(32−K) ≥ 2^s holds as many of them.
    for (std::uint64_t& each : period) {
      each = (std::uint64_t{1} << 32) / hash.buckets;
    }
    return period;
  }
  for (std::uint64_t v = hash.addend % spacing; v < (std::uint64_t{1} << 32); v += spacing) {
    period[bucket_of(hash, v)] += spacing;
  }
  return period;
}

class edge_hash : public testing::TestWithParam<linear_hash> {};

TEST_P(edge_hash, matches_the_walk_at_the_start_and_around_the_first_wrap) {
  const linear_hash& hash = GetParam();
  check_start_and_first_wrap(hash, first_wrap(hash),
                             [&hash](std::uint64_t first, std::uint64_t last) {
                               expect_every_n_walked(hash, first, last);
                             });
}

// The rows whose values make runs, A = 1 and 2^w − 1.
class run_hash : public edge_hash {};

TEST_P(run_hash, matches_a_run_of_values_at_any_n) {
  const linear_hash& hash = GetParam();
  const std::uint64_t most = hashspread::most_draws(hash);
  for (const std::uint64_t n :
       {std::uint64_t{1} << 31, most / 3, most / 2 + 12345, most - 1, most}) {
    EXPECT_EQ(closed_form_counts(hash, n), of_a_run(hash, n)) << "n = " << n;
  }
}

// The rows of the 32-bit word: a 64-bit one has no period to reach.
class period_hash : public edge_hash {};

TEST_P(period_hash, matches_the_period_at_its_last_n) {
  const linear_hash& hash = GetParam();
  const std::uint64_t period = std::uint64_t{1} << 32;
  for (const std::uint64_t k : {0U, 1U, 2U, 7U, 4096U}) {
    counts left = whole_period(hash);
    for (std::uint64_t i = period - k; i < period; ++i) {
      --left[bucket_of(hash, (hash.multiplier * i + hash.addend) & word_mask(hash))];
    }
    EXPECT_EQ(closed_form_counts(hash, period - k), left) << "k = " << k;
  }
}

// The multipliers 0, 1, 2^w − 1, both golden-ratio ones, an even one and the program's; the
// addends 0 and 2^w − 1; the top bits K = 0, 1, 4, 10, 16 in both words, and in the 64-bit word
// the remainders B = 1, 2, 3, 7, 10, 16, 1000, 4093, 65536 and 6. Then for the top bits the
// multipliers 2^(w−K), 3·2^(w−K) and 6·2^(w−K) below 2^w: A is the step of the top bits, or a
// multiple of it, where the path of ⌊(A·i + C) / 2^(w−K)⌋ starts with p = q or p > q.
std::vector<linear_hash> edge_hashes() {
  std::vector<linear_hash> hashes;
  for (const unsigned word : {32U, 64U}) {
    const std::uint64_t largest = word == 64 ? all_ones : (std::uint64_t{1} << 32) - 1;
    for (const unsigned k : {1U, 4U, 10U, 16U}) {
      for (const std::uint64_t times : {1U, 3U, 6U}) {
        if (times >= (std::uint64_t{1} << k)) {
          continue;  // times·2^(w−K) would be 2^w or more
        }
        for (const std::uint64_t addend : {std::uint64_t{0}, largest}) {
          hashes.push_back(hashspread::top_bits_hash(times << (word - k), addend, k, word));
        }
      }
    }
    const std::vector<std::uint64_t> multipliers =
        word == 64
            ? std::vector<std::uint64_t>{0, 1, largest, golden_64, golden_32, golden_64 - 1, 52223}
            : std::vector<std::uint64_t>{
                  0, 1, largest, golden_32, golden_64 & largest, golden_32 - 1, 52223};
    for (const std::uint64_t multiplier : multipliers) {
      for (const std::uint64_t addend : {std::uint64_t{0}, largest}) {
        for (const unsigned k : {0U, 1U, 4U, 10U, 16U}) {
          hashes.push_back(hashspread::top_bits_hash(multiplier, addend, k, word));
        }
        if (word == 64) {
          for (const std::uint64_t buckets : {1U, 2U, 3U, 7U, 10U, 16U, 1000U, 4093U, 65536U, 6U}) {
            hashes.push_back({multiplier, addend, buckets, 64, bucket_map::remainder});
          }
        }
      }
    }
  }
  return hashes;
}

// The test's name: W…_A…_C…_K… or _B….
std::string name_of(const testing::TestParamInfo<linear_hash>& info) {
  const linear_hash& hash = info.param;
  std::ostringstream name;
  name << 'W' << hash.word << "_A" << hash.multiplier << "_C" << hash.addend;
  if (hash.map == bucket_map::top_bits) {
    name << "_K" << top_bits_of(hash);
  } else {
    name << "_B" << hash.buckets;
  }
  return name.str();
}

// The top bits of a 64-bit word at its last n, 2^64 − 1: with A = 2^s·u, u odd and s <= 64 − K,
// the 2^64 draws of the whole period fill each of the 2^K buckets with 2^(64−K), and the last
// draw, of the value C − A, is the one not made.
class period_64_hash : public edge_hash {};

TEST_P(period_64_hash, matches_the_period_less_its_last_draw_at_the_last_n) {
  const linear_hash& hash = GetParam();
  const unsigned k = top_bits_of(hash);
  counts expected(hash.buckets, std::uint64_t{1} << (64 - k));
  --expected[bucket_of(hash, hash.addend - hash.multiplier)];
  EXPECT_EQ(closed_form_counts(hash, all_ones), expected);
}

std::vector<linear_hash> rows_where(bool (*keep)(const linear_hash&)) {
  std::vector<linear_hash> kept;
  for (const linear_hash& hash : edge_hashes()) {
    if (keep(hash)) {
      kept.push_back(hash);
    }
  }
  return kept;
}

bool makes_runs(const linear_hash& hash) {
  return hash.multiplier == 1 || hash.multiplier == word_mask(hash);
}
bool has_32_bits(const linear_hash& hash) { return hash.word == 32; }
bool fills_64_bit_top_bits_evenly(const linear_hash& hash) {
  return hash.word == 64 && hash.map == bucket_map::top_bits && hash.buckets > 1 &&
         hash.multiplier != 0 &&
         static_cast<unsigned>(std::countr_zero(hash.multiplier)) <= 64 - top_bits_of(hash);
}

INSTANTIATE_TEST_SUITE_P(table, edge_hash, testing::ValuesIn(edge_hashes()), name_of);
INSTANTIATE_TEST_SUITE_P(table, run_hash, testing::ValuesIn(rows_where(makes_runs)), name_of);
INSTANTIATE_TEST_SUITE_P(table, period_hash, testing::ValuesIn(rows_where(has_32_bits)), name_of);
INSTANTIATE_TEST_SUITE_P(table, period_64_hash,
                         testing::ValuesIn(rows_where(fills_64_bit_top_bits_evenly)), name_of);

// How many random hashes to try: a few hundred in the suite; more where the environment asks
// (WIDE_HASH_TEST_RANDOM, for a long run by hand).
int random_hash_count() {
  const char* const asked = std::getenv("WIDE_HASH_TEST_RANDOM");  // NOLINT(concurrency-mt-unsafe)
  return asked != nullptr ? std::atoi(asked) : 400;                // NOLINT(cert-err34-c)
}

// A random hash of either word and either map, from a fixed seed.
// cppcheck-suppress constParameterReference ; each draw from `random` moves it on
linear_hash random_hash(std::mt19937_64& random, int k) {
  const unsigned word = k % 2 == 0 ? 32 : 64;
  const std::uint64_t mask = word == 64 ? all_ones : (std::uint64_t{1} << 32) - 1;
  const std::uint64_t multiplier = random() & mask;
  const std::uint64_t addend = random() & mask;
  if (k % 4 < 2) {
    return hashspread::top_bits_hash(multiplier, addend, static_cast<unsigned>(random() % 17),
                                     word);
  }
  const std::uint64_t buckets = k % 8 < 6 ? 1 + random() % 40 : 1 + random() % 65536;
  return {multiplier, addend, buckets, word, bucket_map::remainder};
}

TEST(random_hashes, match_the_walk_at_random_n) {
  std::mt19937_64 random(20261226);
  for (int k = 0; k < random_hash_count(); ++k) {
    const linear_hash hash = random_hash(random, k);
    const std::uint64_t n = random() % 1000000 / (k % 3 == 0 ? 1 : 100);
    reference_walk walk(hash);
    walk.walk_to(n);
    ASSERT_EQ(closed_form_counts(hash, n), walk.tally())
        << testing::PrintToString(hash) << ", n = " << n;
    ASSERT_EQ(hashspread::counts(hash, n), walk.tally())
        << testing::PrintToString(hash) << ", n = " << n;
  }
}

// Far from the start: WIDE_HASH_TEST_FAR hashes (none in the suite) at n up to 2^34, each a walk
// of seconds, for a long run by hand; WIDE_HASH_TEST_FAR_PART=i/m takes the i-th of m shares of
// them, so that m processes share the run.
TEST(random_hashes, match_the_walk_far_out_when_asked) {
  // Each read once, before any thread.
  // NOLINTNEXTLINE(concurrency-mt-unsafe)
  const char* const asked = std::getenv("WIDE_HASH_TEST_FAR");
  const int far = asked != nullptr ? static_cast<int>(std::strtol(asked, nullptr, 10)) : 0;
  // NOLINTNEXTLINE(concurrency-mt-unsafe)
  const char* const part = std::getenv("WIDE_HASH_TEST_FAR_PART");
  if (far == 0) {
    GTEST_SKIP() << "WIDE_HASH_TEST_FAR is not set";
  }
  int share = 0;
  int shares = 1;
  if (part != nullptr) {
    char* end = nullptr;
    share = static_cast<int>(std::strtol(part, &end, 10));
    ASSERT_EQ(*end, '/') << "WIDE_HASH_TEST_FAR_PART=i/m";
    shares = static_cast<int>(std::strtol(end + 1, &end, 10));
    ASSERT_TRUE(*end == '\0' && share >= 0 && share < shares) << "WIDE_HASH_TEST_FAR_PART=i/m";
  }
  std::mt19937_64 random(34);
  int checked = 0;
  for (int k = 0; k < far; ++k) {
    const linear_hash hash = random_hash(random, k);
    const std::uint64_t n = random() % (hashspread::most_draws(hash) < (std::uint64_t{1} << 34)
                                            ? hashspread::most_draws(hash) + 1
                                            : std::uint64_t{1} << 34);
    if (k % shares != share) {
      continue;
    }
    reference_walk walk(hash);
    walk.walk_to(n);
    ASSERT_EQ(hashspread::counts(hash, n), walk.tally())
        << testing::PrintToString(hash) << ", n = " << n;
    ++checked;
  }
  std::printf("checked %d hashes far out\n", checked);
}

// What a call refuses, by its message.
template <typename call_type>
std::string refusal_of(const call_type& call) {
  try {
    call();
  } catch (const std::invalid_argument& refusal) {
    return refusal.what();
  }
  return "nothing refused";
}

// 2^16 buckets are the most: a K past 16 is refused by its own value, whatever a shift of it
// would make (2^17, or nothing sensible from 64 on).
static_assert(hashspread::top_bits_hash(1, 0, hashspread::most_top_bits).buckets == 65536,
              "top_bits_hash is still a constant expression where it answers");

TEST(top_bits_hash, takes_up_to_16_top_bits_and_refuses_more_by_their_number) {
  for (const unsigned word : {32U, 64U}) {
    // A multiplier of the top bits' step draws each bucket once in turn.
    const linear_hash most =
        hashspread::top_bits_hash(std::uint64_t{1} << (word - 16), 0, 16, word);
    EXPECT_EQ(most.buckets, 65536U);
    EXPECT_EQ(closed_form_counts(most, 65536), counts(65536, 1)) << "w = " << word;
    for (const unsigned k : {17U, 64U, 65U, 4294967295U}) {
      EXPECT_EQ(refusal_of([&] { static_cast<void>(hashspread::top_bits_hash(1, 0, k, word)); }),
                "hashspread: the top bits are not from 0 to 16: " + std::to_string(k))
          << "w = " << word;
    }
  }
}

// K = 0 is one bucket, whose top bits are no bits at all: every draw lands in bucket 0, in
// either word (a shift by the whole word would be no shift on most processors, and the value
// itself the bucket). Values 0, 1, 2 keep a wrong bucket within reach of the counts.
TEST(walk, of_no_top_bits_draws_into_bucket_0) {
  for (const unsigned word : {32U, 64U}) {
    hashspread::walk draws(hashspread::top_bits_hash(1, 0, 0, word));
    for (std::uint64_t made = 1; made <= 3; ++made) {
      EXPECT_EQ(draws.draw(), 0U) << "w = " << word << ", draw " << made;
      EXPECT_EQ(draws.counts(), counts{made}) << "w = " << word << ", draw " << made;
    }
  }
}

// A walk ends at the last n of its word, 2^32 or 2^64 − 1: the draw after it is refused and
// counts nothing, and the draw before it is made.
TEST(walk, draws_up_to_the_last_n_of_its_word_and_refuses_more) {
  const std::vector<linear_hash> hashes = {{golden_32, 5, 1000},
                                           hashspread::top_bits_hash(golden_32, 0, 10),
                                           {golden_64, 5, 1000, 64, bucket_map::remainder},
                                           hashspread::top_bits_hash(golden_64, 0, 10, 64)};
  for (const linear_hash& hash : hashes) {
    const std::uint64_t last = hashspread::most_draws(hash);
    hashspread::walk draws(hash, last - 1);
    const std::uint64_t last_bucket =
        bucket_of(hash, (hash.multiplier * (last - 1) + hash.addend) & word_mask(hash));
    counts after = draws.counts();
    ++after[last_bucket];
    EXPECT_EQ(draws.draw(), last_bucket) << testing::PrintToString(hash);
    EXPECT_EQ(draws.counts(), after) << testing::PrintToString(hash);
    EXPECT_FALSE(draws.can_draw()) << testing::PrintToString(hash);
    const std::string expected = "hashspread: the draw is not from 0 to " +
                                 std::to_string(last - 1) + ": " + std::to_string(last);
    EXPECT_EQ(refusal_of([&] { draws.draw(); }), expected) << testing::PrintToString(hash);
    EXPECT_EQ(draws.counts(), after) << testing::PrintToString(hash);
    EXPECT_EQ(draws.draws(), last) << testing::PrintToString(hash);
    hashspread::walk at_the_end(hash, last);
    EXPECT_EQ(refusal_of([&] { at_the_end.draw(); }), expected) << testing::PrintToString(hash);
    EXPECT_EQ(at_the_end.counts(), after) << testing::PrintToString(hash);
  }
}

// Each build of this test stands on the 128-bit type its library is made with: the build for 64-bit
// halves must not quietly test the compiler's __int128 again.
TEST(wide_word, is_the_one_this_build_is_meant_to_test) {
  constexpr bool halves =
      std::is_same_v<hashspread::detail::uint128, hashspread::detail::portable_uint128>;
#if defined(WIDE_HASH_TEST_PORTABLE)
  EXPECT_TRUE(halves) << "the library in 64-bit halves is built on the compiler's __int128";
#elif defined(__SIZEOF_INT128__)
  EXPECT_FALSE(halves) << "the library is built on 64-bit halves where __int128 is at hand";
#else
  EXPECT_TRUE(halves) << "no __int128 here, yet the library is not built on 64-bit halves";
#endif
}

}  // namespace
