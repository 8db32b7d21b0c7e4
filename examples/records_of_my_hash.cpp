// The records of one's own hash, the golden-ratio multiplier over 1000 buckets, over the draws
// 0 … 999999 on two threads: each n at which the spread passes every spread before it, with that
// spread, apart by a tab, under the heading hashspread-records writes.
#include <cstdint>
#include <hashspread/linear_hash.hpp>
#include <hashspread/records.hpp>
#include <iostream>

int main() {
  const hashspread::linear_hash hash{2654435769, 0, 1000};  // multiplier, addend, buckets
  const std::uint64_t last = 1000000;
  std::cout << "n\tspread\n";
  const bool walked = hashspread::for_each_record(
      hash, last,
      [](const hashspread::record& found) {
        std::cout << found.n << '\t' << found.spread << '\n';
        return static_cast<bool>(std::cout);  // a failed write stops the walk
      },
      {.threads = 2});
  return walked && std::cout.flush() ? 0 : 1;
}
