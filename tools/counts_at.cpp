// counts_at [--multiplier A] [--addend C] [--buckets B]: for each whole number n on standard
// input (0 … 2^32, one a line), prints n and how many of the draws 0 … n−1 of the hash
// h(i) = (A·i + C) mod 2^32 land in each bucket h mod B, apart by tabs; the program's hash
// unless the options name another. Status 0 when every line was answered, 2 at a line that is
// not one such number (nothing is printed for it or after it) or for an option or argument it
// cannot use, 1 when standard input cannot be read or standard output written.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "linear_hash.h"
#include "tool_support.h"

namespace {

constexpr const char* usage =
    "usage: counts_at [--multiplier A] [--addend C] [--buckets B] < NUMBERS\n"
    "For each line of standard input, a whole number n from 0 to 4294967296, prints n and how\n"
    "many of the draws 0 ... n-1 of h(i) = (A*i + C) mod 2^32 land in each bucket h mod B,\n"
    "apart by tabs. A and C are from 0 to 4294967295, B from 1 to 65536 (default: the\n"
    "program's hash, A = 52223, C = 94399, B = 10).\n"
    "Status: 0 when every line was answered, 1 when standard input cannot be read or standard\n"
    "output written, 2 at a line that is not such a number or for an option it cannot use.\n";

}  // namespace

int main(int argc, char** argv) {
  const hash_options options = read_hash_options(argc, argv, "counts_at", usage);
  if (options.status) {
    return *options.status;
  }
  if (options.operands != argc) {
    return refuse_with_usage("counts_at", usage, "expected no arguments, but got ",
                             argv[options.operands]);
  }
  return answer_each_line("counts_at", [&options](std::uint64_t n) {
    std::printf("%" PRIu64, n);
    for (const std::uint64_t count : linear_hash_tally(options.hash, n)) {
      std::printf("\t%" PRIu64, count);
    }
    std::printf("\n");
  });
}
