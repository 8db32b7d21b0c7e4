// maps_soak SEED SMALL LARGE [THREADS]: SMALL random hashes of the range, a window and a modulus
// with n below a million, and LARGE with n up to 2^34 (a 32-bit word's up to its period 2^32),
// each held to the tools' own walk (tools/linear_draw_by_draw.h, the reference hashspread-check
// uses). A soak rather than a test: the large ones make about 10^12 draws. Each small hash is
// compared at four n (counts(), closed_form_counts() and spread()) and at its last n by
// worst_spread_reached() too; each large one at the 16 ends of its walk's parts, walked on THREADS
// threads (default: all) from values of their own arithmetic. Prints a line for each large hash and
// each mismatch, then a summary; status 0 when everything matched, 1 when anything differed.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <random>
#include <thread>
#include <vector>

#include "hashspread/linear_hash.hpp"
#include "hashspread/worst_spread.hpp"
#include "linear_draw_by_draw.h"
#include "linear_worst_by_draw.h"

namespace {

using hashspread::bucket_map;
using hashspread::linear_hash;

enum class soaked_map : std::uint8_t { range, window, modulus_remainder, modulus_range };
constexpr std::array<const char*, 4> map_names{"range", "window", "modulus-remainder",
                                               "modulus-range"};

struct soaked_hash {
  linear_hash hash{};
  soaked_map kind = soaked_map::range;
  std::uint64_t last = 0;  // the largest n compared
};

struct soak_outcome {
  std::uint64_t compared = 0;    // the n at which the library's answers were compared
  std::uint64_t mismatches = 0;  // answers that differed from the walk
};

std::uint64_t below(std::mt19937_64& random, std::uint64_t bound) {
  return std::uniform_int_distribution<std::uint64_t>(0, bound - 1)(random);
}

// A number of `bits` bits or fewer, its size drawn evenly: small numbers as often as large ones.
std::uint64_t of_any_size(std::mt19937_64& random, unsigned bits) {
  const auto size = static_cast<unsigned>(below(random, bits)) + 1;
  const std::uint64_t top = size == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << size) - 1;
  return std::uniform_int_distribution<std::uint64_t>(0, top)(random);
}

// The multiplier or addend, from 0 to `largest` (M − 1): one of the values where faults hide one
// time in four, otherwise any.
std::uint64_t coefficient(std::mt19937_64& random, std::uint64_t largest, unsigned word) {
  const std::uint64_t golden = word == 64 ? 11400714819323198485U : 2654435769U;
  const std::array<std::uint64_t, 7> edges{0, 1, 2, largest, largest - 1, golden, 52223};
  if (below(random, 4) == 0) {
    const std::uint64_t edge = edges.at(below(random, edges.size()));
    return edge <= largest ? edge : edge % (largest + 1);
  }
  return std::uniform_int_distribution<std::uint64_t>(0, largest)(random);
}

// A prime the textbooks use one time in two, otherwise any modulus from 2 to 2^w − 1.
std::uint64_t modulus_of(std::mt19937_64& random, unsigned word) {
  const std::array<std::uint64_t, 6> primes{
      2, 3, 10007, 4294967291U, (std::uint64_t{1} << 61) - 1, 18446744073709551557U};
  const std::uint64_t largest = word == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << 32) - 1;
  if (below(random, 2) == 0) {
    return primes.at(below(random, word == 64 ? primes.size() : 4));
  }
  return std::max<std::uint64_t>(2, of_any_size(random, word) % largest);
}

