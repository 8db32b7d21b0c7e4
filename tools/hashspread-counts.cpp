// hashspread-counts [--word W] [--multiplier A] [--addend C] [--buckets B | --top-bits K |
// --range B | --window S:K] [--modulus P]: for each whole number n on standard input (0 … 2^32,
// for W = 64 0 … 2^64 − 1, one a line), prints n and how many of the draws 0 … n−1 of the hash
// h(i) = (A·i + C) mod M, M = 2^W or P, land in each bucket, h mod B, the top K bits
// h >> (W − K), the range ⌊h·B/M⌋ or the window (h >> S) mod 2^K, apart by tabs; the program's
// hash unless the options name another. Status 0 when every line was answered, 2 at a line that is
// not one such number (nothing is printed for it or after it) or for an option or argument it
// cannot use, 1 when standard input cannot be read or standard output written.
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "hashspread/linear_hash.hpp"
#include "line_input.h"

namespace {

constexpr const char* program = "hashspread-counts";
constexpr const char* usage =
    "usage: hashspread-counts [--word W] [--multiplier A] [--addend C] [--buckets B | --top-bits "
    "K]\n"
    "                         < NUMBERS\n"
    "       hashspread-counts --help | --version\n"
    "For each line of standard input, a whole number n from 0 to 4294967296 (for W = 64, to\n"
    "18446744073709551615), prints n and how many of the draws 0 ... n-1 of\n"
    "h(i) = (A*i + C) mod 2^W land in each bucket, h mod B or, with --top-bits, the top K bits\n"
    "h >> (W - K), apart by tabs. W is 32 or 64 (default 32); A and C are from 0 to 4294967295\n"
    "(for W = 64, to 18446744073709551615); B from 1 to 65536, or K from 0 to 16 for 2^K\n"
    "buckets (default: the program's hash, A = 52223, C = 94399, B = 10).\n"
    "Other maps, in place of --buckets or --top-bits: --range B, the bucket floor(h*B/M) for B\n"
    "from 1 to 65536, M = 2^W; --window S:K, the bucket (h >> S) mod 2^K for K from 0 to 16\n"
    "and S + K <= W. --modulus P, from 2 to 2^W - 1, takes h(i) = (A*i + C) mod P, M = P,\n"
    "with A and C below P, for the bucket h mod B or the range, not the top bits or a window.\n"
    "Long options may be abbreviated; --w, --wo and --wor are --word, --m is --multiplier.\n"
    "Status: 0 when every line was answered, 1 when standard input cannot be read or standard\n"
    "output written, 2 at a line that is not such a number or for an option or argument it\n"
    "cannot use.\n";

}  // namespace

int main(int argc, char** argv) {
  return answer_lines_for_hash(argc, argv, program, usage,
                               [](const hashspread::linear_hash& hash, std::uint64_t n) {
                                 std::printf("%" PRIu64, n);
                                 for (const std::uint64_t count : hashspread::counts(hash, n)) {
                                   std::printf("\t%" PRIu64, count);
                                 }
                                 std::printf("\n");
                               });
}
