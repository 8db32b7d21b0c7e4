// Times the tally and its report beside the draw-by-draw loop, what one would write instead, at
// the same n, and beside 1.2.0's tally; also over n drawn uniformly from 0 … 2^31. Prints for
// each n how many times faster the program answers, and today's tally against 1.2.0's (medians).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "draw_by_draw.h"
#include "hashspread.h"
#include "median_keeper.h"
#include "tally_1_2_0.h"

namespace {

const std::vector<std::int64_t> sizes = {10, 1000, 1000000, 100000000, 1000000000, 2147483647};
// The argument that stands for n drawn uniformly from 0 … 2^31, a new one for every tally.
constexpr std::int64_t uniform = -1;

// 4096 seeded draws from 0 … 2^31, taken in turn: the same n in every run.
std::vector<std::uint64_t> uniform_draws() {
  std::mt19937_64 random(20261224);
  std::uniform_int_distribution<std::uint64_t> anywhere(0, std::uint64_t{1} << 31);
  std::vector<std::uint64_t> draws(4096);
  for (std::uint64_t& draw : draws) {
    draw = anywhere(random);
  }
  return draws;
}

// The draws for a benchmark's argument: that n alone, or the uniform ones.
std::vector<std::uint64_t> draws_of(std::int64_t argument) {
  return argument == uniform ? uniform_draws()
                             : std::vector<std::uint64_t>{draws_for(static_cast<double>(argument))};
}

// The report goes to /dev/null: what is timed is the computing and the formatting.
class discarded_output {
 public:
  discarded_output() : file_(std::fopen("/dev/null", "w")) {}
  ~discarded_output() { static_cast<void>(std::fclose(file_)); }  // /dev/null: nothing is lost
  discarded_output(const discarded_output&) = delete;
  discarded_output& operator=(const discarded_output&) = delete;
  std::FILE* get() const { return file_; }

 private:
  std::FILE* file_ = nullptr;
};

template <bucket_counts (*tally_to_time)(std::uint64_t)>
void time_tally(benchmark::State& state) {
  const std::vector<std::uint64_t> draws = draws_of(state.range(0));
  std::size_t next = 0;
  for (auto _ : state) {
    bucket_counts counts = tally_to_time(draws[next]);
    benchmark::DoNotOptimize(counts);
    next = (next + 1) % draws.size();
  }
}

void tally_alone(benchmark::State& state) { time_tally<tally>(state); }
void tally_of_1_2_0(benchmark::State& state) {
  for (const std::uint64_t draws : draws_of(state.range(0))) {
    if (tally_1_2_0::tally(draws) != tally(draws)) {
      state.SkipWithError("1.2.0's tally differs from today's");
      return;
    }
  }
  time_tally<tally_1_2_0::tally>(state);
}

void hashspread_answer(benchmark::State& state) {
  const std::vector<std::uint64_t> draws = draws_of(state.range(0));
  std::size_t next = 0;
  const discarded_output out;
  for (auto _ : state) {
    bucket_counts counts = tally(draws[next]);
    next = (next + 1) % draws.size();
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

void each_size_and_uniform(benchmark::internal::Benchmark* b) {
  each_size(b);
  b->Arg(uniform);
}

BENCHMARK(tally_alone)->Apply(each_size_and_uniform)->Unit(benchmark::kMicrosecond);
BENCHMARK(tally_of_1_2_0)->Apply(each_size_and_uniform)->Unit(benchmark::kMicrosecond);
BENCHMARK(hashspread_answer)->Apply(each_size_and_uniform)->Unit(benchmark::kMicrosecond);
BENCHMARK(draw_by_draw_answer)
    ->Apply(each_size)
    ->Repetitions(3)
    ->MinTime(0.2)
    ->Unit(benchmark::kMillisecond);

void print_ratios(const median_keeper& medians) {
  std::printf("\n%12s %11s %13s %9s %12s %17s %13s\n", "n", "tally (us)", "before (us)", "speed-up",
              "answer (us)", "draw by draw (ms)", "ratio answer");
  std::vector<std::int64_t> rows = sizes;
  rows.push_back(uniform);
  for (const std::int64_t n : rows) {
    const double alone = medians.median("tally_alone", n);
    const double previous = medians.median("tally_of_1_2_0", n);
    const double answer = medians.median("hashspread_answer", n);
    const double reference = medians.median("draw_by_draw_answer", n);
    if (alone == 0 || previous == 0 || answer == 0) {
      continue;
    }
    const std::string label = n == uniform ? "uniform" : std::to_string(n);
    std::printf("%12s %11.3f %13.3f %8.1fx %12.3f", label.c_str(), alone * 1e6, previous * 1e6,
                previous / alone, answer * 1e6);
    if (reference == 0) {
      std::printf(" %17s %13s\n", "-", "-");
    } else {
      std::printf(" %17.3f %12.0fx\n", reference * 1e3, reference / answer);
    }
  }
  std::printf(
      "(medians; speed-up = the tally before (bench/tally_1_2_0.h) / today's; ratio answer = the\n"
      " draw-by-draw answer's time / hashspread's at the same n; uniform: n drawn from 0 ... "
      "2^31)\n");
}

}  // namespace

int main(int argc, char** argv) { return run_benchmarks(argc, argv, print_ratios); }
