// Times the tally of any linear hash (the library, hashspread/linear_hash.hpp) at B = 10, 1000 and
// 65536 buckets: its closed form at the last n of the period and over n drawn uniformly from 0 …
// 2^32, beside the walk over the draws at that last n, and prints for each how many times faster
// the closed form answers (medians).
//
// Then, for each word (32, 64) and map (h mod B with B = 10, 1000, 65536; the top K bits with K =
// 4, 10, 16), with the program's multiplier and the golden one, the closed form, the walk and
// counts() side by side: at n = 256·B, around the last n that counts() walks to, and at the
// largest n (the closed form and counts() only: a walk there takes seconds, or centuries). Its
// table gives counts() over the cheaper of the two at each n.
//
// Last, the other maps with the golden multipliers and C = 0: the range ⌊h·B / M⌋ at B = 10,
// 1000, 65536 and a window (h >> 8) mod 2^K at K = 4, 10, 16 in both words, and h mod B with a
// prime modulus, P32 = 2^32 − 5 or P61 = 2^61 − 1 (with the range too at B = 10): the closed
// form over seeded n drawn from the whole word and at the largest n, beside the walk and the
// closed form at n = 2^28, each against its target per n.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "cheaper_way.h"
#include "hashspread.h"
#include "hashspread/linear_hash.hpp"
#include "median_keeper.h"

