// exhaustive_check [--multiplier A] [--addend C] [--buckets B] [FIRST LAST]: compares a tally
// with the draw-by-draw reference at every n from FIRST to LAST, on every usable core: without
// options the program's tally (default 0 … 2^31, every distinct tally there is), with any of
// them, or past 2^31, the closed form of that linear hash (default 0 … 2^32, the period).
// Status 0 when all matched and the result line was written, 1 when any differed or standard
// output cannot be written, 2 for arguments it cannot use.
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "exhaustive.h"
#include "linear_hash.h"
#include "tool_support.h"

namespace {

constexpr const char* usage =
    "usage: exhaustive_check [--multiplier A] [--addend C] [--buckets B] [FIRST LAST]\n"
    "Compares the tally with the draw-by-draw reference at every n from FIRST to LAST\n"
    "inclusive, whole numbers with 0 <= FIRST <= LAST. Without options, the program's tally,\n"
    "LAST <= 2147483648 (default: 0 2147483648); with any of them, or a LAST past 2147483648,\n"
    "the closed form of h(i) = (A*i + C) mod 2^32 with the bucket h mod B, LAST <= 4294967296\n"
    "(default: 0 4294967296). A and C are from 0 to 4294967295, B from 1 to 65536 (default:\n"
    "the program's hash, A = 52223, C = 94399, B = 10).\n"
    "Status: 0 when every tally matched, 1 when one differed or standard output cannot be\n"
    "written, 2 for arguments it cannot use.\n";

}  // namespace

int main(int argc, char** argv) {
  const hash_options options = read_hash_options(argc, argv, "exhaustive_check", usage);
  if (options.status) {
    return *options.status;
  }
  // The operands after the options, as if they were the only arguments.
  const int operand_count = argc - options.operands;
  char** const operands = argv + options.operands - 1;
  const range_arguments range =
      read_range_arguments(operand_count + 1, operands, "exhaustive_check", usage, hash_period);
  if (range.status) {
    return *range.status;
  }
  const bool general = options.chosen || range.last > whole_domain;
  const std::uint64_t first = range.first;
  const std::uint64_t last = options.chosen && operand_count == 0 ? hash_period : range.last;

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
      general ? check_every_n_of(options.hash, first, last, threads, closed_form_tally, report)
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
    return status_after_output("exhaustive_check", 1);
  }
  if (result.mismatches == 0) {
    std::printf("every tally matched the draw-by-draw reference\n");
    return status_after_output("exhaustive_check", 0);
  }
  std::printf("%" PRIu64 " differed from the draw-by-draw reference, first at n =",
              result.mismatches);
  for (const std::uint64_t n : result.first_mismatches) {
    std::printf(" %" PRIu64, n);
  }
  std::printf("\n");
  return status_after_output("exhaustive_check", 1);
}
