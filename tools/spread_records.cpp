// spread_records [--multiplier A] [--addend C] [--buckets B] [LAST]: makes the draws 0 … LAST−1
// of the program's hash, or of the linear hash the options name, one by one (default
// LAST = 2147483648, the program's whole domain; for another hash 2^32, the period) and prints a
// row each time the spread, the fullest bucket's count minus the emptiest's after the first n
// draws, reaches a new maximum: that n and the spread, apart by a tab, under a header naming the
// two columns. Plain draw by draw, not the closed-form tally, so that the table stands on its own.
// Progress and the time left go to standard error when it is a terminal. Status 0 when the whole
// table was written, 2 for an argument it cannot use, 1 when standard output cannot be written.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "draw_by_draw.h"
#include "linear_hash.h"
#include "tool_support.h"

namespace {

constexpr const char* usage =
    "usage: spread_records [--multiplier A] [--addend C] [--buckets B] [LAST]\n"
    "Makes the draws 0 ... LAST-1 of h(i) = (A*i + C) mod 2^32 with the bucket h mod B one by\n"
    "one and prints each n at which the spread (the fullest bucket's count minus the\n"
    "emptiest's) reaches a new maximum, with that spread. LAST is a whole number from 1 to\n"
    "4294967296 (default: 2147483648 for the program's hash, 4294967296 for another). A and C\n"
    "are from 0 to 4294967295, B from 1 to 65536 (default: the program's hash, A = 52223,\n"
    "C = 94399, B = 10).\n"
    "Status: 0 when the table was written, 1 when standard output cannot be written,\n"
    "2 for an argument it cannot use.\n";

int refuse(const char* message, std::string_view argument = "") {
  return refuse_with_usage("spread_records", usage, message, argument);
}

// Progress is looked at once per this many draws, so the clock costs nothing that shows.
constexpr std::uint64_t progress_step = std::uint64_t{1} << 24;

// The table of records of the draws 0 … last−1 of a walk (the program's, or any hash's).
template <typename walk_type>
void print_records(walk_type walk, std::uint64_t buckets, std::uint64_t last, bool on_terminal) {
  const auto start = std::chrono::steady_clock::now();
  std::printf("n\tspread\n");
  using count_type = typename decltype(walk.counts)::value_type;
  count_type fullest = 0;
  count_type record = 0;
  bool progress_shown = false;  // a progress line stands where the next row would be written
  while (walk.draws < last) {
    const std::uint64_t bucket = walk.value % buckets;
    walk.draw();
    // The spread grows only when the bucket just filled passes the fullest: only then can it
    // reach a new maximum, and only then is the emptiest looked for.
    if (walk.counts[bucket] > fullest) {
      fullest = walk.counts[bucket];
      const count_type spread = fullest - *std::min_element(walk.counts.begin(), walk.counts.end());
      if (spread > record) {
        record = spread;
        // The row goes on a line of its own, not onto the progress line a terminal shows.
        if (progress_shown) {
          clear_progress();
          progress_shown = false;
        }
        std::printf("%" PRIu64 "\t%" PRIu64 "\n", walk.draws, static_cast<std::uint64_t>(spread));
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
}

}  // namespace

int main(int argc, char** argv) {
  const hash_options options = read_hash_options(argc, argv, "spread_records", usage);
  if (options.status) {
    return *options.status;
  }
  const int operands = argc - options.operands;
  if (operands > 1) {
    return refuse("expected at most one argument, LAST");
  }
  std::uint64_t last = options.chosen ? hash_period : whole_domain;
  if (operands == 1) {
    const std::string_view argument = argv[options.operands];
    const std::optional<std::uint64_t> parsed = parse_whole_number(argument);
    if (!parsed) {
      return refuse("LAST is not a whole number: ", argument);
    }
    if (*parsed == 0 || *parsed > hash_period) {
      return refuse("LAST is not from 1 to 4294967296: ", argument);
    }
    last = *parsed;
  }

  const bool on_terminal = ::isatty(STDERR_FILENO) != 0;
  // The program's walk, the faster, within its domain; any hash's walk past it or for another.
  if (!options.chosen && last <= whole_domain) {
    print_records(draw_by_draw{}, bucket_count, last, on_terminal);
  } else {
    print_records(linear_hash_walk(options.hash), options.hash.buckets, last, on_terminal);
  }
  return status_after_output("spread_records", 0);
}
