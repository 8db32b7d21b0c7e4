// spread_at: for each whole number n on standard input (0 … 2147483648, one a line), prints n
// and the spread of the counts after the first n draws (the fullest bucket's count minus the
// emptiest's), apart by a tab, from the closed-form tally. It takes no arguments but -h/--help.
// Status 0 when every line was answered, 2 at a line that is not one such number (nothing is
// printed for it or after it) or for an argument, 1 when standard input cannot be read or
// standard output written.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "hashspread.h"
#include "tool_support.h"

namespace {

constexpr const char* usage =
    "usage: spread_at < NUMBERS\n"
    "For each line of standard input, a whole number n from 0 to 2147483648, prints n and the\n"
    "spread after the first n draws (the fullest bucket's count minus the emptiest's).\n"
    "Status: 0 when every line was answered, 1 when standard input cannot be read or standard\n"
    "output written, 2 at a line that is not such a number or for an argument.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && is_help_option(argv[1])) {
    return print_usage("spread_at", usage);
  }
  if (argc != 1) {
    return refuse_with_usage("spread_at", usage, "expected no arguments, but got ", argv[1]);
  }
  for (std::uint64_t line = 1;; ++line) {
    bool ended = false;
    const std::optional<std::uint64_t> n = read_line_number(stdin, whole_domain, ended);
    if (std::ferror(stdin) != 0) {
      static_cast<void>(std::fputs("spread_at: cannot read standard input\n", stderr));
      return 1;
    }
    if (ended) {
      return status_after_output("spread_at", 0);
    }
    if (!n) {
      static_cast<void>(std::fprintf(
          stderr, "spread_at: line %" PRIu64 " is not a whole number from 0 to 2147483648\n",
          line));
      return status_after_output("spread_at", 2);
    }
    std::printf("%" PRIu64 "\t%.0f\n", *n, spread_of(tally(*n)));
  }
}
