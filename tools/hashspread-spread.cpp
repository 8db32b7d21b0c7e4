// hashspread-spread [--multiplier A] [--addend C] [--buckets B]: for each whole number n on
// standard input (0 … 2^32, one a line), prints n and the spread of the counts after the first n
// draws (the fullest bucket's count minus the emptiest's), apart by a tab, from the closed-form
// tally of h(i) = (A·i + C) mod 2^32 with the bucket h mod B; the program's hash unless the
// options name another. Status 0 when every line was answered, 2 at a line that is not one such
// number (nothing is printed for it or after it) or for an option or argument it cannot use, 1
// when standard input cannot be read or standard output written.
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "hashspread/linear_hash.hpp"
#include "line_input.h"

namespace {

constexpr const char* program = "hashspread-spread";
constexpr const char* usage =
    "usage: hashspread-spread [--multiplier A] [--addend C] [--buckets B] < NUMBERS\n"
    "       hashspread-spread --help | --version\n"
    "For each line of standard input, a whole number n from 0 to 4294967296, prints n and the\n"
    "spread after the first n draws (the fullest bucket's count minus the emptiest's) of\n"
    "h(i) = (A*i + C) mod 2^32 with the bucket h mod B. A and C are from 0 to 4294967295, B\n"
    "from 1 to 65536 (default: the program's hash, A = 52223, C = 94399, B = 10). Long\n"
    "options may be abbreviated.\n"
    "Status: 0 when every line was answered, 1 when standard input cannot be read or standard\n"
    "output written, 2 at a line that is not such a number or for an option or argument it\n"
    "cannot use.\n";

}  // namespace

int main(int argc, char** argv) {
  return answer_lines_for_hash(
      argc, argv, program, usage, [](const hashspread::linear_hash& hash, std::uint64_t n) {
        std::printf("%" PRIu64 "\t%" PRIu64 "\n", n, hashspread::spread(hash, n));
      });
}