soaked_hash random_hash(std::mt19937_64& random, bool large) {
  soaked_hash drawn;
  const unsigned word = below(random, 2) == 0 ? 32 : 64;
  drawn.kind = static_cast<soaked_map>(below(random, map_names.size()));
  const std::uint64_t modulus =
      drawn.kind == soaked_map::modulus_remainder || drawn.kind == soaked_map::modulus_range
          ? modulus_of(random, word)
          : 0;
  const std::uint64_t largest = modulus != 0 ? modulus - 1
                                : word == 64 ? ~std::uint64_t{0}
                                             : (std::uint64_t{1} << 32) - 1;
  const std::uint64_t a = coefficient(random, largest, word);
  const std::uint64_t c = coefficient(random, largest, word);
  const std::uint64_t buckets = 1 + of_any_size(random, 16) % hashspread::most_buckets;
  switch (drawn.kind) {
    case soaked_map::range:
    case soaked_map::modulus_range:
      drawn.hash = hashspread::range_hash(a, c, buckets, word, modulus);
      break;
    case soaked_map::window: {
      const auto bits = static_cast<unsigned>(below(random, 17));
      const auto shift = static_cast<unsigned>(below(random, word - bits + 1));
      drawn.hash = hashspread::window_hash(a, c, shift, bits, word);
      break;
    }
    case soaked_map::modulus_remainder:
      drawn.hash = {a, c, buckets, word, bucket_map::remainder, 0, modulus};
      break;
  }
  // Past 2^32 only in a 64-bit word, whose walk there passes 2^32 without wrapping.
  const std::uint64_t most = word == 64 ? std::uint64_t{1} << 34 : std::uint64_t{1} << 32;
  drawn.last = large ? most / 2 + below(random, most / 2 + 1) : below(random, 1000000);
  return drawn;
}

void print_hash(const char* what, const soaked_hash& drawn, std::uint64_t n) {
  std::printf("%s\t%u\t%" PRIu64 "\t%" PRIu64 "\t%s\t%" PRIu64 "\t%u\t%" PRIu64 "\t%" PRIu64 "\n",
              what, drawn.hash.word, drawn.hash.multiplier, drawn.hash.addend,
              map_names.at(static_cast<std::size_t>(drawn.kind)), drawn.hash.buckets,
              drawn.hash.shift, drawn.hash.modulus, n);
}

std::uint64_t spread_of(const std::vector<std::uint64_t>& counted) {
  const auto [least, most] = std::minmax_element(counted.begin(), counted.end());
  return *most - *least;
}

// The library's three answers at n against the walk's counts there.
bool answers_match(const linear_hash& hash, std::uint64_t n,
                   const std::vector<std::uint64_t>& walked) {
  return hashspread::counts(hash, n) == walked &&
         hashspread::closed_form_counts(hash, n) == walked &&
         hashspread::spread(hash, n) == spread_of(walked);
}

// One small hash: the walk stops at three n below its last, then at the last, where the worst
// spread is compared too.
soak_outcome soak_small(const soaked_hash& drawn, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::array<std::uint64_t, 4> stops{below(random, drawn.last + 1), below(random, drawn.last + 1),
                                     below(random, drawn.last + 1), drawn.last};
  std::sort(stops.begin(), stops.end());
  soak_outcome outcome;
  linear_worst_by_draw walk(drawn.hash);
  for (const std::uint64_t n : stops) {
    walk.walk_to(n);
    ++outcome.compared;
    if (!answers_match(drawn.hash, n, walk.walk.counts)) {
      ++outcome.mismatches;
      print_hash("differs", drawn, n);
    }
  }
  if (hashspread::worst_spread_reached(drawn.hash, drawn.last) != walk.worst) {
    ++outcome.mismatches;
    print_hash("worst differs", drawn, drawn.last);
  }
  return outcome;
}

// Runs job(index) for every index below `jobs` on `threads` threads, each taking the next.
template <typename job_type>
void on_threads(std::size_t jobs, unsigned threads, const job_type& job) {
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> running;
  running.reserve(threads);
  for (unsigned t = 0; t < threads; ++t) {
    running.emplace_back([&next, jobs, &job] {
      for (std::size_t index = next++; index < jobs; index = next++) {
        job(index);
      }
    });
  }
  for (std::thread& thread : running) {
    thread.join();
  }
}

