// exhaustive_check [FIRST LAST]: compares the tally with the draw-by-draw reference at every n
// from FIRST to LAST (default 0 … 2^31, every distinct tally there is), on every usable core.
// Status 0 when all matched and the result line was written, 1 when any differed or standard
// output cannot be written, 2 for arguments it cannot use.
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "exhaustive.h"
#include "tool_support.h"

namespace {

constexpr const char* usage =
    "usage: exhaustive_check [FIRST LAST]\n"
    "Compares the tally with the draw-by-draw reference at every n from FIRST to LAST\n"
    "inclusive, whole numbers with 0 <= FIRST <= LAST <= 2147483648 (default: 0 2147483648).\n"
    "Status: 0 when every tally matched, 1 when one differed or standard output cannot be\n"
    "written, 2 for arguments it cannot use.\n";

}  // namespace

int main(int argc, char** argv) {
  const range_arguments range = read_range_arguments(argc, argv, "exhaustive_check", usage);
  if (range.status) {
    return *range.status;
  }
  const std::uint64_t first = range.first;
  const std::uint64_t last = range.last;

  const unsigned threads = usable_cores();
  const std::uint64_t total = last - first + 1;
  const auto start = std::chrono::steady_clock::now();
  const bool on_terminal = ::isatty(STDERR_FILENO) != 0;
  const exhaustive_result result =
      check_every_n(first, last, threads, tally, [&](std::uint64_t done) {
        if (on_terminal) {
          show_progress("checked", "n", done, total, start);
        }
      });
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
