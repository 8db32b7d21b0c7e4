// Times the tally of any linear hash (the library, hashspread/linear_hash.hpp) at B = 10, 1000 and
// 65536 buckets: its closed form at the last n of the period and over n drawn uniformly from 0 …
// 2^32, beside the walk over the draws at that last n, and prints for each how many times faster
// the closed form answers (medians).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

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
    std::vector<std::uint64_t> counts = hashspread::closed_form_counts(hash, last_n);
    benchmark::DoNotOptimize(counts);
  }
}

void closed_form_uniform(benchmark::State& state) {
  const hashspread::linear_hash hash = hash_of(state.range(0), state.range(1));
  const std::vector<std::uint64_t> draws = uniform_draws();
  std::size_t next = 0;
  for (auto _ : state) {
    std::vector<std::uint64_t> counts = hashspread::closed_form_counts(hash, draws[next]);
    benchmark::DoNotOptimize(counts);
    next = (next + 1) % draws.size();
  }
}

void walk_at_last_n(benchmark::State& state) {
  const hashspread::linear_hash hash = hash_of(state.range(0), state.range(1));
  for (auto _ : state) {
    std::vector<std::uint64_t> counts = hashspread::walked_counts(hash, last_n);
    benchmark::DoNotOptimize(counts);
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

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv, print_ratios); }
