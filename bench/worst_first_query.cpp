// Times one process's very first worst_spread call, before anything else has touched the
// library, then warm calls of the same query, and prints both with the process's peak resident
// memory and the page faults of each: what a user's first query costs against the warm figures
// worst_spread_bench prints. Google Benchmark runs every query many times in one process, so it
// cannot time a first one; bench/worst_first_query.sh runs this in fresh processes.
//
// Usage: worst_first_query WORD MULTIPLIER ADDEND mod|top B|K N
// Prints one line, tab-separated: the first call's µs, the warm calls' median µs, how many warm
// calls, the peak resident set in KiB (getrusage ru_maxrss), the first call's minor page faults,
// the warm calls' median minor faults, and the worst spread.
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string_view>
#include <vector>

#include "hashspread/linear_hash.hpp"
#include "hashspread/worst_spread.hpp"

namespace {

using clock_type = std::chrono::steady_clock;

// At least this many warm calls, and more up to most_warm_calls while they have taken less than
// warm_budget in all: enough for a median at 0.5 s a call, many more where a call is quick.
constexpr std::size_t least_warm_calls = 3;
constexpr std::size_t most_warm_calls = 1001;
constexpr std::chrono::milliseconds warm_budget{500};

std::optional<std::uint64_t> number_of(std::string_view text) {
  std::uint64_t value = 0;
  const char* const first = text.data();
  const char* const end = first + text.size();
  const auto [stop, error] = std::from_chars(first, end, value);
  if (error != std::errc{} || stop != end || text.empty()) {
    return std::nullopt;
  }
  return value;
}

struct query {
  hashspread::linear_hash hash{};
  std::uint64_t n = 0;
};

// The query of the command line, or none where it is not one. The library checks the hash itself,
// at the first call, which is the call to time: nothing of it runs before.
std::optional<query> query_of(int argc, char** argv) {
  if (argc != 7) {
    return std::nullopt;
  }
  const std::optional<std::uint64_t> word = number_of(argv[1]);
  const std::optional<std::uint64_t> multiplier = number_of(argv[2]);
  const std::optional<std::uint64_t> addend = number_of(argv[3]);
  const std::string_view map = argv[4];
  const std::optional<std::uint64_t> size = number_of(argv[5]);
  const std::optional<std::uint64_t> n = number_of(argv[6]);
  if (!word || !multiplier || !addend || !size || !n || (*word != 32 && *word != 64) ||
      (map != "mod" && map != "top") || (map == "top" && *size > hashspread::most_top_bits)) {
    return std::nullopt;
  }
  query asked{{*multiplier, *addend, *size, static_cast<unsigned>(*word)}, *n};
  if (map == "top") {
    asked.hash.buckets = std::uint64_t{1} << *size;
    asked.hash.map = hashspread::bucket_map::top_bits;
  }
  return asked;
}

std::uint64_t minor_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::uint64_t>(usage.ru_minflt);
}

long peak_resident_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // KiB on Linux
}

struct timed_call {
  double micros = 0;
  std::uint64_t faults = 0;
  std::uint64_t spread = 0;
};

timed_call call_once(const query& asked) {
  const std::uint64_t faults_before = minor_faults();
  const clock_type::time_point start = clock_type::now();
  const std::uint64_t spread = hashspread::worst_spread(asked.hash, asked.n);
  const clock_type::time_point stop = clock_type::now();
  return {std::chrono::duration<double, std::micro>(stop - start).count(),
          minor_faults() - faults_before, spread};
}

template <typename number>
number median_of(std::vector<number> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<query> asked = query_of(argc, argv);
  if (!asked) {
    static_cast<void>(
        std::fputs("usage: worst_first_query WORD MULTIPLIER ADDEND mod|top B|K N\n", stderr));
    return 2;
  }
  timed_call first{};
  try {
    first = call_once(*asked);
  } catch (const std::exception& error) {
    static_cast<void>(std::fprintf(stderr, "worst_first_query: %s\n", error.what()));
    return 2;
  }
  std::vector<double> micros;
  std::vector<std::uint64_t> faults;
  const clock_type::time_point warm_start = clock_type::now();
  while (micros.size() < least_warm_calls ||
         (micros.size() < most_warm_calls && clock_type::now() - warm_start < warm_budget)) {
    const timed_call warm = call_once(*asked);
    if (warm.spread != first.spread) {
      static_cast<void>(
          std::fputs("worst_first_query: a warm call answered otherwise than the first\n", stderr));
      return 1;
    }
    micros.push_back(warm.micros);
    faults.push_back(warm.faults);
  }
  const int written =
      std::printf("%.1f\t%.1f\t%zu\t%ld\t%llu\t%llu\t%llu\n", first.micros, median_of(micros),
                  micros.size(), peak_resident_kib(), static_cast<unsigned long long>(first.faults),
                  static_cast<unsigned long long>(median_of(faults)),
                  static_cast<unsigned long long>(first.spread));
  return written < 0 || std::fflush(stdout) != 0 ? 1 : 0;
}