// One large hash: 16 parts walked apart, each from its first value, the counts at each part's
// end the sum of the parts before.
soak_outcome soak_large(const soaked_hash& drawn, unsigned threads) {
  constexpr std::size_t parts = 16;
  std::vector<std::vector<std::uint64_t>> part_counts(parts);
  on_threads(parts, threads, [&drawn, &part_counts](std::size_t part) {
    const std::uint64_t from = drawn.last / parts * part;
    const std::uint64_t to = part + 1 == parts ? drawn.last : drawn.last / parts * (part + 1);
    linear_draw_by_draw walk(drawn.hash, from, std::vector<std::uint64_t>(drawn.hash.buckets, 0));
    walk.walk_to(to);
    part_counts[part] = std::move(walk.counts);
  });
  soak_outcome outcome;
  std::vector<std::uint64_t> so_far(drawn.hash.buckets, 0);
  for (std::size_t part = 0; part < parts; ++part) {
    std::transform(so_far.begin(), so_far.end(), part_counts[part].begin(), so_far.begin(),
                   [](std::uint64_t sum, std::uint64_t added) { return sum + added; });
    const std::uint64_t n = part + 1 == parts ? drawn.last : drawn.last / parts * (part + 1);
    ++outcome.compared;
    if (!answers_match(drawn.hash, n, so_far)) {
      ++outcome.mismatches;
      print_hash("differs", drawn, n);
    }
  }
  return outcome;
}

std::uint64_t number(const char* text) { return std::strtoull(text, nullptr, 10); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    static_cast<void>(std::fputs("usage: maps_soak SEED SMALL LARGE [THREADS]\n", stderr));
    return 2;
  }
  const std::uint64_t seed = number(argv[1]);
  const std::uint64_t small = number(argv[2]);
  const std::uint64_t large = number(argv[3]);
  const unsigned threads =
      argc == 5 ? static_cast<unsigned>(number(argv[4])) : std::thread::hardware_concurrency();
  try {
    std::mt19937_64 random(seed);
    std::vector<soaked_hash> smalls;
    smalls.reserve(static_cast<std::size_t>(small));
    for (std::uint64_t i = 0; i < small; ++i) {
      smalls.push_back(random_hash(random, false));
    }
    std::vector<soaked_hash> larges;
    larges.reserve(static_cast<std::size_t>(large));
    for (std::uint64_t i = 0; i < large; ++i) {
      larges.push_back(random_hash(random, true));
    }
    const auto start = std::chrono::steady_clock::now();
    std::array<soak_outcome, map_names.size()> by_map{};
    std::vector<soak_outcome> small_outcomes(smalls.size());
    on_threads(smalls.size(), std::max(threads, 1U), [&](std::size_t index) {
      small_outcomes[index] = soak_small(smalls[index], seed + 1 + index);
    });
    for (std::size_t index = 0; index < smalls.size(); ++index) {
      auto& total = by_map.at(static_cast<std::size_t>(smalls[index].kind));
      total.compared += small_outcomes[index].compared;
      total.mismatches += small_outcomes[index].mismatches;
    }
    std::printf("small\t%" PRIu64 " hashes, n below 1000000\n", small);
    std::array<soak_outcome, map_names.size()> large_by_map{};
    for (const soaked_hash& drawn : larges) {
      const soak_outcome outcome = soak_large(drawn, std::max(threads, 1U));
      print_hash(outcome.mismatches == 0 ? "large" : "large differs", drawn, drawn.last);
      auto& total = large_by_map.at(static_cast<std::size_t>(drawn.kind));
      total.compared += outcome.compared;
      total.mismatches += outcome.mismatches;
      static_cast<void>(std::fflush(stdout));
    }
    std::uint64_t mismatches = 0;
    for (std::size_t kind = 0; kind < map_names.size(); ++kind) {
      std::printf("%s\tsmall: %" PRIu64 " n compared, %" PRIu64 " differed; large: %" PRIu64
                  " n compared, %" PRIu64 " differed\n",
                  map_names.at(kind), by_map.at(kind).compared, by_map.at(kind).mismatches,
                  large_by_map.at(kind).compared, large_by_map.at(kind).mismatches);
      mismatches += by_map.at(kind).mismatches + large_by_map.at(kind).mismatches;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%s in %.0f s on %u threads\n",
                mismatches == 0 ? "every answer matched the walk" : "answers differed",
                took.count(), threads);
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
      return 1;
    }
    return mismatches == 0 ? 0 : 1;
  } catch (const std::exception& error) {
    static_cast<void>(std::fprintf(stderr, "maps_soak: %s\n", error.what()));
    return 2;
  }
}