namespace {

const std::vector<std::int64_t> bucket_counts_timed = {10, 1000, 65536};
// The program's multiplier and addend, and an odd golden-ratio multiplier, whose Euclid chain with
// 2^32 is among the longest there are.
constexpr std::uint32_t program_multiplier = hash_multiplier;
constexpr std::uint32_t golden_multiplier = 2654435769U;
constexpr std::uint64_t last_n = hashspread::period - 1;

hashspread::linear_hash hash_of(std::int64_t multiplier, std::int64_t buckets) {
  return {static_cast<std::uint32_t>(multiplier), hash_addend, static_cast<std::uint32_t>(buckets)};
}

// 256 seeded draws from 0 … 2^32, taken in turn: the same n in every run.
std::vector<std::uint64_t> uniform_draws() {
  std::mt19937_64 random(20261225);
  std::uniform_int_distribution<std::uint64_t> anywhere(0, hashspread::period);
  std::vector<std::uint64_t> draws(256);
  for (std::uint64_t& draw : draws) {
    draw = anywhere(random);
  }
  return draws;
}

void closed_form_at_last_n(benchmark::State& state) {
  const hashspread::linear_hash hash = hash_of(state.range(0), state.range(1));
  for (auto _ : state) {
    std::vector<std::uint64_t> each = hashspread::closed_form_counts(hash, last_n);
    benchmark::DoNotOptimize(each);
  }
}

void closed_form_uniform(benchmark::State& state) {
  const hashspread::linear_hash hash = hash_of(state.range(0), state.range(1));
  const std::vector<std::uint64_t> draws = uniform_draws();
  std::size_t next = 0;
  for (auto _ : state) {
    std::vector<std::uint64_t> each = hashspread::closed_form_counts(hash, draws[next]);
    benchmark::DoNotOptimize(each);
    next = (next + 1) % draws.size();
  }
}

void walk_at_last_n(benchmark::State& state) {
  const hashspread::linear_hash hash = hash_of(state.range(0), state.range(1));
  for (auto _ : state) {
    std::vector<std::uint64_t> each = hashspread::walked_counts(hash, last_n);
    benchmark::DoNotOptimize(each);
  }
}

void each_hash(benchmark::internal::Benchmark* b) {
  for (const std::int64_t multiplier : {program_multiplier, golden_multiplier}) {
    for (const std::int64_t buckets : bucket_counts_timed) {
      b->Args({multiplier, buckets});
    }
  }
  b->Repetitions(5)->ReportAggregatesOnly(true);
}

// The walk takes seconds at the last n: once for each bucket count, with the program's multiplier.
void each_bucket_count(benchmark::internal::Benchmark* b) {
  for (const std::int64_t buckets : bucket_counts_timed) {
    b->Args({program_multiplier, buckets});
  }
  b->Repetitions(3)->Iterations(1)->ReportAggregatesOnly(true);
}

BENCHMARK(closed_form_at_last_n)->Apply(each_hash)->Unit(benchmark::kMicrosecond);
BENCHMARK(closed_form_uniform)->Apply(each_hash)->Unit(benchmark::kMicrosecond);
BENCHMARK(walk_at_last_n)->Apply(each_bucket_count)->Unit(benchmark::kMillisecond);

void print_ratios(const median_keeper& medians) {
  std::printf("\n%12s %8s %20s %18s %14s %16s\n", "multiplier", "buckets", "closed, last n (us)",
              "closed, uniform (us)", "walk (ms)", "walk / closed");
  for (const std::int64_t multiplier : {program_multiplier, golden_multiplier}) {
    for (const std::int64_t buckets : bucket_counts_timed) {
      const std::string args = std::to_string(multiplier) + "/" + std::to_string(buckets);
      const double last = medians.median("closed_form_at_last_n", args);
      const double uniform = medians.median("closed_form_uniform", args);
      const double walk = medians.median(
          "walk_at_last_n", std::to_string(program_multiplier) + "/" + std::to_string(buckets));
      if (last == 0 || uniform == 0) {
        continue;
      }
      std::printf("%12lld %8lld %20.3f %18.3f", static_cast<long long>(multiplier),
                  static_cast<long long>(buckets), last * 1e6, uniform * 1e6);
      if (walk == 0) {
        std::printf(" %14s %16s\n", "-", "-");
      } else {
        std::printf(" %14.1f %15.0fx\n", walk * 1e3, walk / last);
      }
    }
  }
  std::printf(
      "(medians; addend 94399; last n = 4294967295; uniform: n drawn from 0 ... 2^32; walk: the\n"
      " draws one by one at the last n, with the program's multiplier and that many buckets)\n");
}

// The side-by-side benchmarks: one hash and its points of n.
struct side_by_side {
  std::string name;  // "32/mod/10/program"
  hashspread::linear_hash hash;
  std::vector<std::uint64_t> walked_n;  // where all three are timed
  std::uint64_t largest_n = 0;          // the closed form and counts() alone
};

std::vector<side_by_side> side_by_side_hashes() {
  struct multiplier {
    const char* name = "";
    std::uint64_t of_32 = 0;
    std::uint64_t of_64 = 0;
  };
  const multiplier multipliers[] = {{"program", program_multiplier, program_multiplier},
                                    {"golden", golden_multiplier, 11400714819323198485U}};
  std::vector<side_by_side> hashes;
  for (const unsigned word : {32U, 64U}) {
    for (const hashspread::bucket_map map :
         {hashspread::bucket_map::remainder, hashspread::bucket_map::top_bits}) {
      const bool remainder = map == hashspread::bucket_map::remainder;
      for (const std::uint64_t size : remainder ? std::vector<std::uint64_t>{10, 1000, 65536}
                                                : std::vector<std::uint64_t>{4, 10, 16}) {
        for (const multiplier& a : multipliers) {
          side_by_side one;
          one.hash = {word == 32 ? a.of_32 : a.of_64, hash_addend,
                      remainder ? size : std::uint64_t{1} << size, word, map};
          one.name = std::to_string(word) + (remainder ? "/mod/" : "/top/") + std::to_string(size) +
                     "/" + a.name;
          const std::uint64_t last = hashspread::detail::last_walked(one.hash);
          one.walked_n = {last / 2, last, last + 1, 2 * last, 256 * one.hash.buckets};
          std::sort(one.walked_n.begin(), one.walked_n.end());
          one.walked_n.erase(std::unique(one.walked_n.begin(), one.walked_n.end()),
                             one.walked_n.end());
          one.largest_n = word == 32 ? hashspread::period - 1 : ~std::uint64_t{0};
          hashes.push_back(one);
        }
      }
    }
  }
  return hashes;
}

// What a run of these benchmarks is named: "walked_counts/32/mod/10/program/2560".
std::string benchmark_name(const char* way, const side_by_side& one, std::uint64_t n) {
  return std::string(way) + "/" + one.name + "/" + std::to_string(n);
}

using tally_function = std::vector<std::uint64_t> (*)(const hashspread::linear_hash&,
                                                      std::uint64_t);

void register_tally(const char* way, tally_function way_of_counting, const side_by_side& one,
                    std::uint64_t n) {
  const hashspread::linear_hash hash = one.hash;
  benchmark::RegisterBenchmark(benchmark_name(way, one, n).c_str(),
                               // cppcheck-suppress constParameter ; its loop needs it non-const
                               // cppcheck-suppress constParameterReference ; (cppcheck 2.17's name)
                               [hash, n, way_of_counting](benchmark::State& state) {
                                 for (auto _ : state) {
                                   std::vector<std::uint64_t> each = way_of_counting(hash, n);
                                   benchmark::DoNotOptimize(each);
                                 }
                               })
      ->Unit(benchmark::kMicrosecond)
      ->MinTime(0.05)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
}

void register_side_by_side(const std::vector<side_by_side>& hashes) {
  for (const side_by_side& one : hashes) {
    for (const std::uint64_t n : one.walked_n) {
      register_tally("walked_counts", hashspread::walked_counts, one, n);
      register_tally("closed_form_counts", hashspread::closed_form_counts, one, n);
      register_tally("counts", hashspread::counts, one, n);
    }
    register_tally("closed_form_counts", hashspread::closed_form_counts, one, one.largest_n);
    register_tally("counts", hashspread::counts, one, one.largest_n);
  }
}

void print_side_by_side(const median_keeper& medians, const std::vector<side_by_side>& hashes) {
  std::printf("\n%-22s %20s %6s %12s %12s %12s %9s\n", "word/map/B or K/A", "n", "way", "walk (us)",
              "closed (us)", "counts (us)", "/ cheaper");
  double worst = 0;
  for (const side_by_side& one : hashes) {
    std::vector<std::uint64_t> all_n = one.walked_n;
    all_n.push_back(one.largest_n);
    for (const std::uint64_t n : all_n) {
      const double walk = medians.median(benchmark_name("walked_counts", one, n), "");
      const double closed = medians.median(benchmark_name("closed_form_counts", one, n), "");
      const double counted = medians.median(benchmark_name("counts", one, n), "");
      if (closed == 0 || counted == 0) {
        continue;
      }
      std::printf("%-22s %20llu %6s", one.name.c_str(), static_cast<unsigned long long>(n),
                  hashspread::detail::walks(one.hash, n) ? "walk" : "closed");
      if (walk == 0) {
        std::printf(" %12s %12.3f %12.3f %9s\n", "-", closed * 1e6, counted * 1e6, "-");
        continue;
      }
      const double ratio = counted / std::min(walk, closed);
      worst = std::max(worst, ratio);
      std::printf(" %12.3f %12.3f %12.3f %9.2f\n", walk * 1e6, closed * 1e6, counted * 1e6, ratio);
    }
  }
  std::printf(
      "(medians of 5; addend 94399; A: the program's 52223 or the golden 2654435769 (32 bits),\n"
      " 11400714819323198485 (64); n: half of, at and past the last n counts() walks to, twice "
      "it,\n"
      " 256 B, and the largest; way: the one counts() takes; / cheaper: counts() over the cheaper\n"
      " of the walk and the closed form at that n, at most %.2f here)\n",
      worst);
}

// The other maps, each with the most its closed form may take per n (0: none set).
struct other_map {
  std::string name;  // "64/range/10", "32/window/8/4", "64/mod/P61/10"
  hashspread::linear_hash hash;
  double target_seconds = 0;
};

constexpr std::uint64_t golden_64 = 11400714819323198485U;
constexpr std::uint64_t prime_32 = 4294967291U;                      // 2^32 − 5
constexpr std::uint64_t mersenne_61 = (std::uint64_t{1} << 61) - 1;  // 2^61 − 1
// The golden multiplier must be below the modulus: for 2^61 − 1 the one nearest P / φ, as
// 11400714819323198485 is for 2^64 (2^32 − 5 keeps 2654435769, which is below it).
constexpr std::uint64_t golden_61 = 1425089352415399810U;
constexpr unsigned window_shift = 8;
// Where the walk and the closed form are timed side by side: a fifth of a second of walk.
constexpr std::uint64_t side_by_side_n = std::uint64_t{1} << 28;

// The target per n: 5 µs at B = 10 or K = 4 (3 µs for the range in the 32-bit word), 1 ms at
// B = 1000 or K = 10, none at 65536 buckets nor for h mod 10 with the 32-bit prime.
double target_of(const hashspread::linear_hash& hash) {
  if (hash.buckets == 1000 || hash.buckets == 1024) {
    return 1e-3;
  }
  if (hash.buckets == 10 && hash.map == hashspread::bucket_map::range) {
    return hash.word == 32 ? 3e-6 : 5e-6;
  }
  if (hash.buckets == 16 || (hash.buckets == 10 && hash.modulus == mersenne_61)) {
    return 5e-6;
  }
  return 0;
}

std::vector<other_map> other_maps() {
  std::vector<other_map> maps;
  const auto add = [&maps](std::string name, const hashspread::linear_hash& hash) {
    maps.push_back({std::move(name), hash, target_of(hash)});
  };
  for (const unsigned word : {32U, 64U}) {
    const std::uint64_t golden = word == 32 ? golden_multiplier : golden_64;
    const std::string in_word = std::to_string(word);
    for (const std::uint64_t buckets : {10U, 1000U, 65536U}) {
      add(in_word + "/range/" + std::to_string(buckets),
          hashspread::range_hash(golden, 0, buckets, word));
    }
    for (const unsigned bits : {4U, 10U, 16U}) {
      add(in_word + "/window/" + std::to_string(window_shift) + "/" + std::to_string(bits),
          hashspread::window_hash(golden, 0, window_shift, bits, word));
    }
  }
  for (const unsigned word : {32U, 64U}) {
    const std::uint64_t prime = word == 32 ? prime_32 : mersenne_61;
    const std::uint64_t golden = word == 32 ? golden_multiplier : golden_61;
    const std::string in_word = std::to_string(word) + (word == 32 ? "/mod/P32/" : "/mod/P61/");
    for (const std::uint64_t buckets : {10U, 1000U, 65536U}) {
      add(in_word + std::to_string(buckets),
          {golden, 0, buckets, word, hashspread::bucket_map::remainder, 0, prime});
    }
  }
  add("64/range/P61/10", hashspread::range_hash(golden_61, 0, 10, 64, mersenne_61));
  return maps;
}

// 256 seeded draws from 0 … most_draws(hash): the same n in every run.
std::vector<std::uint64_t> draws_over_word(const hashspread::linear_hash& hash) {
  std::mt19937_64 random(20270104);
  std::uniform_int_distribution<std::uint64_t> anywhere(0, hashspread::most_draws(hash));
  std::vector<std::uint64_t> draws(256);
  for (std::uint64_t& draw : draws) {
    draw = anywhere(random);
  }
  return draws;
}

void register_other_map(const other_map& one) {
  const hashspread::linear_hash hash = one.hash;
  benchmark::RegisterBenchmark(("other/closed_uniform/" + one.name).c_str(),
                               // cppcheck-suppress constParameter ; its loop needs it non-const
                               // cppcheck-suppress constParameterReference ; (cppcheck 2.17's name)
                               [hash](benchmark::State& state) {
                                 const std::vector<std::uint64_t> draws = draws_over_word(hash);
                                 std::size_t next = 0;
                                 for (auto _ : state) {
                                   std::vector<std::uint64_t> each =
                                       hashspread::closed_form_counts(hash, draws[next]);
                                   benchmark::DoNotOptimize(each);
                                   next = (next + 1) % draws.size();
                                 }
                               })
      ->Unit(benchmark::kMicrosecond)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
  const auto register_at = [&hash, &one](const char* way, tally_function way_of_counting,
                                         std::uint64_t n, bool walked) {
    benchmark::internal::Benchmark* timed = benchmark::RegisterBenchmark(
        ("other/" + std::string(way) + "/" + one.name).c_str(),
        // cppcheck-suppress constParameter ; its loop needs it non-const
        // cppcheck-suppress constParameterReference ; (cppcheck 2.17's name)
        [hash, n, way_of_counting](benchmark::State& state) {
          for (auto _ : state) {
            std::vector<std::uint64_t> each = way_of_counting(hash, n);
            benchmark::DoNotOptimize(each);
          }
        });
    timed->Unit(benchmark::kMicrosecond)->Repetitions(walked ? 3 : 5)->ReportAggregatesOnly(true);
    if (walked) {
      timed->Iterations(1);
    }
  };
  register_at("closed_largest", hashspread::closed_form_counts, hashspread::most_draws(hash),
              false);
  register_at("closed_2^28", hashspread::closed_form_counts, side_by_side_n, false);
  register_at("walked_2^28", hashspread::walked_counts, side_by_side_n, true);
}

void print_other_maps(const median_keeper& medians, const std::vector<other_map>& maps) {
  std::printf("\n%-16s %20s %13s %13s %12s %13s %12s %11s %6s\n", "word/map/B|S/K", "A",
              "uniform (us)", "largest (us)", "target (us)", "walk 2^28 (ms)", "closed (us)",
              "walk/closed", "meets");
  unsigned met = 0;
  unsigned set = 0;
  for (const other_map& one : maps) {
    const double uniform = medians.median("other/closed_uniform/" + one.name, "");
    const double largest = medians.median("other/closed_largest/" + one.name, "");
    const double walk = medians.median("other/walked_2^28/" + one.name, "");
    const double closed = medians.median("other/closed_2^28/" + one.name, "");
    if (uniform == 0 || largest == 0) {
      continue;
    }
    std::printf("%-16s %20llu %13.3f %13.3f", one.name.c_str(),
                static_cast<unsigned long long>(one.hash.multiplier), uniform * 1e6, largest * 1e6);
    if (one.target_seconds == 0) {
      std::printf(" %12s", "-");
    } else {
      std::printf(" %12.0f", one.target_seconds * 1e6);
    }
    if (walk == 0 || closed == 0) {
      std::printf(" %13s %12s %11s", "-", "-", "-");
    } else {
      std::printf(" %13.1f %12.3f %10.0fx", walk * 1e3, closed * 1e6, walk / closed);
    }
    if (one.target_seconds == 0) {
      std::printf(" %6s\n", "-");
      continue;
    }
    const bool meets = std::max(uniform, largest) <= one.target_seconds;
    ++set;
    met += meets ? 1 : 0;
    std::printf(" %6s\n", meets ? "yes" : "NO");
  }
  std::printf(
      "(medians of 5, the walk's of 3; C = 0; A: the golden multiplier of the word, or of P for\n"
      " 2^61 - 1; window: S = 8; P32 = 4294967291, P61 = 2^61 - 1; uniform: the closed form over\n"
      " n drawn from 0 ... the largest n; meets: both closed forms at most the target; %u of %u\n"
      " targets met)\n",
      met, set);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<side_by_side> hashes = side_by_side_hashes();
  register_side_by_side(hashes);
  const std::vector<other_map> maps = other_maps();
  for (const other_map& one : maps) {
    register_other_map(one);
  }
  return run_benchmarks(argc, argv, [&hashes, &maps](const median_keeper& medians) {
    print_ratios(medians);
    print_side_by_side(medians, hashes);
    print_other_maps(medians, maps);
  });
}
