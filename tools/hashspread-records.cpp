// hashspread-records [--word W] [--multiplier A] [--addend C] [--buckets B | --top-bits K |
// --range B | --window S:K] [--modulus P] [LAST]: finds the draws 0 … LAST−1 (LAST up to 2^32, for
// W = 64 up to 2^64 − 1) of the program's hash, or of the linear hash the options name (default
// LAST = 2147483648, the program's whole domain; for another hash 2^32 in either word) and prints a
// row each time the spread, the fullest bucket's count minus the emptiest's after the first n
// draws, reaches a new maximum: that n and the spread, apart by a tab, under a header naming the
// two columns. The library takes the cheaper way: the descent through the pair tables, which passes
// over the draws that hold no record, or the walk of every draw, on every usable core from 2^28
// draws on. Progress and the time left go to standard error when it is a terminal. Status 0 when
// the whole table was written, 2 for an option or argument it cannot use, 1 when standard output
// cannot be written (at the first write that fails).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "command_line.h"
#include "hashspread/linear_hash.hpp"
#include "hashspread/records.hpp"
#include "output.h"
#include "parallel_range.h"
#include "progress.h"

namespace {

constexpr const char* program = "hashspread-records";
constexpr const char* usage =
    "usage: hashspread-records [--word W] [--multiplier A] [--addend C] [--buckets B | --top-bits "
    "K]\n"
    "                          [LAST]\n"
    "       hashspread-records --help | --version\n"
    "Makes the draws 0 ... LAST-1 of h(i) = (A*i + C) mod 2^W with the bucket h mod B or, with\n"
    "--top-bits, the top K bits h >> (W - K), and prints each n at which the spread (the\n"
    "fullest bucket's count minus the emptiest's) reaches a new maximum, with that spread.\n"
    "LAST is a whole number from 1 to 4294967296, for W = 64 to 18446744073709551615\n"
    "(default: 2147483648 for the program's hash, 4294967296 for another, in either word).\n"
    "W is 32 or 64 (default 32); A and C are from 0 to 4294967295 (for W = 64, to\n"
    "18446744073709551615); B from 1 to 65536, or K from 0 to 16 for 2^K buckets (default:\n"
    "the program's hash, A = 52223, C = 94399, B = 10).\n"
    "Other maps, in place of --buckets or --top-bits: --range B, the bucket floor(h*B/M) for B\n"
    "from 1 to 65536, M = 2^W; --window S:K, the bucket (h >> S) mod 2^K for K from 0 to 16\n"
    "and S + K <= W. --modulus P, from 2 to 2^W - 1, takes h(i) = (A*i + C) mod P, M = P,\n"
    "with A and C below P, for the bucket h mod B or the range, not the top bits or a window.\n"
    "Long options may be abbreviated; --w, --wo and --wor are --word, --m is --multiplier.\n"
    "Status: 0 when the table was written, 1 when standard output cannot be written,\n"
    "2 for an option or argument it cannot use.\n";

int refuse(std::string_view message, std::string_view argument = "") {
  return refuse_with_usage(program, usage, message, argument);
}

// Walks shorter than this go on one core: threads would not pay for themselves.
constexpr std::uint64_t walk_alone_below = std::uint64_t{1} << 28;
// The progress line moves every 2^24 draws, or every 1024th of LAST where that is more.
constexpr std::uint64_t progress_step_below = std::uint64_t{1} << 24;
constexpr std::uint64_t most_progress_lines = 1024;

}  // namespace

int main(int argc, char** argv) {
  const command_line line = read_command_line(argc, argv, program, usage);
  if (line.status) {
    return *line.status;
  }
  if (line.operands.size() > 1) {
    return refuse("expected at most one argument, LAST, but got ", line.operands[1]);
  }
  std::uint64_t last = line.chosen ? default_last_of_any_hash : whole_domain;
  if (line.operands.size() == 1) {
    const std::string_view argument = line.operands[0];
    const std::optional<whole_number> parsed = read_whole_number(argument);
    if (!parsed) {
      return refuse("LAST is not a whole number: ", argument);
    }
    const std::uint64_t largest = hashspread::most_draws(line.hash);
    if (!parsed->within(1, largest)) {
      return refuse("LAST is not from 1 to " + std::to_string(largest) + ": ", argument);
    }
    last = parsed->value;
  }

  const bool on_terminal = ::isatty(STDERR_FILENO) != 0;
  const auto start = std::chrono::steady_clock::now();
  bool progress_shown = false;  // a progress line stands where the next row would be written
  hashspread::records_options options{
      .threads = last < walk_alone_below ? 1 : std::min(usable_cores(), hashspread::most_threads),
      // At most about a thousand progress lines, however far LAST: the descent passes over
      // whole ranges of draws at a time.
      .progress_step = std::max(progress_step_below, (last - 1) / most_progress_lines + 1)};
  if (on_terminal) {
    options.progress = [&](std::uint64_t made) {
      static_cast<void>(std::fflush(stdout));  // the rows so far before the line drawn below them
      show_progress("made", "draws", made, last, start);
      progress_shown = true;
    };
  }
  std::printf("n\tspread\n");
  hashspread::for_each_record(
      line.hash, last,
      [&](const hashspread::record& found) {
        // The row goes on a line of its own, not onto the progress line a terminal shows.
        if (progress_shown) {
          clear_progress();
          progress_shown = false;
        }
        std::printf("%" PRIu64 "\t%" PRIu64 "\n", found.n, found.spread);
        return !output_lost();
      },
      options);
  if (on_terminal) {
    clear_progress();
  }
  return status_after_output(program, 0);
}
