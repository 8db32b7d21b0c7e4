// A tally one count off from n = 1000 on, for a build of exhaustive_check that must find it:
// the tool as it is, compiled with tally=wrong_tally so that its calls of the tally come here.
#undef tally  // this file calls the real one
#include <cstdint>

#include "hashspread.h"

bucket_counts wrong_tally(std::uint64_t draws);

bucket_counts wrong_tally(std::uint64_t draws) {
  bucket_counts counts = tally(draws);
  if (draws >= 1000) {
    counts[0] += 1;
  }
  return counts;
}
