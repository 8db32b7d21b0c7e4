// Whether counts() takes the cheaper way: for each word, bucket map, multiplier and number of
// buckets, times the walk, the closed form and counts() side by side around the last n that
// counts() walks to (half of it, it, one past it, twice it), and prints each time, counts() over
// the cheaper of the other two, and a verdict line: the worst such ratio against 1.25. At a row
// the three ways make the same number of calls (at least 200 µs of the slowest), after a warm-up;
// the table is timed in `runs` rounds, each over every row, the three in an order that turns with
// the row and the round, and the medians are compared. Times are of processor time, not the wall
// clock, so that other work on this shared machine takes nothing from them while it holds the
// core. A plain program rather than Google Benchmark: the n to time are known only from the rule
// as it stands.
//
// Usage: crossover [runs]        the table and verdict (medians of `runs` rounds, 5 unless given)
//        crossover fit [runs]    the raw figures the rule's costs are fitted to: for each hash
//                                and n = 2^(j/2) (2^(j/8) up to 16 buckets), the dry run's
//                                joins, copies and steps, the times of the walk and the closed
//                                form (ns), and the rounds and joins of the rule's chain
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "cheaper_way.h"
#include "hashspread.h"
#include "hashspread/linear_hash.hpp"

namespace {

using hashspread::bucket_map;
using hashspread::linear_hash;
using tally_function = std::vector<std::uint64_t> (*)(const linear_hash&, std::uint64_t);

// The processor time this program has used, in ns: not the wall clock, which on this shared
// machine (often more runnable work than cores) also counts the spells another process holds
// the core, up to 30 % of a 16 ms loop here. std::clock() ticks every µs (glibc); the loops are
// 200 µs or more.
double processor_nanoseconds() {
  return static_cast<double>(std::clock()) * (1e9 / static_cast<double>(CLOCKS_PER_SEC));
}

// Nanoseconds a call of `way` at n, over `calls` calls.
double nanoseconds_per_call(tally_function way, const linear_hash& hash, std::uint64_t n,
                            std::uint64_t calls) {
  const double start = processor_nanoseconds();
  for (std::uint64_t call = 0; call < calls; ++call) {
    const std::vector<std::uint64_t> each = way(hash, n);
    asm volatile("" : : "r"(each.data()) : "memory");
  }
  return (processor_nanoseconds() - start) / static_cast<double>(calls);
}

// Calls of `way` at n that last at least 200 µs together, found by doubling: long enough that the
// clock's µs and the loop are nothing beside a 50 ns tally. The doubling is also the warm-up.
std::uint64_t calls_to_time(tally_function way, const linear_hash& hash, std::uint64_t n) {
  for (std::uint64_t calls = 1;; calls *= 2) {
    if (nanoseconds_per_call(way, hash, n, calls) * static_cast<double>(calls) >= 200e3) {
      return calls;
    }
  }
}

// One hash at one n, timed by every way the same number of calls (the most any way needs to
// fill 200 µs), and each way's time a call in each round so far.
struct timed_point {
  linear_hash hash{};
  std::uint64_t n = 0;
  std::uint64_t calls = 0;
  std::vector<std::vector<double>> times{};
};

double median_of(std::vector<double> times) {
  std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2),
                   times.end());
  return times[times.size() / 2];
}

std::vector<double> medians_of(const timed_point& point) {
  std::vector<double> medians;
  medians.reserve(point.times.size());
  for (const std::vector<double>& of_way : point.times) {
    medians.push_back(median_of(of_way));
  }
  return medians;
}

timed_point warmed_up_point(const std::vector<tally_function>& ways, const linear_hash& hash,
                            std::uint64_t n) {
  timed_point point{hash, n, 1, std::vector<std::vector<double>>(ways.size())};
  for (const tally_function way : ways) {
    point.calls = std::max(point.calls, calls_to_time(way, hash, n));
  }
  return point;
}

// One round of every way at the point, in an order that turns with `round`, so that no way always
// follows the same one.
void time_round(const std::vector<tally_function>& ways, timed_point& point, std::size_t round) {
  for (std::size_t turn = 0; turn < ways.size(); ++turn) {
    const std::size_t way = (turn + round) % ways.size();
    point.times[way].push_back(nanoseconds_per_call(ways[way], point.hash, point.n, point.calls));
  }
}

