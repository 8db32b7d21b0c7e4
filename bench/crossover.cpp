// Whether counts() takes the cheaper way: for each word, bucket map, multiplier and number of
// buckets, times the walk, the closed form and counts() side by side around the last n that
// counts() walks to (half of it, it, one past it, twice it), and prints each time, counts() over
// the cheaper of the other two, and a verdict line: the worst such ratio against 1.25. The
// three are timed in turn within each repetition (interleaved), and the medians are compared, so
// that a burst of other work on this shared machine slows all three alike. A plain program
// rather than Google Benchmark: the n to time are known only from the rule as it stands.
//
// Usage: crossover [runs]        the table and verdict (medians of `runs` timings, 5 unless given)
//        crossover fit [runs]    the raw figures the rule's costs are fitted to: for each hash
//                                and n = 2^(j/2), the dry run's joins, copies and steps and the
//                                times of the walk and the closed form (ns)
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cheaper_way.h"
#include "hashspread.h"
#include "hashspread/linear_hash.hpp"

namespace {

using hashspread::bucket_map;
using hashspread::linear_hash;
using tally_function = std::vector<std::uint64_t> (*)(const linear_hash&, std::uint64_t);

// Calls of `way` at n that last at least 100 µs together, found by doubling.
std::uint64_t calls_to_time(tally_function way, const linear_hash& hash, std::uint64_t n) {
  using clock = std::chrono::steady_clock;
  for (std::uint64_t calls = 1;; calls *= 2) {
    const auto start = clock::now();
    for (std::uint64_t call = 0; call < calls; ++call) {
      const std::vector<std::uint64_t> each = way(hash, n);
      asm volatile("" : : "r"(each.data()) : "memory");
    }
    if (clock::now() - start >= std::chrono::microseconds(100)) {
      return calls;
    }
  }
}

// Nanoseconds a call of `way` at n, over `calls` calls.
double nanoseconds_per_call(tally_function way, const linear_hash& hash, std::uint64_t n,
                            std::uint64_t calls) {
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  for (std::uint64_t call = 0; call < calls; ++call) {
    const std::vector<std::uint64_t> each = way(hash, n);
    asm volatile("" : : "r"(each.data()) : "memory");
  }
  return std::chrono::duration<double, std::nano>(clock::now() - start).count() /
         static_cast<double>(calls);
}

double median_of(std::vector<double> times) {
  std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2),
                   times.end());
  return times[times.size() / 2];
}

// Medians of `runs` interleaved timings of each way at n.
std::vector<double> interleaved_medians(const std::vector<tally_function>& ways,
                                        const linear_hash& hash, std::uint64_t n, int runs) {
  std::vector<std::uint64_t> calls;
  calls.reserve(ways.size());
  for (const tally_function way : ways) {
    calls.push_back(calls_to_time(way, hash, n));
  }
  std::vector<std::vector<double>> times(ways.size());
  for (int run = 0; run < runs; ++run) {
    for (std::size_t way = 0; way < ways.size(); ++way) {
      times[way].push_back(nanoseconds_per_call(ways[way], hash, n, calls[way]));
    }
  }
  std::vector<double> medians;
  medians.reserve(times.size());
  for (const std::vector<double>& of_way : times) {
    medians.push_back(median_of(of_way));
  }
  return medians;
}

struct named_hash {
  std::string name;
  linear_hash hash{};
};

std::string hex_of(std::uint64_t value) {
  char text[24] = {};
  static_cast<void>(
      std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value)));
  return text;
}

// The multipliers of a word and map: the program's and the golden one, those near the powers of
// two that make Euclid's path short (2^31, 2^31 + 1, 2^63 + 1, 2^w − 1, the top bits' step and
// one either side of it), and three drawn from a fixed seed.
std::vector<std::uint64_t> multipliers_of(unsigned word, bucket_map map, unsigned top_bits) {
  const std::uint64_t whole = word == 64 ? ~std::uint64_t{0} : hashspread::period - 1;
  std::vector<std::uint64_t> of_word = {
      hash_multiplier, word == 64 ? 11400714819323198485U : 2654435769U, std::uint64_t{1} << 31,
      (std::uint64_t{1} << 31) + 1, whole};
  if (word == 64) {
    of_word.push_back((std::uint64_t{1} << 63) + 1);
    of_word.push_back((std::uint64_t{1} << 32) - 1);
  }
  if (map == bucket_map::top_bits) {
    const std::uint64_t step = std::uint64_t{1} << (word - top_bits);
    for (const std::uint64_t near : {step - 1, step, step + 1}) {
      if (near <= whole) {
        of_word.push_back(near);
      }
    }
  }
  std::mt19937_64 draw(20270104);  // the same three on every run, whatever the library
  for (int drawn = 0; drawn < 3; ++drawn) {
    of_word.push_back(draw() & whole);
  }
  std::sort(of_word.begin(), of_word.end());
  of_word.erase(std::unique(of_word.begin(), of_word.end()), of_word.end());
  return of_word;
}

