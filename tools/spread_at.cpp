// spread_at [--multiplier A] [--addend C] [--buckets B]: for each whole number n on standard
// input (0 … 2^32, one a line), prints n and the spread of the counts after the first n draws
// (the fullest bucket's count minus the emptiest's), apart by a tab, from a closed-form tally:
// the program's for its hash up to 2^31, that of h(i) = (A·i + C) mod 2^32 with the bucket
// h mod B otherwise. It takes no arguments but those and -h/--help. Status 0 when every line
// was answered, 2 at a line that is not one such number (nothing is printed for it or after
// it) or for an option or argument it cannot use, 1 when standard input cannot be read or
// standard output written.
#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "hashspread.h"
#include "linear_hash.h"
#include "tool_support.h"

namespace {

constexpr const char* usage =
    "usage: spread_at [--multiplier A] [--addend C] [--buckets B] < NUMBERS\n"
    "For each line of standard input, a whole number n from 0 to 4294967296, prints n and the\n"
    "spread after the first n draws (the fullest bucket's count minus the emptiest's) of\n"
    "h(i) = (A*i + C) mod 2^32 with the bucket h mod B. A and C are from 0 to 4294967295, B\n"
    "from 1 to 65536 (default: the program's hash, A = 52223, C = 94399, B = 10).\n"
    "Status: 0 when every line was answered, 1 when standard input cannot be read or standard\n"
    "output written, 2 at a line that is not such a number or for an argument.\n";

// The spread after n draws: the program's own tally where it answers for the program's hash.
std::uint64_t spread_after(const hash_options& options, std::uint64_t n) {
  if (!options.chosen && n <= whole_domain) {
    return static_cast<std::uint64_t>(spread_of(tally(n)));
  }
  const std::vector<std::uint64_t> counts = linear_hash_tally(options.hash, n);
  const auto [emptiest, fullest] = std::minmax_element(counts.begin(), counts.end());
  return *fullest - *emptiest;
}

}  // namespace

int main(int argc, char** argv) {
  const hash_options options = read_hash_options(argc, argv, "spread_at", usage);
  if (options.status) {
    return *options.status;
  }
  if (options.operands != argc) {
    return refuse_with_usage("spread_at", usage, "expected no arguments, but got ",
                             argv[options.operands]);
  }
  return answer_each_line("spread_at", [&options](std::uint64_t n) {
    std::printf("%" PRIu64 "\t%" PRIu64 "\n", n, spread_after(options, n));
  });
}