// The medians of `runs` rounds at one point, the rounds one after another (for the fit's figures,
// whose next n depends on these).
std::vector<double> medians_at(const std::vector<tally_function>& ways, const linear_hash& hash,
                               std::uint64_t n, int runs) {
  timed_point point = warmed_up_point(ways, hash, n);
  for (int run = 0; run < runs; ++run) {
    time_round(ways, point, static_cast<std::size_t>(run));
  }
  return medians_of(point);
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
// times the closed form twice in a row, by half octaves, and by eighth octaves up to 16 buckets,
// whose crossings lie at tallies of 40 to 400 ns, where a fifth of an octave is a fifth of the
// cost. With the dry run's work, the chain's rounds and joins that the rule reads up to 1024.
int print_fit_figures(int runs) {
  std::printf("# word map B A n joins copies steps walk_ns closed_ns rounds chain_joins\n");
  for (const named_hash& one : hashes_to_time()) {
    const int per_octave = one.hash.buckets <= 16 ? 8 : 2;
    int past = 0;
    std::uint64_t last_n = 0;
    for (int step = per_octave; past < 2 && step <= 32 * per_octave; ++step) {
      const auto n = static_cast<std::uint64_t>(
          std::llround(std::exp2(static_cast<double>(step) / per_octave)));
      if (n == last_n) {
        continue;
      }
      last_n = n;
      const std::vector<double> medians = medians_at(
          {hashspread::walked_counts, hashspread::closed_form_counts}, one.hash, n, runs);
      const hashspread::detail::closed_form_work work =
          hashspread::detail::closed_form_work_of(one.hash, n);
      const hashspread::detail::quotient_chain chain = hashspread::detail::chain_of(one.hash, n);
      std::printf(
          "%u %s %llu %s %llu %llu %llu %llu %.1f %.1f %llu %llu\n", one.hash.word,
          one.hash.map == bucket_map::remainder ? "mod" : "top",
          static_cast<unsigned long long>(one.hash.buckets), hex_of(one.hash.multiplier).c_str(),
          static_cast<unsigned long long>(n), static_cast<unsigned long long>(work.joins),
          static_cast<unsigned long long>(work.copies), static_cast<unsigned long long>(work.steps),
          medians[0], medians[1], static_cast<unsigned long long>(chain.rounds),
          static_cast<unsigned long long>(chain.joins));
      past = medians[0] > 4 * medians[1] ? past + 1 : 0;
    }
    if (std::fflush(stdout) != 0) {
      return 1;  // the figures are lost: stop at the first line that cannot be written
    }
  }
  return 0;
}

struct table_row {
  std::string name;
  timed_point point{};
};

// Every hash at half, at, one past and twice the last n counts() walks to, each warmed up.
std::vector<table_row> rows_to_time(const std::vector<tally_function>& ways) {
  std::vector<table_row> rows;
  for (const named_hash& one : hashes_to_time()) {
    const std::uint64_t last = hashspread::detail::last_walked(one.hash);
    std::vector<std::uint64_t> points = {last / 2, last, last + 1, 2 * last};
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    for (const std::uint64_t n : points) {
      if (n != 0) {
        rows.push_back({one.name, warmed_up_point(ways, one.hash, n)});
      }
    }
  }
  return rows;
}

int print_table(int runs) {
  constexpr double tolerance = 1.25;
  const std::vector<tally_function> ways = {hashspread::walked_counts,
                                            hashspread::closed_form_counts, hashspread::counts};
  std::vector<table_row> rows = rows_to_time(ways);
  // Round after round over the whole table, not the rounds of a row one after another: a spell
  // of other work on the machine (tens of ms here) then falls on one round of a row, not on all.
  for (int run = 0; run < runs; ++run) {
    for (std::size_t row = 0; row < rows.size(); ++row) {
      time_round(ways, rows[row].point, static_cast<std::size_t>(run) + row);
    }
  }
  std::printf("%-30s %11s %6s %12s %12s %12s %8s\n", "word map B/K A", "n", "way", "walk (ns)",
              "closed (ns)", "counts (ns)", "/ min");
  double worst = 0;
  std::string worst_row;
  int over = 0;
  for (const table_row& row : rows) {
    const std::vector<double> medians = medians_of(row.point);
    const double ratio = medians[2] / std::min(medians[0], medians[1]);
    if (ratio > tolerance) {
      ++over;
    }
    if (ratio > worst) {
      worst = ratio;
      worst_row = row.name + " n=" + std::to_string(row.point.n);
    }
    std::printf("%-30s %11llu %6s %12.1f %12.1f %12.1f %8.2f%s\n", row.name.c_str(),
                static_cast<unsigned long long>(row.point.n),
                hashspread::detail::walks(row.point.hash, row.point.n) ? "walk" : "closed",
                medians[0], medians[1], medians[2], ratio, ratio > tolerance ? "  over" : "");
    if (std::fflush(stdout) != 0) {
      return 1;  // the table is lost: stop at the first line that cannot be written
    }
  }
  const auto count = static_cast<int>(rows.size());
  std::printf(
      "(medians of %d rounds over the table, each way the same calls at a row, in turn; addend\n"
      " 94399; n: half, at, one past and twice the last n counts() walks to; / min: counts() over\n"
      " the cheaper of the walk and the closed form)\n",
      runs);
  std::printf("verdict: %s: %d of %d rows within %.2f times the cheaper way; worst %.2f (%s)\n",
              over == 0 ? "pass" : "fail", count - over, count, tolerance, worst,
              worst_row.c_str());
  return std::fflush(stdout) != 0 ? 1 : 0;
}

// Every way allocates its B counts at each call; glibc would map 512 KiB of counts afresh, or trim
// the heap, after whichever call came before, so that one way's call met page faults another's
// did not (counts() 1.5 times the walk it takes at 65536 buckets). Kept, the three reuse memory.
void keep_freed_memory() {
#if defined(__GLIBC__)
  // NOLINTBEGIN(concurrency-mt-unsafe): called first thing in main, before any other thread
  static_cast<void>(mallopt(M_MMAP_THRESHOLD, 32 << 20));
  static_cast<void>(mallopt(M_TRIM_THRESHOLD, 1 << 30));
  // NOLINTEND(concurrency-mt-unsafe)
#endif
}

}  // namespace

int main(int argc, char** argv) {
  keep_freed_memory();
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
