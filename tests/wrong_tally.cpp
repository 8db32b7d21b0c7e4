// A tally one count off from n = 1000 on, and a worst spread wrong from there too, for a build of
// hashspread-check that must find them: the tool as it is, compiled with tally=wrong_tally and
// worst_spread_reached=wrong_worst_spread_reached so that its calls of both come here.
#undef tally  // this file calls the real ones
#undef worst_spread_reached
#include <cstdint>

#include "hashspread.h"
#include "hashspread/linear_hash.hpp"
#include "hashspread/worst_spread.hpp"

bucket_counts wrong_tally(std::uint64_t draws);

bucket_counts wrong_tally(std::uint64_t draws) {
  bucket_counts counts = tally(draws);
  if (draws >= 1000) {
    counts[0] += 1;
  }
  return counts;
}

namespace hashspread {

worst_spread_found wrong_worst_spread_reached(const linear_hash& hash, std::uint64_t n);

// At odd n the spread is one too large, at even n the first n that reaches it one too late: a
// check that compared only one of the two would pass half of the n from 1000 on.
worst_spread_found wrong_worst_spread_reached(const linear_hash& hash, std::uint64_t n) {
  worst_spread_found worst = worst_spread_reached(hash, n);
  if (n >= 1000) {
    (n % 2 == 1 ? worst.spread : worst.first_n) += 1;
  }
  return worst;
}

}  // namespace hashspread
