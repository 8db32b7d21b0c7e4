// The tally as the hash defines it, one draw after another. Slow on purpose: it is the
// independent reference that the fast tally is checked and timed against.
#pragma once

#include <cstdint>

#include "hashspread.h"

struct draw_by_draw {
  static constexpr std::uint64_t last_index = (std::uint64_t{1} << 31) - 1;

  std::uint64_t draws = 0;
  std::uint32_t value = hash_addend;  // wraps modulo 2^32 by itself
  bucket_counts counts{};

  bool can_draw() const { return draws <= last_index; }

  void draw() {
    counts[value % bucket_count] += 1.0;
    value += hash_multiplier;
    ++draws;
  }

  // Makes the draws up to, not including, index `end`.
  void walk_to(std::uint64_t end) {
    while (draws < end && can_draw()) {
      draw();
    }
  }
};

// Counts for n exactly as the loop "for i = 0, 1, … while i < n" makes them.
inline bucket_counts draw_by_draw_tally(double n) {
  draw_by_draw walk;
  while (walk.can_draw() && static_cast<double>(walk.draws) < n) {
    walk.draw();
  }
  return walk.counts;
}
