// Times the tally and its report beside the draw-by-draw loop, what one would write instead, at
// the same n, and prints for each n how many times faster the program answers (medians).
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
  ~discarded_output() { static_cast<void>(std::fclose(file_)); }  // /dev/null: nothing is lost
  discarded_output(const discarded_output&) = delete;
  discarded_output& operator=(const discarded_output&) = delete;
  std::FILE* get() const { return file_; }

 private:
  std::FILE* file_;
};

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
    if (!write_report(counts, out.get())) {
      state.SkipWithError("the report could not be written");
      break;
    }
  }
}

void draw_by_draw_answer(benchmark::State& state) {
  const double n = static_cast<double>(state.range(0));
  const discarded_output out;
  for (auto _ : state) {
    bucket_counts counts = draw_by_draw_tally(n);
    benchmark::DoNotOptimize(counts);
    if (!write_report(counts, out.get())) {
      state.SkipWithError("the report could not be written");
      break;
    }
  }
}

void each_size(benchmark::internal::Benchmark* b) {
  for (const std::int64_t n : sizes) {
    b->Arg(n);
  }
  b->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(tally_alone)->Apply(each_size)->Unit(benchmark::kMicrosecond);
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
  std::printf("\n%12s %11s %12s %17s %13s %13s\n", "n", "tally (us)", "answer (us)",
              "draw by draw (ms)", "ratio answer", "ratio tally");
  for (const std::int64_t n : sizes) {
    const double alone = medians.median("tally_alone", n);
    const double answer = medians.median("hashspread_answer", n);
    const double reference = medians.median("draw_by_draw_answer", n);
    if (alone == 0 || answer == 0 || reference == 0) {
      continue;
    }
    std::printf("%12lld %11.3f %12.3f %17.3f %12.0fx %12.0fx\n", static_cast<long long>(n),
                alone * 1e6, answer * 1e6, reference * 1e3, reference / answer, reference / alone);
  }
  std::printf(
      "(medians; ratio answer and ratio tally = draw-by-draw answer time / hashspread's answer\n"
      " and tally time at the same n)\n");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  median_keeper reporter(::isatty(STDOUT_FILENO) != 0 ? benchmark::ConsoleReporter::OO_ColorTabular
                                                      : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  print_ratios(reporter);
  return 0;
}
