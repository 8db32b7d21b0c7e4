// hashspread-spread [--word W] [--multiplier A] [--addend C] [--buckets B | --top-bits K |
// --range B | --window S:K] [--modulus P] [--worst]: for each whole number n on standard input (0 …
// 2^32, for W = 64 0 … 2^64 − 1, one a line), prints n and the spread of the counts after the first
// n draws (the fullest bucket's count minus the emptiest's), apart by a tab, from the closed-form
// tally of h(i) = (A·i + C) mod 2^W (or P) with the bucket h mod B, the top K bits h >> (W − K),
// the range or a window; the program's hash unless the options name another. With --worst, n, the
// worst spread up to n (the largest after any of the first m draws, m = 0 … n) and the first n that
// reaches it. Status 0 when every line was answered, 2 at a line that is not one such number
// (nothing is printed for it or after it) or for an option or argument it cannot use, 1 when
// standard input cannot be read or standard output written.
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "command_line.h"
#include "hashspread/linear_hash.hpp"
#include "hashspread/worst_spread.hpp"
#include "line_input.h"

namespace {

constexpr const char* program = "hashspread-spread";
constexpr const char* usage =
    "usage: hashspread-spread [--word W] [--multiplier A] [--addend C] [--buckets B | --top-bits "
    "K]\n"
    "                         [--worst] < NUMBERS\n"
    "       hashspread-spread --help | --version\n"
    "For each line of standard input, a whole number n from 0 to 4294967296 (for W = 64, to\n"
    "18446744073709551615), prints n and the spread after the first n draws (the fullest\n"
    "bucket's count minus the emptiest's) of h(i) = (A*i + C) mod 2^W with the bucket h mod B\n"
    "or, with --top-bits, the top K bits h >> (W - K). W is 32 or 64 (default 32); A and C are\n"
    "from 0 to 4294967295 (for W = 64, to 18446744073709551615); B from 1 to 65536, or K from\n"
    "0 to 16 for 2^K buckets (default: the program's hash, A = 52223, C = 94399, B = 10).\n"
    "Other maps, in place of --buckets or --top-bits: --range B, the bucket floor(h*B/M) for B\n"
    "from 1 to 65536, M = 2^W; --window S:K, the bucket (h >> S) mod 2^K for K from 0 to 16\n"
    "and S + K <= W. --modulus P, from 2 to 2^W - 1, takes h(i) = (A*i + C) mod P, M = P,\n"
    "with A and C below P, for the bucket h mod B or the range, not the top bits or a window.\n"
    "Long options may be abbreviated; --w, --wo and --wor are --word, --m is --multiplier.\n"
    "With --worst, prints n, the worst spread up to n (the largest spread after any of the\n"
    "first m draws, m = 0 ... n) and the first n at which it was reached, apart by tabs: n, 0\n"
    "and 0 where the spread has stayed 0. Up to 256 buckets a line takes microseconds to\n"
    "milliseconds at any n, up to 1024 seconds; past 1024 the draws are walked, about a\n"
    "nanosecond each.\n"
    "Status: 0 when every line was answered, 1 when standard input cannot be read or standard\n"
    "output written, 2 at a line that is not such a number or for an option or argument it\n"
    "cannot use.\n";

}  // namespace

int main(int argc, char** argv) {
  const command_line line =
      read_command_line(argc, argv, program, usage, options_taken{.hash = true, .worst = true});
  if (line.status) {
    return *line.status;
  }
  if (!line.operands.empty()) {
    return refuse_with_usage(program, usage, "expected no arguments, but got ", line.operands[0]);
  }
  const hashspread::linear_hash& hash = line.hash;
  const std::uint64_t largest = hashspread::most_draws(hash);
  if (line.worst) {
    return answer_each_line(program, largest, [&hash](std::uint64_t n) {
      const hashspread::worst_spread_found worst = hashspread::worst_spread_reached(hash, n);
      std::printf("%" PRIu64 "\t%" PRIu64 "\t%" PRIu64 "\n", n, worst.spread, worst.first_n);
    });
  }
  return answer_each_line(program, largest, [&hash](std::uint64_t n) {
    std::printf("%" PRIu64 "\t%" PRIu64 "\n", n, hashspread::spread(hash, n));
  });
}
