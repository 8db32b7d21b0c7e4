// hashspread-check [--word W] [--multiplier A] [--addend C] [--buckets B | --top-bits K |
// --range B | --window S:K] [--modulus P] [--worst] [FIRST LAST]: compares a tally with the
// draw-by-draw reference at every n from FIRST to LAST, on every usable core: without options the
// program's tally (default 0 … 2^31, every distinct tally there is), with any of them, or past
// 2^31, the closed form of that linear hash (default 0 … 2^32 in either word, a 32-bit word's
// period; for W = 64 LAST up to 2^64 − 1, the reference started past 2^32 from the closed form's
// counts at FIRST). With --worst, the library's worst spread up to n and the first n that reaches
// it, against a walk from draw 0 (default 0 … 2^24, LAST up to 2^32 in either word). Status 0 when
// all matched and the result line was written, 1 when any differed or standard output cannot be
// written, 2 for an option or argument it cannot use.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "command_line.h"
#include "exhaustive.h"
#include "hashspread/linear_hash.hpp"
#include "hashspread/worst_spread.hpp"
#include "output.h"
#include "parallel_range.h"
#include "progress.h"

namespace {

constexpr const char* program = "hashspread-check";
constexpr const char* usage =
    "usage: hashspread-check [--word W] [--multiplier A] [--addend C] [--buckets B | --top-bits "
    "K]\n"
    "                        [--worst] [FIRST LAST]\n"
    "       hashspread-check --help | --version\n"
    "Compares the tally with the draw-by-draw reference at every n from FIRST to LAST\n"
    "inclusive, whole numbers with 0 <= FIRST <= LAST. Without options, the program's tally,\n"
    "LAST <= 2147483648 (default: 0 2147483648); with any of them, or a LAST past 2147483648,\n"
    "the closed form of h(i) = (A*i + C) mod 2^W with the bucket h mod B or, with --top-bits,\n"
    "the top K bits h >> (W - K), LAST <= 4294967296, for W = 64 LAST <= 18446744073709551615\n"
    "(default: 0 4294967296). Past FIRST = 4294967296 the reference starts at FIRST from the\n"
    "closed form's counts there. W is 32 or 64 (default 32); A and C are from 0 to 4294967295\n"
    "(for W = 64, to 18446744073709551615); B from 1 to 65536, or K from 0 to 16 for 2^K\n"
    "buckets (default: the program's hash, A = 52223, C = 94399, B = 10).\n"
    "Other maps, in place of --buckets or --top-bits: --range B, the bucket floor(h*B/M) for B\n"
    "from 1 to 65536, M = 2^W; --window S:K, the bucket (h >> S) mod 2^K for K from 0 to 16\n"
    "and S + K <= W. --modulus P, from 2 to 2^W - 1, takes h(i) = (A*i + C) mod P, M = P,\n"
    "with A and C below P, for the bucket h mod B or the range, not the top bits or a window.\n"
    "Long options may be abbreviated; --w, --wo and --wor are --word, --m is --multiplier.\n"
    "With --worst, compares the worst spread up to n (the largest spread after any of the\n"
    "first m draws, m = 0 ... n) and the first n that reaches it with those of a walk from draw\n"
    "0, which they hang on, for the hash the options name: LAST <= 4294967296 in either word\n"
    "(default: 0 16777216).\n"
    "Status: 0 when every tally (with --worst, every worst spread) matched, 1 when one differed\n"
    "or standard output cannot be written, 2 for an option or argument it cannot use.\n";

// With --worst, without FIRST LAST: about half a minute on 4 cores for the program's hash, whose
// worst spread costs the library microseconds an n; the whole 2^32 would take hours.
constexpr std::uint64_t default_last_of_worst = std::uint64_t{1} << 24;

}  // namespace

int main(int argc, char** argv) {
  const command_line line =
      read_command_line(argc, argv, program, usage, options_taken{.hash = true, .worst = true});
  if (line.status) {
    return *line.status;
  }
  const std::uint64_t default_last = line.worst    ? default_last_of_worst
                                     : line.chosen ? default_last_of_any_hash
                                                   : whole_domain;
  const std::uint64_t largest =
      line.worst ? std::min(most_worst_checked, hashspread::most_draws(line.hash))
                 : hashspread::most_draws(line.hash);
  const range_arguments range =
      read_range_arguments(line.operands, program, usage, default_last, largest);
  if (range.status) {
    return *range.status;
  }
  // The program's own tally answers for its hash up to 2^31; any other hash, or past it, the
  // closed form of the library.
  const bool general = line.chosen || range.last > whole_domain;
  const std::uint64_t first = range.first;
  const std::uint64_t last = range.last;

  const unsigned threads = usable_cores();
  const std::uint64_t total = last - first + 1;
  const auto start = std::chrono::steady_clock::now();
  const bool on_terminal = ::isatty(STDERR_FILENO) != 0;
  const auto report = [&](std::uint64_t done) {
    if (on_terminal) {
      show_progress("checked", "n", done, total, start);
    }
  };
  const exhaustive_result result =
      line.worst ? check_worst_of(line.hash, first, last, threads, hashspread::worst_spread_reached,
                                  report)
      : general  ? check_every_n_of(line.hash, first, last, threads, hashspread::closed_form_counts,
                                    report)
                 : check_every_n(first, last, threads, tally, report);
  if (on_terminal) {
    clear_progress();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::printf("checked %" PRIu64 " n from %" PRIu64 " to %" PRIu64 " on %u threads in %.0f s: ",
              result.checked, first, last, threads, seconds);
  if (result.checked != total) {
    std::printf("but %" PRIu64 " were to be checked\n", total);
    return status_after_output(program, 1);
  }
  if (result.mismatches == 0) {
    std::printf("every %s matched the draw-by-draw reference\n",
                line.worst ? "worst spread" : "tally");
    return status_after_output(program, 0);
  }
  std::printf("%" PRIu64 " differed from the draw-by-draw reference, first at n =",
              result.mismatches);
  for (const std::uint64_t n : result.first_mismatches) {
    std::printf(" %" PRIu64, n);
  }
  std::printf("\n");
  return status_after_output(program, 1);
}
