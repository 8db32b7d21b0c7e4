// The tally of hashspread 1.2.0, kept only so that tally_bench can time today's against it in
// the same run: fifty floor sums (ten residues of i modulo 10, five of the wraps modulo 5), each
// reduced on its own, in steps that grow with the logarithm of n.
#pragma once

#include <cstdint>
#include <utility>

#include "hashspread.h"

namespace tally_1_2_0 {

inline std::uint64_t floor_sum(std::uint64_t terms, std::uint64_t divisor, std::uint64_t step,
                               std::uint64_t offset) {
  std::uint64_t sum = 0;
  for (;;) {
    if (step >= divisor) {
      sum += terms * (terms - 1) / 2 * (step / divisor);
      step %= divisor;
    }
    if (offset >= divisor) {
      sum += terms * (offset / divisor);
      offset %= divisor;
    }
    const std::uint64_t last = step * terms + offset;
    if (last < divisor) {
      return sum;
    }
    terms = last / divisor;
    offset = last % divisor;
    std::swap(step, divisor);
  }
}

inline bucket_counts tally(std::uint64_t draws) {
  constexpr std::uint64_t multiplier = 52223;
  constexpr std::uint64_t addend = 94399;
  constexpr std::uint64_t value_range = std::uint64_t{1} << 32;
  constexpr std::uint64_t index_period = bucket_count;
  constexpr std::uint64_t wrap_period = 5;
  const auto bucket_of = [](std::uint64_t residue, std::uint64_t wraps) {
    const std::uint64_t wrap_shift = bucket_count - value_range % bucket_count;
    return (multiplier * residue + addend + wrap_shift * wraps) % bucket_count;
  };
  const auto fifths = [](std::uint64_t residue, std::uint64_t terms, std::uint64_t shift) {
    return floor_sum(terms, wrap_period * value_range, multiplier * index_period,
                     multiplier * residue + addend + shift * value_range);
  };
  bucket_counts counts{};
  for (std::uint64_t residue = 0; residue < index_period; ++residue) {
    const std::uint64_t terms = (draws + index_period - 1 - residue) / index_period;
    const std::uint64_t first = fifths(residue, terms, 0);
    std::uint64_t below = first;
    for (std::uint64_t shift = 1; shift <= wrap_period; ++shift) {
      const std::uint64_t above =
          shift < wrap_period ? fifths(residue, terms, shift) : first + terms;
      counts[bucket_of(residue, wrap_period - shift)] += static_cast<double>(above - below);
      below = above;
    }
  }
  return counts;
}

}  // namespace tally_1_2_0
