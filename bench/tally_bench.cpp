// Times the tally and its report beside the draw-by-draw loop at the same n, and prints for
// each n how many times faster the program answers (medians of repeated runs).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "draw_by_draw.h"
#include "hashspread.h"

namespace {

const std::vector<std::int64_t> sizes = {10, 1000, 1000000, 100000000, 1000000000, 2147483647};

// The report goes to /dev/null: what is timed is the computing and the formatting.
class discarded_output {
 public:
  discarded_output() : file_(std::fopen("/dev/null", "w")) {}
  ~discarded_output() { std::fclose(file_); }
  discarded_output(const discarded_output&) = delete;
  discarded_output& operator=(const discarded_output&) = delete;
  std::FILE* get() const { return file_; }

 private:
  std::FILE* file_;
};

// The tally as it was before it shared its floor sums: two for each of the 10 × 5 classes of
// i mod 10 and wraps mod 5, a hundred in all. Kept to show what sharing them saves.
bucket_counts hundred_floor_sum_tally(std::uint64_t draws) {
  constexpr std::uint64_t value_range = std::uint64_t{1} << 32;
  bucket_counts counts{};
  for (std::uint64_t residue = 0; residue < 10; ++residue) {
    const std::uint64_t terms = (draws + 9 - residue) / 10;
    const auto fifths = [residue, terms](std::uint64_t shift) {
      return floor_sum(terms, 5 * value_range, 522230,
                       52223 * residue + 94399 + shift * value_range);
    };
    for (std::uint64_t wraps = 0; wraps < 5; ++wraps) {
      // 2^32 ≡ 6 (mod 10): each wrap moves the bucket by −6, that is by +4.
      counts[(52223 * residue + 94399 + 4 * wraps) % 10] +=
          static_cast<double>(fifths(5 - wraps) - fifths(4 - wraps));
    }
  }
  return counts;
}

void hundred_floor_sums(benchmark::State& state) {
  const double n = static_cast<double>(state.range(0));
  for (auto _ : state) {
    bucket_counts counts = hundred_floor_sum_tally(draws_for(n));
    benchmark::DoNotOptimize(counts);
  }
}

void tally_alone(benchmark::State& state) {
  const double n = static_cast<double>(state.range(0));
  for (auto _ : state) {
    bucket_counts counts = tally(draws_for(n));
    benchmark::DoNotOptimize(counts);
  }
}

void hashspread_answer(benchmark::State& state) {
  const double n = static_cast<double>(state.range(0));
  const discarded_output out;
  for (auto _ : state) {
    bucket_counts counts = tally(draws_for(n));
    benchmark::DoNotOptimize(counts);
    write_report(counts, out.get());
  }
}

void draw_by_draw_answer(benchmark::State& state) {
  const double n = static_cast<double>(state.range(0));
  const discarded_output out;
  for (auto _ : state) {
    bucket_counts counts = draw_by_draw_tally(n);
    benchmark::DoNotOptimize(counts);
    write_report(counts, out.get());
  }
}

void each_size(benchmark::internal::Benchmark* b) {
  for (const std::int64_t n : sizes) {
    b->Arg(n);
  }
  b->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(tally_alone)->Apply(each_size)->Unit(benchmark::kMicrosecond);
BENCHMARK(hundred_floor_sums)->Apply(each_size)->Unit(benchmark::kMicrosecond);
BENCHMARK(hashspread_answer)->Apply(each_size)->Unit(benchmark::kMicrosecond);
BENCHMARK(draw_by_draw_answer)
    ->Apply(each_size)
    ->Repetitions(3)
    ->MinTime(0.2)
    ->Unit(benchmark::kMillisecond);

// Keeps the median real time of every benchmark while the console shows them as usual.
class median_keeper : public benchmark::ConsoleReporter {
 public:
  explicit median_keeper(OutputOptions options) : ConsoleReporter(options) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name == "median") {
        medians_[run.run_name.function_name][run.run_name.args] =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Seconds, or 0 where that benchmark did not run.
  double median(const std::string& function, std::int64_t n) const {
    const auto by_function = medians_.find(function);
    if (by_function == medians_.end()) {
      return 0;
    }
    const auto by_n = by_function->second.find(std::to_string(n));
    return by_n == by_function->second.end() ? 0 : by_n->second;
  }

 private:
  std::map<std::string, std::map<std::string, double>> medians_;
};

void print_ratios(const median_keeper& medians) {
  std::printf("\n%12s %11s %11s %9s %12s %17s %13s %13s\n", "n", "tally (us)", "100 sums", "ratio",
              "answer (us)", "draw by draw (ms)", "ratio answer", "ratio tally");
  for (const std::int64_t n : sizes) {
    const double alone = medians.median("tally_alone", n);
    const double hundred = medians.median("hundred_floor_sums", n);
    const double answer = medians.median("hashspread_answer", n);
    const double reference = medians.median("draw_by_draw_answer", n);
    if (alone == 0 || hundred == 0 || answer == 0 || reference == 0) {
      continue;
    }
    std::printf("%12lld %11.3f %11.3f %9.2f %12.3f %17.3f %12.0fx %12.0fx\n",
                static_cast<long long>(n), alone * 1e6, hundred * 1e6, alone / hundred,
                answer * 1e6, reference * 1e3, reference / answer, reference / alone);
  }
  std::printf(
      "(medians; ratio = tally / the former hundred-sum tally; ratio answer and ratio tally =\n"
      " draw-by-draw time / hashspread time at the same n)\n");
}

// The former tally must count what today's does, or comparing their times means nothing.
bool former_tally_agrees() {
  for (const std::int64_t n : sizes) {
    const std::uint64_t draws = draws_for(static_cast<double>(n));
    if (hundred_floor_sum_tally(draws) != tally(draws)) {
      std::fprintf(stderr, "the hundred-sum tally differs at n = %lld\n",
                   static_cast<long long>(n));
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv) || !former_tally_agrees()) {
    return 1;
  }
  median_keeper reporter(::isatty(STDOUT_FILENO) != 0 ? benchmark::ConsoleReporter::OO_ColorTabular
                                                      : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  print_ratios(reporter);
  return 0;
}
