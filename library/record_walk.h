// The walk of the records: the counts, the fullest and a bound on the emptiest as the draws go
// in, and the loop that hands on each spread above the highest so far. Shared by the walk of
// every draw (records.cpp) and the descent (record_descent.cpp), which walks the short segments
// that it enters.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "hashspread/linear_hash.hpp"
#include "walk_kernel.h"

namespace hashspread::detail {

// word_type: std::uint32_t or std::uint64_t, which wraps modulo the hash's 2^w by itself.
template <typename word_type>
struct walk_state {
  std::uint64_t draws = 0;
  word_type value = 0;  // of the next draw
  word_type multiplier = 0;
  bucket_rule rule{};
  std::vector<std::uint64_t> counts{};
  std::uint64_t fullest = 0;
  std::uint64_t highest = 0;  // the highest spread from where the walk started on
  // A bound on the least count from below, and where it was last seen: every bucket before
  // `seek` holds more than `emptiest`, and counts only grow. Past the last bucket, the least count
  // is above `emptiest`: the buckets are passed over once for each value it takes, at most
  // n / B + 1 times B in all, and no more than that is ever looked at.
  std::uint64_t emptiest = 0;
  std::size_t seek = 0;

  std::uint64_t least_count() {
    std::uint64_t least = emptiest;
    std::size_t at = seek;
    const std::size_t buckets = counts.size();
    const std::uint64_t* const each = counts.data();
    while (each[at] != least) {
      if (++at == buckets) {
        at = 0;
        ++least;
      }
    }
    emptiest = least;
    seek = at;
    return least;
  }
};

// After the draws 0 … n−1, with their counts from the closed form (none to take for n = 0).
template <typename word_type>
walk_state<word_type> walk_after(const linear_hash& hash, std::uint64_t n) {
  walk_state<word_type> walk{
      .draws = n,
      .value = static_cast<word_type>(value_of_draw(hash, n)),
      .multiplier = static_cast<word_type>(hash.multiplier),
      .rule = bucket_rule_of(hash),
      .counts = n == 0 ? std::vector<std::uint64_t>(hash.buckets, 0) : closed_form_counts(hash, n)};
  const auto [emptiest, fullest] = std::minmax_element(walk.counts.begin(), walk.counts.end());
  walk.fullest = *fullest;
  walk.highest = *fullest - *emptiest;
  walk.emptiest = *emptiest;
  walk.seek = static_cast<std::size_t>(emptiest - walk.counts.begin());
  return walk;
}

// The one record loop: walks on to `end` draws and hands `found` the n and spread of each
// spread above every one since the walk started; false as soon as `found` does. The spread grows
// only when the bucket just filled passes the fullest: only then is the emptiest asked for.
template <typename word_type, typename sink_type>
bool walk_records(walk_state<word_type>& walk, std::uint64_t end, const sink_type& found) {
  // In locals that the counts cannot alias, so that they stay in registers through the loop.
  std::uint64_t fullest = walk.fullest;
  std::uint64_t highest = walk.highest;
  const std::uint64_t start = walk.draws;
  bool whole = true;
  const auto on_draw = [&](std::uint64_t count, std::uint64_t draw) {
    if (count <= fullest) [[likely]] {
      return true;
    }
    fullest = count;
    // The least count is looked for only where a spread above the highest is possible.
    if (count - walk.emptiest <= highest) {
      return true;
    }
    const std::uint64_t reached = count - walk.least_count();
    if (reached <= highest) {
      return true;
    }
    highest = reached;
    whole = found(start + draw + 1, reached);
    return whole;
  };
  walk.draws +=
      walk_draws(walk.rule, walk.value, walk.multiplier, end - start, walk.counts.data(), on_draw);
  walk.fullest = fullest;
  walk.highest = highest;
  return whole;
}

}  // namespace hashspread::detail
