// What the benchmarks share: a console reporter that also keeps the median real time of every
// benchmark, for the table of ratios each prints at the end.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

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

  // Seconds, or 0 where that benchmark did not run: by its arguments as the run names them
  // ("52223/10"), or by its one argument.
  double median(const std::string& function, const std::string& args) const {
    const auto by_function = medians_.find(function);
    if (by_function == medians_.end()) {
      return 0;
    }
    const auto by_args = by_function->second.find(args);
    return by_args == by_function->second.end() ? 0 : by_args->second;
  }
  double median(const std::string& function, std::int64_t n) const {
    return median(function, std::to_string(n));
  }

 private:
  std::map<std::string, std::map<std::string, double>> medians_;
};

// Runs the benchmarks that the command line chooses, shown on the console as usual, then
// `print_ratios` with their medians; the status to end with.
template <typename printer>
int run_benchmarks(int argc, char** argv, const printer& print_ratios) {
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
