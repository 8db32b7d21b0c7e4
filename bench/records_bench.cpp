// Times the records' walk (the walk of for_each_record, on one thread, every draw from draw 0,
// which for_each_record takes where the descent would cost more) beside
// walked_counts over the same draws, for each word (32, 64) and map (h mod B with B = 10, 1000,
// 65536; the top K bits with K = 4, 10, 16) with the golden multiplier, and for hashes whose
// fullest bucket grows at every draw (A = 0, and the two slow commands hashspread-records had:
// the program's multiplier with the top 16 bits of a 64-bit word, and A = B = 65536), and prints
// both in ns a draw with the records over walked_counts (medians).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "hashspread/linear_hash.hpp"
#include "hashspread/records.hpp"
#include "median_keeper.h"
#include "record_descent.h"

namespace {

// Draws a run: enough that a run takes milliseconds, few enough for every row in seconds.
constexpr std::uint64_t draws_timed = std::uint64_t{1} << 22;

struct timed_hash {
  std::string name;
  hashspread::linear_hash hash{};
};

std::vector<timed_hash> timed_hashes() {
  std::vector<timed_hash> hashes;
  for (const unsigned word : {32U, 64U}) {
    const std::uint64_t golden = word == 32 ? 2654435769U : 11400714819323198485U;
    const std::string in_word = std::to_string(word);
    for (const std::uint64_t buckets : {10U, 1000U, 65536U}) {
      hashes.push_back(
          {in_word + "/mod/" + std::to_string(buckets) + "/golden", {golden, 0, buckets, word}});
    }
    for (const unsigned bits : {4U, 10U, 16U}) {
      hashes.push_back({in_word + "/top/" + std::to_string(bits) + "/golden",
                        hashspread::top_bits_hash(golden, 0, bits, word)});
    }
    // Every draw in one bucket: the fullest grows at each.
    hashes.push_back({in_word + "/mod/65536/0", {0, 94399, 65536, word}});
    hashes.push_back({in_word + "/top/16/0", hashspread::top_bits_hash(0, 94399, 16, word)});
  }
  hashes.push_back({"64/top/16/52223", hashspread::top_bits_hash(52223, 94399, 16, 64)});
  hashes.push_back({"32/mod/65536/65536", {65536, 94399, 65536}});
  return hashes;
}

std::string benchmark_name(const char* way, const timed_hash& one) {
  return std::string(way) + "/" + one.name;
}

void register_both(const timed_hash& one) {
  const hashspread::linear_hash hash = one.hash;
  benchmark::RegisterBenchmark(benchmark_name("walked_counts", one).c_str(),
                               // cppcheck-suppress constParameter ; its loop needs it non-const
                               // cppcheck-suppress constParameterReference ; (cppcheck 2.17's name)
                               [hash](benchmark::State& state) {
                                 for (auto _ : state) {
                                   std::vector<std::uint64_t> counts =
                                       hashspread::walked_counts(hash, draws_timed);
                                   benchmark::DoNotOptimize(counts);
                                 }
                               })
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark(benchmark_name("records", one).c_str(),
                               // cppcheck-suppress constParameter ; its loop needs it non-const
                               // cppcheck-suppress constParameterReference ; (cppcheck 2.17's name)
                               [hash](benchmark::State& state) {
                                 for (auto _ : state) {
                                   std::uint64_t found = 0;
                                   hashspread::detail::records_by_walk(
                                       hash, draws_timed,
                                       [&found](const hashspread::record&) {
                                         ++found;
                                         return true;
                                       },
                                       {});
                                   benchmark::DoNotOptimize(found);
                                 }
                               })
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(5)
      ->ReportAggregatesOnly(true);
}

void print_ratios(const median_keeper& medians, const std::vector<timed_hash>& hashes) {
  std::printf("\n%-20s %22s %16s %9s\n", "word/map/B or K/A", "walked_counts (ns/draw)",
              "records (ns/draw)", "ratio");
  const double per_draw = 1e9 / static_cast<double>(draws_timed);
  for (const timed_hash& one : hashes) {
    const double walked = medians.median(benchmark_name("walked_counts", one), "");
    const double recorded = medians.median(benchmark_name("records", one), "");
    if (walked == 0 || recorded == 0) {
      continue;
    }
    std::printf("%-20s %22.3f %16.3f %9.2f\n", one.name.c_str(), walked * per_draw,
                recorded * per_draw, recorded / walked);
  }
  std::printf(
      "(medians of 5 runs of %llu draws from draw 0, the records on one thread; A: the\n"
      " golden 2654435769 (32 bits) or 11400714819323198485 (64), or as named, C = 0 for\n"
      " the golden, 94399 for the others)\n",
      static_cast<unsigned long long>(draws_timed));
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<timed_hash> hashes = timed_hashes();
  for (const timed_hash& one : hashes) {
    register_both(one);
  }
  return run_benchmarks(argc, argv,
                        [&hashes](const median_keeper& medians) { print_ratios(medians, hashes); });
}
