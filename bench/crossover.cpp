// Where counts() should stop walking: for each word, bucket map, multiplier and number of buckets,
// times the walk and the closed form side by side at n = 1, 2, 4, ... (four steps an octave) and
// prints the last n at which the walk was no slower, and the first after which the closed form
// stayed the faster. A plain program rather than Google Benchmark: the scan stops where the
// closed form has won for good, which a fixed list of benchmarks cannot know beforehand.
//
// Usage: crossover [runs] (medians of `runs` timings, 7 unless given).
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// Seconds per call of `tally` at n: the median of `runs` timings, each of enough calls to last
// 200 µs.
template <typename tally_type>
double seconds_per_call(const tally_type& tally, const linear_hash& hash, std::uint64_t n,
                        int runs) {
  using clock = std::chrono::steady_clock;
  std::uint64_t calls = 1;
  for (;;) {
    const auto start = clock::now();
    for (std::uint64_t call = 0; call < calls; ++call) {
      std::vector<std::uint64_t> counts = tally(hash, n);
      asm volatile("" : : "r"(counts.data()) : "memory");
    }
    if (clock::now() - start >= std::chrono::microseconds(200)) {
      break;
    }
    calls *= 2;
  }
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const auto start = clock::now();
    for (std::uint64_t call = 0; call < calls; ++call) {
      std::vector<std::uint64_t> counts = tally(hash, n);
      asm volatile("" : : "r"(counts.data()) : "memory");
    }
    times.push_back(std::chrono::duration<double>(clock::now() - start).count() /
                    static_cast<double>(calls));
  }
  std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
  return times[runs / 2];
}

struct crossing {
  std::uint64_t last_walk_no_slower = 0;  // 0: the closed form was the faster from n = 1 on
  std::uint64_t closed_form_from = 0;     // the first n after which it always was
};

// Scans n = 2^(j/4) until the closed form has been the faster over two octaves, or up to 2^32.
crossing find_crossing(const linear_hash& hash, int runs) {
  constexpr std::uint64_t most_n = hashspread::period;
  crossing found;
  int faster_in_a_row = 0;
  std::uint64_t previous = 0;
  for (int step = 0; faster_in_a_row < 8; ++step) {
    const auto n = static_cast<std::uint64_t>(std::llround(std::exp2(step / 4.0)));
    if (n > most_n) {
      break;
    }
    if (n == previous) {
      continue;
    }
    previous = n;
    const double walk = seconds_per_call(hashspread::walked_counts, hash, n, runs);
    const double closed = seconds_per_call(hashspread::closed_form_counts, hash, n, runs);
    if (walk <= closed) {
      found.last_walk_no_slower = n;
      found.closed_form_from = 0;
      faster_in_a_row = 0;
    } else {
      if (faster_in_a_row == 0) {
        found.closed_form_from = n;
      }
      ++faster_in_a_row;
    }
  }
  return found;
}

struct multiplier {
  const char* name;
  std::uint64_t of_32;
  std::uint64_t of_64;
};

}  // namespace

int main(int argc, char** argv) {
  int runs = 7;
  if (argc > 1) {
    const std::string_view text = argv[1];
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), runs);
    if (error != std::errc{} || end != text.data() + text.size() || runs < 1) {
      static_cast<void>(
          std::fprintf(stderr, "usage: crossover [RUNS], RUNS a whole number from 1 on\n"));
      return 2;
    }
  }
  const multiplier multipliers[] = {{"program", hash_multiplier, hash_multiplier},
                                    {"golden", 2654435769U, 11400714819323198485U}};
  const std::uint64_t remainders[] = {1, 2, 4, 10, 16, 100, 1000, 4096, 10000, 65536};
  const unsigned top_bits[] = {1, 2, 4, 7, 10, 13, 16};
  std::printf("%4s %-10s %-8s %6s %16s %16s %10s %18s\n", "word", "map", "A", "B", "walk <= closed",
              "closed from", "from / B", "counts() walks to");
  for (const unsigned word : {32U, 64U}) {
    for (const bucket_map map : {bucket_map::remainder, bucket_map::top_bits}) {
      for (const multiplier& a : multipliers) {
        std::vector<std::uint64_t> sizes;
        if (map == bucket_map::remainder) {
          sizes.assign(std::begin(remainders), std::end(remainders));
        } else {
          for (const unsigned k : top_bits) {
            sizes.push_back(std::uint64_t{1} << k);
          }
        }
        for (const std::uint64_t buckets : sizes) {
          const linear_hash hash{word == 32 ? a.of_32 : a.of_64, hash_addend, buckets, word, map};
          const crossing found = find_crossing(hash, runs);
          std::printf("%4u %-10s %-8s %6llu %16llu %16llu %10.1f %18llu\n", word,
                      map == bucket_map::remainder ? "remainder" : "top bits", a.name,
                      static_cast<unsigned long long>(buckets),
                      static_cast<unsigned long long>(found.last_walk_no_slower),
                      static_cast<unsigned long long>(found.closed_form_from),
                      static_cast<double>(found.closed_form_from) / static_cast<double>(buckets),
                      static_cast<unsigned long long>(hashspread::detail::last_walked(hash)));
          if (std::fflush(stdout) != 0) {
            return 1;  // the table is lost: stop at the first line that cannot be written
          }
        }
      }
    }
  }
  std::printf(
      "(medians of %d timings each; addend 94399; n = 2^(j/4) rounded; walk <= closed: the last\n"
      " such n; closed from: the first n after which the closed form was always the faster;\n"
      " counts() walks to: the last n the library walks to)\n",
      runs);
  return 0;
}
