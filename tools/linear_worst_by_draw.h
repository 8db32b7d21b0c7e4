// The worst spread of any linear hash draw by draw, from draw 0: the reference that
// hashspread-check --worst holds the library's worst_spread_reached to. The counts come from
// linear_draw_by_draw; the fullest and emptiest counts are kept here in a few lines of their own,
// none of the library's (whose walk and pair tables are what is checked).
#pragma once

#include <algorithm>
#include <cstdint>

#include "hashspread/linear_hash.hpp"
#include "hashspread/worst_spread.hpp"
#include "linear_draw_by_draw.h"

struct linear_worst_by_draw {
  // Before draw 0, where every count, and so the spread, is 0.
  explicit linear_worst_by_draw(const hashspread::linear_hash& walked)
      : walk(walked), holding_least(walked.buckets) {}

  // Makes the draws up to, not including, index `end`, the spread judged after each. The least
  // count moves on once no bucket holds it; the buckets are then counted again, which happens
  // once for each value it takes: at most end / B times, B buckets each.
  void walk_to(std::uint64_t end) {
    while (walk.draws < end) {
      const std::uint64_t bucket = walk.bucket_of(walk.value);
      walk.walk_to(walk.draws + 1);
      const std::uint64_t count = walk.counts[bucket];
      fullest = std::max(fullest, count);
      if (count - 1 == least && --holding_least == 0) {
        ++least;
        holding_least =
            static_cast<std::uint64_t>(std::count(walk.counts.begin(), walk.counts.end(), least));
      }
      if (fullest - least > worst.spread) {
        worst = {fullest - least, walk.draws};
      }
    }
  }

  linear_draw_by_draw walk{hashspread::linear_hash{.buckets = 1}};  // the counts, draw by draw
  std::uint64_t fullest = 0;                                        // the largest count so far
  std::uint64_t least = 0;                                          // the smallest count now
  std::uint64_t holding_least = 1;                                  // how many buckets hold it
  hashspread::worst_spread_found worst{};  // the largest spread so far, and after how many draws
};
