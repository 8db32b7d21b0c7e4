// records_ways WAY THREADS WORD A C MAP B|K LAST [P]: the records of one linear hash
// up to LAST, found by the way named (descent, walk, or chosen: what for_each_record takes), as
// hashspread-records prints them (MAP: remainder, top-bits, range or window:S; P a modulus, 0 or
// none for 2^WORD), and on standard error the seconds it took and the way taken.
// For bench/records_descent.sh, which times the ways against each other and compares their
// tables byte for byte: hashspread-records itself takes only the chosen one.
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "hashspread/linear_hash.hpp"
#include "hashspread/records.hpp"
#include "record_descent.h"

namespace {

std::uint64_t number(const char* text) { return std::strtoull(text, nullptr, 10); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 9 && argc != 10) {
    static_cast<void>(
        std::fputs("usage: records_ways descent|walk|chosen THREADS WORD A C "
                   "remainder|top-bits|range|window:S B|K LAST [P]\n",
                   stderr));
    return 2;
  }
  const std::string_view way = argv[1];
  const auto threads = static_cast<unsigned>(number(argv[2]));
  const auto word = static_cast<unsigned>(number(argv[3]));
  const std::uint64_t a = number(argv[4]);
  const std::uint64_t c = number(argv[5]);
  const std::string_view map = argv[6];
  const std::uint64_t size = number(argv[7]);
  const std::uint64_t last = number(argv[8]);
  const std::uint64_t modulus = argc == 10 ? number(argv[9]) : 0;
  try {
    hashspread::linear_hash hash{a, c, size, word, hashspread::bucket_map::remainder, 0, modulus};
    if (map == "top-bits") {
      hash = hashspread::top_bits_hash(a, c, static_cast<unsigned>(size), word);
    } else if (map == "range") {
      hash = hashspread::range_hash(a, c, size, word, modulus);
    } else if (map.starts_with("window:")) {
      const std::string shift(map.substr(std::string_view("window:").size()));
      hash = hashspread::window_hash(a, c, static_cast<unsigned>(number(shift.c_str())),
                                     static_cast<unsigned>(size), word);
    }
    const hashspread::records_options options{.threads = threads};
    const auto print = [](const hashspread::record& found) {
      return std::printf("%" PRIu64 "\t%" PRIu64 "\n", found.n, found.spread) > 0;
    };
    std::printf("n\tspread\n");
    const auto start = std::chrono::steady_clock::now();
    std::string taken(way);
    if (way == "descent") {
      static_cast<void>(hashspread::detail::records_by_descent(hash, last, print, options, true));
    } else if (way == "walk") {
      static_cast<void>(hashspread::detail::records_by_walk(hash, last, print, options));
    } else {
      taken = hashspread::detail::may_descend(hash, last, threads) ? "chosen (may descend)"
                                                                   : "chosen (walk)";
      static_cast<void>(hashspread::for_each_record(hash, last, print, options));
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const hashspread::detail::descent_plan plan =
        hashspread::detail::descent_plan_of(hash, last, threads);
    static_cast<void>(std::fprintf(
        stderr, "%s\t%.6f\tnodes %zu\tbytes %" PRIu64 "\tbuild %.0f ns\twalk %.0f ns\n",
        taken.c_str(), seconds, plan.nodes, plan.bytes, plan.build_ns, plan.walk_ns));
  } catch (const std::exception& error) {
    static_cast<void>(std::fprintf(stderr, "records_ways: %s\n", error.what()));
    return 2;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
