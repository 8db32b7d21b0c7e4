// Where counts() walks and where it takes the closed form (library/cheaper_way.h), at n on either
// side of where bench/crossover timed the two ways crossing: at the largest n timed at which the
// walk cost at most 1/1.4 of the closed form, counts() must walk; at the first n from which the
// closed form cost at most 1/1.4 of the walk at every n timed, it must not. The crossings are
// measurements of this project's machine, the verdicts the rule's: a change to the rule that moves
// a crossing by twice fails here, while counts()'s answers, the same either way, cannot show it.
#include "cheaper_way.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "hashspread/linear_hash.hpp"

namespace {

using hashspread::bucket_map;
using hashspread::linear_hash;

struct measured_crossing {
  const char* name = "";
  linear_hash hash{};
  std::uint64_t walk_cheaper_at = 0;      // the walk cost at most 1/1.4 of the closed form here
  std::uint64_t closed_cheaper_from = 0;  // and the closed form of the walk, here and past it
};

void PrintTo(const measured_crossing& crossing, std::ostream* out) { *out << crossing.name; }

constexpr std::uint64_t addend = 94399;
constexpr std::uint64_t golden_32 = 2654435769U;
constexpr std::uint64_t golden_64 = 11400714819323198485U;
constexpr std::uint64_t two_31 = std::uint64_t{1} << 31;
constexpr std::uint64_t two_63 = std::uint64_t{1} << 63;

linear_hash remainder_of(std::uint64_t a, std::uint64_t buckets, unsigned word) {
  return {a, addend, buckets, word, bucket_map::remainder};
}

linear_hash top_bits_of(std::uint64_t a, unsigned k, unsigned word) {
  return {a, addend, std::uint64_t{1} << k, word, bucket_map::top_bits};
}

// `crossover fit 5` on a 15-core AMD EPYC, shared, 2027-01-04 (medians of 5 interleaved timings
// at n = 2^(j/2)): each way of the rule at least once (up to 16 buckets, up to 1024, past 1024 by
// the dry run), both words and maps, and the hashes whose walks were too long before.
const measured_crossing crossings[] = {
    {"32 mod 10 golden", remainder_of(golden_32, 10, 32), 181, 724},
    {"64 mod 16 2^64-1", remainder_of(~std::uint64_t{0}, 16, 64), 91, 362},
    {"32 top 1 random", top_bits_of(0xcb4167c0, 1, 32), 91, 256},
    {"64 top 4 golden", top_bits_of(golden_64, 4, 64), 1024, 4096},
    {"32 top 4 golden", top_bits_of(golden_32, 4, 32), 724, 2048},
    {"64 mod 100 golden", remainder_of(golden_64, 100, 64), 1448, 4096},
    {"32 mod 1000 golden", remainder_of(golden_32, 1000, 32), 16384, 46341},
    {"64 mod 1000 2^63+1", remainder_of(two_63 + 1, 1000, 64), 5793, 16384},
    {"32 top 7 random", top_bits_of(0xc4bfab18, 7, 32), 4096, 11585},
    {"32 top 10 2^31+1", top_bits_of(two_31 + 1, 10, 32), 4096, 11585},
    {"32 top 16 2^31 (alternating walk)", top_bits_of(two_31, 16, 32), 524288, 1482910},
    {"64 top 16 2^63+1 (alternating walk)", top_bits_of(two_63 + 1, 16, 64), 524288, 1482910},
    {"64 top 13 random", top_bits_of(0x838bc1d1cb4167c0, 13, 64), 262144, 741455},
    {"64 top 16 golden", top_bits_of(golden_64, 16, 64), 1482910, 4194304},
    {"32 mod 65536 2^31+1", remainder_of(two_31 + 1, 65536, 32), 524288, 1482910},
    {"64 mod 65536 2^64-1", remainder_of(~std::uint64_t{0}, 65536, 64), 1048576, 2965821},
    {"32 mod 65536 golden", remainder_of(golden_32, 65536, 32), 1482910, 4194304},
};

// Up to 16 buckets the crossings lie at tallies of 40 to 400 ns, and the rule is fitted to each
// B and to the walk's step past 128 draws: points closer to them, the walk at most 1/1.25 of the
// closed form, and the closed form at most 1/1.25 of the walk from there on, in `crossover fit 5`
// on the same machine, 2027-01-04, by eighth octaves of n. Among them the hashes whose crossings
// the rule before missed by more (64 top 1 5ab00c08c4bfab18, where counts() took 1.54 times the
// cheaper way), B = 2 beside B = 3, and walks of one bucket draw after draw past the step.
const measured_crossing closer_crossings[] = {
    {"32 mod 2 random", remainder_of(0xce08e897, 2, 32), 108, 197},
    {"32 mod 3 random", remainder_of(0xce08e897, 3, 32), 128, 256},
    {"32 mod 10 random", remainder_of(0xc4bfab18, 10, 32), 140, 279},
    {"32 mod 16 random", remainder_of(0xce08e897, 16, 32), 279, 512},
    {"64 mod 3 2^63+1", remainder_of(two_63 + 1, 3, 64), 83, 166},
    {"64 mod 10 random", remainder_of(0x838bc1d1cb4167c0, 10, 64), 215, 431},
    {"64 mod 16 2^64-1", remainder_of(~std::uint64_t{0}, 16, 64), 128, 235},
    {"32 top 1 2^32-1 (repeated walk)", top_bits_of(0xffffffff, 1, 32), 140, 256},
    {"32 top 2 random", top_bits_of(0xcb4167c0, 2, 32), 279, 470},
    {"32 top 4 random", top_bits_of(0xce08e897, 4, 32), 861, 1722},
    {"64 top 1 random", top_bits_of(0x5ab00c08c4bfab18, 1, 64), 128, 256},
    {"64 top 1 other random", top_bits_of(0x838bc1d1cb4167c0, 1, 64), 91, 197},
    {"64 top 1 2^64-1 (repeated walk)", top_bits_of(~std::uint64_t{0}, 1, 64), 152, 304},
    {"64 top 4 golden", top_bits_of(golden_64, 4, 64), 1328, 2435},
    // 11 buckets, which crossover does not time, and whose segments hold 16 counts as at 16: the
    // walk and the closed form timed alone, the least of seven loops of 4000 calls (processor
    // time), 2027-01-04: 200.0 against 299.8 ns at n = 200, 392.2 against 299.0 at 440.
    {"32 mod 11 random (segments of 16 counts)", remainder_of(0xce08e897, 11, 32), 200, 440},
};

class cheaper_way : public testing::TestWithParam<measured_crossing> {};

TEST_P(cheaper_way, walks_below_the_measured_crossing_and_not_past_it) {
  const measured_crossing& crossing = GetParam();
  EXPECT_TRUE(hashspread::detail::walks(crossing.hash, crossing.walk_cheaper_at))
      << "n = " << crossing.walk_cheaper_at;
  EXPECT_FALSE(hashspread::detail::walks(crossing.hash, crossing.closed_cheaper_from))
      << "n = " << crossing.closed_cheaper_from;
}

INSTANTIATE_TEST_SUITE_P(measured, cheaper_way, testing::ValuesIn(crossings));
INSTANTIATE_TEST_SUITE_P(closer_up_to_16_buckets, cheaper_way, testing::ValuesIn(closer_crossings));

// The ends that no timing decides: one bucket is walked at any n (the walk adds n at once), and
// the largest n of each word is the closed form's.
TEST(cheaper_way_ends, one_bucket_walks_and_the_largest_n_is_closed) {
  EXPECT_TRUE(hashspread::detail::walks(remainder_of(golden_64, 1, 64), ~std::uint64_t{0}));
  for (const std::uint64_t buckets : {2U, 17U, 65536U}) {
    EXPECT_FALSE(
        hashspread::detail::walks(remainder_of(golden_32, buckets, 32), hashspread::period - 1))
        << buckets;
    EXPECT_FALSE(hashspread::detail::walks(remainder_of(golden_64, buckets, 64), ~std::uint64_t{0}))
        << buckets;
  }
}

}  // namespace