std::vector<named_hash> hashes_to_time() {
  const std::uint64_t remainders[] = {2, 3, 10, 16, 17, 100, 1000, 10000, 65536};
  const unsigned top_bits[] = {1, 2, 4, 7, 10, 13, 16};
  std::vector<named_hash> hashes;
  for (const unsigned word : {32U, 64U}) {
    for (const std::uint64_t buckets : remainders) {
      for (const std::uint64_t a : multipliers_of(word, bucket_map::remainder, 0)) {
        hashes.push_back(
            {std::to_string(word) + " mod " + std::to_string(buckets) + " A=" + hex_of(a),
             {a, hash_addend, buckets, word, bucket_map::remainder}});
      }
    }
    for (const unsigned k : top_bits) {
      for (const std::uint64_t a : multipliers_of(word, bucket_map::top_bits, k)) {
        hashes.push_back({std::to_string(word) + " top " + std::to_string(k) + " A=" + hex_of(a),
                          {a, hash_addend, std::uint64_t{1} << k, word, bucket_map::top_bits}});
      }
    }
  }
  return hashes;
}

bool parse_runs(std::string_view text, int& runs) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), runs);
  return error == std::errc{} && end == text.data() + text.size() && runs >= 1;
}

// The figures to fit the costs of cheaper_way.h to: n from 2 up to where the walk has cost four
// times the closed form twice in a row.
int print_fit_figures(int runs) {
  std::printf("# word map B A n joins copies steps walk_ns closed_ns\n");
  for (const named_hash& one : hashes_to_time()) {
    int past = 0;
    for (int step = 2; past < 2 && step <= 64; ++step) {
      const auto n = static_cast<std::uint64_t>(std::llround(std::exp2(step / 2.0)));
      const std::vector<double> medians = interleaved_medians(
          {hashspread::walked_counts, hashspread::closed_form_counts}, one.hash, n, runs);
      const hashspread::detail::closed_form_work work =
          hashspread::detail::closed_form_work_of(one.hash, n);
      std::printf("%u %s %llu %s %llu %llu %llu %llu %.1f %.1f\n", one.hash.word,
                  one.hash.map == bucket_map::remainder ? "mod" : "top",
                  static_cast<unsigned long long>(one.hash.buckets),
                  hex_of(one.hash.multiplier).c_str(), static_cast<unsigned long long>(n),
                  static_cast<unsigned long long>(work.joins),
                  static_cast<unsigned long long>(work.copies),
                  static_cast<unsigned long long>(work.steps), medians[0], medians[1]);
      past = medians[0] > 4 * medians[1] ? past + 1 : 0;
    }
    if (std::fflush(stdout) != 0) {
      return 1;  // the figures are lost: stop at the first line that cannot be written
    }
  }
  return 0;
}

int print_table(int runs) {
  constexpr double tolerance = 1.25;
  std::printf("%-30s %11s %6s %12s %12s %12s %8s\n", "word map B/K A", "n", "way", "walk (ns)",
              "closed (ns)", "counts (ns)", "/ min");
  double worst = 0;
  std::string worst_row;
  int rows = 0;
  int over = 0;
  for (const named_hash& one : hashes_to_time()) {
    const std::uint64_t last = hashspread::detail::last_walked(one.hash);
    std::vector<std::uint64_t> points = {last / 2, last, last + 1, 2 * last};
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    for (const std::uint64_t n : points) {
      if (n == 0) {
        continue;
      }
      const std::vector<double> medians = interleaved_medians(
          {hashspread::walked_counts, hashspread::closed_form_counts, hashspread::counts}, one.hash,
          n, runs);
      const double ratio = medians[2] / std::min(medians[0], medians[1]);
      ++rows;
      if (ratio > tolerance) {
        ++over;
      }
      if (ratio > worst) {
        worst = ratio;
        worst_row = one.name + " n=" + std::to_string(n);
      }
      std::printf("%-30s %11llu %6s %12.1f %12.1f %12.1f %8.2f%s\n", one.name.c_str(),
                  static_cast<unsigned long long>(n),
                  hashspread::detail::walks(one.hash, n) ? "walk" : "closed", medians[0],
                  medians[1], medians[2], ratio, ratio > tolerance ? "  over" : "");
    }
    if (std::fflush(stdout) != 0) {
      return 1;  // the table is lost: stop at the first line that cannot be written
    }
  }
  std::printf(
      "(medians of %d interleaved timings each; addend 94399; n: half, at, one past and twice the\n"
      " last n counts() walks to; / min: counts() over the cheaper of the walk and the closed "
      "form)\n",
      runs);
  std::printf("verdict: %s: %d of %d rows within %.2f times the cheaper way; worst %.2f (%s)\n",
              over == 0 ? "pass" : "fail", rows - over, rows, tolerance, worst, worst_row.c_str());
  return std::fflush(stdout) != 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  const bool fit = argc > 1 && std::string_view(argv[1]) == "fit";
  const int runs_at = fit ? 2 : 1;
  if (argc > runs_at + 1 || (argc == runs_at + 1 && !parse_runs(argv[runs_at], runs))) {
    static_cast<void>(
        std::fprintf(stderr, "usage: crossover [fit] [RUNS], RUNS a whole number from 1 on\n"));
    return 2;
  }
  return fit ? print_fit_figures(runs) : print_table(runs);
}
