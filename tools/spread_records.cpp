// spread_records [LAST]: makes the draws 0 … LAST−1 one by one (default LAST = 2147483648, the
// whole domain) and prints a row each time the spread, the fullest bucket's count minus the
// emptiest's after the first n draws, reaches a new maximum: that n and the spread, apart by a
// tab, under a header naming the two columns. Plain draw by draw, not the closed-form tally, so
// that the table stands on its own. Progress and the time left go to standard error when it is
// a terminal. Status 0 when the whole table was written, 2 for an argument it cannot use, 1 when
// standard output cannot be written.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "draw_by_draw.h"
#include "tool_support.h"

namespace {

constexpr const char* usage =
    "usage: spread_records [LAST]\n"
    "Makes the draws 0 ... LAST-1 one by one and prints each n at which the spread (the fullest\n"
    "bucket's count minus the emptiest's) reaches a new maximum, with that spread.\n"
    "LAST is a whole number from 1 to 2147483648 (default: 2147483648).\n"
    "Status: 0 when the table was written, 1 when standard output cannot be written,\n"
    "2 for an argument it cannot use.\n";

int refuse(const char* message, std::string_view argument = "") {
  return refuse_with_usage("spread_records", usage, message, argument);
}

// Progress is looked at once per this many draws, so the clock costs nothing that shows.
constexpr std::uint64_t progress_step = std::uint64_t{1} << 24;

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    return refuse("expected at most one argument, LAST");
  }
  std::uint64_t last = whole_domain;
  if (argc == 2) {
    const std::string_view argument = argv[1];
    if (is_help_option(argument)) {
      return print_usage("spread_records", usage);
    }
    const std::optional<std::uint64_t> parsed = parse_whole_number(argument);
    if (!parsed) {
      return refuse("LAST is not a whole number: ", argument);
    }
    if (*parsed == 0 || *parsed > whole_domain) {
      return refuse("LAST is not from 1 to 2147483648: ", argument);
    }
    last = *parsed;
  }

  const bool on_terminal = ::isatty(STDERR_FILENO) != 0;
  const auto start = std::chrono::steady_clock::now();
  std::printf("n\tspread\n");
  draw_by_draw walk;
  double fullest = 0;
  double record = 0;
  bool progress_shown = false;  // a progress line stands where the next row would be written
  while (walk.draws < last) {
    const std::uint32_t bucket = walk.value % bucket_count;
    walk.draw();
    // The spread grows only when the bucket just filled passes the fullest: only then can it
    // reach a new maximum, and only then is the emptiest looked for.
    if (walk.counts[bucket] > fullest) {
      fullest = walk.counts[bucket];
      const double spread = fullest - *std::min_element(walk.counts.begin(), walk.counts.end());
      if (spread > record) {
        record = spread;
        // The row goes on a line of its own, not onto the progress line a terminal shows.
        if (progress_shown) {
          clear_progress();
          progress_shown = false;
        }
        std::printf("%" PRIu64 "\t%.0f\n", walk.draws, spread);
      }
    }
    if (on_terminal && walk.draws % progress_step == 0) {
      static_cast<void>(std::fflush(stdout));  // the rows so far before the line drawn below them
      show_progress("made", "draws", walk.draws, last, start);
      progress_shown = true;
    }
  }
  if (on_terminal) {
    clear_progress();
  }
  return status_after_output("spread_records", 0);
}
