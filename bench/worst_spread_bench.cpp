// Times worst_spread (hashspread/worst_spread.hpp) for the 64-bit golden hash,
// A = 11400714819323198485 and C = 0, at n = 2^32 and n = 2^64 − 1, with h mod B for B = 10, 64,
// 256, 1024 and the top K bits for K = 4, 6, 8, 10: each a warm query, one after another in one
// process. Prints the medians beside the target for each size, and the pair tables' peak: the
// most segments' tables alive at once, B + B² numbers of 8 bytes each. Then, where worst_spread
// turns from the walk to the tables (n = 32·B² + 512, detail::walks_worst), both ways timed for
// the 32- and 64-bit golden hashes in both maps, B = 2 to 1024, and the walk over the tables.
// The same golden hash with the range ⌊h·B / 2^64⌋ at B = 10 and 64, the window (h >> 8) mod 16,
// and h mod 10 with the modulus 2^61 − 1 (A the golden one of P) join the first table; then the
// records of the range at B = 10 up to 2^64 − 1 by for_each_record, its first call in the process
// and warm ones.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "hashspread/linear_hash.hpp"
#include "hashspread/records.hpp"
#include "hashspread/worst_spread.hpp"
#include "median_keeper.h"
#include "worst_spread.h"

namespace {

constexpr std::uint64_t golden_64 = 11400714819323198485U;
constexpr std::uint64_t mersenne_61 = (std::uint64_t{1} << 61) - 1;
// The multiplier nearest P / φ for P = 2^61 − 1, as golden_64 is for 2^64 (which is past P).
constexpr std::uint64_t golden_61 = 1425089352415399810U;

struct timed_hash {
  std::string name;
  hashspread::linear_hash hash{};
  double target_seconds = 0;  // at n = 2^64 − 1; 0 for none
};

std::vector<timed_hash> timed_hashes() {
  return {{"mod/10", {golden_64, 0, 10, 64}, 50e-6},
          {"mod/64", {golden_64, 0, 64, 64}, 1e-3},
          {"mod/256", {golden_64, 0, 256, 64}, 20e-3},
          {"mod/1024", {golden_64, 0, 1024, 64}, 1.0},
          {"top/4", hashspread::top_bits_hash(golden_64, 0, 4, 64), 50e-6},
          {"top/6", hashspread::top_bits_hash(golden_64, 0, 6, 64), 1e-3},
          {"top/8", hashspread::top_bits_hash(golden_64, 0, 8, 64), 20e-3},
          {"top/10", hashspread::top_bits_hash(golden_64, 0, 10, 64), 1.0},
          {"range/10", hashspread::range_hash(golden_64, 0, 10, 64), 0},
          {"range/64", hashspread::range_hash(golden_64, 0, 64, 64), 0},
          {"win/8/4", hashspread::window_hash(golden_64, 0, 8, 4, 64), 0},
          {"P61/10", {golden_61, 0, 10, 64, hashspread::bucket_map::remainder, 0, mersenne_61}, 0}};
}

// The records of the 64-bit golden hash's range at B = 10 up to 2^64 − 1, as hashspread-records
// prints them for --range 10 18446744073709551615: how many there are.
const hashspread::linear_hash records_hash = hashspread::range_hash(golden_64, 0, 10, 64);
constexpr std::uint64_t records_last = ~std::uint64_t{0};

std::size_t records_of_range() {
  std::size_t found = 0;
  static_cast<void>(
      hashspread::for_each_record(records_hash, records_last, [&found](const hashspread::record&) {
        ++found;
        return true;
      }));
  return found;
}

void register_records() {
  benchmark::RegisterBenchmark("records/range/10/2^64-1",
                               // cppcheck-suppress constParameter ; its loop needs it non-const
                               // cppcheck-suppress constParameterReference ; (cppcheck 2.17's name)
                               [](benchmark::State& state) {
                                 for (auto _ : state) {
                                   benchmark::DoNotOptimize(records_of_range());
                                 }
                               })
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
}

struct first_records {
  std::size_t found = 0;
  double seconds = 0;
};

// The records' first call, before anything else in the process has touched the library.
first_records time_first_records() {
  const auto start = std::chrono::steady_clock::now();
  const std::size_t found = records_of_range();
  return {found, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

void print_records(const median_keeper& medians, const first_records& first) {
  const double warm = medians.median("records/range/10/2^64-1", "");
  std::printf(
      "\nrecords of the range at B = 10, A = %llu, C = 0, up to 2^64 - 1: %zu records;\n"
      "first call in the process %.3f ms, warm median of 5 %.3f ms (target: 50 ms as a whole "
      "process)\n",
      static_cast<unsigned long long>(golden_64), first.found, first.seconds * 1e3, warm * 1e3);
}

struct timed_n {
  const char* name = "";
  std::uint64_t n = 0;
};

constexpr timed_n timed_ns[] = {{"2^32", std::uint64_t{1} << 32}, {"2^64-1", ~std::uint64_t{0}}};

std::string benchmark_name(const timed_hash& one, const timed_n& at) {
  return "worst_spread/" + one.name + "/" + at.name;
}

void register_one(const timed_hash& one, const timed_n& at) {
  const hashspread::linear_hash hash = one.hash;
  const std::uint64_t n = at.n;
  benchmark::RegisterBenchmark(benchmark_name(one, at).c_str(),
                               // cppcheck-suppress constParameter ; its loop needs it non-const
                               // cppcheck-suppress constParameterReference ; (cppcheck 2.17's name)
                               [hash, n](benchmark::State& state) {
                                 for (auto _ : state) {
                                   benchmark::DoNotOptimize(hashspread::worst_spread(hash, n));
                                 }
                               })
      ->Unit(benchmark::kMicrosecond)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
}

// worst_spread_reached at the last n, which takes the first n from the tables up to 256 buckets
// and by bisection past them.
void register_reached(const timed_hash& one) {
  const hashspread::linear_hash hash = one.hash;
  benchmark::RegisterBenchmark(
      ("worst_spread_reached/" + one.name).c_str(),
      // cppcheck-suppress constParameter ; its loop needs it non-const
      // cppcheck-suppress constParameterReference ; (cppcheck 2.17's name)
      [hash](benchmark::State& state) {
        for (auto _ : state) {
          benchmark::DoNotOptimize(hashspread::worst_spread_reached(hash, timed_ns[1].n));
        }
      })
      ->Unit(benchmark::kMicrosecond)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
}

std::vector<timed_hash> crossing_hashes() {
  std::vector<timed_hash> hashes;
  for (const unsigned word : {32U, 64U}) {
    const std::uint64_t golden = word == 32 ? 2654435769U : golden_64;
    const std::string in_word = std::to_string(word);
    for (const unsigned bits : {1U, 4U, 6U, 8U, 10U}) {
      const std::uint64_t buckets = std::uint64_t{1} << bits;
      hashes.push_back({in_word + "/mod/" + std::to_string(buckets), {golden, 0, buckets, word}});
      hashes.push_back({in_word + "/top/" + std::to_string(bits),
                        hashspread::top_bits_hash(golden, 0, bits, word)});
    }
    hashes.push_back({in_word + "/mod/10", {golden, 0, 10, word}});
  }
  return hashes;
}

std::uint64_t crossing_n(const hashspread::linear_hash& hash) {
  return 32 * hash.buckets * hash.buckets + 512;
}

void register_crossing(const timed_hash& one) {
  const hashspread::linear_hash hash = one.hash;
  const std::uint64_t n = crossing_n(hash);
  benchmark::RegisterBenchmark(
      ("crossing/walked/" + one.name).c_str(),
      // cppcheck-suppress constParameter ; its loop needs it non-const
      // cppcheck-suppress constParameterReference ; (cppcheck 2.17's name)
      [hash, n](benchmark::State& state) {
        for (auto _ : state) {
          benchmark::DoNotOptimize(hashspread::walked_worst_spread(hash, n));
        }
      })
      ->Unit(benchmark::kMicrosecond)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark(
      ("crossing/tabled/" + one.name).c_str(),
      // cppcheck-suppress constParameter ; its loop needs it non-const
      // cppcheck-suppress constParameterReference ; (cppcheck 2.17's name)
      [hash, n](benchmark::State& state) {
        for (auto _ : state) {
          benchmark::DoNotOptimize(hashspread::tabled_worst_spread(hash, n));
        }
      })
      ->Unit(benchmark::kMicrosecond)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
}

void print_crossing(const median_keeper& medians, const std::vector<timed_hash>& hashes) {
  std::printf("\n%-12s %10s %12s %12s %12s\n", "word/map/B|K", "n", "walked (us)", "tabled (us)",
              "walk/tables");
  for (const timed_hash& one : hashes) {
    const double walked = medians.median("crossing/walked/" + one.name, "");
    const double tabled = medians.median("crossing/tabled/" + one.name, "");
    if (walked == 0 || tabled == 0) {
      continue;
    }
    std::printf("%-12s %10llu %12.1f %12.1f %12.2f\n", one.name.c_str(),
                static_cast<unsigned long long>(crossing_n(one.hash)), walked * 1e6, tabled * 1e6,
                walked / tabled);
  }
  std::printf(
      "(medians of 5 repetitions, warm; at n = 32 B^2 + 512 worst_spread walks, past it\n"
      " it takes the tables)\n");
}

void print_table(const median_keeper& medians, const std::vector<timed_hash>& hashes) {
  std::printf("\n%-9s %7s %12s %13s %12s %10s %8s %12s %14s\n", "map/B|K", "worst", "at 2^32 (us)",
              "at 2^64-1 (us)", "target (us)", "of target", "tables", "peak (MiB)", "reached (us)");
  for (const timed_hash& one : hashes) {
    const double at_32 = medians.median(benchmark_name(one, timed_ns[0]), "");
    const double at_64 = medians.median(benchmark_name(one, timed_ns[1]), "");
    if (at_32 == 0 && at_64 == 0) {
      continue;
    }
    const hashspread::detail::tabled_worst found =
        hashspread::detail::tabled_worst_of(one.hash, timed_ns[1].n);
    const double b = static_cast<double>(one.hash.buckets);
    const double peak = static_cast<double>(found.most_tables) * (b + b * b) * 8 / (1 << 20);
    const double reached = medians.median("worst_spread_reached/" + one.name, "");
    std::printf("%-9s %7llu %12.1f %13.1f", one.name.c_str(),
                static_cast<unsigned long long>(found.spread), at_32 * 1e6, at_64 * 1e6);
    if (one.target_seconds == 0) {
      std::printf(" %12s %10s", "-", "-");
    } else {
      std::printf(" %12.0f %10.2f", one.target_seconds * 1e6, at_64 / one.target_seconds);
    }
    std::printf(" %8zu %12.1f %14.1f\n", found.most_tables, peak, reached * 1e6);
  }
  std::printf(
      "(medians of 5 repetitions, warm; the 64-bit golden hash, C = 0; range: floor(h B / 2^64);\n"
      " win/8/4: (h >> 8) mod 16; P61/10: h mod 10 with P = 2^61 - 1, A = %llu; worst: at\n"
      " 2^64 - 1; of target: the median at 2^64 - 1 over the target, - where none is set; tables\n"
      " and peak: at 2^64 - 1; reached: worst_spread_reached at 2^64 - 1, 0 where not run)\n",
      static_cast<unsigned long long>(golden_61));
}

}  // namespace

int main(int argc, char** argv) {
  const first_records first = time_first_records();
  const std::vector<timed_hash> hashes = timed_hashes();
  for (const timed_hash& one : hashes) {
    for (const timed_n& at : timed_ns) {
      register_one(one, at);
    }
    if (one.hash.buckets <= 256) {
      register_reached(one);  // past 256 buckets, a bisection of some 40 queries
    }
  }
  const std::vector<timed_hash> crossing = crossing_hashes();
  for (const timed_hash& one : crossing) {
    register_crossing(one);
  }
  register_records();
  return run_benchmarks(argc, argv, [&hashes, &crossing, &first](const median_keeper& medians) {
    print_table(medians, hashes);
    print_crossing(medians, crossing);
    print_records(medians, first);
  });
}
