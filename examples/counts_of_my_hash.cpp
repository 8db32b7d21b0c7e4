// The counts of one's own hash: the golden-ratio multiplier over 1000 buckets, after the draws
// 0 … 999999, on one line as hashspread-counts writes it (n, then each bucket's count, apart by
// tabs), and its spread on the next.
#include <cstdint>
#include <hashspread/linear_hash.hpp>
#include <iostream>
#include <vector>

int main() {
  const hashspread::linear_hash hash{2654435769, 0, 1000};  // multiplier, addend, buckets
  const std::uint64_t n = 1000000;
  const std::vector<std::uint64_t> counts = hashspread::counts(hash, n);
  std::cout << n;
  for (const std::uint64_t count : counts) {
    std::cout << '\t' << count;
  }
  std::cout << "\nspread " << hashspread::spread(hash, n) << '\n';
  return std::cout.flush() ? 0 : 1;
}
